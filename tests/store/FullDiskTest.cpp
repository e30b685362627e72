#include "store/IoError.h"
#include "store/LockFile.h"
#include "store/RecordFile.h"
#include "store/Registers.h"
#include "store/UserFile.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace store;
using testing_support::readBytes;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr double kJan1 = 45292; // 01/01/2024

MovementRecord brew(int number, double day)
{
    MovementRecord m;
    InitMovement(m);
    m.Number = number;
    m.DATMOV = kJan1 + day;
    m.TIPMOV = "C";
    m.LMOSTO = "LOTTO";
    PadMovement(m);
    return m;
}

std::vector<MovementRecord> brews(int count)
{
    std::vector<MovementRecord> all;
    for (int i = 1; i <= count; ++i)
        all.push_back(brew(i, i));
    return all;
}

ConfigRecord office(int number, const char* code)
{
    ConfigRecord r;
    InitConfigRecord(r);
    r.Number = number;
    r.ST1250[0] = code;
    r.ST1250[1] = "UFFICIO DELLE DOGANE";
    PadConfigRecord(r);
    return r;
}

struct Outcome {
    int exitCode = -1;
    QString error;
};

// Runs the writer as a separate process, so that the file-size limit binds it alone.
Outcome runLimited(const QStringList& arguments)
{
    QProcess writer;
    writer.start(QStringLiteral(FULL_DISK_WRITER), arguments);
    EXPECT_TRUE(writer.waitForFinished(60000));
    return {writer.exitStatus() == QProcess::NormalExit ? writer.exitCode() : -1,
            QString::fromLocal8Bit(writer.readAllStandardError())};
}

// A rewrite of the register killed halfway through, as by a power cut or the task manager.
void killRewrite(const fs::path& file)
{
    const Outcome outcome = runLimited({QStringLiteral("killed"), PathText(file), QString::number(kJan1),
                                        QString::number(fs::file_size(file))});
    ASSERT_EQ(outcome.exitCode, -1) << outcome.error.toStdString();
}

// The names, one line each, so that a difference reads plainly.
std::string filesIn(const fs::path& folder)
{
    return QDir(PathText(folder)).entryList(QDir::Files, QDir::Name).join(u'\n').toStdString();
}

struct FullDiskCase {
    const char* name;
    const char* file;
    // Writes the fixture into the file and gives the writer's arguments after the file.
    std::function<QStringList(const fs::path&)> prepare;
};

} // namespace

// With the disk full, every rewrite reports the system's reason and leaves the file as it was,
// whether the new content would have gone out in one write or sat in a buffer until the end.
TEST(FullDisk, EveryRewriteLeavesTheOldBytesAndRaisesTheError)
{
    const auto sizeOf = [](const fs::path& file) { return QString::number(fs::file_size(file)); };
    const FullDiskCase cases[] = {
        {"insert before the records of a small register", "2024.CTT",
         [&](const fs::path& file) {
             MovementFile(file).writeAll(brews(20));
             return QStringList{QString::number(kJan1), sizeOf(file)};
         }},
        {"insert near the end of a large register", "2024.CND",
         [&](const fs::path& file) {
             MovementFile(file).writeAll(brews(1000));
             return QStringList{QString::number(kJan1 + 997.5), sizeOf(file)};
         }},
        {"append to a register", "2024.MPR",
         [&](const fs::path& file) {
             MovementFile(file).writeAll(brews(20));
             // Room for part of the record: what was written of it must not stay behind.
             return QStringList{QString::number(kJan1 + 30), QString::number(fs::file_size(file) + 100)};
         }},
    };
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const FullDiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / c.file;
        const QStringList tail = c.prepare(file);
        const std::string before = readBytes(file);

        const Outcome outcome = runLimited(QStringList{QStringLiteral("insert"), PathText(file)} + tail);

        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.error.contains(PathText(file))) << outcome.error.toStdString();
        EXPECT_TRUE(outcome.error.contains(reason)) << outcome.error.toStdString();
        EXPECT_TRUE(readBytes(file) == before);
        EXPECT_EQ(filesIn(dir.path()), c.file); // no lock, no work file
    }
}

TEST(FullDisk, ATableRewriteLeavesTheOldBytesAndRaisesTheError)
{
    TempDir dir;
    const fs::path table = dir / "TA03.TAB";
    ConfigFile(table).writeAll({office(1, "T1"), office(2, "T2")});
    const std::string before = readBytes(table);

    const Outcome outcome =
        runLimited({QStringLiteral("table"), PathText(table), QString::number(fs::file_size(table))});

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << outcome.error.toStdString();
    EXPECT_TRUE(readBytes(table) == before);
    EXPECT_EQ(filesIn(dir.path()), "TA03.TAB");
}

TEST(FullDisk, TheCompanyDataSaveLeavesTheOldBytesAndRaisesTheError)
{
    TempDir dir;
    const fs::path company = dir / "UTENTE.001";
    UserRecord record;
    InitUserRecord(record);
    record.DENOM1 = "BIRRIFICIO DI PROVA";
    record.CITTA2 = "Segreta1";
    WriteUserFile(company, record, SecretKey::LoadOrCreate(dir.path()));
    const std::string before = readBytes(company);

    const Outcome outcome = runLimited({QStringLiteral("company"), PathText(company), QStringLiteral("300")});

    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << outcome.error.toStdString();
    EXPECT_TRUE(readBytes(company) == before);
    EXPECT_EQ(filesIn(dir.path()), "CHIAVE.KEY\nUTENTE.001");
}

// What a rewrite killed halfway leaves (its lock and its unfinished work file) is not in the way:
// the next insert takes the lock at once and removes the work file; files of other registers and
// the user's own are left alone.
TEST(KilledRewrite, LeavesNothingInTheWayOfTheNext)
{
    testing_support::TestContext t;
    const fs::path wort = t.registers("2024.CTT");
    const fs::path raw = t.registers("2024.MPR");
    MovementFile(wort).writeAll(brews(20));
    MovementFile(raw).writeAll(brews(5));
    killRewrite(wort);
    killRewrite(raw);
    fs::remove(LockPath(raw));
    testing_support::writeBytes(t.registers("2024.CTT.backup"), "copia dell'utente");
    const QStringList left = QDir(PathText(t.ctx.RegistersFolder)).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(left.size(), 6) << left.join(u' ').toStdString(); // the two work files and the lock are there

    t.ctx.MovEdit = brew(0, 30);
    InsertMovementByDate(t.ctx, wort);

    EXPECT_TRUE(t.prompt.shown().empty());
    EXPECT_EQ(MovementFile(wort).count(), 21);
    const QString otherWorkFile = left.filter(QStringLiteral("2024.MPR.")).join(QString()); // stays
    EXPECT_EQ(filesIn(t.ctx.RegistersFolder), "2024.CTT\n2024.CTT.backup\n2024.MPR\n" + otherWorkFile.toStdString());
}
