/*
 * Checks the figures and the printed layout of the raw material and wort summaries. Each test
 * writes small register files for one or more years, computes the totals at a date and compares
 * them with sums done by hand. Where the page matters, the totals are printed to a document, and
 * cells are looked up by their position on the line of a known text. The carry-over is the core of
 * it: movements of earlier years make the opening figure, those of the date's year up to the date
 * make the columns, and later ones are left out.
 */
#include "prints/RegisterJobs.h"
#include "prints/RegisterSummaries.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include "store/RecordFile.h"

#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace prints;
using testing_support::day;
using testing_support::load;
using testing_support::movement;
using testing_support::TestContext;
using testing_support::unload;
using testing_support::writeRegister;

namespace {

// The measurer's geometry at 10 pt: u = 10/128 in.
constexpr double kU = 10.0 / 128;

double X(const ReportDocument& d, double n)
{
    return d.job.format.width() / 2 + (n - 60) * kU;
}

// The texts on the line of `anchor`, keyed by position in u from LEFT.
QString OnLine(const ReportDocument& d, const ReportPage& page, const DrawOp* anchor, double n)
{
    // A missing anchor gets its own text, so that a failed comparison tells a line that was not
    // printed from a cell that is empty.
    if (!anchor)
        return QStringLiteral("<no line>");
    // A cell matches by its height on the page and its x position, with a small tolerance because
    // the positions are computed in floating point.
    for (const DrawOp* op : page.texts())
        if (std::abs(op->y - anchor->y) < 1e-9 && std::abs(op->x - X(d, n)) < 1e-9)
            return op->text;
    return QString();
}

// Gives the four figures of a material's line as one string: opening, loads, unloads and stock.
// MALTO at 31/03/2021 reads "60|10|5|65".
QString RawRow(const ReportDocument& d, const ReportPage& page, const char* material)
{
    const DrawOp* name = page.findText(QString::fromUtf8(material));
    return QStringList{OnLine(d, page, name, 50), OnLine(d, page, name, 61), OnLine(d, page, name, 72),
                       OnLine(d, page, name, 83)}
        .join(u'|');
}

ReportDocument RawSummary(TestContext& t, const char* date, bool blank = false)
{
    const double at = day(date);
    // The registers are read up to the year of the date, and the date itself then cuts off the
    // later movements of that year. Both limits must come from the same date.
    const auto totals = ComputeRawMaterialTotals(ReadRawMaterialYears(t.ctx, store::YearText(at).toInt()), at);
    return testing_support::GenerateRegister(
        [&](ReportCanvas& canvas) { PrintRawMaterialsSummary(canvas, totals, at, blank, t.ctx.CompanyData); });
}

} // namespace

TEST(RawMaterialsSummary, TheStockOfEachMaterialAtTheDate)
{
    TestContext t;
    // MALTO comes in with 100 and loses 40 in 2020, so 2021 opens with 60; then 10 in and 5 out
    // give 65. The load of 1000 in April falls after the date. LUPPOLO is back to 0 before 2021
    // and FRUMENTO first moves in April, so neither has a figure to show.
    writeRegister(t.ctx, "2019", "MPR", {load(1, "10/05/2019", "MALTO", 100), load(2, "11/05/2019", "LUPPOLO", 3)});
    writeRegister(t.ctx, "2020", "MPR", {unload(1, "10/05/2020", "MALTO", 40), unload(2, "11/05/2020", "LUPPOLO", 3)});
    writeRegister(t.ctx, "2021", "MPR",
                  {load(1, "10/02/2021", "MALTO", 10), unload(2, "11/02/2021", "MALTO", 5),
                   load(3, "10/04/2021", "MALTO", 1000), load(4, "10/04/2021", "FRUMENTO", 7)});
    const ReportDocument d = RawSummary(t, "31/03/2021");
    ASSERT_EQ(d.pages.size(), 1u);
    const ReportPage& page = d.pages[0];
    EXPECT_EQ(RawRow(d, page, "MALTO"), QStringLiteral("60|10|5|65"));
    // All nought at the date, or moving only after it: not listed.
    EXPECT_EQ(page.findText(QStringLiteral("LUPPOLO")), nullptr);
    EXPECT_EQ(page.findText(QStringLiteral("FRUMENTO")), nullptr);
    EXPECT_NE(page.findText(QStringLiteral("Riepilogo delle materie prime al 31/03/2021")), nullptr);
    EXPECT_NE(page.findText(QStringLiteral("Carichi 2021")), nullptr);
    // Pre-stamped sheets carry no heading.
    EXPECT_EQ(page.findText(QStringLiteral("REGISTRO DELLE MATERIE PRIME")), nullptr);
    // The blank flag is the one difference between the two runs: with it set, the register's
    // heading is printed along with the summary.
    EXPECT_NE(RawSummary(t, "31/03/2021", true).pages[0].findText(QStringLiteral("REGISTRO DELLE MATERIE PRIME")), nullptr);
}

