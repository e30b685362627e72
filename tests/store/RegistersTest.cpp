/*
 * Checks how movements enter and leave the yearly registers, on real files in a TestContext. An
 * insertion takes its record from ctx.MovEdit, gives it a number if it has none, places it by the
 * rules of the file's extension and writes the number and rounded date back to ctx.MovEdit. A
 * deletion works by number and, for a brew, also reaches into the raw materials register of the
 * same year. The tests look at record order, at raw bytes and at leftover lock or work files,
 * since a register is shared by several programs and must survive failures unchanged. The last
 * tests cover opening stocks and the sign rules for packaged stock.
 */
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/LockFile.h"
#include "store/RecordFile.h"
#include "store/Registers.h"
#include "LockContent.h"
#include "ErrorText.h"
#include "support/DiskFull.h"
#include "support/TestContext.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <limits>
#include <set>

using namespace store;
using testing_support::readBytes;
using testing_support::TestContext;
namespace fs = std::filesystem;

namespace {

// One movement of a fixture: the fields the ordering rules look at.
struct Row {
    // 0 asks the insertion to assign the next number; a negative number such as -100 is kept as
    // given.
    int number = 0;
    double day = 0; // days after 01/01/2024
    const char* type = "C";
    // Counter readings, which decide the order of records of the same day in a CTT register.
    int start = 0;
    int end = 0;
    // Kind, period, flowOp, flowNumber and corr matter to the DER cases, where they decide whether
    // a new record replaces an old one.
    const char* kind = "";
    const char* period = "";
    const char* flowOp = "";
    // 0 stands for a record not yet sent; the cases with 4, 5 or 7 here are treated as sent.
    int flowNumber = 0;
    const char* corr = "";
};

// Day numbers count up by one per day, so kJan1 + 10 is 11/01/2024 and kJan1 - 20 falls in the
// previous year.
constexpr double kJan1 = 45292; // 01/01/2024

// InitMovement comes first because Row covers just part of the record, and PadMovement last
// because it has to see the final texts.
MovementRecord toRecord(const Row& row)
{
    MovementRecord m;
    InitMovement(m);
    m.Number = row.number;
    m.DATMOV = kJan1 + row.day;
    m.TIPMOV = row.type;
    m.INIZIO = row.start;
    m.FINALE = row.end;
    m.RecKind = row.kind;
    m.CODPAE = row.period;
    m.FlowOp = row.flowOp;
    m.FlowNumber = row.flowNumber;
    m.CorrState = row.corr;
    PadMovement(m);
    return m;
}

// Numbers in file order, not sorted: the tests read the position of each record from this list.
std::vector<int> numbersIn(const fs::path& file)
{
    std::vector<int> numbers;
    for (const MovementRecord& m : MovementFile(file).readAll())
        numbers.push_back(m.Number);
    return numbers;
}

// Overwrites ctx.MovEdit, which afterwards holds the record as inserted, including its assigned
// number.
void insert(TestContext& t, const fs::path& file, const Row& row)
{
    t.ctx.MovEdit = toRecord(row);
    InsertMovementByDate(t.ctx, file);
}

} // namespace

