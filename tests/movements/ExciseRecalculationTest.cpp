/*
 * Runs the excise recalculation against register files written for each test, then reads them back
 * as records or as raw bytes. A movement qualifies by regime, type, due flag and date; its rate
 * and excise are then replaced in place, and the call returns how many movements changed. Other
 * tests cover the file itself: bytes outside the two fields, a missing or damaged register, and a
 * lock held by someone else. Where a test looks for the lock file after a run, it must be gone.
 */
#include "movements/ExciseRecalculation.h"

#include "platform/Prompt.h"
#include "store/IoError.h"
#include "store/LockFile.h"
#include "store/RecordFile.h"
#include "store/Records.h"
#include "store/Registers.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// A packaged-register movement with its excise computed at an old rate of 1.
MovementRecord exciseMovement(int number, const char* date, const char* type, int due, double hlDegrees)
{
    return movement(number, date, type, [&](MovementRecord& m) {
        m.NUMCTT = due;
        m.LITRII = hlDegrees;
        m.GRAPRE = 1;
        // The std::string makes this a comparison of text, not of pointers. Type R carries its
        // excise with a minus sign, which the recalculation has to keep: -4.95 becomes -14.80.
        m.KIWATT = type == std::string("R") ? -hlDegrees : hlDegrees;
        m.LMOSTO = "L1";
    });
}

QByteArray fileBytes(const std::filesystem::path& path)
{
    QFile f(QString::fromStdString(path.string()));
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // If the open fails the test is marked failed and the result is empty.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

struct Recalculated {
    double rate;
    double excise;
};

} // namespace

// Which movements carry the excise depends on the regime; only those due and in the period change.
TEST(ExciseRecalculation, ByRegimeTypeDueAndPeriod)
{
    struct Case {
        const char* regime;
        std::vector<Recalculated> expected; // per record below, in file order
    };
    // Still at the old rate of 1, so the excise equals the hectolitre-degrees. Regime A
    // recalculates type C, regime S types S and R, and X none of them.
    const Recalculated untouchedC{1, 4.95}, untouchedS{1, 4.95}, untouchedR{1, -4.95};
    const Case cases[] = {
        {"A", {{2.99, 14.80}, untouchedS, untouchedR, {1, 4.95}, {1, 4.95}, {1, 4.95}, {1, 4.95}, {2.99, 14.80}}},
        {"S", {untouchedC, {2.99, 14.80}, {2.99, -14.80}, {1, 4.95}, {1, 4.95}, {1, 4.95}, {1, 4.95}, untouchedC}},
        {"X", {untouchedC, untouchedS, untouchedR, {1, 4.95}, {1, 4.95}, {1, 4.95}, {1, 4.95}, untouchedC}},
    };
    for (const Case& c : cases) {
        TestContext t;
        writeExciseRates(t.ctx, {{"01/07/2019", 2.99}});
        t.ctx.CompanyData.TIPOIN = c.regime;
        writeRegister(t.ctx, "2024", "CND",
                      {exciseMovement(1, "01/03/2024", "C", 1, 4.95), exciseMovement(2, "02/03/2024", "S", 1, 4.95),
                       exciseMovement(3, "03/03/2024", "R", 1, 4.95),
                       exciseMovement(4, "04/03/2024", "C", 0, 4.95),   // excise suspended
                       exciseMovement(5, "05/03/2024", "E", 0, 4.95),   // an e-AD transfer
                       exciseMovement(6, "29/02/2024", "C", 1, 4.95),   // before the period
                       exciseMovement(7, "01/04/2024", "C", 1, 4.95),   // after it
                       exciseMovement(8, "31/03/2024", "C", 1, 4.95)}); // its last day
        // Both ends of the period count: under regime A record 1, on the first day, and record 8,
        // on the last, change, while records 6 and 7, one day outside, don't.
        RecalculateExcise(t.ctx, day("01/03/2024"), day("31/03/2024"), QStringLiteral("2024"));
        const std::vector<MovementRecord> after = readRegister(t.ctx, "2024", "CND");
        ASSERT_EQ(after.size(), c.expected.size()) << c.regime;
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_DOUBLE_EQ(after[i].GRAPRE, c.expected[i].rate) << c.regime << " record " << i + 1;
            EXPECT_DOUBLE_EQ(after[i].KIWATT, c.expected[i].excise) << c.regime << " record " << i + 1;
        }
        // The lock has to go even under regime X, where no movement changes.
        EXPECT_FALSE(std::filesystem::exists(LockPath(t.registers("2024.CND")))) << c.regime;
    }
}

