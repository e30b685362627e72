#pragma once

#include <filesystem>

namespace platform {
class Prompt;
}

namespace store {

// The data folders may be shared by several PCs. A rewrite of a register or table file marks it
// in use with a file beside it, named like it followed by "$" (2024.CTT$ for 2024.CTT). Other PCs
// only test whether it exists; it holds the machine and the process that hold it, so that a lock
// left by a program of this machine that died is taken over at once.

std::filesystem::path LockPath(const std::filesystem::path& path);

// Returns once the caller holds the lock of `path`. While another user holds it, each look is
// preceded by a modal message; from the eleventh wait on the user may declare the lock stale and
// take it over. A lock left by a process of this machine that no longer runs is taken over with
// no question; one of another machine, or not written by this program, always waits for the user.
// The lock is taken with an exclusive create, so of two PCs that find the file free at the same
// moment only one goes ahead. Once held, the work files that a killed rewrite of `path` left
// beside it are removed, and a change of several files that was interrupted (a rollback journal
// that names `path`) is undone before the caller reads the file. Throws IoError when the lock
// cannot be created or the interrupted change cannot be undone; the lock is then not held.
void LockFile(platform::Prompt& prompt, const std::filesystem::path& path);

// The same lock, for the undoing of an interrupted change itself: no journal is looked at.
void LockFileForRecovery(platform::Prompt& prompt, const std::filesystem::path& path);

// Takes the lock only when it is free or left by a program of this machine that died; false,
// with no message, when someone else holds it.
bool TryLockFile(const std::filesystem::path& path);

// Releases the lock; nothing happens when there is none. Throws IoError when it cannot be removed.
void UnlockFile(const std::filesystem::path& path);

// Holds the lock of a file for a scope. It is released on every way out, errors included: the
// rewrites under it replace their file atomically, so a failed one leaves the file as it was and
// no reason to keep other users waiting.
class FileLock {
public:
    FileLock(platform::Prompt& prompt, std::filesystem::path path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Releases it now, reporting a failure (the destructor cannot).
    void release();

private:
    std::filesystem::path path_;
    bool held_ = false;
};

} // namespace store
