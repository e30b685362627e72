/*
 * Checks the four yearly reports (raw material, yields, energy, monthly production) and their
 * screens. A report test writes registers for a year, lets a Compute function turn them into rows,
 * passes the rows to the matching Print function and compares whole printed lines through LineOf.
 * CTT registers hold the brews, CND the packaging movements and MPR the raw material. The screen
 * tests then cover when a year is accepted, when it is computed and what happens after confirming.
 * Expected figures are worked out from the records at the top of each test, so records and figures
 * must change together.
 */
#include "reports/BalanceScreens.h"
#include "reports/YearBalances.h"

#include "prints/FakeMeasurer.h"
#include "reports/ReportsFixtures.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace reports;
using reports_testing::CsvLines;
using reports_testing::Generate;
using reports_testing::LineOf;
using store::MovementRecord;
using testing_support::movement;
using testing_support::TestContext;
using testing_support::writeRegister;

// Type "C" is a brew; passing "S" makes a sanitisation, which the reports must leave out even when
// it carries a recipe or litres.
MovementRecord Brew(int number, const char* date, const char* recipe, const char* lot, double litres, double plato,
                    const char* type = "C")
{
    return movement(number, date, type, [&](MovementRecord& m) {
        m.TBIRRA = recipe;
        m.LMOSTO = lot;
        m.LITRII = litres;
        m.GRAREA = plato;
    });
}

// Packaged or sold litres go to RESPRE and waste to ELITRI, so a "Z" movement is written with 0
// litres and its loss as the last argument.
MovementRecord Packaged(int number, const char* date, const char* type, const char* lot, double litres, double waste = 0)
{
    return movement(number, date, type, [&](MovementRecord& m) {
        m.LMOSTO = lot;
        m.RESPRE = litres;
        m.ELITRI = waste;
    });
}

// Returns a reference into the document, so the document must be a named variable that outlives
// the page.
const prints::ReportPage& OnlyPage(const prints::ReportDocument& d)
{
    EXPECT_EQ(d.pages.size(), 1u);
    return d.pages.at(0);
}

// ---- Raw material per recipe -----------------------------------------------------------------

TEST(MaterialBalance, KilogramsPerHectolitreDegreeFromTheUnloadsLinkedToEachBrew)
{
    TestContext t;
    // Two brews share the recipe BIONDA. Number 4 is a sanitisation with 999 litres, which must
    // not reach the litres or the number of brews.
    writeRegister(t.ctx, "2024", "CTT",
                  {Brew(1, "10/01/2024", "BIONDA", "L1", 1000, 12), Brew(2, "11/01/2024", "BIONDA", "L2", 500, 12),
                   Brew(3, "12/01/2024", "ROSSA", "L3", 400, 15), Brew(4, "12/01/2024", "BIONDA", "", 999, 0, "S"),
                   Brew(5, "13/01/2024", "BIONDA CHIARA", "L5", 100, 10)});
    // The last argument of unload is the number of the brew it belongs to. Only 1, 2 and 3 count:
    // 0 means no brew, 4 is not a brew, and a load is no consumption.
    writeRegister(t.ctx, "2024", "MPR",
                  {testing_support::unload(1, "10/01/2024", "MALTO", 200, 1),
                   testing_support::unload(2, "10/01/2024", "LUPPOLO", 40, 1),
                   testing_support::unload(3, "12/01/2024", "MALTO", 90, 3),
                   testing_support::unload(4, "12/01/2024", "MALTO", 1000, 0), // by hand, no brew
                   testing_support::unload(5, "12/01/2024", "MALTO", 77, 4),   // linked to the sanitisation's number
                   testing_support::load(6, "12/01/2024", "MALTO", 500)});
    const std::vector<MaterialBalanceRow> rows = ComputeMaterialBalance(t.ctx.RegistersFolder, 2024);
    ASSERT_EQ(rows.size(), 3u) << "a renamed recipe is a row of its own";
    EXPECT_EQ(rows[0].recipe, QStringLiteral("BIONDA"));
    EXPECT_EQ(rows[0].brews, 2);
    // 200 + 40 from brew 1; no unload names brew 2, which still adds its litres and degrees.
    EXPECT_DOUBLE_EQ(rows[0].kilograms, 240) << "the second brew's unloads were deleted: 0 kg";
    // Litres * degrees / 100 for each brew: 1000 * 12 / 100 + 500 * 12 / 100 = 120 + 60.
    EXPECT_DOUBLE_EQ(rows[0].degrees, 180);
    // Rows stand in the order in which the recipes first occur in the register; sorted by name,
    // this one would be second.
    EXPECT_EQ(rows[2].recipe, QStringLiteral("BIONDA CHIARA"));

    const prints::ReportDocument d = Generate(
        [&](prints::ReportCanvas& canvas) { PrintMaterialBalance(canvas, QStringLiteral("2024"), rows); },
        prints::Orientation::Portrait);
    const prints::ReportPage& page = OnlyPage(d);
    EXPECT_NE(page.findText(QStringLiteral("Bilancio e rese di materia prima anno: 2024")), nullptr);
    // The yield is kilograms over hectolitre degrees: 240 / 180 = 1,33.
    EXPECT_EQ(LineOf(page, QStringLiteral("BIONDA")), (QStringList{"BIONDA", "2", "1.500", "180", "240", "1,33"}));
    EXPECT_EQ(LineOf(page, QStringLiteral("ROSSA")), (QStringList{"ROSSA", "1", "400", "60", "90", "1,50"}));
    // Degrees without any material give a yield of 0,00, which is printed.
    EXPECT_EQ(LineOf(page, QStringLiteral("BIONDA CHIARA")), (QStringList{"BIONDA CHIARA", "1", "100", "10", "0", "0,00"}));
    // The yield of the totals is worked out from the summed columns, 330 / 250 = 1,32; it is not
    // the mean of the yields above.
    EXPECT_EQ(LineOf(page, QStringLiteral("TOTALI")), (QStringList{"TOTALI", "4", "2.000", "250", "330", "1,32"}));
}

