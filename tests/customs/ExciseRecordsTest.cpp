/*
 * Tests the excise records kept in a year's DER register: which period a new record is for, what
 * that period's packaged movements add up to, how a sent record is corrected and which screen then
 * takes over. The tests write small registers to disk, call the function on the same `TestContext`
 * and check its result or read the file back. A correction takes its input from the context, the
 * record to correct in `MovChosen` and the screen's values in `MovEdit`, so both must be set
 * before `SaveExciseCorrection` runs.
 */
#include "customs/ExciseRecords.h"

#include "store/IoError.h"
#include "store/LockFile.h"
#include "store/Paths.h"
#include "store/SigningModule.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace customs;
using namespace store;
using namespace testing_support;

namespace {

// An excise record as the screens write it: no date, the reference year in `LMOSTO`.
MovementRecord excise(int number, const char* period, const char* kind = "E", int flowNumber = 0,
                      const char* corrState = " ", const char* flowOp = "I")
{
    MovementRecord m;
    InitMovement(m);
    m.Number = number;
    m.RecKind = kind;
    m.CODPAE = period;
    m.FlowOp = flowOp;
    m.FlowNumber = flowNumber;
    // A flow number above 0 is what marks a record as sent, so the date is filled in only together
    // with it.
    m.FlowDate = flowNumber > 0 ? day("16/04/2024") : 0;
    m.CorrState = corrState;
    m.LMOSTO = "2024";
    // The amount follows from the number, 700 for record 7, so a test can tell whose amount was
    // kept.
    m.KIWATT = 100.0 * number;
    m.ANNOTA = "ORIGINALE";
    PadMovement(m);
    return m;
}

MovementRecord packaged(const char* date, const char* type, double excise)
{
    return movement(0, date, type, [&](MovementRecord& m) { m.KIWATT = excise; });
}

// Keeps the file's order, so comparing the list checks where each record stands as well as its
// number.
std::vector<std::int32_t> numbers(const std::vector<MovementRecord>& records)
{
    std::vector<std::int32_t> n;
    for (const MovementRecord& r : records)
        n.push_back(r.Number);
    return n;
}

std::filesystem::path derPath(const TestContext& t, const char* year = "2024")
{
    return RegisterPath(t.ctx.RegistersFolder, QString::fromLatin1(year), u"DER");
}

// Codes 1 to 11 are the months up to November, 21 and 22 the halves of December; 12 is refused
// because December exists only as its halves. The last argument is false, so no existing record is
// looked for and only the typed text counts.
TEST(ExcisePeriods, TypedPeriodsAreNormalisedAndNonPeriodsRefused)
{
    TestContext t;
    const struct {
        const char* typed;
        int code; // 0: refused
        const char* caption;
    } cases[] = {
        {"3", 3, "Marzo - 2024"},
        {"03", 3, "Marzo - 2024"},
        {"1", 1, "Gennaio - 2024"},
        {"11", 11, "Novembre - 2024"},
        {"21", 21, "1^ quindicina di dicembre - 2024"},
        {"22", 22, "2^ quindicina di dicembre - 2024"},
        {"12", 0, ""},
        {"0", 0, ""},
        {"00", 0, ""},
        {"20", 0, ""},
        {"23", 0, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const PeriodCheck check = CheckExcisePeriod(t.ctx, QString::fromLatin1(c.typed), u"2024", kSummaryKind, false);
        ASSERT_EQ(check.code.has_value(), c.code != 0);
        if (c.code) {
            EXPECT_EQ(*check.code, c.code);
            EXPECT_EQ(PeriodCaption(*check.code, u"2024"), QString::fromLatin1(c.caption));
        }
    }
}

// A live record is neither cancelled (`CorrState` "C") nor itself a cancel record (`FlowOp` "C").
// For the March summary that rules out records 1 and 2, record 3 is of the other kind, and 4 is
// left. Its flow number 5 makes it already sent, while the April record has flow number 0 and is
// not.
TEST(ExcisePeriods, ANewRecordFindsTheLiveRecordOfItsKindAndPeriod)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "DER",
                  {excise(1, "03", "E", 4, "C"),        // cancelled by a correction
                   excise(2, "03", "E", 0, " ", "C"),   // a cancel record
                   excise(3, "03", "R"),                // a late payment of the same period
                   excise(4, "03", "E", 5, "R"),        // the sent replacement
                   excise(5, "04", "E")});
    const PeriodCheck march = CheckExcisePeriod(t.ctx, u"3", u"2024", kSummaryKind, true);
    ASSERT_TRUE(march.existing);
    EXPECT_EQ(march.existing->Number, 4);
    EXPECT_TRUE(march.alreadySent());

