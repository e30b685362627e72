/*
 * Runs PrintWortRegister over small registers and checks the drawing operations it leaves on the
 * pages. A test writes a year of brew and sanitisation records into a TestContext, builds a job
 * with RegisterJobFor and gets a ReportDocument from Print; AmountBeside and LineNumbers then find
 * cells by their distance from Left. The records have to be written before printing, because the
 * print reads them from the context. The tests go from carried totals and page breaks through the
 * per-period and per-day layouts to the print modes, and the last one sends the register through
 * real fonts into a PDF.
 */
#include "prints/PdfTools.h"
#include "prints/RegisterJobs.h"
#include "prints/RegisterMeasurer.h"
#include "prints/WortRegister.h"
#include "prints/FontMeasurer.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Records.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace prints;
using testing_support::day;
using testing_support::movement;
using testing_support::RegisterJobFor;
using testing_support::TestContext;

namespace {

// The measurer's geometry on A4 landscape: u = 1/16 in, LH(8) = 1/8 in, LH(10) = 5/32 in.
constexpr double kU = 1.0 / 16;
constexpr double kLH = 1.0 / 8;
constexpr double kLH10 = 10.0 / 64;
// 18 * 10/64 + 5.5/8 + 1/8 = 3.625 in from the top edge.
constexpr double kFirstRow = 18 * kLH10 + 5.5 * kLH + kLH; // baseline of a page's first line

// Makes a C movement whose values can be traced back to its number: brew 7 gets INIZIO 1007,
// FINALE 2007 and LMOSTO L7. LITPRE and LITRII hold the same litres, while GRAPRE and GRAREA
// differ so that their columns can be told apart.
store::MovementRecord brew(int number, const char* date, double litres, const char* beer = "BIONDA - R1")
{
    return movement(number, date, "C", [&](store::MovementRecord& m) {
        m.NUMDOC = std::to_string(number);
        m.TBIRRA = beer;
        m.LITPRE = litres;
        m.GRAPRE = 12.5;
        m.RESPRE = 75;
        // Dates are day numbers, so this is three days earlier: 05/02/2024 gives 02/02/2024.
        m.DATPRE = m.DATMOV - 3;
        m.INIZIO = 1000 + number;
        m.FINALE = 2000 + number;
        m.LITRII = litres;
        m.GRAREA = 12.25;
        m.LMOSTO = "L" + std::to_string(number);
        m.ANNOTA = "nota";
    });
}

// Makes an S movement. Its water goes into LITRII, the field that also holds a brew's litres, so
// the totals have to tell the two kinds apart to leave the water out.
store::MovementRecord sanitisation(int number, const char* date, double water)
{
    return movement(number, date, "S", [&](store::MovementRecord& m) {
        m.INIZIO = 3000;
        m.FINALE = 3350;
        m.LITRII = water;
    });
}

// The action mode picks the layout: kWortPerPeriod lets the rows of the whole period run on,
// kWortPerDay starts a new page for a day with movements.
ReportDocument Print(TestContext& t, const RegisterJob& job, int actionMode)
{
    return testing_support::GenerateRegister(
        [&](ReportCanvas& canvas) { PrintWortRegister(canvas, t.ctx, job, actionMode); });
}

double Left(const ReportDocument& d)
{
    // The grid starts 80 units left of the page centre. On A4 landscape that is 11.69 / 2 - 80 /
    // 16, about 0.85 in.
    return d.job.format.width() / 2 - 80 * kU;
}

// The amount printed right at LEFT + 109.5 u on the line of `caption` ("" when none).
QString AmountBeside(const ReportDocument& d, const ReportPage& page, const QString& caption)
{
    const DrawOp* label = page.findText(caption);
    // A missing caption gives a marked text instead of an empty one, so a failed check shows
    // whether the caption or its amount was absent.
    if (!label)
        return QStringLiteral("<no %1>").arg(caption);
    // The line is matched by exact y, which holds because caption and amount share one baseline.
    // The x is worked out here by a separate sum and so gets a small tolerance.
    for (const DrawOp* op : page.texts())
        if (op->align == Align::Right && op->y == label->y && std::abs(op->x - (Left(d) + 109.5 * kU)) < 1e-9)
            return op->text;
    return QString();
}

// The line numbers printed in the first column, in order.
QStringList LineNumbers(const ReportDocument& d, const ReportPage& page)
{
    QStringList numbers;
    // Place, alignment and size together pick out the number column. The list keeps the order of
    // drawing, which callers rely on when they take its first entry.
    for (const DrawOp* op : page.texts())
        if (op->align == Align::Centre && std::abs(op->x - (Left(d) + 2 * kU)) < 1e-9 && op->font.size == 8)
            numbers << op->text;
    return numbers;
}

} // namespace

