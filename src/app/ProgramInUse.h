#pragma once

#include <QString>

namespace platform {
class Prompt;
}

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
    // Whether the updater holds the file for itself: it is replacing the program right now.
    bool updating() const { return updating_; }

private:
    int fd_ = -1;
    bool updating_ = false;
};

// Whether the program may start: while an update is being installed it tells the user so and
// the program must stop, or the update would replace the file under it.
bool MayStart(const ProgramInUse& inUse, platform::Prompt& prompt);

} // namespace app
