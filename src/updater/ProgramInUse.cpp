/*
 * Finds out at construction whether a program file is in use, by opening it unshared on Windows
 * and by a non-blocking exclusive lock elsewhere. inUse_ becomes true only when the refusal is a
 * clash with another holder; other errors, such as a missing file, leave it false.
 */
#include "updater/ProgramInUse.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace updater {

#ifdef _WIN32

ProgramFileClaim::ProgramFileClaim(const std::filesystem::path& programFile)
{
    const HANDLE handle = CreateFileW(programFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        inUse_ = GetLastError() == ERROR_SHARING_VIOLATION;
        return;
    }
    CloseHandle(handle);
}

ProgramFileClaim::~ProgramFileClaim() = default;

#else

ProgramFileClaim::ProgramFileClaim(const std::filesystem::path& programFile)
{
    // Not inherited by programs started later (the shell that opens the change notes).
    fd_ = ::open(programFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // errno is read before close(), which may overwrite it.
        inUse_ = errno == EWOULDBLOCK;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

ProgramFileClaim::~ProgramFileClaim()
{
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

#endif

} // namespace updater
