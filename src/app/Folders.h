#pragma once

#include <filesystem>

namespace store {
class Context;
}

namespace app {

// The machine-local work folder: TEMP_QUERNALDO in the user's application-data location (a folder
// of this user's only, never a shared temporary path).
std::filesystem::path DefaultTempFolder();

// Fixes the program's folders below `programFolder` (DATI_GEN, REGISTRI, LOG, XFIRMA) and the work
// folder, creating those that are missing; the work folder is made readable by its owner only
// (also when it already existed).
// Throws IoError when a folder cannot be created.
void SetUpFolders(store::Context& ctx, const std::filesystem::path& programFolder,
                  const std::filesystem::path& tempFolder);

} // namespace app