TEST(ExciseRecalculation, RateRoundedToFourDecimalsAndTheRateInForceAtEachDate)
{
    TestContext t;
    // 2.994999 becomes 2.995 at four decimals, so 10 hectolitre-degrees give 29.95. The second
    // rate starts on the day of the second movement, which checks that a rate already applies on
    // its first day: 10 x 3.04 = 30.4.
    writeExciseRates(t.ctx, {{"01/07/2019", 2.994999}, {"01/06/2024", 3.04}});
    t.ctx.CompanyData.TIPOIN = "A";
    writeRegister(t.ctx, "2024", "CND",
                  {exciseMovement(1, "31/05/2024", "C", 1, 10), exciseMovement(2, "01/06/2024", "C", 1, 10)});
    EXPECT_EQ(RecalculateExcise(t.ctx, day("01/01/2024"), day("31/12/2024"), QStringLiteral("2024")), 2);
    const std::vector<MovementRecord> after = readRegister(t.ctx, "2024", "CND");
    EXPECT_DOUBLE_EQ(after[0].GRAPRE, 2.995);
    EXPECT_DOUBLE_EQ(after[0].KIWATT, 29.95);
    EXPECT_DOUBLE_EQ(after[1].GRAPRE, 3.04);
    EXPECT_DOUBLE_EQ(after[1].KIWATT, 30.4);
}

TEST(ExciseRecalculation, WithoutARateInForceTheMovementStaysAsItIs)
{
    TestContext t;
    // The only rate starts the day after the movement, so none is in force on 30/06/2024.
    writeExciseRates(t.ctx, {{"01/07/2024", 2.99}});
    t.ctx.CompanyData.TIPOIN = "S";
    writeRegister(t.ctx, "2024", "CND", {exciseMovement(1, "30/06/2024", "S", 1, 10)});
    const QByteArray before = fileBytes(t.registers("2024.CND"));
    EXPECT_EQ(RecalculateExcise(t.ctx, day("01/01/2024"), day("31/12/2024"), QStringLiteral("2024")), 0);
    // Comparing the whole file also catches a rate or excise overwritten with zero, which the
    // returned count alone wouldn't show.
    EXPECT_EQ(fileBytes(t.registers("2024.CND")), before);
}

