#include "app/ProgramInUse.h"
#include "support/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using testing_support::TempDir;

// What the updater does before it replaces the program file: take it for itself.
bool updaterCouldTake(const std::filesystem::path& program)
{
    const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return taken;
}

TEST(ProgramInUse, TheProgramFileIsHeldForAsLongAsTheProgramRuns)
{
    const TempDir dir;
    const std::filesystem::path program = dir / "QUERNALDO";
    testing_support::writeBytes(program, "programma");
    {
        const app::ProgramInUse first(QString::fromStdString(program.string()));
        const app::ProgramInUse second(QString::fromStdString(program.string())); // another instance
        EXPECT_TRUE(first.held());
        EXPECT_TRUE(second.held());
        EXPECT_FALSE(updaterCouldTake(program));
    }
    EXPECT_TRUE(updaterCouldTake(program));
}

TEST(ProgramInUse, AProgramStartedFromHereDoesNotKeepTheFileHeld)
{
    const TempDir dir;
    const std::filesystem::path program = dir / "QUERNALDO";
    testing_support::writeBytes(program, "programma");
    QProcess child; // as the updater itself is started, and outlives the program
    {
        const app::ProgramInUse inUse(QString::fromStdString(program.string()));
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(child.waitForStarted(5000));
    }
    EXPECT_TRUE(updaterCouldTake(program));
    child.kill();
    child.waitForFinished(5000);
}

TEST(ProgramInUse, AMissingFileHoldsNothing)
{
    const TempDir dir;
    EXPECT_FALSE(app::ProgramInUse(QString::fromStdString((dir / "manca").string())).held());
}

} // namespace
