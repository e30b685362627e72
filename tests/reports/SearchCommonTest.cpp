/*
 * Checks the parts shared by the register searches: the date checks, the scan over yearly register
 * files, the container names, the list of brewed lots and the report frame. A test that needs
 * files writes small registers into the folders of its own TestContext and runs the code under
 * test on them, so tests do not share data. The frame tests draw through Generate with fake
 * metrics, then read back the drawing operations of each page and, where a path was given, the CSV
 * copy.
 */
#include "reports/SearchCommon.h"
#include "reports/SearchReport.h"

#include "prints/ReportDocument.h"
#include "prints/FakeMeasurer.h"
#include "reports/ReportsFixtures.h"
#include "store/Dates.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

using namespace reports;
using reports_testing::Generate;
using testing_support::day;
using testing_support::movement;
using testing_support::TestContext;
using testing_support::writeRegister;

TEST(SearchDates, TheChecksSendTheFocusToTheFaultyField)
{
    struct Case {
        const char* from;
        const char* to;
        // The field to blame when both dates are valid but in the wrong order. The last two cases
        // use the same pair of dates and differ only in this value.
        DateField endBeforeStart;
        DateField expected;
    };
    // With the limits 2000 and 2100, an unfilled mask and 31/02 are no dates at all, while
    // 31/12/1999 and 01/01/2101 are real dates outside the years. Equal dates are a valid range of
    // one day.
    for (const Case& c : {Case{"01/01/2024", "15/03/2024", DateField::To, DateField::None},
                          Case{"15/03/2024", "15/03/2024", DateField::To, DateField::None},
                          Case{"  /  /    ", "15/03/2024", DateField::To, DateField::From},
                          Case{"31/02/2024", "15/03/2024", DateField::To, DateField::From},
                          Case{"31/12/1999", "15/03/2024", DateField::To, DateField::From},
                          Case{"01/01/2024", "01/01/2101", DateField::To, DateField::To},
                          Case{"01/01/2024", "1/13/2024", DateField::To, DateField::To},
                          Case{"16/03/2024", "15/03/2024", DateField::To, DateField::To},
                          Case{"16/03/2024", "15/03/2024", DateField::From, DateField::From}}) {
        const DateCheck check = CheckSearchDates(QString::fromLatin1(c.from), QString::fromLatin1(c.to),
                                                 {2000, 2100, c.endBeforeStart});
        EXPECT_EQ(check.fault, c.expected) << c.from << " - " << c.to;
    }
    // Called without limits, so the defaults must accept both years. The range carries the year of
    // each date besides the date itself, and here the two years differ.
    const DateCheck good = CheckSearchDates(QStringLiteral("15/12/2023"), QStringLiteral("15/01/2024"));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.range.fromYear, 2023);
    EXPECT_EQ(good.range.toYear, 2024);
    EXPECT_EQ(good.range.from, day("15/12/2023"));
}

TEST(SearchDates, ASingleDateKeepsToItsYears)
{
    // The lower year is inclusive: 31/12/2018 is one day too early for 2019 and 01/01/2019 is the
    // first date accepted.
    EXPECT_FALSE(CheckSingleDate(QStringLiteral("31/12/2018"), 2019, 2100));
    EXPECT_TRUE(CheckSingleDate(QStringLiteral("01/01/2019"), 2019, 2100));
    EXPECT_FALSE(CheckSingleDate(QStringLiteral("abc"), 2019, 2100));
}

TEST(RegisterScan, YearsAreReadInOrderAndAMissingYearIsCreatedOrSkipped)
{
    TestContext t;
    // Number 2 is written before number 1, so a scan that sorted by number would fail the
    // comparison below.
    writeRegister(t.ctx, "2022", "CND", {movement(2, "05/06/2022", "C"), movement(1, "01/07/2022", "C")});
    writeRegister(t.ctx, "2024", "CND", {movement(1, "02/01/2024", "S")});
    // Skip has to run before Create: both use the same folder, and the 2023 file left by Create
    // would break the check that Skip makes none.
    for (const MissingYear missing : {MissingYear::Skip, MissingYear::Create}) {
        std::vector<std::pair<int, int>> seen; // year, number
        std::vector<int> done;
        ScanRegisterYears(
            t.ctx.RegistersFolder, QStringLiteral("CND"), 2022, 2024, missing,
            [&](const store::MovementRecord& r, int year) {
                EXPECT_EQ(r.TIPMOV.size(), 1u) << "records come trimmed";
                seen.emplace_back(year, r.Number);
            },
            [&](int year) { done.push_back(year); });
        EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2022, 2}, {2022, 1}, {2024, 1}}));
        // The second callback runs once per year after its records, and also for 2023, which has
        // no records in either mode.
        EXPECT_EQ(done, (std::vector<int>{2022, 2023, 2024}));
        EXPECT_EQ(std::filesystem::exists(t.registers("2023.CND")), missing == MissingYear::Create);
    }
}