TEST(MaterialBalance, AYearWithoutBrewsPrintsZerosWithoutAYieldAndCreatesItsFiles)
{
    TestContext t;
    // No register exists yet, and computing the year creates the two files it reads.
    const std::vector<MaterialBalanceRow> rows = ComputeMaterialBalance(t.ctx.RegistersFolder, 2024);
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(std::filesystem::exists(t.registers("2024.CTT")));
    EXPECT_TRUE(std::filesystem::exists(t.registers("2024.MPR")));
    const prints::ReportDocument d = Generate(
        [&](prints::ReportCanvas& canvas) { PrintMaterialBalance(canvas, QStringLiteral("2024"), rows); },
        prints::Orientation::Portrait);
    EXPECT_NE(OnlyPage(d).findText(QStringLiteral("Resa (Kg/Hlg)")), nullptr);
    // Five texts instead of six: with 0 degrees there is nothing to divide by, so the yield column
    // stays empty.
    EXPECT_EQ(LineOf(OnlyPage(d), QStringLiteral("TOTALI")), (QStringList{"TOTALI", "0", "0", "0", "0"}));
}

TEST(MaterialBalance, ManyRecipesGoOnNewPagesWithTitleAndHeadingsAndNothingBelowTheBreak)
{
    std::vector<MaterialBalanceRow> rows;
    // 80 recipes are more than one portrait page can hold.
    for (int i = 0; i < 80; ++i)
        rows.push_back({QStringLiteral("RICETTA %1").arg(i), 1, 100, 10, 20});
    const prints::ReportDocument d = Generate(
        [&](prints::ReportCanvas& canvas) { PrintMaterialBalance(canvas, QStringLiteral("2024"), rows); },
        prints::Orientation::Portrait);
    ASSERT_GE(d.pages.size(), 2u);
    // The line height is 10 / 32 = 0.3125, so the limit lies 8 lines, or 2.5, above the bottom of
    // the paper.
    const double breakLine = d.job.format.height() - 8 * 10.0 / 32;
    for (const prints::ReportPage& page : d.pages) {
        EXPECT_NE(page.findText(QStringLiteral("N.Cotte")), nullptr);
        // Covers the title, headings, rows and totals of each page alike.
        for (const prints::DrawOp* op : page.texts())
            EXPECT_LE(op->y, breakLine) << op->text.toStdString();
    }
    // The last recipe and the totals stand together on the last page, so the page changes have
    // lost no end of the list.
    EXPECT_NE(d.pages.back().findText(QStringLiteral("RICETTA 79")), nullptr);
    EXPECT_NE(d.pages.back().findText(QStringLiteral("TOTALI")), nullptr);
}