    const PeriodCheck april = CheckExcisePeriod(t.ctx, u"04", u"2024", kSummaryKind, true);
    ASSERT_TRUE(april.existing);
    EXPECT_EQ(april.existing->Number, 5);
    EXPECT_FALSE(april.alreadySent());

    const PeriodCheck latePayment = CheckExcisePeriod(t.ctx, u"03", u"2024", kLatePaymentKind, true);
    ASSERT_TRUE(latePayment.existing);
    EXPECT_EQ(latePayment.existing->Number, 3);

    EXPECT_FALSE(CheckExcisePeriod(t.ctx, u"05", u"2024", kSummaryKind, true).existing);
    // A correction does not look: the sent record is what it corrects.
    EXPECT_FALSE(CheckExcisePeriod(t.ctx, u"03", u"2024", kSummaryKind, false).existing);
    // A year without excise records gets an empty file.
    EXPECT_FALSE(CheckExcisePeriod(t.ctx, u"03", u"2025", kSummaryKind, true).existing);
    EXPECT_TRUE(std::filesystem::exists(derPath(t, "2025")));
}

// The step is not a plain plus one: 11 leads to 21, 21 to 22, and 22 stays 22 because no later
// period exists in the year. In the row that mixes kinds, only record 1 for period 02 counts,
// which gives 03.
TEST(ExcisePeriods, TheNextPeriodFollowsTheLastLiveSummaryInTheFile)
{
    const struct {
        const char* name;
        std::vector<MovementRecord> records;
        const char* proposed;
    } cases[] = {
        {"no summary yet", {}, "01"},
        {"after May", {excise(1, "05")}, "06"},
        {"after November", {excise(1, "11")}, "21"},
        {"after the first half of December", {excise(1, "21")}, "22"},
        {"after the second half of December", {excise(1, "22")}, "22"},
        {"the last in the file, not the highest", {excise(1, "07"), excise(2, "04")}, "05"},
        {"late payments, cancelled summaries and cancel records do not count",
         {excise(1, "02"), excise(2, "06", "R"), excise(3, "05", "E", 3, "C"), excise(4, "05", "E", 0, " ", "C")},
         "03"},
        {"a replacement counts", {excise(1, "02"), excise(2, "08", "E", 0, "R")}, "09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        if (!c.records.empty())
            writeRegister(t.ctx, "2024", "DER", c.records);
        EXPECT_EQ(ProposedNextPeriod(t.ctx, u"2024"), QString::fromLatin1(c.proposed));
    }
}

// Last year is proposed only in January, and only if its file has records but none for period 22.
// The kind does not matter: a late payment for 22 is enough to move on to the new year.
TEST(ExcisePeriods, TheSummaryOfJanuaryIsForLastYearUntilItsSecondHalfOfDecemberIsThere)
{
    const struct {
        const char* name;
        QDate today;
        // No value means that the file is missing, an empty vector that it exists without records.
        std::optional<std::vector<MovementRecord>> lastYear;
        const char* year;
    } cases[] = {
        {"January, last half missing", QDate(2025, 1, 20), std::vector{excise(1, "21")}, "2024"},
        {"January, any record of the last half", QDate(2025, 1, 20), std::vector{excise(1, "22", "R")}, "2025"},
        {"January, last year's file empty", QDate(2025, 1, 20), std::vector<MovementRecord>{}, "2025"},
        {"January, no file last year", QDate(2025, 1, 20), std::nullopt, "2025"},
        {"February", QDate(2025, 2, 3), std::vector{excise(1, "21")}, "2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        t.clock.set(QDateTime(c.today, QTime(9, 0)));
        if (c.lastYear)
            writeRegister(t.ctx, "2024", "DER", *c.lastYear);
        EXPECT_EQ(SummaryOpeningYear(t.ctx), QString::fromLatin1(c.year));
    }
}

// Period 21 covers 1 to 15 December and 22 the days from 16 to 31. For 22 the sum is 200.5 +
// 0.12346 + 0.12346 - 50.25 = 150.49692. Rounding only the total would give 150.49691, a
// difference far above the tolerance of 1e-9.
TEST(ExcisePeriods, ThePeriodSumTakesEveryPackagedMovementOfItsDaysReturnsIncluded)
{
    TestContext t;
    writeRegister(t.ctx, "2023", "CND",
                  {packaged("15/12/2023", "C", 1000),   // the first half
                   packaged("16/12/2023", "C", 200.5),
                   packaged("20/12/2023", "S", 0.123456),
                   packaged("27/12/2023", "R", -50.25), // a return
                   packaged("31/12/2023", "Z", 0.123456)});
    // The days on either side of February carry 7 and 1000, so a limit wrong by one day shows in
    // the sum. 29 February belongs to it, as 2024 is a leap year: 10 + 5 = 15.
    writeRegister(t.ctx, "2024", "CND",
                  {packaged("31/01/2024", "C", 7), packaged("01/02/2024", "C", 10), packaged("29/02/2024", "C", 5),
                   packaged("01/03/2024", "C", 1000)});
    // Each amount rounded to 5 decimals before it is added: 0,12346 twice.
    EXPECT_NEAR(SumPeriodExcise(t.ctx, u"2023", 22), 200.5 + 0.24692 - 50.25, 1e-9);
    EXPECT_NEAR(SumPeriodExcise(t.ctx, u"2023", 21), 1000, 1e-9);
    EXPECT_NEAR(SumPeriodExcise(t.ctx, u"2024", 2), 15, 1e-9);
    EXPECT_NEAR(SumPeriodExcise(t.ctx, u"2024", 5), 0, 1e-9);
    // A year without a packaged register gets an empty one.
    EXPECT_EQ(SumPeriodExcise(t.ctx, u"2025", 1), 0);
    EXPECT_TRUE(std::filesystem::exists(RegisterPath(t.ctx.RegistersFolder, u"2025", u"CND")));
}

// The screen's record for a correction: the note typed and, for a modification, the new amount.
void screenRecord(TestContext& t, const char* note, double amount)
{
    // A reference, because the values must land in the context, where `SaveExciseCorrection` picks
    // up the typed note and amount.
    MovementRecord& m = t.ctx.MovEdit;
    InitMovement(m);
    m.RecKind = "E";
    m.FlowOp = "I";
    m.CODPAE = "04";
    m.LMOSTO = "2024";
    m.KIWATT = amount;
    m.ANNOTA = note;
}

// A cancellation adds one record after the corrected one, a modification two: the cancel record
// and the replacement. Their numbers continue after 9, so the file is no longer in number order
// afterwards: 5, 7, 10, 11, 9. Code that reads it must not take the last record for the highest
// number.
TEST(ExciseCorrections, CancelAndModifyGoRightAfterTheCorrectedRecord)
{
    for (const Correction correction : {Correction::Cancel, Correction::Modify}) {
        const bool modify = correction == Correction::Modify;
        SCOPED_TRACE(modify ? "modify" : "cancel");
        TestContext t;
        writeRegister(t.ctx, "2024", "DER", {excise(5, "03"), excise(7, "04", "E", 2), excise(9, "05")});
        t.ctx.MovChosen = excise(7, "04", "E", 2);
        screenRecord(t, "IMPORTO ERRATO", 654.32);

        EXPECT_TRUE(SaveExciseCorrection(t.ctx, derPath(t), correction));

        const auto der = readRegister(t.ctx, "2024", "DER");
        EXPECT_EQ(numbers(der), modify ? (std::vector<std::int32_t>{5, 7, 10, 11, 9})
                                       : (std::vector<std::int32_t>{5, 7, 10, 9}));
        // The corrected record keeps its flow stamps and amount and is marked cancelled.
        EXPECT_EQ(der[1].CorrState.str(), "C");
        EXPECT_EQ(der[1].FlowNumber, 2);
        EXPECT_DOUBLE_EQ(der[1].KIWATT, 700);
        EXPECT_EQ(der[1].ANNOTA.str(), "ORIGINALE");
        // The cancel record: a copy of it, unsent, linked, with the note typed.
        const MovementRecord& cancel = der[2];
        EXPECT_EQ(cancel.LinkNumber, 7);
        EXPECT_EQ(cancel.FlowOp.str(), "C");
        EXPECT_EQ(cancel.CorrState.str(), "");
        EXPECT_EQ(cancel.FlowNumber, 0);
        EXPECT_EQ(cancel.FlowDate, 0);
        EXPECT_EQ(cancel.RecKind.str(), "E");
        EXPECT_EQ(cancel.CODPAE.str(), "04");
        // The amount is that of the corrected record, 100 * 7; the 654.32 from the screen goes
        // only into a replacement.
        EXPECT_DOUBLE_EQ(cancel.KIWATT, 700);
        EXPECT_EQ(cancel.ANNOTA.str(), "IMPORTO ERRATO");
        if (modify) {
            const MovementRecord& replacement = der[3];
            // The link names the corrected record 7, not the cancel record 10 that stands between
            // them.
            EXPECT_EQ(replacement.LinkNumber, 7);
            EXPECT_EQ(replacement.CorrState.str(), "R");
            EXPECT_EQ(replacement.FlowOp.str(), "I");
            EXPECT_EQ(replacement.FlowNumber, 0);
            EXPECT_DOUBLE_EQ(replacement.KIWATT, 654.32);
            EXPECT_EQ(replacement.ANNOTA.str(), "IMPORTO ERRATO");
        }
        EXPECT_FALSE(std::filesystem::exists(LockPath(derPath(t))));
    }
}

// When the chosen record is not in the file, the save returns false, leaves the register the same
// byte for byte and still removes its lock.
TEST(ExciseCorrections, ARecordNoLongerThereWritesNothing)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "DER", {excise(5, "03"), excise(9, "05")});
    QFile file(QString::fromStdString(derPath(t).string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    t.ctx.MovChosen = excise(7, "04", "E", 2);
    screenRecord(t, "NOTA", 1);

    EXPECT_FALSE(SaveExciseCorrection(t.ctx, derPath(t), Correction::Modify));

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(std::filesystem::exists(LockPath(derPath(t))));
}

TEST(ExciseCorrections, ACorrectionWaitsForAnotherUsersLock)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "DER", {excise(7, "04", "E", 2)});
    // An empty file at the lock path is enough to stand for another user's lock; the temporary
    // stream is closed at the end of the statement.
    std::ofstream(LockPath(derPath(t))) << "";
    t.ctx.MovChosen = excise(7, "04", "E", 2);
    screenRecord(t, "NOTA", 1);
    t.prompt.answer(true); // after ten waits the user takes the lock over

    EXPECT_TRUE(SaveExciseCorrection(t.ctx, derPath(t), Correction::Cancel));

    // Ten waiting messages, then the question whether to take the lock over.
    EXPECT_EQ(t.prompt.messages().size(), 11);
    EXPECT_EQ(readRegister(t.ctx, "2024", "DER").size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(LockPath(derPath(t))));
}