TEST(RawMaterialsSummary, TheWorkFileHoldsOneRecordPerMaterialInOrderOfAppearance)
{
    TestContext t;
    writeRegister(t.ctx, "2019", "MPR", {load(1, "10/05/2019", "MALTO", 100)});
    writeRegister(t.ctx, "2020", "MPR", {load(1, "10/01/2020", "LUPPOLO", 2), unload(2, "10/05/2020", "MALTO", 40)});
    const auto totals = ComputeRawMaterialTotals(ReadRawMaterialYears(t.ctx, 2020), day("31/12/2020"));
    WriteRawMaterialTotalsFile(t.ctx, totals);
    const auto records = store::MovementFile(t.ctx.TempFolder / "TOTALI.MP").readAll();
    // MALTO appears first in the 2019 file and LUPPOLO in 2020, so MALTO leads although LUPPOLO's
    // movement is the earlier one within 2020.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].TBIRRA.toQString().trimmed(), QStringLiteral("MALTO"));
    // The totals borrow fields of a movement record: MECUBI holds the opening, KILOGR the loads
    // and ELITRI the unloads. For MALTO that is 100 brought over from 2019, nothing loaded and 40
    // unloaded in 2020.
    EXPECT_EQ(records[0].MECUBI, 100);
    EXPECT_EQ(records[0].KILOGR, 0);
    EXPECT_EQ(records[0].ELITRI, 40);
    EXPECT_EQ(records[1].TBIRRA.toQString().trimmed(), QStringLiteral("LUPPOLO"));
    EXPECT_EQ(records[1].KILOGR, 2);
}

TEST(RawMaterialsSummary, MoreMaterialsThanAPageGoOnWithTheSameHeadingAndFrame)
{
    TestContext t;
    std::vector<store::MovementRecord> loads;
    for (int n = 1; n <= 40; ++n)
        loads.push_back(load(n, "10/01/2024", ("MATERIA " + std::to_string(n)).c_str(), n));
    // Each material loads its own number, so a line that slipped to a neighbour would show a wrong
    // figure: MATERIA 40 must read 0, 40, 0, 40 on the second page.
    writeRegister(t.ctx, "2024", "MPR", loads);
    const ReportDocument d = RawSummary(t, "31/01/2024", true);
    ASSERT_EQ(d.pages.size(), 2u);
    for (const ReportPage& page : d.pages) {
        EXPECT_NE(page.findText(QStringLiteral("REGISTRO DELLE MATERIE PRIME")), nullptr);
        EXPECT_NE(page.findText(QStringLiteral("Materia Prima")), nullptr);
        for (const DrawOp* op : page.texts())
            EXPECT_LT(op->y, d.job.format.height());
    }
    EXPECT_EQ(RawRow(d, d.pages[1], "MATERIA 40"), QStringLiteral("0|40|0|40"));
}