// ---- Yields ------------------------------------------------------------------------------------

TEST(Yields, OnlyLotsBrewedAndPackagedWithinFiveLitresInTheYearCount)
{
    TestContext t;
    // L9 is brewed in 2023 but packaged in 2024, so it must not count in either year.
    writeRegister(t.ctx, "2023", "CTT", {Brew(1, "20/12/2023", "NERA", "L9", 500, 12)});
    // L3 has two brews of 300 litres and is compared as one lot of 600.
    writeRegister(t.ctx, "2024", "CTT",
                  {Brew(1, "10/01/2024", "BIONDA", "L1", 1000, 12), Brew(2, "11/01/2024", "BIONDA", "L2", 1000, 12),
                   Brew(3, "12/01/2024", "ROSSA", "L3", 300, 12), Brew(4, "13/01/2024", "ROSSA", "L3", 300, 12),
                   Brew(5, "14/01/2024", "ROSSA", "L4", 1000, 12), Brew(6, "15/01/2024", "AMBRATA", "L5", 500, 12)});
    // A lot counts when wort less packaged less waste stays within five litres either way: L1
    // gives 1000 - 990 - 6 = 4, L2 gives 7, L3 gives 600 - 598 = 2, L4 gives -5 and L5 gives 400.
    // The "S" movement of L3 is a sale of beer already packaged and does not change its
    // difference.
    writeRegister(t.ctx, "2024", "CND",
                  {Packaged(1, "10/02/2024", "C", "L1", 990), Packaged(2, "10/02/2024", "Z", "L1", 0, 6),
                   Packaged(3, "10/02/2024", "C", "L2", 990), Packaged(4, "10/02/2024", "Z", "L2", 0, 3),
                   Packaged(5, "10/02/2024", "C", "L3", 598), Packaged(6, "10/02/2024", "S", "L3", 50),
                   Packaged(7, "10/02/2024", "C", "L4", 1005), Packaged(8, "10/02/2024", "C", "L5", 100),
                   Packaged(9, "10/01/2024", "C", "L9", 500)});
    const std::vector<YieldRow> rows = ComputeYields(t.ctx.RegistersFolder, 2024);
    ASSERT_EQ(rows.size(), 2u) << "AMBRATA has no counted lot";
    EXPECT_EQ(rows[0].recipe, QStringLiteral("BIONDA"));
    EXPECT_EQ(rows[0].lots, 1) << "L1 (difference 4) counts, L2 (difference 7) does not";
    EXPECT_EQ(rows[1].recipe, QStringLiteral("ROSSA"));
    EXPECT_EQ(rows[1].lots, 1) << "L3 once with both brews; L4 packaged 5 litres beyond its wort does not count";
    EXPECT_DOUBLE_EQ(rows[1].wort, 600);
    // The register of 2023 holds the brew of L9 but no packaging, and the missing CND file is
    // created on the way.
    EXPECT_TRUE(ComputeYields(t.ctx.RegistersFolder, 2023).empty()) << "brewed in December, packaged in January";
    EXPECT_TRUE(std::filesystem::exists(t.registers("2023.CND")));

    const prints::ReportDocument d = Generate(
        [&](prints::ReportCanvas& canvas) { PrintYields(canvas, QStringLiteral("2024"), rows); },
        prints::Orientation::Portrait);
    const prints::ReportPage& page = OnlyPage(d);
    EXPECT_NE(page.findText(QStringLiteral("Rese Condizionato/Mosto prodotto e finito di condizionare nell'anno: 2024")),
              nullptr);
    // Waste decides whether the lot counts but is not shown as packaged: 990 / 1000 = 99,00,
    // although 6 litres more are accounted for.
    EXPECT_EQ(LineOf(page, QStringLiteral("BIONDA")), (QStringList{"BIONDA", "1", "1.000", "990", "99,00"}));
    EXPECT_EQ(LineOf(page, QStringLiteral("ROSSA")), (QStringList{"ROSSA", "1", "600", "598", "99,67"}));
    // Taken from the sums, 1588 / 1600 = 99,25, and not from the two percentages.
    EXPECT_EQ(LineOf(page, QStringLiteral("TOTALI")), (QStringList{"TOTALI", "2", "1.600", "1.588", "99,25"}));
}

