/*
 * Checks the hold a running program keeps on its own file, against an updater played here by an
 * exclusive flock on a separately opened descriptor. Such locks belong to the open file
 * description, so two opens in one process compete as two processes would, and one test can play
 * both sides. Scopes matter: where the file is tried again after a run, the ProgramInUse objects
 * have been destroyed at the end of an inner block.
 */
#include "app/ProgramInUse.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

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
    // LOCK_NB makes a conflicting lock fail at once instead of waiting. False therefore means
    // either locked or not openable, and a lock taken here ends with the close below.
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
        // A child inherits descriptors that are not close-on-exec, and a flock lasts until every
        // copy is closed, so a leaked one would keep the file locked while sleep runs its 30
        // seconds.
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(child.waitForStarted(5000));
    }
    EXPECT_TRUE(updaterCouldTake(program));
    child.kill();
    child.waitForFinished(5000);
}

// The updater keeps the program file to itself while it replaces it: a program started then must
// not run from a file about to change under it.
TEST(ProgramInUse, TheProgramStartsOnlyWhenNoUpdateIsBeingInstalled)
{
    const struct {
        const char* what;
        bool updaterHoldsTheFile;
        bool anotherInstanceRuns;
        bool startsOnItsOwnFile; // false: the file is missing
        bool mayStart;
    } cases[] = {
        {"the updater at work", true, false, true, false},
        {"no updater", false, false, true, true},
        {"another instance running", false, true, true, true},
        {"no file to hold", false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        const std::filesystem::path program = dir / "QUERNALDO";
        testing_support::writeBytes(program, "programma");
        const QString started = QString::fromStdString((c.startsOnItsOwnFile ? program : dir / "manca").string());
        // Opened in every case but locked only in the first; an open descriptor without a flock
        // does not conflict with other locks.
        const int updater = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(updater, 0);
        if (c.updaterHoldsTheFile) {
            ASSERT_EQ(::flock(updater, LOCK_EX | LOCK_NB), 0);
        }
        std::optional<app::ProgramInUse> other;
        if (c.anotherInstanceRuns)
            other.emplace(QString::fromStdString(program.string()));

        testing_support::ScriptedPrompt prompt;
        const app::ProgramInUse inUse(started);
        // The last case has nothing to hold, as manca is never created, yet must start without a
        // message; so a missing file has to be told apart from one the updater has locked.
        EXPECT_EQ(app::MayStart(inUse, prompt), c.mayStart);
        EXPECT_EQ(prompt.messages(),
                  c.mayStart ? QStringList()
                             : QStringList{"Aggiornamento di QUERNALDO.exe in corso: l'applicazione QUERNALDO non deve "
                                           "essere in esecuzione"});
        ::close(updater);
    }
}

TEST(ProgramInUse, AMissingFileHoldsNothing)
{
    const TempDir dir;
    EXPECT_FALSE(app::ProgramInUse(QString::fromStdString((dir / "manca").string())).held());
}

} // namespace
