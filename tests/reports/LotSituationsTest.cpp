/*
 * Checks three reports built from the yearly brewing (CTT) and packaging (CND) registers: wort per
 * lot from a date, packaging per lot up to a date, and containers in stock at a date. A Move
 * becomes a stored record through Brew or Packaged, writeRegister saves it, and Situation or Stock
 * computes the rows, prints them and writes the CSV that the tests read back. Registers must
 * therefore be written before a report runs. The screen tests put registers behind a templated
 * fixture and check defaults, filters, focus and saved copies.
 */
#include "reports/LotSituations.h"
#include "reports/TFRICREGC.h"
#include "reports/TFRIC_CONDIZIONAMENTI.h"
#include "reports/TFSIT_MOSTO.h"

#include "prints/FakeMeasurer.h"
#include "reports/ReportsFixtures.h"
#include "store/RecordFile.h"
#include "platform/QtPrompt.h"
#include "support/Fixtures.h"
#include "support/MessageBoxes.h"
#include "support/Keys.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace reports;
using reports_testing::CsvLines;
using reports_testing::LineOf;
using store::MovementRecord;
using testing_support::day;
using testing_support::TestContext;
using testing_support::writeRegister;

// One movement in plain terms, since the two registers keep the same figure in different fields:
// brewed litres go to LITRII, packaged litres to RESPRE, while LITRII then holds the degrees. The
// rows below fill it by position, and whatever is left off the end stays 0.
struct Move {
    int number;
    const char* date;
    const char* type;
    const char* lot;
    const char* beer;
    double litres = 0;  // brew: LITRII; packaged: RESPRE
    double degrees = 0; // brew: GRAREA; packaged: LITRII (hectolitre-degrees)
    double excise = 0;
    double waste = 0;   // ELITRI of a final waste
    int container = 0;
    int containers = 0;
    double plato = 0;
    double unit = 0;
};

// A brew stores its strength, not its hectolitre-degrees; the report works those out, so 1000
// litres at 12 count as 1000 * 12 / 100 = 120. The excise, waste and container members of the Move
// are ignored here.
MovementRecord Brew(const Move& m)
{
    return testing_support::movement(m.number, m.date, m.type, [&](MovementRecord& r) {
        r.LMOSTO = m.lot;
        r.TBIRRA = m.beer;
        r.LITRII = m.litres;
        r.GRAREA = m.degrees;
    });
}

// Here degrees are already hectolitre-degrees, so 330 litres at 12 must be written as 39.6. GRAREA
// takes the degrees Plato that the stock report groups by, and INIZIO and FINALE take the
// container kind and the number of containers.
MovementRecord Packaged(const Move& m)
{
    return testing_support::movement(m.number, m.date, m.type, [&](MovementRecord& r) {
        r.LMOSTO = m.lot;
        r.TBIRRA = m.beer;
        r.RESPRE = m.litres;
        r.LITRII = m.degrees;
        r.KIWATT = m.excise;
        r.ELITRI = m.waste;
        r.INIZIO = m.container;
        r.FINALE = m.containers;
        r.GRAREA = m.plato;
        r.LITPRE = m.unit;
    });
}

std::filesystem::path Csv(const TestContext& t)
{
    return t.ctx.TempFolder / "S.CSV";
}

prints::ReportDocument Situation(const TestContext& t, SituationKind kind, const char* date,
                                 const SituationFilters& filters = {})
{
    // The date goes in twice, as a day for the computing and as text for the heading. The year is
    // fixed at 2024, even for runs whose date lies in 2023.
    const std::vector<LotSituation> rows
        = ComputeLotSituation(t.ctx.RegistersFolder, t.ctx.TempFolder, kind, day(date), 2024, filters);
    return reports_testing::Generate([&](prints::ReportCanvas& canvas) {
        PrintLotSituation(canvas, kind, QString::fromLatin1(date), rows, Csv(t));
    });
}