// Runs one insertion per table row and compares the resulting order of numbers. The added record
// usually has number 0 and shows up in the expected list as the highest existing number plus one.
TEST(InsertMovementByDate, KeepsEachRegistersOrder)
{
    struct Case {
        const char* name;
        const char* file;
        std::vector<Row> existing;
        Row added;
        std::vector<int> expected;
    };
    // Two rows worth tracing. In "same day follows the counter" the new record starts at 1000,
    // before the existing 1500, so it gets number 2 but stands first: {2, 1}. In "unsent record E
    // of the period is replaced" record 2 goes away, yet the new one is numbered 3: the highest
    // number is taken before the old record is dropped, so {1, 3}.
    const Case cases[] = {
        {"earlier day goes before", "2024.CTT", {{1, 5}, {2, 12}}, {0, 8}, {1, 3, 2}},
        {"same day follows the counter", "2024.CTT", {{1, 10, "C", 1500, 2000}}, {0, 10, "C", 1000, 1500}, {2, 1}},
        {"same day after the counter", "2024.CTT", {{1, 10, "C", 1000, 1500}}, {0, 10, "C", 1500, 2000}, {1, 2}},
        {"sanitisation by the counter", "2024.CTT", {{1, 10, "C", 1501, 2000}}, {0, 10, "S", 1500, 1500}, {2, 1}},
        {"load after the day's loads, before its unloads", "2024.MPR", {{1, 10, "C"}, {2, 10, "S"}, {3, 11, "C"}},
         {0, 10, "C"}, {1, 4, 2, 3}},
        {"unload after every record of its day", "2024.MPR", {{1, 10, "C"}, {2, 10, "S"}, {3, 11, "C"}},
         {0, 10, "S"}, {1, 2, 4, 3}},
        {"packaging before the day's sales", "2024.CND", {{1, 10, "C"}, {2, 10, "S"}}, {0, 10, "C"}, {1, 3, 2}},
        {"return is a load too", "2024.CND", {{1, 10, "S"}, {2, 10, "E"}}, {0, 10, "R"}, {3, 1, 2}},
        {"sale after every record of its day", "2024.CND", {{1, 10, "C"}, {2, 10, "S"}, {3, 11, "C"}},
         {0, 10, "S"}, {1, 2, 4, 3}},
        {"no same-day rule elsewhere", "2024.PRV", {{1, 10, "S"}}, {0, 10, "C"}, {1, 2}},
        {"record E before a later period whatever the date", "2024.DER",
         {{1, 20, "", 0, 0, "E", "04", "I", 5}}, {0, 30, "", 0, 0, "E", "03", "I"}, {2, 1}},
        {"unsent record E of the period is replaced", "2024.DER",
         {{1, 10, "", 0, 0, "E", "02", "I", 4}, {2, 20, "", 0, 0, "E", "03", "I"}},
         {0, 25, "", 0, 0, "E", "03", "I"}, {1, 3}},
        {"an unsent record E of another period is not replaced", "2024.DER",
         {{1, 10, "", 0, 0, "E", "02", "I"}}, {0, 25, "", 0, 0, "E", "03", "I"}, {1, 2}},
        {"a sent one is not replaced; placed after it", "2024.DER", {{1, 10, "", 0, 0, "E", "03", "I", 7}},
         {0, 10, "", 0, 0, "E", "03", "I"}, {1, 2}},
        {"a sent one is not replaced; earlier date before it", "2024.DER",
         {{1, 10, "", 0, 0, "E", "03", "I", 7}}, {0, 5, "", 0, 0, "E", "03", "I"}, {2, 1}},
        {"a cancelled one is not replaced", "2024.DER", {{1, 10, "", 0, 0, "E", "03", "I", 0, "C"}},
         {0, 10, "", 0, 0, "E", "03", "I"}, {1, 2}},
        {"a cancellation record is not replaced", "2024.DER", {{1, 10, "", 0, 0, "E", "03", "C"}},
         {0, 10, "", 0, 0, "E", "03", "I"}, {1, 2}},
        {"record R does not replace record E", "2024.DER", {{1, 10, "", 0, 0, "E", "03", "I"}},
         {0, 10, "", 0, 0, "R", "03", "I"}, {1, 2}},
        {"record R replaces record R", "2024.DER", {{1, 10, "", 0, 0, "R", "03", "I"}},
         {0, 12, "", 0, 0, "R", "03", "I"}, {2}},
        {"a kept number", "2024.GMS", {{1, 10}}, {-100, 0}, {-100, 1}},
        {"numbers not above 0 count as 0", "2024.CND", {{-100, 0}}, {0, 3}, {-100, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh context per row keeps files, prompts and MovEdit of one case out of the next.
        TestContext t;
        const fs::path file = t.registers(c.file);
        std::vector<MovementRecord> existing;
        for (const Row& r : c.existing)
            existing.push_back(toRecord(r));
        // Written directly in the listed order, without the insertion rules, so the starting state
        // does not depend on the code being checked.
        MovementFile(file).writeAll(existing);

        insert(t, file, c.added);
        EXPECT_EQ(numbersIn(file), c.expected);
        EXPECT_FALSE(fs::exists(LockPath(file)));
        // No other user holds the lock here, so nothing may be asked or shown.
        EXPECT_TRUE(t.prompt.shown().empty());
    }
}

// An insertion into a register that does not exist creates it, and the stored text comes back
// filled to the full length of its field.
TEST(InsertMovementByDate, CreatesAMissingRegisterAndNumbersFromOne)
{
    TestContext t;
    const fs::path file = t.registers("2024.CTT");
    t.ctx.MovEdit = toRecord({0, 3});
    t.ctx.MovEdit.TBIRRA = "Bionda";
    InsertMovementByDate(t.ctx, file);
    EXPECT_EQ(numbersIn(file), std::vector<int>{1});
    EXPECT_EQ(t.ctx.MovEdit.Number, 1);
    const MovementRecord stored = *MovementFile(file).read(0);
    EXPECT_EQ(stored.TBIRRA.size(), 100u); // padded
    EXPECT_EQ(stored.TBIRRA.view().substr(0, 6), "Bionda");
}

// Half a day rounds up: 45302.5 becomes 45303, where rounding to the even number would give 45302.
// 11.2 rounds down to the same day 11, so both records share a day and the load goes before the
// unload, giving {2, 1}.
TEST(InsertMovementByDate, RoundsTheDateToTheDay)
{
    TestContext t;
    const fs::path file = t.registers("2024.MPR");
    insert(t, file, {0, 10.5, "S"}); // noon: the next day
    insert(t, file, {0, 11.2, "C"}); // a load of that day goes before the unload
    EXPECT_DOUBLE_EQ(t.ctx.MovEdit.DATMOV, kJan1 + 11);
    EXPECT_EQ(numbersIn(file), (std::vector<int>{2, 1}));
    // Record 1 is the unload inserted first; its stored date must be the rounded one, not 10.5.
    EXPECT_DOUBLE_EQ(MovementFile(file).read(1)->DATMOV, kJan1 + 11);
}

// The new record lands between the two old ones. The first 552 bytes and everything from byte 1104
// on must equal the old records byte for byte, so bytes the program does not interpret survive an
// insertion.
TEST(InsertMovementByDate, ExistingBytesAreMovedUntouched)
{
    TestContext t;
    const fs::path file = t.registers("2024.CTT");
    MovementFile(file).writeAll({toRecord({1, 5}), toRecord({2, 9})});
    const std::string before = readBytes(file);
    insert(t, file, {0, 7});
    const std::string after = readBytes(file);
    ASSERT_EQ(after.size(), 3u * 552u);
    EXPECT_EQ(after.substr(0, 552), before.substr(0, 552));
    EXPECT_EQ(after.substr(2 * 552), before.substr(552));
}

// Three stray bytes make the length no multiple of 552. The insertion must fail without touching
// the file, and must release the lock it took on the way out.
TEST(InsertMovementByDate, ADamagedRegisterIsRefusedAndKept)
{
    TestContext t;
    const fs::path file = t.registers("2024.CTT");
    MovementFile(file).writeAll({toRecord({1, 5})});
    testing_support::writeBytes(file, readBytes(file) + "xyz");
    const std::string damaged = readBytes(file);
    t.ctx.MovEdit = toRecord({0, 7});
    EXPECT_THROW(InsertMovementByDate(t.ctx, file), IoError);
    EXPECT_EQ(readBytes(file), damaged);
    EXPECT_FALSE(fs::exists(LockPath(file)));
}

TEST(InsertMovementByDate, AFailedRewriteLeavesTheRegisterAsItWas)
{
    TestContext t;
    const fs::path file = t.registers("2024.CND");
    std::vector<MovementRecord> existing;
    // Sixty records take 33120 bytes, so the rewrite with one more is sure to run into the limit
    // of 50 * 552 = 27600 bytes set below.
    for (int i = 1; i <= 60; ++i)
        existing.push_back(toRecord({i, double(i)}));
    MovementFile(file).writeAll(existing);
    const std::string before = readBytes(file);

    // Writes beyond 50 records fail from here on, as on a full disk.
    {
        testing_support::DiskFullAt full(50 * 552);
        // Day 0 comes before every existing record, so an insertion in place would have to shift
        // the whole file; a failure halfway would then show as changed bytes.
        t.ctx.MovEdit = toRecord({0, 0});
        EXPECT_THROW(InsertMovementByDate(t.ctx, file), IoError);
    }

    EXPECT_EQ(readBytes(file), before);
    EXPECT_FALSE(fs::exists(LockPath(file)));
    // The register is the single file left: neither a half-written work file nor a lock remains.
    EXPECT_EQ(QDir(PathText(t.ctx.RegistersFolder)).entryList(QDir::Files), QStringList{QStringLiteral("2024.CND")});
}

// The number after the highest one must fit a 32-bit integer. Starting from the maximum minus one,
// the first insertion receives the maximum itself and the second has no number left and is
// refused, instead of wrapping round to a negative one.
TEST(InsertMovementByDate, NumbersThatRunOutAreRefused)
{
    constexpr int kLast = std::numeric_limits<std::int32_t>::max();
    TestContext t;
    const fs::path file = t.registers("2024.CND");
    MovementFile(file).writeAll({toRecord({kLast - 1, 1})});
    insert(t, file, {0, 2});
    EXPECT_EQ(t.ctx.MovEdit.Number, kLast);
    const std::string before = readBytes(file);

    t.ctx.MovEdit = toRecord({0, 3});
    const QString error = testing_support::IoErrorText([&] { InsertMovementByDate(t.ctx, file); });
    EXPECT_TRUE(error.contains(PathText(file))) << error.toStdString();
    // The message names the register and the number at which it is stuck.
    EXPECT_TRUE(error.contains(QStringLiteral("2147483647"))) << error.toStdString();
    EXPECT_EQ(readBytes(file), before);
    EXPECT_FALSE(fs::exists(LockPath(file)));

    insert(t, file, {kOpeningStockNumber, 0}); // a record that brings its own number still goes in
    EXPECT_EQ(numbersIn(file), (std::vector<int>{kOpeningStockNumber, kLast - 1, kLast}));
}

TEST(InsertMovementByDate, WaitsForAnotherUsersLock)
{
    TestContext t;
    const fs::path file = t.registers("2024.CTT");
    // A lock file with no content, so nothing in it tells who holds it and the insertion has to
    // wait and then ask.
    testing_support::writeBytes(LockPath(file), "");
    t.prompt.answer(true); // the eleventh wait: nobody is really using it
    insert(t, file, {0, 1});
    EXPECT_EQ(t.prompt.messages().size(), 11u);
    EXPECT_EQ(numbersIn(file), std::vector<int>{1});
    EXPECT_FALSE(fs::exists(LockPath(file)));
}

// Two copies of the writer program insert into one register at the same time. Their dates cycle
// through seven days, so most insertions land in the middle of the file and any overlap of read
// and rewrite would lose or duplicate records.
TEST(InsertMovementByDate, TwoProcessesAtOnceLoseNoRecord)
{
    TestContext t;
    const QString file = PathText(t.registers("2024.CTT"));
    constexpr int kEach = 150;
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(REGISTER_WRITER), {file, QString::number(kEach), QStringLiteral("A")});
    second.start(QStringLiteral(REGISTER_WRITER), {file, QString::number(kEach), QStringLiteral("B")});
    // Generous limits: each writer may have to wait for the other on many of its 150 insertions.
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    const std::vector<MovementRecord> all = MovementFile(PathFromText(file)).readAll();
    ASSERT_EQ(all.size(), 2u * kEach);
    std::set<int> numbers;
    int fromA = 0;
    for (const MovementRecord& m : all) {
        numbers.insert(m.Number);
        fromA += m.NUMDOC.view().starts_with("A") ? 1 : 0;
    }
    // 300 different numbers with lowest 1 and highest 300 mean that each number from 1 to 300 was
    // given out exactly once.
    EXPECT_EQ(numbers.size(), 2u * kEach);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 2 * kEach);
    // Half of the records must carry tag A; the right total alone would not show that both writers
    // got theirs in.
    EXPECT_EQ(fromA, kEach);
    // Neighbouring dates may be equal but must not fall, even though the two writers' insertions
    // were interleaved.
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].DATMOV, all[i].DATMOV);
    EXPECT_FALSE(fs::exists(LockPath(PathFromText(file))));
}

