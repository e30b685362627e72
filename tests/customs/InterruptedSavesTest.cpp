// Saves that change several registers (or write one in place), killed in the middle by SIGKILL in
// a program of their own, as a power cut or a killed program stops them: the next save, from this
// program, finds the registers exactly as they were before the killed save, plus its own record.
#include "store/ChangeJournal.h"
#include "store/Context.h"
#include "store/IoError.h"
#include "store/Paths.h"
#include "store/Registers.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using store::MovementRecord;

// Registers of 2023 and 2024 that every save below changes a part of.
void writeRegisters(const store::Context& ctx)
{
    writeRegister(ctx, "2023", "MPR", {load(1, "10/12/2023", "MALTO", 50), load(2, "12/12/2023", "LUPPOLO", 4)});
    writeRegister(ctx, "2024", "MPR",
                  {load(1, "02/01/2024", "MALTO", 300), unload(2, "15/02/2024", "MALTO", 100, 1),
                   unload(3, "15/02/2024", "LUPPOLO", 2, 1)});
    writeRegister(ctx, "2024", "CTT",
                  {movement(1, "15/02/2024", "C",
                            [](MovementRecord& m) {
                                m.NUMDOC = "1";
                                m.TBIRRA = "BIONDA";
                                m.LMOSTO = "L1";
                                m.LITRII = 900;
                            }),
                   movement(2, "20/02/2024", "S", [](MovementRecord& m) { m.LITRII = 50; })});
    const auto transferPart = [](int number, const char* type, int link, double litres) {
        return movement(number, "20/12/2023", type, [=](MovementRecord& m) {
            m.LinkNumber = link;
            m.LMOSTO = "L1";
            m.TBIRRA = "ROSSA";
            m.RESPRE = litres;
        });
    };
    writeRegister(ctx, "2023", "CND",
                  {transferPart(1, "I", 0, 200), transferPart(2, "K", 1, 198), transferPart(3, "Z", 1, 2),
                   movement(4, "22/12/2023", "S", [](MovementRecord& m) { m.LMOSTO = "L0"; })});
    writeRegister(ctx, "2024", "CND", {movement(1, "03/01/2024", "C", [](MovementRecord& m) { m.LMOSTO = "L2"; })});
    const auto advance = [](int number, const char* date, int yearly) {
        return movement(number, date, " ", [=](MovementRecord& m) {
            m.NUMCTT = yearly;
            m.TBIRRA = "BIONDA";
            m.LITPRE = 1000;
        });
    };
    writeRegister(ctx, "2023", "PRV", {advance(1, "20/12/2023", 5), advance(2, "22/12/2023", 6)});
    writeRegister(ctx, "2024", "PRV", {advance(1, "04/01/2024", 2)});
}

// The next save, from any screen: a movement into one of the registers the killed save touched.
void saveNext(store::Context& ctx, const char* registerName)
{
    store::InitMovement(ctx.MovEdit);
    ctx.MovEdit.DATMOV = day("28/06/2024");
    ctx.MovEdit.TIPMOV = "C";
    ctx.MovEdit.TBIRRA = "DOPO";
    store::InsertMovementByDate(ctx, ctx.RegistersFolder / registerName);
}

bool anyJournal(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".JRN")
            return true;
    return false;
}

// Starts the saver, waits until it stops at step `stop` and kills it there.
void killSaverAt(const store::Context& ctx, const char* save, int stop)
{
    QProcess saver;
    saver.start(QStringLiteral(INTERRUPTED_SAVER),
                {QString::fromLatin1(save), store::PathText(ctx.ProgramFolder), QString::number(stop)});
    ASSERT_TRUE(saver.waitForStarted());
    QByteArray said;
    while (!said.contains("STOPPED") && saver.waitForReadyRead(20000))
        said += saver.readAllStandardOutput();
    ASSERT_TRUE(said.contains("STOPPED")) << said.constData() << saver.readAllStandardError().constData();
    ::kill(static_cast<pid_t>(saver.processId()), SIGKILL);
    ASSERT_TRUE(saver.waitForFinished(20000));
    ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit);
}

struct KilledSave {
    const char* save;
    int stops;          // the steps where it can be killed: one per register renamed, or the write in place
    const char* next;   // the register of the next save
    QStringList touched;
};

void PrintTo(const KilledSave& c, std::ostream* os)
{
    *os << c.save;
}

class KilledSaves : public ::testing::TestWithParam<KilledSave> {};

