#pragma once

#include <filesystem>

namespace updater {

// Whether the main program runs from a program file, asked of the operating system rather than
// left to the user's word, because replacing the file by a rename succeeds on POSIX systems even
// while the program runs.
//
// POSIX: the main program holds a shared lock (flock) on its own program file for as long as it
// runs; this claim takes an exclusive lock on the same file, which fails while any instance runs,
// and keeps it until it goes, so a program started meanwhile does not count as absent. The lock
// dies with the process that holds it: a crashed program leaves nothing to clear by hand. A file
// system without locks answers "free", as it would have without the check.
//
// Windows: a running program's file cannot be opened without sharing; the claim tries exactly
// that and lets go at once (holding it would stop the replacement too).
class ProgramFileClaim {
public:
    explicit ProgramFileClaim(const std::filesystem::path& programFile);
    ~ProgramFileClaim();
    ProgramFileClaim(const ProgramFileClaim&) = delete;
    ProgramFileClaim& operator=(const ProgramFileClaim&) = delete;

    // True when a running program holds the file; a missing file is free.
    bool inUse() const { return inUse_; }

private:
    int fd_ = -1;
    bool inUse_ = false;
};

} // namespace updater
