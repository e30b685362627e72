#include "store/IoError.h"
#include "store/LockFile.h"
#include "LockContent.h"
#include "LockHolderProcess.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace store;
using testing_support::ScriptedPrompt;
using testing_support::LockHolder;
using testing_support::TempDir;
using testing_support::writeBytes;
namespace fs = std::filesystem;

namespace {

QString shown(const fs::path& p)
{
    return QDir::toNativeSeparators(PathText(p));
}

// A prompt whose OK button runs an action of the test (another user finishing meanwhile).
class ActingPrompt final : public platform::Prompt {
public:
    std::function<void(int)> onMessage;
    int messages = 0;
    int questions = 0;
    void showMessage(const QString&) override { onMessage(++messages); }
    bool askYesNo(const QString&, platform::PromptIcon) override { return ++questions, false; }
    bool askNoOk(const QString&, platform::PromptIcon) override { return false; }
};

} // namespace

TEST(LockFile, AFreeFileIsLockedAtOnceAndReleased)
{
    TempDir dir;
    ScriptedPrompt prompt;
    const fs::path file = dir / "2024.CTT";
    LockFile(prompt, file);
    EXPECT_TRUE(fs::exists(dir / "2024.CTT$"));
    EXPECT_TRUE(prompt.shown().empty());
    UnlockFile(file);
    EXPECT_FALSE(fs::exists(dir / "2024.CTT$"));
    EXPECT_NO_THROW(UnlockFile(file)); // nothing to release
}

TEST(LockFile, ALockHeldElsewhereWaitsTenTimesThenOffersTheOverride)
{
    TempDir dir;
    ScriptedPrompt prompt;
    const fs::path file = dir / "2024.MPR";
    writeBytes(dir / "2024.MPR$", "");
    prompt.answer({false, true}); // No at the eleventh wait, Yes at the twelfth

    LockFile(prompt, file);

    const QString wait = QStringLiteral("ATTENDERE! IL FILE: ") + shown(file)
        + QStringLiteral(" E` APERTO DA UN ALTRO UTENTE \r\r PREMI OK PER RIPROVARE ");
    const QString question = QStringLiteral("ATTENZIONE! ACCERTARSI CHE IL FILE: ") + shown(file)
        + QStringLiteral(" NON SIA APERTO DA UN ALTRO UTENTE\r\r PREMI \"YES\" SE NESSUN UTENTE STA UTILIZZANDO IL FILE");
    using Kind = ScriptedPrompt::Kind;
    std::vector<std::pair<Kind, QString>> expected(10, {Kind::Message, wait});
    expected.insert(expected.end(), {{Kind::Message, wait}, {Kind::YesNo, question}, {Kind::Message, wait},
                                     {Kind::YesNo, question}});
    ASSERT_EQ(prompt.shown().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(prompt.shown()[i].kind, expected[i].first) << i;
        EXPECT_EQ(prompt.shown()[i].text, expected[i].second) << i;
    }
    EXPECT_TRUE(fs::exists(dir / "2024.MPR$"));
}

TEST(LockFile, GoesAheadAsSoonAsTheOtherUserReleases)
{
    TempDir dir;
    ActingPrompt prompt;
    const fs::path file = dir / "2024.CND";
    writeBytes(dir / "2024.CND$", "");
    prompt.onMessage = [&](int n) {
        if (n == 3)
            fs::remove(dir / "2024.CND$");
    };
    LockFile(prompt, file);
    EXPECT_EQ(prompt.messages, 3);
    EXPECT_EQ(prompt.questions, 0);
    EXPECT_TRUE(fs::exists(dir / "2024.CND$"));
}

TEST(LockFile, AFolderThatCannotTakeTheLockIsAnError)
{
    TempDir dir;
    ScriptedPrompt prompt;
    EXPECT_THROW(LockFile(prompt, dir / "MISSING" / "2024.CTT"), IoError);
    EXPECT_TRUE(prompt.shown().empty());
}

TEST(FileLock, IsReleasedWhenTheWorkUnderItFails)
{
    TempDir dir;
    ScriptedPrompt prompt;
    try {
        FileLock lock(prompt, dir / "2024.DER");
        EXPECT_TRUE(fs::exists(dir / "2024.DER$"));
        throw IoError(QStringLiteral("disco pieno"));
    } catch (const IoError&) {
    }
    EXPECT_FALSE(fs::exists(dir / "2024.DER$"));
}