TEST_P(KilledSaves, TheNextSaveFindsTheRegistersAsTheyWereBefore)
{
    const KilledSave& c = GetParam();
    TestContext expected;
    writeRegisters(expected.ctx);
    saveNext(expected.ctx, c.next);

    for (int stop = 1; stop <= c.stops; ++stop) {
        SCOPED_TRACE(stop);
        TestContext t;
        writeRegisters(t.ctx);
        const auto before = folderBytes(t.ctx.RegistersFolder);
        killSaverAt(t.ctx, c.save, stop);
        // Really killed in the middle: the registers are not as before, and the journal says how to
        // put them back.
        EXPECT_NE(folderBytes(t.ctx.RegistersFolder), before);
        EXPECT_TRUE(anyJournal(t.ctx.RegistersFolder));

        saveNext(t.ctx, c.next);
        EXPECT_EQ(folderBytes(t.ctx.RegistersFolder), folderBytes(expected.ctx.RegistersFolder));
        ASSERT_EQ(t.prompt.messages().size(), 1) << t.prompt.messages().join(u'\n').toStdString();
        const QString said = t.prompt.messages().front();
        EXPECT_TRUE(said.contains(QStringLiteral("annullato")));
        for (const QString& name : c.touched)
            EXPECT_TRUE(said.contains(name)) << said.toStdString();

        // Said once: the following save finds nothing more to undo.
        t.prompt.clear();
        saveNext(t.ctx, c.next);
        EXPECT_TRUE(t.prompt.messages().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachSaveAndStep, KilledSaves,
    ::testing::Values(KilledSave{"brew", 2, "2024.MPR", {"2024.CTT", "2024.MPR"}},
                      KilledSave{"brew-deleted", 2, "2024.CTT", {"2024.CTT", "2024.MPR"}},
                      KilledSave{"raw-moved", 2, "2024.MPR", {"2023.MPR", "2024.MPR"}},
                      KilledSave{"transfer-moved", 2, "2024.CND", {"2023.CND", "2024.CND"}},
                      KilledSave{"advance-moved", 2, "2023.PRV", {"2023.PRV", "2024.PRV"}},
                      KilledSave{"append", 1, "2024.MPR", {"2024.MPR"}}),
    [](const ::testing::TestParamInfo<KilledSave>& info) {
        std::string name = info.param.save;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// A killed save is undone also by a start of the program, before anything reads the registers.
TEST(KilledSaves, UndoneAtStart)
{
    TestContext expected;
    writeRegisters(expected.ctx);
    TestContext t;
    writeRegisters(t.ctx);
    killSaverAt(t.ctx, "brew", 1);

    store::RecoverInterruptedChanges(t.prompt, t.ctx.RegistersFolder);
    EXPECT_EQ(folderBytes(t.ctx.RegistersFolder), folderBytes(expected.ctx.RegistersFolder));
    EXPECT_EQ(t.prompt.messages().size(), 1);
}

// The share turns read-only between the two registers of a brew: the brew's register cannot be put
// back either. The half change stays until the folder can be written again, and then goes.
TEST(KilledSaves, ARestoreThatFailedIsDoneOnceTheFolderCanBeWrittenAgain)
{
    TestContext expected;
    writeRegisters(expected.ctx);
    saveNext(expected.ctx, "2024.MPR");

    TestContext t;
    writeRegisters(t.ctx);
    // Run by root, the saver works as nobody: the folders must let it in.
    fs::permissions(t.ctx.ProgramFolder, fs::perms::all ^ fs::perms::others_write ^ fs::perms::group_write);
    fs::permissions(t.ctx.RegistersFolder, fs::perms::all);
    for (const auto& entry : fs::directory_iterator(t.ctx.RegistersFolder))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                          | fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);

    QProcess saver;
    saver.start(QStringLiteral(INTERRUPTED_SAVER),
                {QStringLiteral("brew"), store::PathText(t.ctx.ProgramFolder), QStringLiteral("1"), QStringLiteral("wait")});
    ASSERT_TRUE(saver.waitForStarted());
    QByteArray said;
    while (!said.contains("STOPPED") && saver.waitForReadyRead(20000))
        said += saver.readAllStandardOutput();
    ASSERT_TRUE(said.contains("STOPPED")) << said.constData() << saver.readAllStandardError().constData();
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
        | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(t.ctx.RegistersFolder, readOnly);
    saver.write("\n");
    ASSERT_TRUE(saver.waitForFinished(20000));
    said += saver.readAllStandardOutput();
    EXPECT_EQ(saver.exitCode(), 1) << said.constData();
    EXPECT_TRUE(said.contains("saranno rimessi come prima al prossimo salvataggio")) << said.constData();
    EXPECT_TRUE(anyJournal(t.ctx.RegistersFolder));
    EXPECT_NE(folderBytes(t.ctx.RegistersFolder), folderBytes(expected.ctx.RegistersFolder));

    fs::permissions(t.ctx.RegistersFolder, fs::perms::all);
    saveNext(t.ctx, "2024.MPR");
    EXPECT_EQ(folderBytes(t.ctx.RegistersFolder), folderBytes(expected.ctx.RegistersFolder));
    EXPECT_EQ(t.prompt.messages().size(), 1);
}

} // namespace