TEST(Yields, ALotFiveLitresShortIsNotFullyPackagedAndARackingLossIsNoWortWaste)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "CTT",
                  {Brew(1, "10/01/2024", "PILS", "L1", 867.15, 12), Brew(2, "11/01/2024", "BIONDA", "L2", 1000, 12)});
    // The loss of a racking: 600 litres out and 594 back in, in movements 9 and 10. The link to
    // movement 9 sets it apart from waste of wort, whose link is left unset in this test.
    MovementRecord rackingLoss = Packaged(11, "20/02/2024", "Z", "L2", 0, 6);
    rackingLoss.LinkNumber = 9;
    // Exactly 5,00 litres short in decimals: the sums must not slip under the limit through binary noise.
    writeRegister(t.ctx, "2024", "CND",
                  {Packaged(1, "10/02/2024", "Z", "L1", 0, 1.73), Packaged(2, "10/02/2024", "C", "L1", 239.71),
                   Packaged(3, "11/02/2024", "C", "L1", 23.47), Packaged(4, "12/02/2024", "C", "L1", 104.67),
                   Packaged(5, "13/02/2024", "C", "L1", 320.99), Packaged(6, "14/02/2024", "C", "L1", 171.58),
                   Packaged(7, "10/02/2024", "C", "L2", 1000), Packaged(9, "20/02/2024", "I", "L2", 600),
                   Packaged(10, "20/02/2024", "K", "L2", 594), rackingLoss});
    const std::vector<YieldRow> rows = ComputeYields(t.ctx.RegistersFolder, 2024);
    ASSERT_EQ(rows.size(), 1u) << "the PILS lot is 5 litres short";
    // If the 6 litres of the racking were taken as wort waste, L2 would end at 1000 - 1000 - 6 =
    // -6 and drop out as well.
    EXPECT_EQ(rows[0].recipe, QStringLiteral("BIONDA")) << "its racking lost packaged beer, not wort";
    EXPECT_EQ(rows[0].lots, 1);
    // The racking movements "I" and "K" leave the packaged litres alone; netting them would give
    // 994.
    EXPECT_DOUBLE_EQ(rows[0].packaged, 1000);
}

// ---- Energy ------------------------------------------------------------------------------------