// A program of this machine that died holding the lock: the next look takes the lock over with
// no question; while the program ran, the lock was waited for.
TEST(LockFile, ALockOfAProgramOfThisMachineThatDiedIsTakenOverAtOnce)
{
    TempDir dir;
    const fs::path file = dir / "2024.CTT";
    LockHolder holder(file);
    ASSERT_TRUE(holder.holds(10000));
    ActingPrompt prompt;
    prompt.onMessage = [&](int n) {
        if (n == 2)
            holder.die();
        if (n > 20)
            throw IoError(QStringLiteral("still waiting for a program that is gone"));
    };
    ASSERT_NO_THROW(LockFile(prompt, file));
    EXPECT_EQ(prompt.messages, 2);
    EXPECT_EQ(prompt.questions, 0);

    // The lock is now this running process's: another program waits for it.
    LockHolder next(file);
    EXPECT_FALSE(next.holds(700));
    UnlockFile(file);
    EXPECT_TRUE(next.holds(10000));
}

TEST(LockFile, OnlyALockSurelyLeftByAProgramThatEndedIsTakenOver)
{
    const std::string otherRun = "11111111-2222-3333-4444-555555555555";
    const std::string noSuchProcess = testing_support::kNoSuchProcess;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> changes; // lines of this process's lock
        bool takenAtOnce;
    };
    const Case cases[] = {
        {"this process", {}, false},
        {"a running process of this machine", {{"PID", "1"}}, false},
        {"a process of this machine that no longer exists", {{"PID", noSuchProcess}}, true},
        {"the same number in another process space (a container)", {{"PIDNS", "pid:[1]"}, {"PID", noSuchProcess}}, false},
        {"another machine",
         {{"HOST", "ALTRO-PC"}, {"MACHINE", "0123456789abcdef"}, {"BOOT", otherRun}, {"PID", noSuchProcess}}, false},
        {"another machine of the same name", {{"MACHINE", "0123456789abcdef"}, {"BOOT", otherRun}, {"PID", noSuchProcess}},
         false},
        {"this machine before a restart", {{"BOOT", otherRun}, {"PID", "1"}}, true},
        {"a system that cannot tell its runs apart", {{"BOOT", ""}, {"PID", noSuchProcess}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "this machine before a restart" && QSysInfo::machineUniqueId().isEmpty())
            continue; // this system has no machine id to recognise itself by
        TempDir dir;
        const fs::path file = dir / "TA03.TAB";
        writeBytes(LockPath(file), testing_support::OwnLockWith(dir.path(), c.changes));
        ScriptedPrompt prompt;
        if (!c.takenAtOnce)
            prompt.answer(true); // Yes at the eleventh wait
        LockFile(prompt, file);
        EXPECT_EQ(prompt.messages().size(), c.takenAtOnce ? 0u : 11u);
        EXPECT_EQ(prompt.unusedAnswers(), 0u);
        EXPECT_EQ(QDir(PathText(dir.path())).entryList(QDir::Files), QStringList{QStringLiteral("TA03.TAB$")});
    }
}

// While another program of this machine is taking a dead lock over (it holds the guard beside
// the lock for that instant), the lock is not taken a second time: this one waits. A guard left
// behind by a program killed in that instant goes with the user's override.
TEST(LockFile, ADeadLockIsTakenOverByOneProgramAtATime)
{
    TempDir dir;
    const fs::path file = dir / "2024.CND";
    const std::string dead = testing_support::OwnLockWith(dir.path(), {{"PID", testing_support::kNoSuchProcess}});
    writeBytes(LockPath(file), dead);
    writeBytes(LockPath(LockPath(file)), dead);
    ScriptedPrompt prompt;
    prompt.answer(true);
    LockFile(prompt, file);
    EXPECT_EQ(prompt.messages().size(), 11u);
    EXPECT_EQ(QDir(PathText(dir.path())).entryList(QDir::Files), QStringList{QStringLiteral("2024.CND$")});
}