// After a program died holding the register's lock, several programs of this machine insert at
// the same moment: one at a time takes the dead lock over, and no record is lost.
TEST(InsertMovementByDate, ProgramsFindingADeadLockAtOnceLoseNoRecord)
{
    // Repeated because the clash depends on timing; one round could pass by luck.
    constexpr int kRounds = 15;
    constexpr int kWriters = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TestContext t;
        const fs::path file = t.registers("2024.MPR");
        // The lock names a process that does not exist, on this machine, so it can be recognised
        // as left over from a dead program.
        testing_support::writeBytes(LockPath(file),
                                    testing_support::OwnLockWith(t.dir.path(), {{"PID", testing_support::kNoSuchProcess}}));
        // The writers do not insert until this file exists, so all six can be started before any
        // of them touches the lock.
        const QString start = PathText(t.dir / "VIA");
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int i = 0; i < kWriters; ++i) {
            writers.push_back(std::make_unique<QProcess>());
            writers.back()->start(QStringLiteral(REGISTER_WRITER),
                                  {PathText(file), QStringLiteral("1"), QString::number(i), start});
            ASSERT_TRUE(writers.back()->waitForStarted());
        }
        testing_support::writeBytes(t.dir / "VIA", "");
        for (const auto& writer : writers) {
            ASSERT_TRUE(writer->waitForFinished(60000));
            EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
        }
        // Each writer adds one load with the same date, and a load goes after the day's earlier
        // loads, so file order equals numbering order whichever writer wins.
        EXPECT_EQ(numbersIn(file), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        EXPECT_FALSE(fs::exists(LockPath(file)));
    }
}