// ---- Carry-over ------------------------------------------------------------------------------

struct CarryCase {
    const char* what;
    const char* from;
    // Without a value the context keeps the CarryOverCutoff it was created with.
    std::optional<const char*> cutoff;
    QString firstLine;
    QString riporti;
};

// Shows the description in GoogleTest's output, which would otherwise print the raw bytes of the
// struct.
void PrintTo(const CarryCase& c, std::ostream* os) { *os << c.what; }

class WortCarryOverTest : public testing::TestWithParam<CarryCase> {};

TEST_P(WortCarryOverTest, TheFirstRowAndRiportiCountTheYearBeforeThePeriod)
{
    const CarryCase c = GetParam();
    TestContext t;
    if (c.cutoff)
        t.ctx.Installation.CarryOverCutoff = day(*c.cutoff);
    // 2021: 8 brews of 100.5 l and 4 sanitisations before 10 March, split by 30 September.
    std::vector<store::MovementRecord> year;
    int n = 0;
    // The brews take numbers 1 to 8 and the sanitisations below 9 to 12, so the list is out of
    // date order until it is sorted.
    for (const char* date : {"05/01/2021", "12/01/2021", "20/01/2021", "02/02/2021", "15/02/2021", "01/03/2021",
                             "05/03/2021", "09/03/2021"})
        year.push_back(brew(++n, date, 100.5));
    for (const char* date : {"06/01/2021", "16/02/2021", "06/03/2021", "09/03/2021"})
        year.push_back(sanitisation(++n, date, 50));
    // The two records of 9 March compare equal and may come out in either order. That does not
    // matter here, as the checks only use how many records precede a date and their litres.
    std::sort(year.begin(), year.end(), [](const auto& a, const auto& b) { return a.DATMOV < b.DATMOV; });
    // From here on records are appended in date order, so no second sort is needed.
    year.push_back(brew(++n, "10/03/2021", 200));
    year.push_back(brew(++n, "30/09/2021", 300));
    year.push_back(sanitisation(++n, "30/09/2021", 10));
    year.push_back(brew(++n, "15/10/2021", 400));
    year.push_back(brew(++n, "10/11/2021", 1000));
    testing_support::writeRegister(t.ctx, "2021", "CTT", year);

    const ReportDocument d = Print(t, RegisterJobFor(c.from, "31/12/2021"), kWortPerPeriod);
    ASSERT_FALSE(d.pages.empty());
    // value(0) gives an empty string when no line was printed, so the check fails cleanly instead
    // of reading past the end of the list.
    EXPECT_EQ(LineNumbers(d, d.pages[0]).value(0), c.firstLine);
    EXPECT_EQ(AmountBeside(d, d.pages[0], QStringLiteral("RIPORTI")), c.riporti);
}

// Before 10 March lie 12 records and 8 * 100.5 = 804 litres. Before November there are 16 records
// and 804 + 200 + 300 + 400 = 1704 litres; a sanitisation takes a line number but adds no litres.
// With the cut-off, the records dated 30 September itself no longer count either, which leaves the
// brew of 15 October: 400 litres, and the next line is 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, WortCarryOverTest,
    testing::Values(CarryCase{"a period from 1 January", "01/01/2021", std::nullopt, QStringLiteral("1"),
                              QStringLiteral("0")},
                    CarryCase{"from 10 March: 12 records, 8 brews before it", "10/03/2021", std::nullopt,
                              QStringLiteral("13"), QStringLiteral("804")},
                    CarryCase{"from November with the whole year before", "01/11/2021", std::nullopt,
                              QStringLiteral("17"), QStringLiteral("1.704")},
                    CarryCase{"a cut-off on 30 September: only what follows it counts", "01/11/2021",
                              "30/09/2021", QStringLiteral("2"), QStringLiteral("400")}));

// ---- Per period ------------------------------------------------------------------------------