TEST(EnergyBalance, ALitreCounterBreweryPrintsZerosAndSanitisationsDoNotCount)
{
    TestContext t;
    // Takes the record by value and returns the changed copy, so it can wrap a Brew call inside
    // the register list.
    const auto withEnergy = [](MovementRecord m, double kwh, double kg, double mc, double lt) {
        m.KIWATT = kwh;
        m.KILOGR = kg;
        m.MECUBI = mc;
        m.ELITRI = lt;
        return m;
    };
    // ROSSA has no energy values at all. The sanitisation has large ones, so counting it by
    // mistake would change each energy column.
    writeRegister(t.ctx, "2024", "CTT",
                  {Brew(1, "10/01/2024", "ROSSA", "L1", 400, 15), withEnergy(Brew(2, "11/01/2024", "BIONDA", "L2", 1000, 12), 100, 2, 3, 4),
                   withEnergy(Brew(3, "11/01/2024", "BIONDA", "", 0, 0, "S"), 500, 50, 50, 50),
                   withEnergy(Brew(4, "12/01/2024", "BIONDA", "L3", 1000, 11), 50, 1, 1, 1)});
    const std::vector<EnergyRow> rows = ComputeEnergyBalance(t.ctx.RegistersFolder, 2024);
    ASSERT_EQ(rows.size(), 2u);
    const prints::ReportDocument d = Generate(
        [&](prints::ReportCanvas& canvas) { PrintEnergyBalance(canvas, QStringLiteral("2024"), rows); },
        prints::Orientation::Portrait);
    const prints::ReportPage& page = OnlyPage(d);
    EXPECT_NE(page.findText(QStringLiteral("Bilancio e rese di ENERGIA anno: 2024")), nullptr);
    // A brew without readings still prints its litres and degrees, with 0 in the four energy
    // columns.
    EXPECT_EQ(LineOf(page, QStringLiteral("ROSSA")), (QStringList{"ROSSA", "1", "400", "60", "0", "0", "0", "0"}));
    // Degrees are 1000 * 12 / 100 + 1000 * 11 / 100 = 230, and the energy columns add up brews 2
    // and 4: 100 + 50, 2 + 1, 3 + 1 and 4 + 1.
    EXPECT_EQ(LineOf(page, QStringLiteral("BIONDA")), (QStringList{"BIONDA", "2", "2.000", "230", "150", "3", "4", "5"}));
    // The totals add both recipes: 60 + 230 = 290 degrees.
    EXPECT_EQ(LineOf(page, QStringLiteral("TOTALI")), (QStringList{"TOTALI", "3", "2.400", "290", "150", "3", "4", "5"}));
    EXPECT_EQ(page.findText(QStringLiteral("TOTALI"))->font.size, 8);
}

TEST(EnergyBalance, EveryWholeRecordOfALongRegisterCountsAndADamagedTailDoesNot)
{
    TestContext t;
    std::vector<MovementRecord> brews;
    for (int i = 0; i < 1300; ++i) // more than two blocks of the scan
        brews.push_back(Brew(i + 1, "10/01/2024", i % 2 ? "BIONDA" : "ROSSA", "L1", i + 1, 10));
    writeRegister(t.ctx, "2024", "CTT", brews);
    {
        // The inner block closes the file at its end, so the added bytes are on disk before the
        // register is read.
        QFile file(QString::fromStdString(t.registers("2024.CTT").string()));
        ASSERT_TRUE(file.open(QIODevice::Append));
        // These bytes follow the last whole record and must not be taken as one more.
        file.write(QByteArray(100, 'X'));
    }
    const std::vector<EnergyRow> rows = ComputeEnergyBalance(t.ctx.RegistersFolder, 2024);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].brews + rows[1].brews, 1300);
    // The sum of 1 to 1300 is 1300 * 1301 / 2 = 845650.
    EXPECT_DOUBLE_EQ(rows[0].litres + rows[1].litres, 1300.0 * 1301 / 2);
}

// ---- Monthly production ------------------------------------------------------------------------

