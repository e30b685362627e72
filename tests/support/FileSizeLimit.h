#pragma once

// While one lives, every write of this process that would make a file larger than the limit fails
// ("File too large"), as it would on a full disk: a save that touches several files can be made to
// fail at the one that grows past it. Writes to pipes and terminals are not limited.

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uintmax_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the tests
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &previous_), 0);
        rlimit limit = previous_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

} // namespace testing_support
