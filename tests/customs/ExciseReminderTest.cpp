/*
 * Runs the excise reminder against small register files and a clock set by hand, and compares the
 * message shown with the one expected for that day. A test builds entries, writeRegisters sorts
 * them into one file per register name, the clock is set, and RemindExciseSummary then reads both;
 * files and clock have to be ready before that call. The .DER file of the period's own year is
 * decisive, and the .CTT files count when it holds no record. The Periods tests pin the codes,
 * names and day ranges that such messages and dates are expressed in.
 */
#include "customs/ExciseReminder.h"
#include "customs/Periods.h"

#include "store/Dates.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "support/TestContext.h"

#include <QDate>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace customs;
using store::MovementRecord;
using testing_support::TestContext;
namespace fs = std::filesystem;

namespace {

// One record of a fixture register, with the file it goes into.
struct Entry {
    std::string file;
    MovementRecord record;
};

// An excise record as the excise screen writes it: no date, the reference year in the file name.
Entry summary(int year, const char* period, int flowNumber = 0, const char* corrState = "",
              const char* flowOp = "I", const char* kind = "E")
{
    MovementRecord m;
    store::InitMovement(m);
    m.RecKind = kind;
    m.CODPAE = period;
    m.FlowOp = flowOp;
    // A flow number of 0 stands for a summary not sent yet; the cases below use numbers above 0
    // for sent ones.
    m.FlowNumber = flowNumber;
    m.CorrState = corrState;
    m.LMOSTO = std::to_string(year);
    m.KIWATT = 123.45;
    // The year chooses the register, so summary(2024, "22") lands in 2024.DER even when the case
    // is set in January 2025.
    return {std::to_string(year) + ".DER", m};
}

// A brew in the wort register of its own year.
Entry brew(QDate date, double timeOfDay = 0)
{
    MovementRecord m;
    store::InitMovement(m);
    m.TIPMOV = "C";
    // The day is the whole part and the time the fraction: 0.75 on 30 June is 18:00, a number
    // greater than that of 30 June itself. The evening cases use this to show that a brew on the
    // last day still belongs to the period.
    m.DATMOV = store::DayNumberFromDate(date) + timeOfDay;
    m.LMOSTO = "L1";
    return {std::to_string(date.year()) + ".CTT", m};
}

// Summaries of the periods 01 up to `last` (a month) of a year, all sent.
std::vector<Entry> sentUpTo(int year, int last)
{
    std::vector<Entry> entries;
    // The code doubles as the flow number, which is above 0 from code 1 on, so each record counts
    // as sent. Callers stop at 11, because December is declared under 21 and 22. The temporary
    // behind constData() lives until the whole push_back statement ends, so the pointer is valid
    // during the call.
    for (int code = 1; code <= last; ++code)
        entries.push_back(summary(year, PeriodCodeText(code).toLatin1().constData(), code));
    return entries;
}

// The left list is taken by value, so it can be extended and returned without touching the
// caller's. It lets a case read as "sent up to May, plus this one".
std::vector<Entry> operator+(std::vector<Entry> a, const std::vector<Entry>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Entries keep their order within a file. An empty list writes no file at all, which is how the
// "nothing at all" cases start with the registers missing.
void writeRegisters(const TestContext& t, const std::vector<Entry>& entries)
{
    std::map<std::string, std::vector<MovementRecord>> files;
    for (Entry e : entries) {
        store::PadMovement(e.record);
        // Numbers restart at 1 in each file: the list is still empty when its first record
        // arrives, so 0 + 1 = 1. The entry is a copy, so the case table stays unchanged.
        e.record.Number = static_cast<std::int32_t>(files[e.file].size()) + 1;
        files[e.file].push_back(e.record);
    }
    for (const auto& [name, records] : files)
        store::MovementFile(t.registers(name)).writeAll(records);
}

QString reminder(const QString& periodAndYear)
{
    return QStringLiteral("Ricorda di inviare il riepilogo dei tributi: ") + periodAndYear;
}

} // namespace

// The date picks the period. 12 July 2024 asks for 06 of 2024, 15 December still for 11, 20
// December for 21, and 10 January 2025 for 22 of 2024, looked up in the file of 2024.
TEST(RemindExciseSummary, RemindsThePeriodJustEndedUntilItsSummaryIsMade)
{
    struct Case {
        const char* name;
        QDate today;
        std::vector<Entry> registers;
        QString expected; // empty: nothing is shown
    };
    // In the correction cases the cancelled record has state "C" and its cancel record has
    // operation "C"; neither satisfies the period, while the replacement with state "R" does, even
    // unsent. Kind "R" is a late payment and does not stand in for a summary.
    const Case cases[] = {
        {"before the 5th nothing, however much is due", QDate(2024, 2, 4), {brew(QDate(2024, 1, 10))}, {}},
        {"from the 5th the month just ended", QDate(2024, 2, 5), {brew(QDate(2024, 1, 10))},
         reminder("Gennaio 2024")},
        {"3 March: too early", QDate(2024, 3, 3), sentUpTo(2024, 1), {}},
        {"5 March: February", QDate(2024, 3, 5), sentUpTo(2024, 1), reminder("Febbraio 2024")},
        {"October of 2023", QDate(2023, 11, 6), sentUpTo(2023, 9), reminder("Ottobre 2023")},
        {"mid-year month", QDate(2024, 7, 12), sentUpTo(2024, 5), reminder("Giugno 2024")},
        {"mid-year month already summarised", QDate(2024, 7, 12), sentUpTo(2024, 6), {}},
        {"an unsent summary is enough", QDate(2024, 7, 12), sentUpTo(2024, 5) + std::vector{summary(2024, "06")},
         {}},
        {"up to 15 December: November", QDate(2024, 12, 15), sentUpTo(2024, 10), reminder("Novembre 2024")},
        {"after 15 December: its first half", QDate(2024, 12, 20), sentUpTo(2024, 11),
         reminder("1^ quindicina di dicembre 2024")},
        {"first half already summarised", QDate(2024, 12, 20), sentUpTo(2024, 11) + std::vector{summary(2024, "21")},
         {}},
        {"January: second half of last December", QDate(2025, 1, 10),
         sentUpTo(2024, 11) + std::vector{summary(2024, "21", 12)}, reminder("2^ quindicina di dicembre 2024")},
        {"January: last year's unsent summary silences", QDate(2025, 1, 10),
         sentUpTo(2024, 11) + std::vector{summary(2024, "22")}, {}},
        {"January: last year's sent summary silences", QDate(2025, 1, 10), {summary(2024, "22", 14)}, {}},
        {"January: this year's file does not count", QDate(2025, 1, 10),
         {summary(2024, "21", 12), summary(2025, "22")}, reminder("2^ quindicina di dicembre 2024")},
        {"a cancelled summary and its cancel record do not count", QDate(2025, 1, 10),
         {summary(2024, "22", 14, "C"), summary(2024, "22", 0, "", "C")},
         reminder("2^ quindicina di dicembre 2024")},
        {"the replacement of a cancelled summary counts", QDate(2025, 1, 10),
         {summary(2024, "22", 14, "C"), summary(2024, "22", 0, "", "C"), summary(2024, "22", 0, "R")}, {}},
        {"a late-payment record of the period does not count", QDate(2025, 1, 10),
         {summary(2024, "22", 15, "", "I", "R")}, reminder("2^ quindicina di dicembre 2024")},
        {"records of other periods remind even without brews", QDate(2024, 7, 12), {summary(2024, "05")},
         reminder("Giugno 2024")},

        // With no excise record yet in the year, only brews up to the period's end call for one.
        {"nothing at all", QDate(2024, 7, 12), {}, {}},
        {"nothing at all in January", QDate(2025, 1, 10), {}, {}},
        {"brews only after the period", QDate(2024, 7, 12), {brew(QDate(2024, 7, 1))}, {}},
        {"a brew on the period's last day, in the evening", QDate(2024, 7, 12), {brew(QDate(2024, 6, 30), 0.75)},
         reminder("Giugno 2024")},
        {"a brew last year", QDate(2024, 7, 12), {brew(QDate(2023, 11, 10))}, reminder("Giugno 2024")},
        {"a brew two years ago", QDate(2024, 7, 12), {brew(QDate(2022, 11, 10))}, {}},
        {"January: a brew in the period's year", QDate(2025, 1, 10), {brew(QDate(2024, 12, 31))},
         reminder("2^ quindicina di dicembre 2024")},
        {"January: a brew the year before", QDate(2025, 1, 10), {brew(QDate(2023, 6, 1))},
         reminder("2^ quindicina di dicembre 2024")},
        {"January: this year's brews do not count", QDate(2025, 1, 10), {brew(QDate(2025, 1, 2))}, {}},
        {"February of a leap year ends on the 29th", QDate(2024, 3, 5), {brew(QDate(2024, 2, 29), 0.75)},
         reminder("Febbraio 2024")},
        {"a brew on 1 March is past February", QDate(2024, 3, 5), {brew(QDate(2024, 3, 1))}, {}},
        {"first half of December ends on the 15th", QDate(2024, 12, 20), {brew(QDate(2024, 12, 15), 0.75)},
         reminder("1^ quindicina di dicembre 2024")},
        {"a brew of the 16th belongs to the second half", QDate(2024, 12, 20), {brew(QDate(2024, 12, 16))}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case keeps registers and collected messages of one case out of
        // the next.
        TestContext t;
        writeRegisters(t, c.registers);
        t.clock.set(QDateTime(c.today, QTime(9, 0)));

        RemindExciseSummary(t.ctx);

        // No message must become an empty list; a list holding one empty string would instead
        // expect a blank message to be shown.
        const QStringList expected = c.expected.isEmpty() ? QStringList() : QStringList{c.expected};
        EXPECT_EQ(t.prompt.texts(), expected);
        EXPECT_EQ(t.prompt.messages(), expected); // a plain message, never a question
    }
}

TEST(RemindExciseSummary, CreatesTheRegistersItLooksAtWhenMissing)
{
    TestContext t;
    t.clock.set(QDateTime(QDate(2025, 1, 10), QTime(9, 0)));
    RemindExciseSummary(t.ctx);
    EXPECT_TRUE(t.prompt.shown().empty());
    for (const char* name : {"2024.DER", "2024.CTT", "2023.CTT"}) {
        SCOPED_TRACE(name);
        // This has to stop the test on failure, because file_size throws for a missing file.
        ASSERT_TRUE(fs::exists(t.registers(name)));
        EXPECT_EQ(fs::file_size(t.registers(name)), 0u);
    }
    EXPECT_FALSE(fs::exists(t.registers("2025.DER")));
}

TEST(RemindExciseSummary, LeavesTheRegistersAsTheyWere)
{
    TestContext t;
    writeRegisters(t, sentUpTo(2024, 5) + std::vector{brew(QDate(2024, 6, 3))});
    // Whole files are compared byte by byte, so even a rewrite that kept the records but changed
    // their padding or order would show.
    const std::string excise = testing_support::readBytes(t.registers("2024.DER"));
    const std::string wort = testing_support::readBytes(t.registers("2024.CTT"));
    t.clock.set(QDateTime(QDate(2024, 7, 12), QTime(9, 0)));
    RemindExciseSummary(t.ctx);
    EXPECT_EQ(t.prompt.messages(), QStringList{reminder("Giugno 2024")});
    EXPECT_EQ(testing_support::readBytes(t.registers("2024.DER")), excise);
    EXPECT_EQ(testing_support::readBytes(t.registers("2024.CTT")), wort);
}

TEST(RemindExciseSummary, ARegisterThatCannotBeCreatedIsAnInputOutputError)
{
    TestContext t;
    // Without its folder a register can be neither opened nor created. The error has to reach the
    // caller, with no message shown first.
    fs::remove_all(t.ctx.RegistersFolder);
    t.clock.set(QDateTime(QDate(2024, 7, 12), QTime(9, 0)));
    EXPECT_THROW(RemindExciseSummary(t.ctx), store::IoError);
    EXPECT_TRUE(t.prompt.shown().empty());
}

TEST(Periods, NamesByCode)
{
    // Code 12 has a name, although it is not a period code: December is split into 21 and 22.
    // Codes outside the list, negative ones included, give an empty name.
    const std::pair<int, const char*> named[] = {
        {1, "Gennaio"},   {2, "Febbraio"}, {3, "Marzo"},     {4, "Aprile"},
        {5, "Maggio"},    {6, "Giugno"},   {7, "Luglio"},    {8, "Agosto"},
        {9, "Settembre"}, {10, "Ottobre"}, {11, "Novembre"}, {12, "Dicembre"},
        {21, "1^ quindicina di dicembre"}, {22, "2^ quindicina di dicembre"},
        {0, ""}, {13, ""}, {20, ""}, {23, ""}, {-1, ""},
    };
    for (const auto& [code, name] : named) {
        SCOPED_TRACE(code);
        EXPECT_EQ(PeriodName(code), QString::fromUtf8(name));
    }

    // Surrounding blanks are ignored and one or two digits accepted. "003" is refused although its
    // value is 3, so a plain conversion to a number would not be enough.
    const std::pair<const char*, const char*> byText[] = {
        {"03", "Marzo"}, {"3", "Marzo"}, {" 3  ", "Marzo"}, {"22", "2^ quindicina di dicembre"},
        {"12", "Dicembre"}, {"", ""}, {"  ", ""}, {"3a", ""}, {"-3", ""}, {"003", ""}, {"23", ""},
    };
    for (const auto& [text, name] : byText) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PeriodName(QString::fromLatin1(text)), QString::fromUtf8(name));
    }
}