TEST(WortRegisterPerPeriod, APageFullCarriesItsTotalToTheNextPage)
{
    TestContext t;
    std::vector<store::MovementRecord> year{brew(1, "02/01/2024", 1000)};
    for (int i = 0; i < 40; ++i)
        year.push_back(brew(10 + i, "05/02/2024", 100.25));
    testing_support::writeRegister(t.ctx, "2024", "CTT", year);

    const ReportDocument d = Print(t, RegisterJobFor("01/02/2024", "29/02/2024"), kWortPerPeriod);
    ASSERT_EQ(d.pages.size(), 2u);

    // Rows go on while they start on or above the break line.
    const double breakLine = d.job.format.height() - 8 * kLH;
    const QStringList first = LineNumbers(d, d.pages[0]);
    const double rowStep = kLH + kLH / 4;
    // The break line lies at about 7.27 in and rows are 0.15625 in apart, so (7.27 - 3.625) /
    // 0.15625 is about 23.3. That gives 23 whole steps after the first row, hence 24 rows.
    const int rowsOnFirst = static_cast<int>(std::floor((breakLine - kFirstRow) / rowStep)) + 1; // RIPORTI takes the first line
    ASSERT_EQ(first.size(), rowsOnFirst);
    EXPECT_EQ(first.front(), QStringLiteral("2"));

    const double firstPageLitres = 1000 + 100.25 * rowsOnFirst;
    const QString carried = store::FormatItalianNumber(0, 0, firstPageLitres);
    EXPECT_EQ(AmountBeside(d, d.pages[0], QStringLiteral("RIPORTI")), QStringLiteral("1.000"));
    EXPECT_EQ(AmountBeside(d, d.pages[0], QStringLiteral("TOTALE LITRI DI MOSTO DA RIPORTARE")), carried);
    EXPECT_EQ(AmountBeside(d, d.pages[1], QStringLiteral("RIPORTI")), carried);
    EXPECT_EQ(LineNumbers(d, d.pages[1]).front(), QString::number(2 + rowsOnFirst));
    // The last page closes with everything so far: 1000 + 40 * 100.25 = 5010.
    EXPECT_EQ(AmountBeside(d, d.pages[1], QStringLiteral("TOTALE LITRI DI MOSTO DA RIPORTARE")),
              QStringLiteral("5.010"));

    // The frame is drawn after the rows: its titles come last, the rules reach the last row.
    for (const ReportPage& page : d.pages) {
        EXPECT_GT(page.indexOfText(QStringLiteral("ANNOTAZIONI")), page.indexOfText(QStringLiteral("RIPORTI")));
        EXPECT_EQ(page.findText(QStringLiteral("REGISTRO DEL MOSTO")), nullptr) << "pre-stamped sheets";
    }
}