TEST(ProductionSummary, MonthsBesideThePreviousYearWithTransfersNotCountedAsSales)
{
    TestContext t;
    writeRegister(t.ctx, "2023", "CTT", {Brew(1, "10/01/2023", "BIONDA", "L1", 1000, 12)});
    // The 700 litres of the sanitisation fall in January too and must not be added to its 1500
    // litres of wort.
    writeRegister(t.ctx, "2024", "CTT",
                  {Brew(1, "10/01/2024", "BIONDA", "L1", 1500, 12), Brew(2, "11/01/2024", "", "", 700, 0, "S")});
    writeRegister(t.ctx, "2023", "CND", {Packaged(1, "10/02/2023", "C", "L1", 200), Packaged(2, "10/03/2023", "S", "L1", 80)});
    // March has a sale of 100 and movements of types "E" and "R", which are not sales. The last
    // sale falls on the final day of the year and tests the upper limit of December.
    writeRegister(t.ctx, "2024", "CND",
                  {Packaged(1, "10/02/2024", "C", "L1", 300), Packaged(2, "10/03/2024", "S", "L1", 100),
                   Packaged(3, "11/03/2024", "E", "L1", 50), Packaged(4, "12/03/2024", "R", "L1", 10),
                   Packaged(5, "31/12/2024", "S", "L1", 1)});
    const ProductionSummary months = ComputeProductionSummary(t.ctx.RegistersFolder, 2024);
    // Index 0 is January; each month carries its own figure and that of the same month a year
    // before.
    EXPECT_DOUBLE_EQ(months[0].wort, 1500);
    EXPECT_DOUBLE_EQ(months[0].wortBefore, 1000);
    EXPECT_DOUBLE_EQ(months[2].sold, 100);
    EXPECT_DOUBLE_EQ(months[11].sold, 1);

    const auto csv = t.ctx.TempFolder / "RIEPILOGO_PRODUZIONE.CSV";
    const prints::ReportDocument d = Generate(
        [&](prints::ReportCanvas& canvas) { PrintProductionSummary(canvas, 2024, months, csv); });
    const prints::ReportPage& page = OnlyPage(d);
    EXPECT_NE(page.findText(QStringLiteral("Riepilogo della produzione del 2024")), nullptr);
    // Three groups of three follow the month (wort, packaged, sold), each as this year, last year
    // and the difference: 1500 - 1000 = 500.
    EXPECT_EQ(LineOf(page, QStringLiteral("Gennaio")), (QStringList{"Gennaio", "1.500", "1.000", "500", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(LineOf(page, QStringLiteral("Marzo")), (QStringList{"Marzo", "0", "0", "0", "0", "0", "0", "100", "80", "20"}));
    // A month without movements keeps its line, filled with zeros.
    EXPECT_EQ(LineOf(page, QStringLiteral("Aprile")), (QStringList{"Aprile", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    const prints::DrawOp* march = page.findText(QStringLiteral("Marzo"));
    const prints::DrawOp* january = page.findText(QStringLiteral("Gennaio"));
    EXPECT_DOUBLE_EQ(january->y, 8.5 * 10.0 / 32);
    // Two months are two line heights apart, so each month takes one line; January stands 8.5
    // lines from the top.
    EXPECT_DOUBLE_EQ(march->y - january->y, 2 * 10.0 / 32);

    const QStringList lines = CsvLines(csv);
    // The header and twelve months; the copy has no line for totals.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("Mese;Mosto 2024;Mosto 2023;Differenza Mosto;Condiz. 2024;Condiz. 2023;"
                                       "Differenza Condiz;Vendite 2024;Vendite 2023;Differenza Vendite;"));
    EXPECT_EQ(lines[2], QStringLiteral("Febbraio;0,00000;0,00000;0,00000;300,00000;200,00000;100,00000;0,00000;0,00000;0,00000;"));
}

// ---- The screens -------------------------------------------------------------------------------

TEST(BalanceYearScreen, AYearOutOfRangeKeepsTheFocusAndConfirmingPreviewsAndCloses)
{
    TestContext t;
    testing_support::FakeMeasurer measurer;
    t.ctx.WorkingYear = QStringLiteral("2017");
    TFBILANCIO_MAT screen(t.ctx);
    screen.measurer = &measurer;
    // focusWidget() reports only the focus of the active window, so the focus checks below need
    // the screen to be active.
    reports_testing::ShowActive(screen);
    EXPECT_EQ(screen.objectName(), QStringLiteral("FBILANCIO_MAT"));
    EXPECT_EQ(screen.LANNO->text(), QStringLiteral("2024")) << "a year below 2018 becomes this year";
    EXPECT_TRUE(std::filesystem::exists(t.registers("2024.CTT"))) << "computed when shown";

    // 2007 is just below 2008, which is accepted further down; the empty text stands for a year
    // not filled in.
    for (const char* year : {"2007", "2061", ""}) {
        screen.LANNO->setText(QString::fromLatin1(year));
        // Moving the focus to the button makes the year field run its check. Events are processed
        // before the focus is read, so that a focus given back later is seen as well.
        screen.BCONF->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), screen.LANNO) << year;
        // click() triggers the button without moving the focus, so confirming has to refuse the
        // year by itself.
        screen.BCONF->click();
        EXPECT_TRUE(t.preview.shown.empty()) << year;
    }
    // A refused year must not be computed, because computing would create its register files.
    EXPECT_FALSE(std::filesystem::exists(t.registers("2007.CTT")));

    screen.LANNO->setText(QStringLiteral("2008"));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, prints::Orientation::Portrait);
    // The confirmed year becomes the working year of the context, which the other years tried
    // above did not.
    EXPECT_EQ(t.ctx.WorkingYear, QStringLiteral("2008"));
    EXPECT_FALSE(screen.isVisible());
}

TEST(BalanceYearScreen, TheSameYearIsNotComputedAgainUntilTheScreenIsShownAgain)
{
    TestContext t;
    testing_support::FakeMeasurer measurer;
    t.ctx.WorkingYear = QStringLiteral("2024");
    TFBILANCIO_ENERGIA screen(t.ctx);
    screen.measurer = &measurer;
    reports_testing::ShowActive(screen);
    // Written after the screen has computed 2024 from an empty register, so the recipe can appear
    // only if the year is computed again.
    writeRegister(t.ctx, "2024", "CTT", {Brew(1, "10/01/2024", "BIONDA", "L1", 1000, 12)});
    // Entering and leaving the field with the year unchanged must not start a new computation.
    screen.LANNO->setFocus();
    screen.BCONF->setFocus();
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    // The preview still shows the result from when the screen was opened, without the brew written
    // since.
    EXPECT_EQ(t.preview.shown[0].pages[0].findText(QStringLiteral("BIONDA")), nullptr);

    // Showing the screen again drops the kept result, although the year is the same, and the
    // register is read afresh.
    reports_testing::ShowActive(screen);
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 2u);
    EXPECT_NE(t.preview.shown[1].pages[0].findText(QStringLiteral("BIONDA")), nullptr);
}