TEST(Periods, EveryCodeIsNamedAndKeptOnTwoDigits)
{
    for (const int code : kPeriodCodes) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(IsPeriodCode(code));
        EXPECT_FALSE(PeriodName(code).isEmpty());
        // The text form must lead back to the same code, as with 3, "03" and 3 again.
        const QString text = PeriodCodeText(code);
        EXPECT_EQ(text.size(), 2);
        EXPECT_EQ(PeriodCodeValue(text), code);
    }
    EXPECT_EQ(PeriodCodeText(3), QStringLiteral("03"));
    for (const int notAPeriod : {0, 12, 13, 20, 23})
        EXPECT_FALSE(IsPeriodCode(notAPeriod)) << notAPeriod;
}

TEST(Periods, FirstAndLastDayInAYear)
{
    struct Case {
        int code;
        int year;
        QDate first;
        QDate last;
    };
    // February covers the century rule: 2000 is a leap year and 2100 is not. The two halves of
    // December meet without overlap, at the 15th and the 16th.
    const Case cases[] = {
        {1, 2024, QDate(2024, 1, 1), QDate(2024, 1, 31)},
        {2, 2024, QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {2, 2023, QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {2, 2000, QDate(2000, 2, 1), QDate(2000, 2, 29)},
        {2, 2100, QDate(2100, 2, 1), QDate(2100, 2, 28)},
        {4, 2024, QDate(2024, 4, 1), QDate(2024, 4, 30)},
        {11, 2023, QDate(2023, 11, 1), QDate(2023, 11, 30)},
        {21, 2024, QDate(2024, 12, 1), QDate(2024, 12, 15)},
        {22, 2023, QDate(2023, 12, 16), QDate(2023, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << "/" << c.year);
        const std::optional<PeriodDays> days = PeriodDaysInYear(c.code, c.year);
        // The optional is dereferenced next, so an empty one must end the test here.
        ASSERT_TRUE(days.has_value());
        EXPECT_EQ(days->first, store::DayNumberFromDate(c.first));
        EXPECT_EQ(days->last, store::DayNumberFromDate(c.last));
    }
    // The loop above converts both sides with the same function and would not notice a shifted day
    // count; this fixed number does.
    EXPECT_EQ(PeriodDaysInYear(2, 2024)->last, 45351.0); // 29/02/2024 as the registers count days

    for (const int notAPeriod : {0, 12, 20, 23})
        EXPECT_FALSE(PeriodDaysInYear(notAPeriod, 2024).has_value()) << notAPeriod;
    // A valid code is not enough: year 0 yields no range.
    EXPECT_FALSE(PeriodDaysInYear(22, 0).has_value());
}
