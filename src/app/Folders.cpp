/*
 * Settles where the program keeps its files and records the paths in the shared `Context`, which
 * other code then reads. The paths are assigned first, then each folder is created, so a failure
 * leaves the context already filled in.
 */
#include "app/Folders.h"

#include "store/Context.h"
#include "store/IoError.h"

#include <QStandardPaths>

namespace app {

namespace fs = std::filesystem;

fs::path DefaultTempFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return store::PathFromText(base) / "QUERNALDO" / "TEMP_QUERNALDO";
}

namespace {

void ensureFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    // The test is on the outcome, not on `error`: a folder that already exists passes, while a
    // plain file of the same name fails.
    if (!fs::is_directory(folder))
        throw store::IoError(QStringLiteral("Impossibile creare la cartella %1: %2")
                                 .arg(store::PathText(folder), QString::fromStdString(error.message())));
}

} // namespace

void SetUpFolders(store::Context& ctx, const fs::path& programFolder, const fs::path& tempFolder)
{
    ctx.ProgramFolder = programFolder;
    ctx.DataFolder = programFolder / "DATI_GEN";
    ctx.RegistersFolder = programFolder / "REGISTRI";
    ctx.LogFolder = programFolder / "LOG";
    ctx.TempFolder = tempFolder;
    for (const fs::path& folder : {ctx.DataFolder, ctx.RegistersFolder, ctx.LogFolder, programFolder / "XFIRMA"})
        ensureFolder(folder);
    ensureFolder(tempFolder);
    // It holds this machine's signing settings: nobody else's business, also when it was made
    // earlier with wider rights.
    std::error_code ignored;
    // `replace` removes group and other rights instead of adding to them; a failure here does not
    // stop the start.
    fs::permissions(tempFolder, fs::perms::owner_all, fs::perm_options::replace, ignored);
}

} // namespace app
