#pragma once

#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace testing_support {

// The disk seen as full while it lives: no file of this process may grow past `bytes`. A write
// past the limit fails with the system's "File too large", as a write on a full disk fails with
// "No space left on device"; files already larger stay readable, but rewriting one whole fails.
// Writes of other processes are not bound.
class DiskFullAt {
public:
    explicit DiskFullAt(std::uint64_t bytes)
    {
        previous_ = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the run
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFullAt()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    DiskFullAt(const DiskFullAt&) = delete;
    DiskFullAt& operator=(const DiskFullAt&) = delete;

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

// A save that failed: every file of the registers folder exactly as `before` (folderBytes), no
// file added or removed, and the error telling the user that the registers were left as they were.
void ExpectRegistersLeftAsTheyWere(const std::map<std::string, std::string>& before,
                                   const std::filesystem::path& registers, const QString& error);

// A screen's save confirmed while the disk is too full for `registerFile` to be written again at
// its own size: the registers stay as `before`, and the last message shown names the system's
// reason and says that the registers were left as they were.
void ExpectConfirmRefusedOnAFullDisk(const std::map<std::string, std::string>& before,
                                     const std::filesystem::path& registerFile, const std::function<void()>& confirm,
                                     const std::function<QStringList()>& messages);

} // namespace testing_support
