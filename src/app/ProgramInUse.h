#pragma once

#include <QString>

namespace app {

// Tells the updater that this program runs: for as long as the object lives the program holds a
// shared lock on its own program file, and the updater replaces the file only when it can take
// the lock for itself. Several instances may hold it at once; the lock ends with the process,
// also when it crashes. Programs started from here do not inherit it. On Windows nothing is
// needed: the system keeps the running program's file open, and the updater sees that.
class ProgramInUse {
public:
    explicit ProgramInUse(const QString& programFile);
    ~ProgramInUse();
    ProgramInUse(const ProgramInUse&) = delete;
    ProgramInUse& operator=(const ProgramInUse&) = delete;

    // Whether the lock is held (false where the file system has no locks: nothing to tell then).
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace app