namespace {

// A wort register and a raw materials register of the same year, tied together by LinkNumber: an
// unload in the MPR file carries the number of the brew in the CTT file that caused it. The
// context t is declared first because both paths are initialised from it.
struct CascadeFixture {
    TestContext t;
    fs::path wort = t.registers("2024.CTT");
    fs::path raw = t.registers("2024.MPR");

    CascadeFixture()
    {
        MovementFile(wort).writeAll({toRecord({4, 1, "C"}), toRecord({5, 2, "C"}), toRecord({6, 3, "S"})});
        auto unload = [](int number, int link) {
            MovementRecord m = toRecord({number, 2, "S"});
            m.LinkNumber = link;
            return m;
        };
        // Unloads 2 and 4 belong to brew 5, unload 5 to brew 4, and unload 3 has link 0, meaning
        // it was entered by hand.
        MovementFile(raw).writeAll({toRecord({1, 1, "C"}), unload(2, 5), unload(3, 0), unload(4, 5), unload(5, 4)});
    }
};

} // namespace

TEST(DeleteMovement, ABrewTakesItsAutomaticUnloadsWithIt)
{
    CascadeFixture f;
    // MovChosen holds the record about to be deleted and is filled before the call, as its type
    // separates a brew from a sanitisation.
    f.t.ctx.MovChosen = toRecord({5, 2, "C"});
    DeleteMovement(f.t.ctx, 5, f.wort);
    EXPECT_EQ(numbersIn(f.wort), (std::vector<int>{4, 6}));
    EXPECT_EQ(numbersIn(f.raw), (std::vector<int>{1, 3, 5})); // the load, the manual unload, another brew's
    EXPECT_FALSE(fs::exists(LockPath(f.raw)));
    // Just the two registers remain, with no lock or work file beside them.
    EXPECT_EQ(QDir(PathText(f.t.ctx.RegistersFolder)).entryList(QDir::Files).size(), 2);
}

