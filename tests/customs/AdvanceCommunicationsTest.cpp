/*
 * Checks the rules behind advance communications without a screen: the proposed yearly number, the
 * time and date checks, saving, and the path of the letter. The tests write a year's PRV register,
 * call the function and read the file back. Saving takes the new content from MovEdit and, for a
 * modification, finds the old record through MovChosen, which afterwards holds the saved one. Two
 * numbers must be kept apart: Number identifies a record within its file, while NUMCTT is the
 * yearly number that decides its place there.
 */
#include "customs/AdvanceCommunications.h"
#include "store/FileIo.h"
#include "store/LockFile.h"
#include "store/RecordFile.h"
#include "customs/CustomsFixtures.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using namespace customs;
using namespace store;
using namespace testing_support;

namespace {

// Keeps file order, so comparing the result checks the position of the records as well as their
// numbers.
std::vector<int> yearlyNumbers(const std::vector<MovementRecord>& records)
{
    std::vector<int> out;
    for (const MovementRecord& r : records)
        out.push_back(r.NUMCTT);
    return out;
}

// The same for the record numbers, which need not rise through the file.
std::vector<int> recordNumbers(const std::vector<MovementRecord>& records)
{
    std::vector<int> out;
    for (const MovementRecord& r : records)
        out.push_back(r.Number);
    return out;
}

} // namespace