TEST(WortSummary, OpeningProducedAndStockAtTheDate)
{
    TestContext t;
    // A brew gives litres and degrees, and the summary derives the hl° as litres times degrees
    // over 100: 1000 litres at 12 make 120.
    const auto brew = [](int n, const char* date, double litres, double plato) {
        return movement(n, date, "C", [&](store::MovementRecord& m) {
            m.LITRII = litres;
            m.GRAREA = plato;
        });
    };
    // A packaged movement carries its hl° ready made in LITRII. The litres go to RESPRE, and for
    // type Z to ELITRI as well, the field from which waste is counted.
    const auto packagedMove = [](int n, const char* date, const char* type, double litres, double hecto) {
        return movement(n, date, type, [&](store::MovementRecord& m) {
            m.RESPRE = litres;
            m.ELITRI = std::string(type) == "Z" ? litres : 0;
            m.LITRII = hecto;
        });
    };
    // The opening of 2022 is what 2021 leaves: 1000 - 800 - 50 = 150 litres and 120 - 96 - 6 = 18
    // hl°. The S movement of 100 litres takes nothing off the wort.
    writeRegister(t.ctx, "2021", "CTT", {brew(1, "10/03/2021", 1000, 12)});
    writeRegister(t.ctx, "2021", "CND",
                  {packagedMove(1, "10/04/2021", "C", 800, 96), packagedMove(2, "11/04/2021", "Z", 50, 6),
                   packagedMove(3, "12/04/2021", "S", 100, 12)});
    // Up to 30/06/2022 there are 500 litres and 50 hl° produced, 200 and 20 packaged, 10 and 1
    // wasted. The stock is 150 + 500 - 200 - 10 = 440 litres and 18 + 50 - 20 - 1 = 47 hl°. The
    // July brew is too late, and the R movement does not count.
    writeRegister(t.ctx, "2022", "CTT", {brew(1, "10/03/2022", 500, 10), brew(2, "10/07/2022", 999, 10)});
    writeRegister(t.ctx, "2022", "CND",
                  {packagedMove(1, "10/04/2022", "C", 200, 20), packagedMove(2, "11/04/2022", "R", 70, 7),
                   packagedMove(3, "12/04/2022", "Z", 10, 1)});
    const WortSummary s = ComputeWortSummary(t.ctx, day("30/06/2022"));
    const double figures[] = {s.openingLitres, s.openingHecto,  s.producedLitres, s.producedHecto, s.packagedLitres,
                              s.packagedHecto, s.wasteLitres,   s.wasteHecto,     s.stockLitres(), s.stockHecto()};
    // Same order as the figures above, litres before hl° in each pair; the index printed on
    // failure counts from 0, so 8 is the stock in litres.
    const double expected[] = {150, 18, 500, 50, 200, 20, 10, 1, 440, 47};
    for (int k = 0; k < 10; ++k)
        EXPECT_DOUBLE_EQ(figures[k], expected[k]) << k;

    const ReportDocument d = testing_support::GenerateRegister(
        [&](ReportCanvas& canvas) { PrintWortSummary(canvas, s, day("30/06/2022"), true, t.ctx.CompanyData); });
    ASSERT_EQ(d.pages.size(), 1u);
    const ReportPage& page = d.pages[0];
    // The opening litres serve as the anchor of the figures' line, on which the stock is then
    // found at columns 102 and 114.
    const DrawOp* first = page.findText(QStringLiteral("150"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OnLine(d, page, first, 102), QStringLiteral("440"));
    EXPECT_EQ(OnLine(d, page, first, 114), QStringLiteral("47"));
    EXPECT_NE(page.findText(QStringLiteral("Giacenza mosto al 30/06/2022")), nullptr);
    EXPECT_NE(page.findText(QStringLiteral("REGISTRO DEL MOSTO")), nullptr);
}

struct RackedWortCase {
    const char* what;
    const char* date;
    std::vector<store::MovementRecord> more; // of the racking year's packaged register
    double figures[10];                       // opening, produced, packaged, waste, stock: litres and hl°
};

void PrintTo(const RackedWortCase& c, std::ostream* os) { *os << c.what; }

class RackedWortTest : public testing::TestWithParam<RackedWortCase> {};

TEST_P(RackedWortTest, OnlyAWasteOfItsOwnTakesWortOff)
{
    const RackedWortCase& c = GetParam();
    TestContext t;
    testing_support::writeRackingExample(t.ctx, "2025", c.more);
    const WortSummary s = ComputeWortSummary(t.ctx, day(c.date));
    const double figures[] = {s.openingLitres, s.openingHecto,  s.producedLitres, s.producedHecto, s.packagedLitres,
                              s.packagedHecto, s.wasteLitres,   s.wasteHecto,     s.stockLitres(), s.stockHecto()};
    // Figures such as 46.8 and 1.2 have no exact binary form, so these are compared with a
    // tolerance.
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(figures[k], c.figures[k], 1e-9) << k;
}

// The first two cases read the same movements at two dates. In 2025 they show as 1000 litres
// produced and 600 packaged; a year later just the remaining 400 litres and 48 hl° are left, as
// the opening. The last case adds a Z movement with different litres in its two fields: 10 are
// taken off and not 99, so the stock falls to 390 litres and 48 - 1.2 = 46.8 hl°.
INSTANTIATE_TEST_SUITE_P(
    Racking, RackedWortTest,
    testing::Values(
        RackedWortCase{"the racking's waste is packaged beer", "31/03/2025", {}, {0, 0, 1000, 120, 600, 72, 0, 0, 400, 48}},
        RackedWortCase{"racked in an earlier year", "31/03/2026", {}, {400, 48, 0, 0, 0, 0, 0, 0, 400, 48}},
        // The waste litres are the ones the waste screen writes, not the packaged litres' field.
        RackedWortCase{"a final waste of the lot",
                       "31/03/2025",
                       {movement(5, "20/03/2025", "Z",
                                 [](store::MovementRecord& m) {
                                     m.LMOSTO = "L1";
                                     m.ELITRI = 10;
                                     m.RESPRE = 99;
                                     m.LITRII = 1.2;
                                 })},
                       {0, 0, 1000, 120, 600, 72, 10, 1.2, 390, 46.8}}));

TEST(SummaryScreens, OnlyADateOfARegisterYearPrints)
{
    TestContext t;
    TFSTAREGTOTALIMOSTO screen(t.ctx);
    // Called directly in place of a real showing; it sets the caption and the proposed option
    // checked below.
    screen.FormShow();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Stampa il riepilogo del registro del Mosto"));
    EXPECT_TRUE(screen.RTIPO1->isChecked());
    // Both ends of the year range count as valid: the first day of 2019 and the last of 2100 pass,
    // and the day before the first is refused. 31/02/2024 has a good year but is no date.
    for (const auto& [text, accepted] : {std::pair{"31/12/2018", false}, std::pair{"01/01/2019", true},
                                         std::pair{"31/02/2024", false}, std::pair{"31/12/2100", true}}) {
        screen.ALLADATA->setText(QString::fromLatin1(text));
        EXPECT_EQ(screen.checkDate(), accepted) << text;
    }
}