// Record 6 has type S, so there is nothing to cascade. Comparing bytes, not numbers, also rules
// out changes inside the raw materials records.
TEST(DeleteMovement, ASanitisationLeavesTheRawMaterialsAlone)
{
    CascadeFixture f;
    const std::string rawBefore = readBytes(f.raw);
    f.t.ctx.MovChosen = toRecord({6, 3, "S"});
    DeleteMovement(f.t.ctx, 6, f.wort);
    EXPECT_EQ(numbersIn(f.wort), (std::vector<int>{4, 5}));
    EXPECT_EQ(readBytes(f.raw), rawBefore);
}

// The cascade finds no MPR file: the brew is still deleted, no error is raised and the missing
// register is not created.
TEST(DeleteMovement, AMissingRawMaterialsRegisterIsQuiet)
{
    CascadeFixture f;
    fs::remove(f.raw);
    f.t.ctx.MovChosen = toRecord({5, 2, "C"});
    DeleteMovement(f.t.ctx, 5, f.wort);
    EXPECT_EQ(numbersIn(f.wort), (std::vector<int>{4, 6}));
    EXPECT_FALSE(fs::exists(f.raw));
}

// Opening stocks share the number -100, so a number need not be unique in a register. Deleting
// -100 removes the first match, the one of day 0, and the date check proves that the survivor is
// the one of day 2. An absent number leaves the bytes as they were.
TEST(DeleteMovement, OnlyTheFirstRecordWithTheNumberAndNothingWhenAbsent)
{
    TestContext t;
    const fs::path file = t.registers("2024.CND");
    MovementFile(file).writeAll({toRecord({-100, 0}), toRecord({3, 1}), toRecord({-100, 2})});
    const std::string before = readBytes(file);
    DeleteMovement(t.ctx, 9, file);
    EXPECT_EQ(readBytes(file), before);
    DeleteMovement(t.ctx, -100, file);
    EXPECT_EQ(numbersIn(file), (std::vector<int>{3, -100}));
    EXPECT_DOUBLE_EQ(MovementFile(file).read(1)->DATMOV, kJan1 + 2);

    // Unlike the linked raw materials register, a missing register that is itself the target is
    // created empty.
    const fs::path missing = t.registers("2025.CND");
    DeleteMovement(t.ctx, 1, missing);
    EXPECT_TRUE(fs::exists(missing));
    EXPECT_EQ(fs::file_size(missing), 0u);
}