TEST(Containers, EveryTypeHasItsNameAndAnyOtherNumberNone)
{
    const QStringList expected = {QStringLiteral("Bottiglie"), QStringLiteral("Lattine"), QStringLiteral("Fusto"),
                                  QStringLiteral("Botte"),     QStringLiteral("Tank"),    QStringLiteral("Altro")};
    // The type number is the index into the names, so the order of the list above matters.
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(ContainerName(type), expected[type]);
    // QString() compares equal to an empty string, so this accepts a null or an empty result.
    for (const int outside : {-1, 6, 7, 1000000})
        EXPECT_EQ(ContainerName(outside), QString()) << outside;
}

// A "C" movement with the fields the lot list reads. Litres go to LITRII and degrees to GRAREA;
// the expected MECUBI of a lot is the sum of litres * degrees / 100 over its brews.
store::MovementRecord brew(int number, const char* date, const char* lot, double litres, double plato,
                           const char* beer = "BIONDA")
{
    return movement(number, date, "C", [&](store::MovementRecord& m) {
        m.LMOSTO = lot;
        m.TBIRRA = beer;
        m.LITRII = litres;
        m.GRAREA = plato;
    });
}

TEST(BrewedLots, EachLotSumsItsBrewsUpToTheDateFromEveryYearSince2019)
{
    TestContext t;
    // This lot must stay out of the result because the list starts with 2019, although its date is
    // before the to-date.
    writeRegister(t.ctx, "2018", "CTT", {brew(1, "10/10/2018", "OLD", 100, 10)});
    writeRegister(t.ctx, "2023", "CTT", {brew(1, "10/11/2023", "L1", 1000, 12, "AMBRATA")});
    // The "S" movement is no brew and L3 is dated after the to-date, so neither gives a row. The
    // second brew of L1 falls on the to-date itself and still counts.
    writeRegister(t.ctx, "2024", "CTT",
                  {brew(1, "10/01/2024", "L2", 500, 10), movement(2, "11/01/2024", "S"),
                   brew(3, "12/01/2024", "L1", 200, 15), brew(4, "20/01/2024", "L3", 300, 11)});
    const std::vector<store::MovementRecord> rows = BuildBrewedLots(t.ctx.RegistersFolder, day("12/01/2024"));
    ASSERT_EQ(rows.size(), 2u);
    // Rows get new numbers from 1. L1 has brews in two years but one row, which keeps the recipe
    // of its 2023 brew, AMBRATA, and not the BIONDA of 2024.
    EXPECT_EQ(rows[0].Number, 1);
    EXPECT_EQ(rows[0].LMOSTO, "L1");
    EXPECT_EQ(rows[0].TBIRRA, "AMBRATA");
    // 1000 litres at 12 give 120 and 200 litres at 15 give 30; ELITRI sums the litres, 1000 + 200.
    EXPECT_DOUBLE_EQ(rows[0].MECUBI, 120 + 30);
    EXPECT_DOUBLE_EQ(rows[0].ELITRI, 1200);
    EXPECT_EQ(rows[1].Number, 2);
    EXPECT_EQ(rows[1].LMOSTO, "L2");
    EXPECT_DOUBLE_EQ(rows[1].MECUBI, 50);
}

TEST(BrewedLots, TheListIsReusedForAToDateWithinATenthOfADay)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "CTT", {brew(1, "10/01/2024", "L1", 500, 10)});
    BrewedLotList list;
    EXPECT_TRUE(list.build(t.ctx, day("31/01/2024")));
    // Rewriting the register after the first build makes a reused list visible: lot L2 can only be
    // found once the list has been built again.
    writeRegister(t.ctx, "2024", "CTT", {brew(1, "10/01/2024", "L1", 500, 10), brew(2, "11/01/2024", "L2", 1, 1)});
    EXPECT_FALSE(list.build(t.ctx, day("31/01/2024") + 0.05));
    // The lookup gets only the context, so it reads what build left there and not the
    // BrewedLotList object.
    EXPECT_EQ(BrewedLotNumbered(t.ctx, 1), QStringLiteral("L1"));
    EXPECT_FALSE(BrewedLotNumbered(t.ctx, 2)) << "the list of the first build is kept";
    // One whole day later is beyond the tolerance, so build reads the registers again and returns
    // true.
    EXPECT_TRUE(list.build(t.ctx, day("01/02/2024")));
    EXPECT_EQ(BrewedLotNumbered(t.ctx, 2), QStringLiteral("L2"));
    // After reset the same to-date no longer counts as already built.
    list.reset();
    EXPECT_TRUE(list.build(t.ctx, day("01/02/2024"))) << "a new showing builds again";
}