// The data lines of the CSV copy.
QStringList Rows(const TestContext& t)
{
    QStringList lines = CsvLines(Csv(t));
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

// ---- The wort situation ------------------------------------------------------------------------

// January 2024, with a lot brewed the day before the from-date of 03/01/2024.
void WriteWortYear(const TestContext& t)
{
    // L1 is brewed twice, so its row must add 1000 * 12 / 100 + 500 * 12.5 / 100 = 182.5
    // hectolitre-degrees, and the 50 litres of the S row must stay out of its 1500.
    writeRegister(t.ctx, "2024", "CTT",
                  {Brew({0, "02/01/2024", "C", "L0", "BIONDA", 1000, 12}),
                   Brew({1, "05/01/2024", "C", "L1", "BIONDA", 1000, 12}),
                   Brew({2, "06/01/2024", "S", "L1", "BIONDA", 50, 0}), // a sanitisation
                   Brew({3, "07/01/2024", "C", "L2", "AMBRATA", 500, 14}),
                   Brew({4, "08/01/2024", "C", "L1", "BIONDA", 500, 12.5}),
                   Brew({5, "09/01/2024", "C", "L3", "ROSSA", 100, 10}),
                   Brew({6, "09/01/2024", "C", "L3", "SCURA", 100, 16})});
    writeRegister(t.ctx, "2024", "CND",
                  {Packaged({1, "15/01/2024", "C", "L0", "BIONDA", 100, 12, 30}),
                   Packaged({2, "15/01/2024", "C", "L1", "BIONDA", 330, 39.6, 100, 0, 0, 1000, 12, 0.33}),
                   Packaged({3, "16/01/2024", "C", "L1", "BIONDA", 200, 24, 60, 0, 2, 10, 12, 20}),
                   Packaged({4, "17/01/2024", "S", "L1", "BIONDA", 100, 12}),
                   Packaged({5, "18/01/2024", "E", "L1", "BIONDA", 50, 6}),
                   Packaged({6, "19/01/2024", "R", "L2", "AMBRATA", 30, 4.2, -10}),
                   Packaged({7, "20/01/2024", "Z", "L1", "BIONDA", 20, 2.4, 0, 20}),
                   Packaged({8, "21/01/2024", "I", "L1", "BIONDA", 50, 6, 5}),
                   Packaged({9, "21/01/2024", "K", "L1", "BIONDA", 50, 6, 7}),
                   Packaged({10, "22/01/2024", "G", "L1", "BIONDA", 50, 6, 1000}),
                   Packaged({11, "22/01/2024", "e", "L1", "BIONDA", 50, 6, 500}),
                   Packaged({12, "23/01/2024", "C", "L9", "NERA", 10, 1.2, 3})});
}

TEST(LotSituation, TheWortSituationSumsEachLotAndRecipeBrewedFromTheDate)
{
    TestContext t;
    WriteWortYear(t);
    Situation(t, SituationKind::Wort, "03/01/2024");
    EXPECT_EQ(CsvLines(Csv(t)).value(0),
              QStringLiteral("Lotto;Ricetta;Lt mosto;Hlg mosto;Lt condiz;Hlg condiz;resa;Lt scarto;Hlg scarto;"
                             "Lt Riman. mosto;Hlg Riman. mosto;Lt vendite;Hlg vendite;Lt giacenza;Hlg giacenza;ACCISA;"));
    // L0 was brewed before the date and L9 not at all: their packaging is dropped. L1 in bottles and
    // kegs is one row; L3 under two recipes two rows; L2's return above its sales is negative.
    EXPECT_EQ(Rows(t), (QStringList{
                           "L1;BIONDA;1500,00;182,50000;530,00000;63,60000;34,85;20,00000;2,40000;950,00000;116,50000;"
                           "150,00000;18,00000;380,00000;45,60000;172,00;",
                           "L2;AMBRATA;500,00;70,00000;0,00000;0,00000;0,00;0,00000;0,00000;500,00000;70,00000;"
                           "-30,00000;-4,20000;30,00000;4,20000;-10,00;",
                           "L3;ROSSA;100,00;10,00000;0,00000;0,00000;0,00;0,00000;0,00000;100,00000;10,00000;"
                           "0,00000;0,00000;0,00000;0,00000;0,00;",
                           "L3;SCURA;100,00;16,00000;0,00000;0,00000;0,00;0,00000;0,00000;100,00000;16,00000;"
                           "0,00000;0,00000;0,00000;0,00000;0,00;"}));
}

TEST(LotSituation, TheReportPrintsTheGroupHeadingsTheYieldSmallAndTheTotalsInBold)
{
    TestContext t;
    WriteWortYear(t);
    const prints::ReportDocument d = Situation(t, SituationKind::Wort, "03/01/2024");
    ASSERT_EQ(d.pages.size(), 1u);
    const prints::ReportPage& page = d.pages[0];
    EXPECT_NE(page.findText(QStringLiteral("Riepilogo Mosto prodotto dalla data 03/01/2024")), nullptr);
    for (const char* heading : {"Mosto prodotto", "Condizionamenti", "Scarto finale", "Giacenza Mosto",
                                "Immissioni in consumo", "Giacenza condizionato", "Accisa", "resa", "dovuta"})
        EXPECT_NE(page.findText(QString::fromLatin1(heading)), nullptr) << heading;
    // Two heading lines, the first row a line and a half under the second.
    const double lh = page.findText(QStringLiteral("AMBRATA"))->y - page.findText(QStringLiteral("BIONDA"))->y;
    const double units = page.findText(QStringLiteral("resa"))->y;
    EXPECT_NEAR(units - page.findText(QStringLiteral("Mosto prodotto"))->y, 1.05 * lh, 1e-9);
    EXPECT_NEAR(page.findText(QStringLiteral("BIONDA"))->y - units, 1.5 * lh, 1e-9);
    // On the page trailing zeros are dropped, so 4,20000 prints as 4,2, while the yield and the
    // excise keep two decimals.
    EXPECT_EQ(LineOf(page, QStringLiteral("AMBRATA")),
              (QStringList{"L2", "AMBRATA", "500", "70", "0", "0", "0,00", "0", "0", "500", "70", "-30", "-4,2", "30",
                           "4,2", "-10,00"}));
    const prints::DrawOp* yield = page.findText(QStringLiteral("34,85"));
    ASSERT_NE(yield, nullptr);
    EXPECT_EQ(yield->font.size, 6);
    const prints::DrawOp* rowLitres = page.findText(QStringLiteral("1.500"));
    ASSERT_NE(rowLitres, nullptr);
    EXPECT_FALSE(rowLitres->font.bold);

    // Totals of every amount column but the yield, from the rounded rows.
    const QStringList totals = LineOf(page, QStringLiteral("2.200"));
    // The line starts with the litres, as it has no lot or recipe. Negative rows are netted: sales
    // are 150 - 30 = 120 and excise 172 - 10 = 162.
    EXPECT_EQ(totals, (QStringList{"2.200", "278,5", "530", "63,6", "20", "2,4", "1.650", "212,5", "120", "13,8", "410",
                                   "49,8", "162,00"}));
    EXPECT_TRUE(page.findText(QStringLiteral("2.200"))->font.bold);
    EXPECT_GT(page.findText(QStringLiteral("2.200"))->y, page.findText(QStringLiteral("SCURA"))->y);
}

TEST(LotSituation, TheTotalsAddTheRowsAsTheyArePrinted)
{
    TestContext t;
    // Three lots whose litres carry a few millionths: each row shows 1 litre, so the total is 3.
    std::vector<MovementRecord> brews;
    // Added unrounded, the wort left would be 3,000012 and show as 3,00001 at five decimals, a
    // total that does not follow from three rows of 1.
    for (const char* lot : {"L1", "L2", "L3"})
        brews.push_back(Brew({static_cast<int>(brews.size()) + 1, "05/01/2024", "C", lot, "BIONDA", 1.000004, 10}));
    writeRegister(t.ctx, "2024", "CTT", brews);
    const prints::ReportDocument d = Situation(t, SituationKind::Wort, "01/01/2024");
    const QStringList totals = LineOf(d.pages.at(0), QStringLiteral("3"));
    EXPECT_EQ(totals.value(0), QStringLiteral("3")) << totals.join(u'|').toStdString();
    EXPECT_EQ(totals.value(6), QStringLiteral("3")) << "the wort left";
}

// 600 l of kegs racked into 1800 bottles of 0,33 l (594 l): the 6 l lost are no waste of the wort,
// and the lot's packaged stock is the packaged register's, what the load holds.
TEST(LotSituation, TheBeerLostWhileRackingIsNoWasteOfTheWortAndLeavesThePackagedStock)
{
    TestContext t;
    testing_support::writeRackingExample(t.ctx, "2025");
    // The same lot is seen through both reports, from the first day of the year and up to the end
    // of March, and both must give the same figures. The expected degrees fit a strength of 12:
    // 594 * 12 / 100 = 71.28 packaged and 400 * 12 / 100 = 48 left.
    for (const auto& [kind, date] : {std::pair{SituationKind::Wort, "01/01/2025"}, std::pair{SituationKind::Packaging, "31/03/2025"}}) {
        const std::vector<LotSituation> rows
            = ComputeLotSituation(t.ctx.RegistersFolder, t.ctx.TempFolder, kind, day(date), 2025, {});
        ASSERT_EQ(rows.size(), 1u) << date;
        EXPECT_DOUBLE_EQ(rows[0].wasteLitres, 0) << date;
        EXPECT_DOUBLE_EQ(rows[0].wasteDegrees, 0) << date;
        EXPECT_NEAR(rows[0].wortLitresLeft(), 400, 1e-9) << date;
        EXPECT_NEAR(rows[0].wortDegreesLeft(), 48, 1e-9) << date;
        EXPECT_DOUBLE_EQ(rows[0].releasedLitres, 0) << date;
        EXPECT_DOUBLE_EQ(rows[0].stockLitres, 594) << date;
        EXPECT_DOUBLE_EQ(rows[0].stockDegrees, 71.28) << date;
    }
}

// ---- The packaging situation -------------------------------------------------------------------

// Lot L1 brewed and partly packaged in December 2023, packaged to the last litre and wasted in
// January 2024; L5 only packaged in 2023; L7 packaged without a brew.
void WritePackagingYears(const TestContext& t)
{
    // L1's litres balance exactly, 1000 = 500 + 490 + 10, but its degrees do not: 120 - 60 - 58 -
    // 1.5 leaves 0.5. The two situations treat that remainder differently, as the next test shows.
    writeRegister(t.ctx, "2023", "CTT",
                  {Brew({1, "01/12/2023", "C", "L1", "BIONDA", 1000, 12}),
                   Brew({2, "02/12/2023", "C", "L5", "ROSSA", 200, 10})});
    writeRegister(t.ctx, "2023", "CND",
                  {Packaged({1, "05/12/2023", "C", "L1", "BIONDA", 500, 60, 50}),
                   Packaged({2, "06/12/2023", "C", "L5", "ROSSA", 200, 20, 20})});
    writeRegister(t.ctx, "2024", "CND",
                  {Packaged({1, "10/01/2024", "C", "L1", "BIONDA", 490, 58, 48}),
                   Packaged({2, "11/01/2024", "Z", "L1", "BIONDA", 0, 1.5, 0, 10}),
                   Packaged({3, "12/01/2024", "C", "L7", "AMBRATA", 100, 14}),
                   Packaged({4, "20/01/2024", "S", "L1", "BIONDA", 100, 12})});
}

TEST(LotSituation, ThePackagingSituationStartsFromTheDatesYearAndReadsBackToTheFirstYear)
{
    TestContext t;
    WritePackagingYears(t);
    Situation(t, SituationKind::Packaging, "15/01/2024");
    // L1 shows its 2023 brew and packaging; L5 (packaged only in 2023) does not appear; the sale
    // after the date does not count. L1 is used up: its leftover hectolitre-degrees count as waste.
    EXPECT_EQ(Rows(t), (QStringList{
                           "L1;BIONDA;1000,00;120,00000;990,00000;118,00000;98,33;10,00000;2,00000;0,00000;0,00000;"
                           "0,00000;0,00000;990,00000;118,00000;98,00;",
                           "L7;AMBRATA;0,00;0,00000;100,00000;14,00000;*;0,00000;-14,00000;-100,00000;0,00000;"
                           "0,00000;0,00000;100,00000;14,00000;0,00;"}));
    // Reading a year that has no register creates the file, so the files left behind show how far
    // back the reading went: to 2019, but not to 2018.
    EXPECT_TRUE(std::filesystem::exists(t.registers("2019.CND")));
    EXPECT_TRUE(std::filesystem::exists(t.registers("2020.CTT")));
    EXPECT_FALSE(std::filesystem::exists(t.registers("2018.CND")));

    // The wort situation of the same lot keeps what the waste left.
    Situation(t, SituationKind::Wort, "01/12/2023");
    const QStringList l1 = Rows(t).value(0).split(u';');
    EXPECT_EQ(l1.mid(0, 2), (QStringList{"L1", "BIONDA"}));
    // From column 7 on: the 1.5 degrees of waste stay as booked and the leftover 0.5 is reported
    // as wort, though no litres are left.
    EXPECT_EQ(l1.mid(7, 4), (QStringList{"10,00000", "1,50000", "0,00000", "0,50000"}));
    EXPECT_EQ(l1.value(11), QStringLiteral("100,00000")) << "the wort situation has no end date";
}

TEST(LotSituation, TheFiltersKeepOneLotOrOneRecipe)
{
    TestContext t;
    WritePackagingYears(t);
    struct Case {
        SituationFilters filters;
        QStringList lots;
    };
    // An empty filter lets everything through. With both set a row must match both: L7 is AMBRATA,
    // so BIONDA with L7 gives nothing.
    for (const Case& c : {Case{{.beer = "", .lot = "L7"}, {"L7"}}, Case{{.beer = "BIONDA", .lot = ""}, {"L1"}},
                          Case{{.beer = "BIONDA", .lot = "L7"}, {}}, Case{{}, {"L1", "L7"}}}) {
        Situation(t, SituationKind::Packaging, "15/01/2024", c.filters);
        QStringList lots;
        for (const QString& row : Rows(t))
            lots << row.section(u';', 0, 0);
        EXPECT_EQ(lots, c.lots) << c.filters.beer.toStdString() << "/" << c.filters.lot.toStdString();
    }
}

TEST(LotSituation, TheWorkFileHoldsTheSumsOfEachEntry)
{
    TestContext t;
    WritePackagingYears(t);
    Situation(t, SituationKind::Packaging, "15/01/2024");
    std::vector<MovementRecord> entries = store::MovementFile(t.ctx.TempFolder / "APPOGGIO.DAT").readAll();
    ASSERT_EQ(entries.size(), 2u);
    store::TrimMovement(entries[0]);
    EXPECT_EQ(entries[0].LMOSTO.str(), "L1");
    // The work file reuses movement fields for its sums: FlowDate holds the litres brewed, DATPRE
    // the litres packaged, 500 + 490, RESPRE the degrees wasted and KIWATT the excise, 50 + 48.
    // The 0.5 degrees left over, which the report adds to the waste, are not in RESPRE.
    EXPECT_DOUBLE_EQ(entries[0].FlowDate, 1000);
    EXPECT_DOUBLE_EQ(entries[0].DATPRE, 990);
    EXPECT_DOUBLE_EQ(entries[0].RESPRE, 1.5) << "the work file keeps the waste as booked";
    EXPECT_DOUBLE_EQ(entries[0].KIWATT, 98);
}

// ---- The packaged stock ------------------------------------------------------------------------

std::filesystem::path StockCsv(const TestContext& t)
{
    return t.ctx.TempFolder / "G.CSV";
}

prints::ReportDocument Stock(const TestContext& t, const char* date, bool showZero, const QString& lot = {})
{
    // The lot filter acts while the groups are computed, but showZero is passed only to the
    // printing, so the groups handed over can include some with no stock.
    const std::vector<StockGroup> groups = ComputePackagedStock(t.ctx.RegistersFolder, t.ctx.TempFolder, day(date), lot);
    return reports_testing::Generate([&](prints::ReportCanvas& canvas) {
        PrintPackagedStock(canvas, QString::fromLatin1(date), groups, showZero, StockCsv(t));
    });
}

Move Containers(int number, const char* date, const char* type, const char* lot, const char* beer, int container,
                int count, double plato, double unit)
{
    // Litres, degrees, excise and waste stay 0: the stock report counts containers, so its tests
    // need none of them.
    Move m{number, date, type, lot, beer};
    m.container = container;
    m.containers = count;
    m.plato = plato;
    m.unit = unit;
    return m;
}

void WriteStock(const TestContext& t)
{
    // This 2023 record belongs in the same group as 2024 ones: stock carries over from year to
    // year and is not restarted in January.
    writeRegister(t.ctx, "2023", "CND", {Packaged(Containers(1, "20/12/2023", "C", "L1", "BIONDA", 0, 100, 12.0, 0.33))});
    // Loads are C and K, unloads are S, E and I, returns are R. Z creates a group without moving
    // its stock, and G and e create none, so L6 never appears. Record 18 falls after the latest
    // date the tests ask for.
    writeRegister(t.ctx, "2024", "CND",
                  {Packaged(Containers(1, "02/01/2024", "C", "L1", "BIONDA", 0, 50, 12.05, 0.33)),
                   Packaged(Containers(2, "02/01/2024", "C", "L1", "BIONDA", 0, 30, 12.1, 0.33)),
                   Packaged(Containers(3, "02/01/2024", "C", "L1", "BIONDA", 0, 20, 12.0, 0.5)),
                   Packaged(Containers(4, "03/01/2024", "S", "L1", "BIONDA", 0, 40, 12.0, 0.33)),
                   Packaged(Containers(5, "04/01/2024", "R", "L1", "BIONDA", 0, 5, 12.02, 0.33)),
                   Packaged(Containers(6, "05/01/2024", "E", "L1", "BIONDA", 0, 10, 12.0, 0.33)),
                   Packaged(Containers(7, "06/01/2024", "C", "L2", "AMBRATA", 2, 4, 14, 20)),
                   // racking the kegs into a tank, and L1's bottles into bottles of the same kind
                   Packaged(Containers(8, "07/01/2024", "I", "L2", "AMBRATA", 2, 4, 14, 20)),
                   Packaged(Containers(9, "07/01/2024", "K", "L2", "AMBRATA", 4, 1, 14, 80)),
                   Packaged(Containers(10, "08/01/2024", "I", "L1", "BIONDA", 0, 30, 12.1, 0.33)),
                   Packaged(Containers(11, "08/01/2024", "K", "L1", "BIONDA", 0, 30, 12.1, 0.33)),
                   Packaged(Containers(12, "09/01/2024", "Z", "L3", "NERA", 0, 7, 0, 0)),
                   Packaged(Containers(13, "10/01/2024", "C", "L4", "CHIARA", 1, 10, 10, 0.33)),
                   Packaged(Containers(14, "11/01/2024", "S", "L4", "CHIARA", 1, 15, 10, 0.33)),
                   Packaged(Containers(15, "12/01/2024", "G", "L6", "BIONDA", 0, 99, 12, 0.33)),
                   Packaged(Containers(16, "12/01/2024", "e", "L6", "BIONDA", 0, 99, 12, 0.33)),
                   Packaged(Containers(17, "13/01/2024", "C", "L5", "STRANA", 9, 2, 12, 0.5)),
                   Packaged(Containers(18, "01/02/2024", "S", "L1", "BIONDA", 0, 1, 12.0, 0.33))});
}

TEST(PackagedStock, EachLotContainerDegreeAndVolumeIsOneGroupInTheOrderFirstMet)
{
    TestContext t;
    WriteStock(t);
    Stock(t, "31/01/2024", false);
    // First row: loads 100 + 50 = 150, the 50 at 12.05 joining the group of 12.0; returns 5;
    // unloads 40 + 10 = 50; stock 150 + 5 - 50 = 105. Racking L1 into the same kind of bottle adds
    // 30 to both sides of the 12,1 row. A negative stock such as L4's 10 - 15 is shown even when
    // zeros are hidden. Container 9 has no name, so its number is printed.
    EXPECT_EQ(CsvLines(StockCsv(t)),
              (QStringList{"Lotto;Ricetta;Gr.Pl.;Volume;Carichi;Resi;Scarichi;Giacenza;Contenitore",
                           "L1;BIONDA;12,0;0,33000;150;5;50;105;Bottiglie;",
                           "L1;BIONDA;12,1;0,33000;60;0;30;30;Bottiglie;",
                           "L1;BIONDA;12,0;0,50000;20;0;0;20;Bottiglie;",
                           "L2;AMBRATA;14,0;80,00000;1;0;0;1;Tank;",
                           "L4;CHIARA;10,0;0,33000;10;0;15;-5;Lattine;",
                           "L5;STRANA;12,0;0,50000;2;0;0;2;9;"}));

    // Ticked, the racked kegs and the lot with only waste show with their zero stock.
    const prints::ReportDocument d = Stock(t, "31/01/2024", true);
    const QStringList lines = CsvLines(StockCsv(t));
    EXPECT_TRUE(lines.contains(QStringLiteral("L2;AMBRATA;14,0;20,00000;4;0;4;0;Fusto;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("L3;NERA;0,0;0,00000;0;0;0;0;Bottiglie;")));
    EXPECT_EQ(lines.size(), 9);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_NE(d.pages[0].findText(QStringLiteral("Giacenze dei condizionamenti alla data 31/01/2024")), nullptr);
    EXPECT_EQ(LineOf(d.pages[0], QStringLiteral("CHIARA")),
              (QStringList{"L4", "CHIARA", "10", "0,33", "10", "0", "15", "-5", "Lattine"}));
}

TEST(PackagedStock, DegreesPlatoGroupWithinTheToleranceOfTheGroupsFirstRecord)
{
    struct Case {
        std::vector<double> degrees;
        QStringList groups; // Gr.Pl. of each group, with its containers in stock
    };
    // A strength is compared with the record that opened the group, not with the last one added.
    // After 12.0, the value 12.05 joins but 12.1 does not, although it is 0.05 from 12.05; opened
    // by 12.05, the group takes both neighbours. A gap of 0.06 starts a new group even where both
    // print as 12,1, so two rows can look alike.
    for (const Case& c : {Case{{12.0, 12.05}, {"12,0;2"}}, Case{{12.0, 12.1}, {"12,0;1", "12,1;1"}},
                          Case{{12.0, 12.05, 12.1}, {"12,0;2", "12,1;1"}},
                          Case{{12.05, 12.0, 12.1}, {"12,1;3"}},
                          Case{{12.05, 12.11}, {"12,1;1", "12,1;1"}}}) {
        TestContext t;
        std::vector<MovementRecord> records;
        for (double degrees : c.degrees)
            records.push_back(Packaged(Containers(static_cast<int>(records.size()) + 1, "02/01/2024", "C", "L1",
                                                  "BIONDA", 0, 1, degrees, 0.33)));
        writeRegister(t.ctx, "2024", "CND", records);
        Stock(t, "31/01/2024", false);
        QStringList groups;
        for (const QString& line : CsvLines(StockCsv(t)).mid(1))
            groups << line.section(u';', 2, 2) + u';' + line.section(u';', 7, 7);
        EXPECT_EQ(groups, c.groups) << c.degrees.size();
    }
}

TEST(PackagedStock, TwoLotsOfTheSameProductStayTwoRows)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "CND",
                  {Packaged(Containers(1, "02/01/2024", "C", "L1", "BIONDA", 0, 10, 12, 0.33)),
                   Packaged(Containers(2, "03/01/2024", "C", "L2", "BIONDA", 0, 20, 12, 0.33)),
                   Packaged(Containers(3, "04/01/2024", "S", "L2", "BIONDA", 0, 5, 12, 0.33))});
    Stock(t, "31/01/2024", false);
    EXPECT_EQ(CsvLines(StockCsv(t)).mid(1), (QStringList{"L1;BIONDA;12,0;0,33000;10;0;0;10;Bottiglie;",
                                                         "L2;BIONDA;12,0;0,33000;20;0;5;15;Bottiglie;"}));
}

TEST(PackagedStock, OneLotOnlyAndMissingYearsAreSkipped)
{
    TestContext t;
    WriteStock(t);
    Stock(t, "31/01/2024", true, QStringLiteral("L4"));
    EXPECT_EQ(CsvLines(StockCsv(t)).mid(1), (QStringList{"L4;CHIARA;10,0;0,33000;10;0;15;-5;Lattine;"}));
    // Unlike the lot situations, the stock report leaves a missing year alone and creates no
    // register for it.
    EXPECT_FALSE(std::filesystem::exists(t.registers("2019.CND")));
    // Up to the last day of 2023 only the 100 bottles of that year count; no movement of 2024 is
    // taken in.
    Stock(t, "31/12/2023", false);
    EXPECT_EQ(CsvLines(StockCsv(t)).mid(1), (QStringList{"L1;BIONDA;12,0;0,33000;100;0;0;100;Bottiglie;"}));
}

// ---- The screens -------------------------------------------------------------------------------

template <class Screen>
class SituationScreenTest : public testing::Test {
protected:
    // The recipe table has AMBRATA and BIONDA but not ROSSA, the recipe of L5. A lot is still
    // reported when its recipe is not in the table, as the run over every recipe shows.
    void SetUp() override
    {
        WritePackagingYears(t);
        testing_support::writeBeerTypes(t.ctx, {{1, "AMBRATA", 0, 0, {}}, {2, "BIONDA", 0, 0, {}}});
        screen.measurer = &measurer;
        reports_testing::ShowActive(screen);
    }

    TestContext t;
    testing_support::FakeMeasurer measurer;
    Screen screen{t.ctx};
};

using WortScreenTest = SituationScreenTest<TFSIT_MOSTO>;
using PackagingScreenTest = SituationScreenTest<TFSIT_CONDIZIONAMENTI>;
using StockScreenTest = SituationScreenTest<TFSIT_GIACENZE>;

TEST_F(WortScreenTest, ShowingProposesTheFirstOfTheYearAndHasNoLotFilter)
{
    EXPECT_EQ(screen.objectName(), QStringLiteral("FSIT_MOSTO"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Riepilogo del mosto prodotto"));
    EXPECT_EQ(screen.DALLADATA()->objectName(), QStringLiteral("DALLADATA"));
    EXPECT_EQ(screen.DALLADATA()->text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(QApplication::focusWidget(), screen.DALLADATA());
    EXPECT_EQ(screen.LMOSTO, nullptr);
    EXPECT_EQ(t.ctx.ModeLetter, QStringLiteral("5"));
}

TEST_F(WortScreenTest, ConfirmingRunsFromTheDateAndClearsTheRecipe)
{
    // Text is put into the shared edit buffer first, so that its absence afterwards proves the
    // clearing and not just a fresh context.
    t.ctx.MovEdit.NUMDOC = "LEFT OVER";
    screen.FormShow();
    EXPECT_EQ(t.ctx.MovEdit.NUMDOC.str().find("LEFT"), std::string::npos) << "showing clears the shared buffer";
    screen.DALLADATA()->setText(QStringLiteral("01/12/2023"));
    screen.TBIRRA->setText(QStringLiteral("BIONDA"));
    screen.BCONF->setFocus();
    const auto csv = t.ctx.TempFolder / "SITUAZIONE_MOSTO.CSV";
    EXPECT_EQ(screen.lfile->text(), prints::CsvSavedText(csv));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, prints::Orientation::Landscape);
    // L5 was brewed after the from-date too, but with ROSSA, so the recipe filter drops it; the
    // next test, which runs with no recipe in force, gets both lots.
    EXPECT_EQ(CsvLines(csv).size(), 2) << "the header and BIONDA's lot";
    EXPECT_TRUE(screen.TBIRRA->text().isEmpty());
    EXPECT_TRUE(screen.BAPRI->isVisibleTo(&screen));
    EXPECT_EQ(t.ctx.MovEdit.DATMOV, 0);
    EXPECT_EQ(QApplication::focusWidget(), screen.DALLADATA());
}

TEST_F(WortScreenTest, ARecipeThatIsNoTableKeyIsEmptiedAndTheRunCoversEveryRecipe)
{
    screen.DALLADATA()->setText(QStringLiteral("01/12/2023"));
    // setText can put in a recipe that is not in the table, and the confirm must empty it rather
    // than search for it. A search for it would leave the heading alone; three lines show that the
    // filter was dropped. L7 is missing because it was never brewed.
    screen.TBIRRA->setText(QStringLiteral("ROSSASTRA"));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(CsvLines(t.ctx.TempFolder / "SITUAZIONE_MOSTO.CSV").size(), 3) << "L1 and L5";
}

TEST_F(WortScreenTest, AnInvalidDateGivesNoReportAndTheFocusBack)
{
    // An impossible day, then a year too early and a year too late. The focus is moved away each
    // time so that its return can be seen.
    for (const char* date : {"32/01/2024", "01/01/1999", "01/01/2101"}) {
        screen.BABBANDONA->setFocus();
        screen.DALLADATA()->setText(QString::fromLatin1(date));
        screen.BCONF->click();
        EXPECT_TRUE(t.preview.shown.empty()) << date;
        EXPECT_EQ(QApplication::focusWidget(), screen.DALLADATA()) << date;
    }
    EXPECT_TRUE(t.prompt.shown().empty());
}

TEST_F(PackagingScreenTest, TheLotFilterComesFromTheListAndASecondClickWhileRunningDoesNothing)
{
    EXPECT_EQ(screen.objectName(), QStringLiteral("FSIT_CONDIZIONAMENTI"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Riepilogo dei condizionamenti"));
    EXPECT_EQ(screen.ALLADATA()->text(), QStringLiteral("15/03/2024"));
    screen.ALLADATA()->setText(QStringLiteral("15/01/2024"));
    // Acts for the selection screen when the button opens it: it checks the mode letter and picks
    // entry 2. The date has to be set before, because the list holds the lots brewed up to it.
    t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [this] {
        EXPECT_EQ(t.ctx.ModeLetter, QStringLiteral("5"));
        t.ctx.ChosenRecordNo = 2; // the lots brewed up to the date: L1, L5
    };
    screen.BLMOSTO->click();
    EXPECT_EQ(screen.LMOSTO->text(), QStringLiteral("L5"));
    screen.LMOSTO->setText(QStringLiteral("L7"));
    // Clicks again while the first report is still being shown. That click has to be ignored: if
    // it started a run, the run would reach this hook again and the preview would hold more than
    // one document.
    t.preview.onShow = [this](const prints::ReportDocument&) { screen.BCONF->click(); };
    screen.BCONF->click();
    EXPECT_EQ(t.preview.shown.size(), 1u);
    const QStringList lines = CsvLines(t.ctx.TempFolder / "SITUAZIONE_CONDIZIONATI.CSV");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("L7;"))) << lines[1].toStdString();
    EXPECT_TRUE(screen.LMOSTO->text().isEmpty());
}

TEST(LotSituationScreen, AnUnreadableRecipeTableIsToldInARealMessageBoxWhenTheFieldIsLeft)
{
    TestContext base;
    platform::QtPrompt prompt(QStringLiteral("QUERNALDO"));
    store::Context ctx(prompt, base.clock);
    ctx.attach(base.screens);
    ctx.DataFolder = base.ctx.DataFolder;
    ctx.RegistersFolder = base.ctx.RegistersFolder;
    ctx.TempFolder = base.ctx.TempFolder;
    testing_support::writeBeerTypes(ctx, {{1, "BIONDA", 0, 0, {}}});
    // A directory now stands where the table was, so it cannot be read as a file; with an entry
    // inside, a plain remove cannot delete it either. This is done after the table is written and
    // before the screen is built.
    std::filesystem::remove(base.data("PRAZ.TAB"));
    std::filesystem::create_directories(base.data("PRAZ.TAB") / "busy");
    TFSIT_CONDIZIONAMENTI screen(ctx);
    reports_testing::ShowActive(screen);

    screen.TBIRRA->setFocus(Qt::TabFocusReason);
    screen.TBIRRA->setText(QStringLiteral("BIONDA"));
    // Must exist before the focus moves: leaving TBIRRA opens a modal box, and the next line does
    // not return until something closes it.
    const testing_support::AcceptNextMessageBox box(&screen);
    screen.LMOSTO->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(box.forced());
    EXPECT_FALSE(box.text().isEmpty());
    EXPECT_EQ(screen.TBIRRA->text(), QStringLiteral("BIONDA")) << "kept when it cannot be checked";
    EXPECT_TRUE(screen.isVisible());
}

TEST_F(StockScreenTest, ZeroStocksShowOnlyWhenTicked)
{
    EXPECT_EQ(screen.objectName(), QStringLiteral("FSIT_GIACENZE"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Riepilogo dei condizionamenti"));
    EXPECT_FALSE(screen.CZERO->isChecked());
    EXPECT_EQ(screen.CZERO->text(), QStringLiteral("mostra anche le giacenze a zero"));
    // Written after the screen is shown, so the confirm has to read the registers as they are at
    // that moment. Ten bottles in and ten out leave a group with zero stock.
    writeRegister(t.ctx, "2024", "CND",
                  {Packaged(Containers(1, "02/01/2024", "C", "L8", "BIONDA", 0, 10, 12, 0.33)),
                   Packaged(Containers(2, "03/01/2024", "S", "L8", "BIONDA", 0, 10, 12, 0.33))});
    const auto csv = t.ctx.TempFolder / "GIACENZE.CSV";
    screen.LMOSTO->setText(QStringLiteral("L8"));
    screen.BCONF->setFocus();
    EXPECT_EQ(screen.lfile->text(), prints::CsvSavedText(csv));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(CsvLines(csv).size(), 1) << "the sold-out lot is left out";
    EXPECT_TRUE(screen.LMOSTO->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), screen.ALLADATA());
    screen.CZERO->setChecked(true);
    // The first run emptied the lot field, so it is filled again; without it the zero groups of
    // other lots would be listed too.
    screen.LMOSTO->setText(QStringLiteral("L8"));
    screen.BCONF->click();
    EXPECT_EQ(CsvLines(csv).mid(1), (QStringList{"L8;BIONDA;12,0;0,33000;10;0;10;0;Bottiglie;"}));
    EXPECT_TRUE(screen.CZERO->isChecked()) << "the choice stays";
}

} // namespace

// Every search and situation that filters by lot takes the lot as it is written, in capitals, from
// whatever the clerk types.
TEST(LotFilters, ALotTypedInSmallLettersIsTheLotInCapitals)
{
    // The four screens share one context, and each is shown, typed into and hidden before the
    // next: TypeKeys is given no widget, so the right field must have the focus.
    TestContext t;
    TFRIC_CONDIZIONAMENTI packaged(t.ctx);
    TFRICREGC wort(t.ctx);
    TFSIT_CONDIZIONAMENTI situation(t.ctx);
    TFSIT_GIACENZE stock(t.ctx);
    for (reports::SearchScreen* screen : std::initializer_list<reports::SearchScreen*>{&packaged, &wort, &situation, &stock}) {
        SCOPED_TRACE(screen->objectName().toStdString());
        // The lot field is looked up by object name because the loop sees the screens through
        // their common base.
        auto* lot = screen->findChild<QLineEdit*>(QStringLiteral("LMOSTO"));
        ASSERT_NE(lot, nullptr);
        testing_support::ShowActive(screen);
        lot->setFocus();
        ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("l1a")));
        EXPECT_EQ(lot->text(), QStringLiteral("L1A"));
        EXPECT_EQ(lot->maxLength(), 20);
        screen->hide();
    }
}