TEST(AdvanceNumber, ContinuesFromTheLastCommunicationNotAfterTheDate)
{
    TestContext t;
    // In file (number) order; a later date with a higher number and an earlier one after it.
    writeRegister(t.ctx, "2025", "PRV",
                  {advanceRecord(1, "03/03/2025", 6, "02/03/2025"), advanceRecord(2, "20/03/2025", 9, "19/03/2025"),
                   advanceRecord(3, "10/03/2025", 7, "09/03/2025"), advanceRecord(4, "25/03/2025", 10, "24/03/2025")});
    struct Case {
        const char* date;
        int expected;
    };
    // For 10/03/2025 the records numbered 6 and 7 qualify and 9 does not, being dated the 20th, so
    // the proposal is 7 + 1 = 8. For 02/03/2025 no record is early enough and the count starts at
    // 1.
    const Case cases[] = {
        {"10/03/2025", 8}, // the last record dated up to the day wins, whatever came before it
        {"09/03/2025", 7},
        {"02/03/2025", 1},
        {"31/12/2025", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const AdvanceNumberProposal p = ProposeAdvanceNumber(t.ctx.RegistersFolder, day(c.date));
        EXPECT_EQ(p.number, c.expected);
        // False for each date, because the last record of the file carries a sending date.
        EXPECT_FALSE(p.lastUnsent);
    }
}

TEST(AdvanceNumber, AMissingYearProposesOneAndCreatesTheFile)
{
    TestContext t;
    // The year comes from the date asked for, and no 2026 register exists yet.
    const AdvanceNumberProposal p = ProposeAdvanceNumber(t.ctx.RegistersFolder, day("10/03/2026"));
    EXPECT_EQ(p.number, 1);
    EXPECT_FALSE(p.lastUnsent);
    EXPECT_TRUE(std::filesystem::exists(t.registers("2026.PRV")));
    // An empty register has no header: it is a file of zero bytes.
    EXPECT_EQ(std::filesystem::file_size(t.registers("2026.PRV")), 0u);
}

TEST(AdvanceNumber, TellsWhenTheLastRecordOfTheFileIsUnsentWhateverItsDate)
{
    TestContext t;
    writeRegister(t.ctx, "2025", "PRV", {advanceRecord(1, "03/03/2025", 1), advanceRecord(2, "20/05/2025", 2, "19/05/2025"),
                                         advanceRecord(3, "25/06/2025", 3)});
    // The unsent record lies after the date asked for, and an earlier unsent one does not count.
    EXPECT_TRUE(ProposeAdvanceNumber(t.ctx.RegistersFolder, day("04/03/2025")).lastUnsent);

    // The file now ends with a sent record, and that alone decides, although the first record is
    // unsent and dated before the day asked for.
    writeRegister(t.ctx, "2025", "PRV", {advanceRecord(1, "03/03/2025", 1), advanceRecord(2, "20/05/2025", 2, "19/05/2025")});
    EXPECT_FALSE(ProposeAdvanceNumber(t.ctx.RegistersFolder, day("04/03/2025")).lastUnsent);
}

TEST(AdvanceNumber, InUseLooksAtTheYearOfTheDate)
{
    TestContext t;
    writeRegister(t.ctx, "2025", "PRV", {advanceRecord(1, "03/03/2025", 4)});
    // Only the year of the date counts: the record is dated in March, yet its number is taken on 1
    // January too. A year without a register has no numbers in use.
    EXPECT_TRUE(AdvanceNumberInUse(t.ctx.RegistersFolder, day("01/01/2025"), 4));
    EXPECT_FALSE(AdvanceNumberInUse(t.ctx.RegistersFolder, day("01/01/2025"), 5));
    EXPECT_FALSE(AdvanceNumberInUse(t.ctx.RegistersFolder, day("01/01/2024"), 4));
}

TEST(AdvanceStartTime, CharactersThenHoursAndMinutes)
{
    struct Case {
        const char* typed;
        bool passed;
        QStringList messages;
    };
    // The pattern takes 0 to 2 as first digit of the hour and 0 to 5 as first digit of the
    // minutes. So 24:00 and 29:59 get through to the range check, while 31:00 and 12:60 stop at
    // the pattern. Blanks around the time are dropped, but a blank inside it is refused. A refusal
    // gives one message, never both.
    const Case cases[] = {
        {"23:59", true, {}},
        {"00:00", true, {}},
        {" 06:00 ", true, {}},
        {"24:00", false, {kHoursRange}},
        {"29:59", false, {kHoursRange}},
        {"12:60", false, {kTimeFormat}}, // refused by the character pattern before the range
        {"6:00", false, {kTimeFormat}},
        {"31:00", false, {kTimeFormat}},
        {"12:3", false, {kTimeFormat}},
        {"1 :30", false, {kTimeFormat}},
        {"", false, {kTimeFormat}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const StartTimeCheck check = CheckStartTime(QString::fromLatin1(c.typed));
        EXPECT_EQ(check.passed, c.passed);
        EXPECT_EQ(check.messages, c.messages);
    }
}

TEST(AdvanceProductionDate, WarnsForTodayAndEarlierOnly)
{
    // Days are whole numbers and the time of day is the fraction, so adding 1 means the next day.
    const double today = day("15/03/2025");
    EXPECT_TRUE(ProductionDateNotAhead(today, today));
    EXPECT_TRUE(ProductionDateNotAhead(today - 30, today));
    EXPECT_FALSE(ProductionDateNotAhead(today + 1, today));
    // A day number that carries the time of day is still that day.
    EXPECT_FALSE(ProductionDateNotAhead(today + 1, today + 0.9999));
    // The fraction is cut, not rounded: half a day past midnight is still today and warns.
    // Rounding 0.9999 up in the check before would make tomorrow look like today.
    EXPECT_TRUE(ProductionDateNotAhead(today + 0.5, today));
}

TEST(AdvanceSave, GoesBeforeTheFirstHigherYearlyNumber)
{
    struct Case {
        int yearly;
        std::vector<int> records; // record numbers in file order; the new one is 8
    };
    // The file holds the yearly numbers 3, 4 and 6 under the record numbers 2, 7 and 1. A new 5
    // goes before the 6, giving 2, 7, 8, 1; a 9 finds nothing higher and goes to the end; a 1 goes
    // to the front.
    const Case cases[] = {
        {5, {2, 7, 8, 1}},
        {9, {2, 7, 1, 8}},
        {1, {8, 2, 7, 1}},
        {4, {2, 7, 8, 1}}, // after the one already there: equal numbers keep their order of saving
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yearly);
        TestContext t;
        writeRegister(t.ctx, "2025", "PRV", {advanceRecord(2, "01/03/2025", 3), advanceRecord(7, "05/03/2025", 4),
                                             advanceRecord(1, "10/03/2025", 6)});
        // Record number 0 is only a placeholder, as saving assigns the real one. The date picks
        // the year's file but not the position in it.
        t.ctx.MovEdit = advanceRecord(0, "20/03/2025", c.yearly);
        // Marks the new record, so that it can be found without relying on the numbers under test.
        t.ctx.MovEdit.ANNOTA = "NUOVA";
        SaveAdvanceCommunication(t.ctx, false);

        const std::vector<MovementRecord> file = readRegister(t.ctx, "2025", "PRV");
        EXPECT_EQ(recordNumbers(file), c.records);
        const auto saved = std::find_if(file.begin(), file.end(), [](const MovementRecord& r) { return r.ANNOTA == "NUOVA"; });
        ASSERT_NE(saved, file.end());
        // The highest existing number is 7, so the new one is 8; counting the three records would
        // give 4, which could clash later.
        EXPECT_EQ(saved->Number, 8); // above the highest record number
        EXPECT_EQ(t.ctx.MovChosen.Number, 8);
        EXPECT_EQ(t.ctx.MovChosen.NUMCTT, c.yearly);
        // The lock file must be gone after saving.
        EXPECT_FALSE(std::filesystem::exists(LockPath(t.registers("2025.PRV"))));
    }
}

TEST(AdvanceSave, AFirstCommunicationCreatesTheYear)
{
    TestContext t;
    // With no record in the year, the numbering starts at 1.
    t.ctx.MovEdit = advanceRecord(0, "02/01/2027", 1);
    SaveAdvanceCommunication(t.ctx, false);
    const std::vector<MovementRecord> file = readRegister(t.ctx, "2027", "PRV");
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].Number, 1);
}

