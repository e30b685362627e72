#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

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

} // namespace testing_support