// 2024 is a leap year, so 29 February is the last day of the period. The brew of 31 January only
// appears as 100 litres carried in, and that of 1 March is neither printed nor counted: 100 + 200
// + 300 = 600.
TEST(WortRegisterPerPeriod, ThePeriodTakesItsFirstAndLastDaysAndNothingAround)
{
    TestContext t;
    testing_support::writeRegister(t.ctx, "2024", "CTT",
                                   {brew(1, "31/01/2024", 100), brew(2, "01/02/2024", 200), brew(3, "29/02/2024", 300),
                                    brew(4, "01/03/2024", 400)});

    const ReportDocument d = Print(t, RegisterJobFor("01/02/2024", "29/02/2024"), kWortPerPeriod);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(LineNumbers(d, d.pages[0]), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(AmountBeside(d, d.pages[0], QStringLiteral("RIPORTI")), QStringLiteral("100"));
    EXPECT_EQ(AmountBeside(d, d.pages[0], QStringLiteral("TOTALE LITRI DI MOSTO DA RIPORTARE")), QStringLiteral("600"));
}

TEST(WortRegisterPerPeriod, ABrewRowFillsItsColumnsAndASanitisationShowsItsWaterApart)
{
    TestContext t;
    testing_support::writeRegister(t.ctx, "2024", "CTT",
                                   {brew(7, "05/02/2024", 1250.5, "ROSSA DOPPIO MALTO - R12"),
                                    sanitisation(8, "05/02/2024", 350),
                                    movement(9, "06/02/2024", "C", [](store::MovementRecord& m) {
                                        // Only NUMDOC and LITRII are set here, which is enough for
                                        // the 500 litres to count in the total.
                                        m.NUMDOC = "9";
                                        m.LITRII = 500;
                                    })});
    const ReportDocument d = Print(t, RegisterJobFor("01/02/2024", "29/02/2024"), kWortPerPeriod);
    ASSERT_EQ(d.pages.size(), 1u);
    const ReportPage& page = d.pages[0];
    const double left = Left(d);

    struct Cell {
        QString text;
        Align align;
        // Distance from LEFT in units of kU.
        double at;
    };
    // Neither the sanitisation nor movement 9 is given a DATPRE here, and an unset date prints as
    // 30/12/1899, day zero of the count.
    for (const Cell& cell : {Cell{QStringLiteral("05/02/2024"), Align::Centre, 9},
                             Cell{QStringLiteral("ROSSA DOPPIO MALTO - R12"), Align::Centre, 39},
                             Cell{QStringLiteral("02/02/2024"), Align::Centre, 58.5},
                             Cell{QStringLiteral("1.250,5"), Align::Centre, 67.5},
                             Cell{QStringLiteral("12,5"), Align::Centre, 74.5},
                             Cell{QStringLiteral("75"), Align::Centre, 80},
                             Cell{QStringLiteral("1007"), Align::Centre, 87.5},
                             Cell{QStringLiteral("2007"), Align::Centre, 96.5},
                             Cell{QStringLiteral("1.250,5"), Align::Right, 109.5},
                             Cell{QStringLiteral("12,25"), Align::Centre, 112.5},
                             Cell{QStringLiteral("L7"), Align::Centre, 120},
                             Cell{QStringLiteral("Sanificazione"), Align::Centre, 39},
                             Cell{QStringLiteral("30/12/1899"), Align::Centre, 58.5}}) {
        // The wording alone would not do: 1.250,5 is expected twice on the brew's row, centred at
        // 67.5 and right-aligned at 109.5.
        bool found = false;
        for (const DrawOp* op : page.texts())
            found = found || (op->text == cell.text && op->align == cell.align
                              && std::abs(op->x - (left + cell.at * kU)) < 1e-9);
        EXPECT_TRUE(found) << cell.text.toStdString();
    }

    const DrawOp* water = page.findText(QStringLiteral("(350)"));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->align, Align::Right);
    // The water ends at the same x as the wort amounts, so the brackets, the smaller size and the
    // italics are what set it apart.
    EXPECT_DOUBLE_EQ(water->x, left + 109.5 * kU);
    EXPECT_EQ(water->font.size, 7);
    EXPECT_TRUE(water->font.italic);
    // Lines are numbered by their position in the year and not by record number: records 7, 8 and
    // 9 print as 1, 2 and 3.
    EXPECT_EQ(LineNumbers(d, page), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // 1250.5 + 500, without the 350 litres of water.
    EXPECT_EQ(AmountBeside(d, page, QStringLiteral("TOTALE LITRI DI MOSTO DA RIPORTARE")), QStringLiteral("1.750,5"));
}

// The 1000 litres of January do not appear as RIPORTI either: with no row to print, the single
// page carries no text in both layouts.
TEST(WortRegisterPerPeriod, NoMovementsInTheRangePrintAnEmptyPage)
{
    TestContext t;
    testing_support::writeRegister(t.ctx, "2024", "CTT", {brew(1, "02/01/2024", 1000)});
    for (int mode : {kWortPerPeriod, kWortPerDay}) {
        const ReportDocument d = Print(t, RegisterJobFor("01/02/2024", "29/02/2024"), mode);
        ASSERT_EQ(d.pages.size(), 1u);
        EXPECT_TRUE(d.pages[0].texts().empty()) << mode;
    }
}

// The test writes no register for 2023, so printing has to create the file itself and then treat
// the year as one without movements.
TEST(WortRegisterPerPeriod, AMissingYearIsCreatedEmpty)
{
    TestContext t;
    const ReportDocument d = Print(t, RegisterJobFor("01/02/2023", "28/02/2023"), kWortPerPeriod);
    EXPECT_TRUE(d.pages[0].texts().empty());
    EXPECT_TRUE(std::filesystem::exists(t.registers("2023.CTT")));
}

// ---- Per day ---------------------------------------------------------------------------------

TEST(WortRegisterPerDay, EachDayWithMovementsHasItsPageAndItsThreeTotals)
{
    TestContext t;
    // A week of March 2024: movements on Tuesday 12 and Thursday 14, 300 l brought forward.
    testing_support::writeRegister(t.ctx, "2024", "CTT",
                                   {brew(1, "05/03/2024", 300), brew(2, "12/03/2024", 1000),
                                    sanitisation(3, "12/03/2024", 80), brew(4, "12/03/2024", 250.5),
                                    brew(5, "14/03/2024", 700)});
    // Seven days are asked for and two pages come out, because days without movements get none.
    const ReportDocument d = Print(t, RegisterJobFor("11/03/2024", "17/03/2024"), kWortPerDay);
    ASSERT_EQ(d.pages.size(), 2u);

    struct Expected {
        const char* date;
        // The totals form a chain: what stands after one day is what stands before the next.
        QString day, before, after;
        QStringList lines;
    };
    const Expected expected[] = {
        {"12/03/2024", QStringLiteral("1.250,5"), QStringLiteral("300"), QStringLiteral("1.550,5"),
         {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}},
        {"14/03/2024", QStringLiteral("700"), QStringLiteral("1.550,5"), QStringLiteral("2.250,5"),
         {QStringLiteral("5")}}};
    for (std::size_t i = 0; i < 2; ++i) {
        const ReportPage& page = d.pages[i];
        const Expected& e = expected[i];
        const DrawOp* date = page.findText(QStringLiteral("DATA: ") + QString::fromLatin1(e.date));
        ASSERT_NE(date, nullptr) << e.date;
        EXPECT_TRUE(date->font.bold);
        EXPECT_EQ(date->font.size, 10);
        EXPECT_EQ(LineNumbers(d, page), e.lines);
        EXPECT_EQ(AmountBeside(d, page, QStringLiteral("TOTALE LITRI DI MOSTO DEL GIORNO")), e.day);
        EXPECT_EQ(AmountBeside(d, page, QStringLiteral("TOTALE MOSTO AL GIORNO PRECEDENTE")), e.before);
        EXPECT_EQ(AmountBeside(d, page, QStringLiteral("TOTALE MOSTO AL ") + QString::fromLatin1(e.date)), e.after);
        // In this layout the amount brought forward stands in the totals at the foot, so there is
        // no RIPORTI line.
        EXPECT_EQ(page.findText(QStringLiteral("RIPORTI")), nullptr);
    }
}

// When a day is split, its three totals wait for its last page. The page before shows only the
// running total to carry, though both pages show the date.
TEST(WortRegisterPerDay, ADayThatOverflowsAPageCarriesItsRowsSoFar)
{
    TestContext t;
    std::vector<store::MovementRecord> year{brew(1, "01/03/2024", 500)};
    for (int i = 0; i < 30; ++i)
        year.push_back(brew(10 + i, "12/03/2024", 10));
    testing_support::writeRegister(t.ctx, "2024", "CTT", year);

    const ReportDocument d = Print(t, RegisterJobFor("12/03/2024", "12/03/2024"), kWortPerDay);
    ASSERT_EQ(d.pages.size(), 2u);
    const int first = static_cast<int>(LineNumbers(d, d.pages[0]).size());
    // Where the page breaks is left open; the rows of both pages just have to add up to the 30
    // brews.
    EXPECT_EQ(first + LineNumbers(d, d.pages[1]).size(), 30);
    // QString::number writes no thousands dot. That fits here, because the sum cannot go beyond
    // 500 + 30 * 10 = 800.
    EXPECT_EQ(AmountBeside(d, d.pages[0], QStringLiteral("TOTALE LITRI DI MOSTO DA RIPORTARE")),
              QString::number(500 + 10 * first));
    EXPECT_EQ(d.pages[0].findText(QStringLiteral("TOTALE LITRI DI MOSTO DEL GIORNO")), nullptr);
    EXPECT_NE(d.pages[0].findText(QStringLiteral("DATA: 12/03/2024")), nullptr);
    EXPECT_NE(d.pages[1].findText(QStringLiteral("DATA: 12/03/2024")), nullptr);
    EXPECT_EQ(d.pages[1].findText(QStringLiteral("RIPORTI")), nullptr);
    // 300 is the whole day, 30 * 10, and not just the rows that landed on this page.
    EXPECT_EQ(AmountBeside(d, d.pages[1], QStringLiteral("TOTALE LITRI DI MOSTO DEL GIORNO")), QStringLiteral("300"));
    EXPECT_EQ(AmountBeside(d, d.pages[1], QStringLiteral("TOTALE MOSTO AL GIORNO PRECEDENTE")), QStringLiteral("500"));
    EXPECT_EQ(AmountBeside(d, d.pages[1], QStringLiteral("TOTALE MOSTO AL 12/03/2024")), QStringLiteral("800"));
}

// ---- Print modes -----------------------------------------------------------------------------

TEST(WortRegisterModes, BlankSheetsCarryTheStampingHeadingWithoutPageNumbers)
{
    TestContext t;
    // The company name in the heading comes from the context, while the office and the
    // authorisation come from the job.
    t.ctx.CompanyData.DENOM1 = "BIRRIFICIO DEL QUERNO SRL";
    testing_support::writeRegister(t.ctx, "2024", "CTT", {brew(1, "05/02/2024", 100)});
    RegisterJob job = RegisterJobFor("01/02/2024", "29/02/2024", PrintMode::Blank);
    job.office = QStringLiteral("ITBGT001 di BERGAMO");
    job.authorisation = QStringLiteral("prot. 123 del 01/01/2020");
    const ReportDocument d = Print(t, job, kWortPerPeriod);
    ASSERT_EQ(d.pages.size(), 1u);
    const QStringList texts = d.pages[0].textList();
    for (const char* text : {"MICROBIRRIFICIO (art.35, comma 3 bis, del Testo Unico delle Accise)", "REGISTRO DEL MOSTO",
                             "RILASCIATO DALL'UFFICIO:", "ALLA DITTA:", "ITBGT001 di BERGAMO",
                             "autorizzazione: prot. 123 del 01/01/2020", "BIRRIFICIO DEL QUERNO SRL"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    for (const QString& text : texts)
        EXPECT_FALSE(text.startsWith(QStringLiteral("Pagina"))) << text.toStdString();
}

struct ProtocolCase {
    const char* what;
    QString protocol;
    // Counted in kLH from the top edge of the sheet; at 0 or below the protocol is not printed.
    int line;
    bool printed;
};

void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.what; }

class WortProtocolLineTest : public testing::TestWithParam<ProtocolCase> {};

TEST_P(WortProtocolLineTest, PreStampedSheetsGetOnlyTheProtocolTheyLack)
{
    const ProtocolCase c = GetParam();
    TestContext t;
    testing_support::writeRegister(t.ctx, "2024", "CTT", {brew(1, "05/02/2024", 100)});
    RegisterJob job = RegisterJobFor("01/02/2024", "29/02/2024");
    job.protocol = c.protocol;
    job.protocolLine = c.line;
    // The office is filled in to show that pre-stamped sheets leave the heading out even when its
    // data is there.
    job.office = QStringLiteral("UFFICIO");
    const ReportDocument d = Print(t, job, kWortPerPeriod);
    const ReportPage& page = d.pages[0];
    EXPECT_EQ(page.findText(QStringLiteral("UFFICIO")), nullptr);
    EXPECT_EQ(page.findText(QStringLiteral("REGISTRO DEL MOSTO")), nullptr);
    const DrawOp* protocol = page.findText(c.protocol.trimmed());
    EXPECT_EQ(protocol != nullptr, c.printed);
    // A failed EXPECT_EQ lets the test run on, so the pointer is tested again before it is used.
    if (c.printed && protocol) {
        EXPECT_DOUBLE_EQ(protocol->y, c.line * kLH);
        EXPECT_DOUBLE_EQ(protocol->x, Left(d) + 0.5 * kU);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WortProtocolLineTest,
    testing::Values(ProtocolCase{"a protocol on line 3", QStringLiteral("Prot. 456 del 02/01/2024"), 3, true},
                    ProtocolCase{"line 0", QStringLiteral("Prot. 456 del 02/01/2024"), 0, false},
                    ProtocolCase{"a negative line", QStringLiteral("Prot. 456 del 02/01/2024"), -2, false},
                    ProtocolCase{"only blanks", QStringLiteral("   "), 3, false},
                    ProtocolCase{"a single !", QStringLiteral("!"), 3, false}));

TEST(WortRegisterModes, HeadingsOnlyPrintTheCoverAndNumberedSheets)
{
    TestContext t;
    // The brew falls within the job's dates, so the missing line numbers at the end prove that
    // this mode leaves movements out.
    testing_support::writeRegister(t.ctx, "2025", "CTT", {brew(1, "05/02/2025", 100)});
    RegisterJob job = RegisterJobFor("01/02/2025", "28/02/2025", PrintMode::Headings);
    job.sheets = 3;
    // The counter holds the number before the first one printed, so the three sheets become 5, 6
    // and 7.
    job.pageCounter = 4; // from page 5
    job.financialYear = QStringLiteral("2025");
    // The suffix is joined to the number as it stands, with its leading blank: Pagina 5 di 3 Es.
    // Fin. 2025.
    job.sheetsSuffix = QStringLiteral(" di 3 Es. Fin. 2025");
    job.authorisation = QStringLiteral("   ");
    const ReportDocument d = Print(t, job, kWortPerPeriod);
    // One cover without a number, then the three sheets.
    ASSERT_EQ(d.pages.size(), 4u);

    const ReportPage& cover = d.pages[0];
    for (const char* text : {"MICROBIRRIFICIO (art.35, comma 3 bis, del Testo Unico delle Accise)",
                             "COPERTINA REGISTRO DEL MOSTO",
                             "Il presente registro si compone di numero 3 fogli numerati dal n°1 al n° 3, esclusa "
                             "questa copertina.",
                             "Valido per l'esercizio finanziario 2025."})
        EXPECT_NE(cover.findText(QString::fromUtf8(text)), nullptr) << text;
    for (const QString& text : cover.textList())
        EXPECT_FALSE(text.startsWith(QStringLiteral("Autorizzazione"))) << "a blank authorisation is not printed";
    const DrawOp* valid = cover.findText(QStringLiteral("Valido per l'esercizio finanziario 2025."));
    const DrawOp* place = cover.findText(QStringLiteral("Luogo e data _________________________________________"));
    // Both pointers are used in the next check, so a missing text has to end the test here.
    ASSERT_TRUE(valid && place);
    // Eight lines of 10 points, 8 * 10/64 = 1.25 in.
    EXPECT_DOUBLE_EQ(place->y - valid->y, 8 * kLH10);

    for (int sheet = 0; sheet < 3; ++sheet) {
        const ReportPage& page = d.pages[1 + sheet];
        EXPECT_NE(page.findText(QStringLiteral("Pagina %1 di 3 Es. Fin. 2025").arg(5 + sheet)), nullptr) << sheet;
        EXPECT_NE(page.findText(QStringLiteral("REGISTRO DEL MOSTO")), nullptr);
        EXPECT_EQ(page.findText(QStringLiteral("ANNOTAZIONI")), nullptr) << "no grid without the manual version";
        EXPECT_TRUE(LineNumbers(d, page).isEmpty());
    }
}

TEST(WortRegisterModes, TheManualVersionRulesAnEmptyGridDownToTheBreakLine)
{
    TestContext t;
    RegisterJob job = RegisterJobFor("01/02/2025", "28/02/2025", PrintMode::Headings);
    job.sheets = 1;
    // A counter of -1 switches page numbers off, whereas 0 starts them at 1.
    job.pageCounter = -1;
    job.manual = true;
    const ReportDocument d = Print(t, job, kWortPerPeriod);
    ASSERT_EQ(d.pages.size(), 2u);
    const ReportPage& sheet = d.pages[1];
    EXPECT_NE(sheet.findText(QStringLiteral("ANNOTAZIONI")), nullptr);
    for (const QString& text : sheet.textList())
        EXPECT_FALSE(text.startsWith(QStringLiteral("Pagina")));

    // Full-width rules every 2 LH from 6 LH below the top rule; the last one is the first past BREAK.
    const double left = Left(d);
    // 15 * 10/64 + 1.6/8 is about 2.544 in, which puts the first rule of the grid at about 3.294
    // in.
    const double top = 15 * kLH10 + 1.6 * kLH;
    std::vector<double> rows;
    // Equal y at both ends picks horizontal lines, and the start at left drops those that begin
    // elsewhere. The 1e-9 keeps rounding from losing the first rule.
    for (const DrawOp& op : sheet.ops)
        if (op.kind == DrawOp::Kind::Line && op.y == op.y2 && op.x == left && op.y >= top + 6 * kLH - 1e-9)
            rows.push_back(op.y);
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front(), top + 6 * kLH, 1e-9);
    const double breakLine = d.job.format.height() - 8 * kLH;
    // The rules follow at steps of 0.25 in. The 16th lies at about 7.044 in, still above the break
    // line at about 7.268, and the 17th at about 7.294 is the one that passes it and ends the
    // grid.
    EXPECT_GT(rows.back(), breakLine);
    EXPECT_LE(rows[rows.size() - 2], breakLine);
}

TEST(WortRegisterModes, TheTestPageOfAnEmptyYearShowsThePreviousYear)
{
    TestContext t;
    testing_support::writeRegister(t.ctx, "2024", "CTT",
                                   {brew(1, "10/05/2024", 100), brew(2, "11/05/2024", 200)});
    // The job asks for February, while the records of the year before are from May. They must
    // still show, so the job's dates are not applied to the previous year.
    RegisterJob job = RegisterJobFor("01/02/2025", "28/02/2025", PrintMode::TestPage);
    job.sheets = 2;
    // The sheets are numbered 1 and 2, and the test page after them starts again at 1.
    job.pageCounter = 0;
    job.sheetsSuffix = QStringLiteral(" di 2 Es. Fin. 2025");
    for (int mode : {kWortPerDay, kWortPerPeriod}) {
        const ReportDocument d = Print(t, job, mode);
        // Cover, two sheets, then the test page (per day only its first day).
        ASSERT_EQ(d.pages.size(), 4u) << mode;
        const ReportPage& test = d.pages[3];
        EXPECT_NE(test.findText(QStringLiteral("Pagina 1 di 2 Es. Fin. 2025")), nullptr) << mode;
        EXPECT_NE(test.findText(QStringLiteral("10/05/2024")), nullptr) << mode;
        EXPECT_EQ(test.findText(QStringLiteral("11/05/2024")) != nullptr, mode == kWortPerPeriod) << mode;
        EXPECT_NE(d.pages[2].findText(QStringLiteral("Pagina 2 di 2 Es. Fin. 2025")), nullptr);
    }
}

// Movements in 2025 keep the print from turning to 2024. The job's dates then apply as usual: 3
// February is shown, while 3 March lies outside the period.
TEST(WortRegisterModes, TheTestPageUsesTheChosenDatesWhenTheirYearHasMovements)
{
    TestContext t;
    testing_support::writeRegister(t.ctx, "2024", "CTT", {brew(1, "10/05/2024", 100)});
    testing_support::writeRegister(t.ctx, "2025", "CTT", {brew(1, "03/02/2025", 100), brew(2, "03/03/2025", 100)});
    RegisterJob job = RegisterJobFor("01/02/2025", "28/02/2025", PrintMode::TestPage);
    job.sheets = 1;
    job.pageCounter = -1;
    const ReportDocument d = Print(t, job, kWortPerPeriod);
    // The cover, one sheet and the test page.
    ASSERT_EQ(d.pages.size(), 3u);
    EXPECT_NE(d.pages[2].findText(QStringLiteral("03/02/2025")), nullptr);
    EXPECT_EQ(d.pages[2].findText(QStringLiteral("03/03/2025")), nullptr);
    EXPECT_EQ(d.pages[2].findText(QStringLiteral("10/05/2024")), nullptr);
}

// ---- PDF -------------------------------------------------------------------------------------

TEST(WortRegisterPdf, ThePrintedRegisterReadsBack)
{
    TestContext t;
    testing_support::writeRegister(t.ctx, "2024", "CTT",
                                   {brew(1, "05/02/2024", 1250.5, "BIONDA CHIARA - R1"),
                                    sanitisation(2, "06/02/2024", 350)});
    // Blank mode is needed for REGISTRO DEL MOSTO to appear, as pre-stamped sheets leave that
    // title out.
    const RegisterJob job = RegisterJobFor("01/02/2024", "29/02/2024", PrintMode::Blank);
    ReportJob report;
    report.format.orientation = Orientation::Landscape;
    // The real fonts take the place of the fixed geometry that the tests above count on, so only
    // texts are checked here and no positions.
    const ReportDocument d = GenerateDocument(report, StandardMeasurer(),
                                              [&](ReportCanvas& c) { PrintWortRegister(c, t.ctx, job, kWortPerPeriod); });
    const std::filesystem::path pdf = t.dir.path() / "mosto.pdf";
    WriteReportPdf(d, pdf);
    const QString text = testing_support::PdfPageText(pdf, 1);
    // The list takes something from the heading, the carry line, both kinds of row, the total and
    // the grid captions, so a part that fails to reach the PDF is noticed.
    for (const char* expected : {"REGISTRO DEL MOSTO", "RIPORTI", "BIONDA CHIARA - R1", "Sanificazione", "(350)",
                                 "TOTALE LITRI DI MOSTO DA RIPORTARE", "1.250,5", "ANNOTAZIONI"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
}
