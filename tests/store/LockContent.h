#pragma once

#include "store/LockFile.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// What this process writes into a lock, with the values of some of its lines changed.
inline std::string OwnLockWith(const std::filesystem::path& folder,
                               const std::vector<std::pair<std::string, std::string>>& changes)
{
    ScriptedPrompt prompt;
    const std::filesystem::path probe = folder / "PROVA.DAT";
    store::LockFile(prompt, probe);
    std::string content = readBytes(store::LockPath(probe));
    store::UnlockFile(probe);
    for (const auto& [key, value] : changes)
        content = std::regex_replace(content, std::regex(key + "=[^\r]*"), key + "=" + value);
    return content;
}

// A process number that no system gives out.
inline constexpr const char* kNoSuchProcess = "99999999";

} // namespace testing_support