TEST(YieldsScreen, ShowsItsNoteAndItsReport)
{
    TestContext t;
    testing_support::FakeMeasurer measurer;
    TFRESE screen(t.ctx);
    screen.measurer = &measurer;
    reports_testing::ShowActive(screen);
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Rese ricette"));
    // The label is looked up by its object name, so LNOTA has to remain the name set in the
    // screen.
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("LNOTA"))->text(),
              QStringLiteral("Saranno considerati SOLO i lotti prodotti nell'anno e condizionati completamente"));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    // No register was written, so this also shows that the headings are printed for a year without
    // lots.
    EXPECT_NE(t.preview.shown[0].pages[0].findText(QStringLiteral("N.Lotti")), nullptr);
}

TEST(ProductionSummaryScreen, ConfirmingPreviewsInLandscapeAndWritesTheCopy)
{
    TestContext t;
    testing_support::FakeMeasurer measurer;
    TFRIEP_PRODUZIONE screen(t.ctx);
    screen.measurer = &measurer;
    reports_testing::ShowActive(screen);
    // In this screen LMOSTO is the field for the year; on opening it, the year also goes into
    // ChosenYear.
    EXPECT_EQ(screen.LMOSTO->text(), QStringLiteral("2024"));
    EXPECT_EQ(t.ctx.ChosenYear, QStringLiteral("2024"));
    // Stays hidden until a copy has been written.
    EXPECT_FALSE(screen.BAPRI->isVisible());

    // 2018 is refused as the year of the report, though it serves as the year before when 2019 is
    // confirmed below.
    screen.LMOSTO->setText(QStringLiteral("2018"));
    screen.BCONF->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), screen.LMOSTO);
    screen.BCONF->click();
    EXPECT_TRUE(t.preview.shown.empty());

    screen.LMOSTO->setText(QStringLiteral("2019"));
    screen.BCONF->setFocus();
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, prints::Orientation::Landscape);
    const auto csv = t.ctx.TempFolder / "RIEPILOGO_PRODUZIONE.CSV";
    // The header and twelve months are written even though neither year has any movement.
    EXPECT_EQ(CsvLines(csv).size(), 13);
    EXPECT_TRUE(CsvLines(csv)[0].contains(QStringLiteral("Mosto 2018")));
    EXPECT_EQ(screen.lfile->text(), prints::CsvSavedText(csv));
    EXPECT_TRUE(screen.BAPRI->isVisible());
    EXPECT_TRUE(screen.isVisible()) << "the summary stays open";
    // The focus returns to the year, ready for another one, since this screen does not close after
    // the preview.
    EXPECT_EQ(QApplication::focusWidget(), screen.LMOSTO);
}

} // namespace