// ---- The report frame of the searches ----------------------------------------------------------


SearchLayout SmallLayout()
{
    SearchLayout layout;
    layout.style = {.fontSize = 8, .a = 10, .b = 10};
    layout.title = QStringLiteral("TITOLO");
    // Each title stands at the middle of its column: the rules at 0, 10 and 20 bound two columns
    // with their centres at 5 and 15.
    layout.titles = {{5, QStringLiteral("A")}, {15, QStringLiteral("B")}};
    layout.rules = {0, 10, 20};
    layout.csvHeader = {QStringLiteral("A"), QStringLiteral("B")};
    return layout;
}

TEST(SearchReportFrame, RowsAndTotalsBreakToANewPageWithItsHeadingAndTheCsvFollowsTheRows)
{
    TestContext t;
    const auto csv = t.ctx.TempFolder / "PROVA.CSV";
    // A4 landscape with the fake metrics: PH 8.27 in, LH 0.25 in, BREAK 6.27 in, first row 1.75 + 0.25.
    int rows = 0;
    const prints::ReportDocument d = Generate([&](prints::ReportCanvas& canvas) {
        SearchReport report(canvas, SmallLayout(), csv);
        // Ends when a row has moved the report to page 2; the counter runs on through the second
        // loop, so it holds the number of all rows at the end.
        while (canvas.pageNumber() == 1) {
            report.row({Centre(5, QString::number(++rows))},
                       [&](prints::CsvCopy& c) { c.integer(rows).text(QStringLiteral("x")); });
            // After a row, Y may stand at most one line height below BREAK.
            EXPECT_LE(report.page().Y, report.page().BREAK + report.page().LH);
        }
        // The page is full: the totals line goes to the next page with the heading.
        while (!report.page().pastBreak())
            report.row({Centre(5, QString::number(++rows))}, [&](prints::CsvCopy& c) { c.integer(rows).text(QStringLiteral("x")); });
        // The totals line is asked for with page 2 already past the break, so it has to open page
        // 3 by itself. The last argument makes it bold.
        report.line(1.3, {Right(20, QStringLiteral("TOTALE"))}, true);
        report.finish();
    });
    ASSERT_EQ(d.pages.size(), 3u);
    for (const prints::ReportPage& p : d.pages) {
        EXPECT_NE(p.findText(QStringLiteral("TITOLO")), nullptr);
        EXPECT_NE(p.findText(QStringLiteral("B")), nullptr);
    }
    const prints::DrawOp* total = d.pages[2].findText(QStringLiteral("TOTALE"));
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->font.bold);
    // The heading takes 7 lines of 0.25 and the total stands 1.3 lines below: 1.75 + 0.325 =
    // 2.075.
    EXPECT_DOUBLE_EQ(total->y, 7 * 0.25 + 1.3 * 0.25);
    const QStringList lines = reports_testing::CsvLines(csv);
    // One header line plus one line per row: page changes do not repeat the header in the copy,
    // and the totals line is not copied.
    ASSERT_EQ(lines.size(), rows + 1);
    EXPECT_EQ(lines[0], QStringLiteral("A;B;"));
    EXPECT_EQ(lines[1], QStringLiteral("1;x;"));
}

TEST(SearchReportFrame, APageWithoutRowsRulesItsColumnsDownToTheTitleRule)
{
    const prints::ReportDocument d = Generate([&](prints::ReportCanvas& canvas) {
        SearchLayout layout = SmallLayout();
        // This report has neither a CSV header nor a path, so it is drawn without a copy.
        layout.csvHeader.clear();
        SearchReport report(canvas, layout);
        report.finish();
    });
    ASSERT_EQ(d.pages.size(), 1u);
    int verticals = 0;
    for (const prints::DrawOp& op : d.pages[0].ops) {
        // A line with the same x at both ends is a column rule; the horizontal rules are passed
        // over.
        if (op.kind == prints::DrawOp::Kind::Line && op.x == op.x2) {
            ++verticals;
            EXPECT_DOUBLE_EQ(op.y, 5 * 0.25);
            EXPECT_DOUBLE_EQ(op.y2, 7 * 0.25);
        }
    }
    // One vertical for each entry of layout.rules, drawn even though the page has no rows.
    EXPECT_EQ(verticals, 3);
}

} // namespace