TEST(AdvanceSave, AModificationReplacesTheChosenRecordAndKeepsItsSendingStamp)
{
    TestContext t;
    writeRegister(t.ctx, "2025", "PRV", {advanceRecord(1, "01/03/2025", 1, "28/02/2025"), advanceRecord(2, "05/03/2025", 2, "04/03/2025"),
                                         advanceRecord(3, "10/03/2025", 3)});
    // Taken from the file, so that it matches the stored record that is to be replaced.
    t.ctx.MovChosen = readRegister(t.ctx, "2025", "PRV")[1];
    t.ctx.MovEdit = t.ctx.MovChosen;
    t.ctx.MovEdit.NUMCTT = 5;
    t.ctx.MovEdit.LITPRE = 1200;
    SaveAdvanceCommunication(t.ctx, true);

    const std::vector<MovementRecord> file = readRegister(t.ctx, "2025", "PRV");
    // The old record 2 is removed and its number is not reused: the highest is 3, so the changed
    // record becomes 4. Its yearly number 5 puts it last.
    EXPECT_EQ(recordNumbers(file), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(yearlyNumbers(file), (std::vector<int>{1, 3, 5}));
    EXPECT_DOUBLE_EQ(file[2].LITPRE, 1200);
    EXPECT_DOUBLE_EQ(file[2].DATPRE, day("04/03/2025"));
}

TEST(AdvanceSave, AModificationIntoAnotherYearMovesTheRecord)
{
    TestContext t;
    writeRegister(t.ctx, "2025", "PRV", {advanceRecord(1, "29/12/2025", 40), advanceRecord(2, "30/12/2025", 41)});
    writeRegister(t.ctx, "2026", "PRV", {advanceRecord(1, "02/01/2026", 1)});
    t.ctx.MovChosen = readRegister(t.ctx, "2025", "PRV")[1];
    t.ctx.MovEdit = t.ctx.MovChosen;
    // The new date selects the 2026 file for writing, while MovChosen still points to 2025 for the
    // removal.
    t.ctx.MovEdit.DATMOV = day("05/01/2026");
    t.ctx.MovEdit.NUMCTT = 2;
    SaveAdvanceCommunication(t.ctx, true);

    EXPECT_EQ(yearlyNumbers(readRegister(t.ctx, "2025", "PRV")), (std::vector<int>{40}));
    const std::vector<MovementRecord> next = readRegister(t.ctx, "2026", "PRV");
    EXPECT_EQ(yearlyNumbers(next), (std::vector<int>{1, 2}));
    // Numbered within the new year's file, 1 + 1 = 2; that it was also 2 in 2025 is a coincidence.
    EXPECT_EQ(next[1].Number, 2);
    EXPECT_EQ(t.ctx.MovChosen.Number, 2);
    EXPECT_DOUBLE_EQ(t.ctx.MovChosen.DATMOV, day("05/01/2026"));
}

TEST(AdvanceSave, LeavesTheOtherRecordsByteForByte)
{
    TestContext t;
    writeRegister(t.ctx, "2025", "PRV", {advanceRecord(1, "01/03/2025", 1), advanceRecord(2, "05/03/2025", 3)});
    // A byte the record layout does not use, as an older program may have left it.
    QByteArray before = store::ReadFileBytes(t.registers("2025.PRV"));
    // Sets the thirteenth byte of the second record. A save that decoded and rebuilt the untouched
    // records would lose it.
    before[static_cast<qsizetype>(MovementRecord::size) + 12] = '\x7f';
    store::WriteFileAtomically(t.registers("2025.PRV"), before);

    t.ctx.MovEdit = advanceRecord(0, "02/03/2025", 2);
    SaveAdvanceCommunication(t.ctx, false);
    const QByteArray after = store::ReadFileBytes(t.registers("2025.PRV"));
    const qsizetype size = static_cast<qsizetype>(MovementRecord::size);
    // Makes sure that the slices below stay within the data.
    ASSERT_EQ(after.size(), 3 * size);
    EXPECT_EQ(after.first(size), before.first(size));
    // Yearly number 2 goes between 1 and 3, so the old second record must reappear unchanged in
    // the third place.
    EXPECT_EQ(after.sliced(2 * size), before.sliced(size));
}

TEST(AdvanceLetterFile, IsNamedByYearAndYearlyNumber)
{
    const MovementRecord m = advanceRecord(3, "10/03/2025", 12);
    // The file name uses the yearly number 12, not the record number 3, and the folder takes its
    // year from the record's date.
    EXPECT_EQ(AdvanceLetterPath("/prog", m), std::filesystem::path("/prog/PREVENTIVE/2025/12.PDF"));
}