// The 13 extra bytes leave an incomplete record at the end of the register. The save has to throw
// without changing the file's size, and must remove its lock even when it ends by an exception, or
// the next save would be kept waiting.
TEST(ExciseCorrections, ADamagedFileIsRefusedAndItsLockReleased)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "DER", {excise(7, "04", "E", 2)});
    {
        // The enclosing block closes the stream, so the tail is on disk before the size is taken.
        std::ofstream tail(derPath(t), std::ios::binary | std::ios::app);
        tail << "half a record";
    }
    const auto size = std::filesystem::file_size(derPath(t));
    t.ctx.MovChosen = excise(7, "04", "E", 2);
    screenRecord(t, "NOTA", 1);

    EXPECT_THROW(SaveExciseCorrection(t.ctx, derPath(t), Correction::Cancel), IoError);

    EXPECT_EQ(std::filesystem::file_size(derPath(t)), size);
    EXPECT_FALSE(std::filesystem::exists(LockPath(derPath(t))));
}

// Method 0 leads to the screen for an outside program even with the module present, and method 1
// falls back to it when the module is missing. Method 2 with the module gets the integrated
// screen.
TEST(FlowHandOver, TheFlowScreenFollowsTheSigningSettingsAndTheYearSaved)
{
    const struct {
        const char* name;
        int signingMethod;
        bool module;
        const char* screen;
    } cases[] = {
        {"outside program", 0, true, "TFCREAFIRMAINVIAREGISTRO"},
        {"integrated, module missing", 1, false, "TFCREAFIRMAINVIAREGISTRO"},
        {"integrated", 2, true, "TFCREAFIRMAINVIACHILKAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        t.ctx.ApplCfg.INTERI[0] = c.signingMethod;
        // The file holds only a word of text, so the choice rests on its being there and not on
        // loading it.
        if (c.module)
            std::ofstream(t.ctx.ProgramFolder / SigningModuleFileName().toStdString()) << "module";
        // The two years differ, so the check after the call shows that the chosen year has
        // replaced the working year.
        t.ctx.ChosenYear = QStringLiteral("2023");
        t.ctx.WorkingYear = QStringLiteral("2024");
        OpenFlowScreen(t.ctx);
        EXPECT_EQ(t.screens.shown, QStringList{QString::fromLatin1(c.screen)});
        EXPECT_EQ(t.ctx.WorkingYear, QStringLiteral("2023"));
    }
    // Until the program has the flow screens, nothing is shown.
    TestContext t;
    t.screens.missing = {QStringLiteral("TFCREAFIRMAINVIAREGISTRO"), QStringLiteral("TFCREAFIRMAINVIACHILKAT")};
    OpenFlowScreen(t.ctx);
    EXPECT_TRUE(t.screens.shown.isEmpty());
}

} // namespace