// Opening records take the number -100, which insertion keeps and which does not push up later
// numbers.
TEST(OpeningStocks, RecordsCarryTheOpeningNumberAndALoadType)
{
    const MovementRecord raw = RawMaterialOpeningStock(QStringLiteral("Malto Pils"), 120.5, kJan1);
    EXPECT_EQ(raw.Number, -100);
    EXPECT_EQ(raw.TIPMOV, "C");
    EXPECT_DOUBLE_EQ(raw.LITRII, 120.5);
    EXPECT_DOUBLE_EQ(raw.DATMOV, kJan1);

    // The degree value is rounded to one decimal, 12.04 to 12.0, while the volume stays 48.2. The
    // date is kept although it lies twenty days before 1 January.
    const MovementRecord wort = WortOpeningStock(QStringLiteral("L12"), QStringLiteral("Bionda"), 400, 48.2, 12.04, kJan1 - 20);
    EXPECT_DOUBLE_EQ(wort.GRAREA, 12.0);
    EXPECT_DOUBLE_EQ(wort.MECUBI, 48.2);
    EXPECT_DOUBLE_EQ(wort.DATMOV, kJan1 - 20);
    EXPECT_EQ(wort.KIWATT, 0);

    // The litres deliberately differ from containers times unit volume, 7 * 20 = 140, so the check
    // for 280 shows that the given litres are stored and not recomputed.
    PackagedStock stock;
    stock.lot = QStringLiteral("L12");
    stock.containerType = 2;
    stock.unitVolume = 20;
    stock.containers = 7;
    stock.hectolitreDegreesLoaded = 33.6;
    stock.litres = 280;
    const MovementRecord packaged = PackagedOpeningStock(stock, kJan1);
    // The counter fields are reused in packaged records: INIZIO holds the container type and
    // FINALE the number of containers.
    EXPECT_EQ(packaged.INIZIO, 2);
    EXPECT_EQ(packaged.FINALE, 7);
    EXPECT_DOUBLE_EQ(packaged.LITPRE, 20);
    EXPECT_DOUBLE_EQ(packaged.RESPRE, 280);
    EXPECT_EQ(packaged.LMOSTO.view().substr(0, 3), "L12");
}

// Every figure that sums the packaged stock or the wort counts a movement of the packaged register
// through these two rules: a racking ("I" unload, "K" load, "Z" of what it lost, linked to the
// unload) moves the packaged stock by its unload and its load only, and the wort not at all.
TEST(PackagedStockRule, EachMovementMovesThePackagedStockAndTheWortAsTheRegisterDoes)
{
    const struct {
        const char* type;
        std::int32_t link;
        int packagedStock;
        bool wortWaste;
    } cases[] = {
        {"C", 0, +1, false},  // packaging (its wort is used up by its litres, not as waste)
        {"K", 7, +1, false},  // a transfer's load
        {"R", 0, +1, false},  // a return
        {"S", 0, -1, false},  // a sale
        {"E", 0, -1, false},  // an e-AD transfer
        {"I", 0, -1, false},  // a transfer's unload
        {"Z", 0, 0, true},    // a final waste of wort
        {"Z", 7, 0, false},   // what a transfer lost: already its unload less its load
        {"G", 0, 0, false},   // a guarantee deposit
        {"e", 0, 0, false},   // a receipt note
        {"X", 0, 0, false},   // a letter no screen writes
        {" ", 0, 0, false},
    };
    for (const auto& c : cases) {
        MovementRecord r;
        InitMovement(r);
        r.TIPMOV = c.type;
        r.LinkNumber = c.link;
        PadMovement(r);
        EXPECT_EQ(PackagedStockSign(r), c.packagedStock) << c.type << " linked to " << c.link;
        EXPECT_EQ(IsWortWaste(r), c.wortWaste) << c.type << " linked to " << c.link;
    }
}