// Only the rate and the excise change, to the byte: what the register holds beyond the fields'
// text (bytes past a string's length, alignment gaps) is left as it was.
TEST(ExciseRecalculation, BytesOutsideTheTwoFieldsUnchanged)
{
    TestContext t;
    writeExciseRates(t.ctx, {{"01/07/2019", 2.99}});
    t.ctx.CompanyData.TIPOIN = "A";
    writeRegister(t.ctx, "2024", "CND",
                  {exciseMovement(1, "01/03/2024", "C", 1, 4.95), exciseMovement(2, "02/03/2024", "C", 1, 4.95)});
    const auto path = t.registers("2024.CND");
    QByteArray before = fileBytes(path);
    const int size = static_cast<int>(MovementRecord::size);
    for (int i = 0; i < before.size(); ++i) {
        const int at = i % size;
        // The rate (GRAPRE) and the excise (KIWATT), eight bytes each. These offsets, like those
        // below, follow the record's layout on disk and must move with it.
        const bool inFields = (at >= 208 && at < 216) || (at >= 520 && at < 528);
        // The text takes bytes 86 to 95 of its 100-byte room; 96 to 185 are left over. Byte 85,
        // just before the text, holds its length.
        const bool stringTail = at >= 86 + 10 && at < 86 + 100; // TBIRRA, past a short text
        const bool gap = at >= 12 && at < 16;                    // between Reserved8 and FlowDate
        if (at == 85)
            before[i] = 10; // TBIRRA holds 10 characters, the rest of its room is left over
        else if (!inFields && (stringTail || gap))
            before[i] = static_cast<char>(0xA5 ^ i);
    }
    {
        // The inner block closes the file, so the altered bytes are on disk before the
        // recalculation opens it.
        QFile f(QString::fromStdString(path.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(before);
    }
    // A count of 2 proves that both records were rewritten; had nothing been written, the byte
    // comparison below would pass without testing anything.
    ASSERT_EQ(RecalculateExcise(t.ctx, day("01/01/2024"), day("31/12/2024"), QStringLiteral("2024")), 2);
    const QByteArray after = fileBytes(path);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        const int at = i % size;
        if ((at >= 208 && at < 216) || (at >= 520 && at < 528))
            continue;
        ASSERT_EQ(after[i], before[i]) << "byte " << at << " of record " << i / size + 1;
    }
    // Reading the second record back shows that the new values landed at the right offsets beyond
    // the first record too.
    const std::vector<MovementRecord> records = MovementFile(path).readAll();
    EXPECT_DOUBLE_EQ(records[1].GRAPRE, 2.99);
    EXPECT_DOUBLE_EQ(records[1].KIWATT, 14.80);
}

TEST(ExciseRecalculation, MissingRegisterIsNotCreated)
{
    TestContext t;
    t.ctx.CompanyData.TIPOIN = "A";
    EXPECT_EQ(RecalculateExcise(t.ctx, day("01/01/2024"), day("31/12/2024"), QStringLiteral("2024")), 0);
    EXPECT_FALSE(std::filesystem::exists(t.registers("2024.CND")));
    // No lock file may stay behind either when there is no register to work on.
    EXPECT_FALSE(std::filesystem::exists(LockPath(t.registers("2024.CND"))));
}

namespace {

// Another workstation holds the register while it inserts a movement: at the first wait it
// finishes, appending its movement and releasing the lock.
class OtherWorkstation final : public platform::Prompt {
public:
    std::function<void()> finish;
    int waits = 0;
    void showMessage(const QString&) override
    {
        // The post-increment lets finish run at the first message only; later ones are just
        // counted. An empty finish is skipped, since calling it would throw.
        if (waits++ == 0 && finish)
            finish();
    }
    bool askYesNo(const QString&, platform::PromptIcon) override { return false; }
    bool askNoOk(const QString&, platform::PromptIcon) override { return false; }
};

} // namespace

// The pass reads the register only once it holds the lock, so an insert from another PC is
// recalculated with the rest rather than overwritten.
TEST(ExciseRecalculation, WaitsForAnotherWorkstationsInsertAndKeepsIt)
{
    TestContext t;
    writeExciseRates(t.ctx, {{"01/07/2019", 2.99}});
    const auto path = t.registers("2024.CND");
    writeRegister(t.ctx, "2024", "CND", {exciseMovement(1, "01/03/2024", "C", 1, 4.95)});
    // An empty file at the lock's path is enough to hold the register. The temporary QFile closes
    // at the end of the statement but the file stays, so finish can remove it later.
    QFile(QString::fromStdString(LockPath(path).string())).open(QIODevice::WriteOnly);

    OtherWorkstation other;
    other.finish = [&] {
        // Appended before the lock is removed, as a real insert would be: once the lock is gone
        // the pass is free to read.
        MovementFile(path).append(exciseMovement(2, "02/03/2024", "C", 1, 10));
        std::filesystem::remove(LockPath(path));
    };
    // A second context is needed to put the other prompt in place of the fixture's. It shares the
    // clock and folders, so t.ctx can read the same register back afterwards.
    store::Context ctx(other, t.clock);
    ctx.DataFolder = t.ctx.DataFolder;
    ctx.RegistersFolder = t.ctx.RegistersFolder;
    ctx.TempFolder = t.ctx.TempFolder;
    ctx.CompanyData.TIPOIN = "A";

    // Counting 2 shows that the movement appended during the wait was seen; a pass that had read
    // the register before taking the lock would count 1.
    EXPECT_EQ(RecalculateExcise(ctx, day("01/01/2024"), day("31/12/2024"), QStringLiteral("2024")), 2);
    // One wait only: the lock is free at the next attempt.
    EXPECT_EQ(other.waits, 1);
    const std::vector<MovementRecord> after = readRegister(t.ctx, "2024", "CND");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_DOUBLE_EQ(after[0].KIWATT, 14.80);
    EXPECT_DOUBLE_EQ(after[1].KIWATT, 29.9);
    EXPECT_FALSE(std::filesystem::exists(LockPath(path)));
}

// A register with a torn last record is refused whole, and left as it was, unlocked.
TEST(ExciseRecalculation, DamagedRegisterRefusedAndLeftAsItWas)
{
    TestContext t;
    writeExciseRates(t.ctx, {{"01/07/2019", 2.99}});
    t.ctx.CompanyData.TIPOIN = "A";
    // This movement would qualify by itself and go to 14.80, so unchanged bytes below mean that
    // the sound records weren't updated before the refusal.
    writeRegister(t.ctx, "2024", "CND", {exciseMovement(1, "01/03/2024", "C", 1, 4.95)});
    const auto path = t.registers("2024.CND");
    {
        QFile f(QString::fromStdString(path.string()));
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Four stray bytes leave the file's length no longer a whole number of records.
        f.write("torn");
    }
    const QByteArray before = fileBytes(path);
    EXPECT_THROW(RecalculateExcise(t.ctx, day("01/01/2024"), day("31/12/2024"), QStringLiteral("2024")), IoError);
    EXPECT_EQ(fileBytes(path), before);
    // The lock must be released on the way out of the exception too, or the register would stay
    // blocked for the next user.
    EXPECT_FALSE(std::filesystem::exists(LockPath(path)));
}
