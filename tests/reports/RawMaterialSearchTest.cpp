/*
 * Checks the raw material search and the totals at a date by writing yearly MPR registers, running
 * the report code over them and comparing the CSV copy and the drawn page with worked figures. The
 * first tests call the compute and print functions directly, drawing through Generate. The later
 * ones set the fields of the two screens, click BCONF and read back the CSV copies, previews and
 * messages. Registers must be on disk before a report runs, because the reports receive the folder
 * and not the movements. Every test has its own TestContext, which holds the folders, previews and
 * prompts it inspects.
 */
#include "reports/RawMaterialSearch.h"
#include "reports/TFRICCARSCAMP.h"

#include "prints/FakeMeasurer.h"
#include "reports/ReportsFixtures.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/RealMessageBoxes.h"
#include "support/TestContext.h"

#include <QApplication>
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
using testing_support::day;
using testing_support::load;
using testing_support::TestContext;
using testing_support::unload;
using testing_support::writeRegister;

// Takes the movement by value and returns the changed copy, so it can wrap load() or unload()
// inside a register list. The search joins type, date and number into one column, as in "FT
// 28/02/2024 7/A". An empty type or number keeps its separating space, which is why the expected
// CSV has " 15/03/2024 3" and "31/03/2024 ".
MovementRecord Documented(MovementRecord m, const char* type, const char* date, const char* number, const char* note)
{
    m.LMOSTO = type;
    m.DATPRE = day(date);
    m.NUMDOC = number;
    m.ANNOTA = note;
    return m;
}



// Takes only the range from the result of the check, so callers must pass dates that
// CheckSearchDates accepts.
DateRange Range(const char* from, const char* to)
{
    return CheckSearchDates(QString::fromLatin1(from), QString::fromLatin1(to)).range;
}

// ---- Totals --------------------------------------------------------------------------------------

TEST(RawMaterialTotals, CarryOverLoadsUnloadsAndStockAtADate)
{
    TestContext t;
    // These 1000 must not reach the totals, whose carry-over starts with 2019. The search, tested
    // further down, does count 2018.
    writeRegister(t.ctx, "2018", "MPR", {load(1, "10/05/2018", "MALTO", 1000)});
    // Carry-over for 2024: MALTO 100 - 30 = 70, SALE 5 - 5 = 0.
    writeRegister(t.ctx, "2023", "MPR",
                  {load(1, "10/02/2023", "MALTO", 100), unload(2, "10/03/2023", "MALTO", 30),
                   load(3, "10/04/2023", "SALE", 5), unload(4, "10/04/2023", "SALE", 5)});
    // The totals date is inclusive: the unload of 10/05 counts, the load of 999 on 11/05 does not.
    // LUPPOLO comes after that load but has an earlier date, so reading must not stop at the first
    // movement past the date.
    writeRegister(t.ctx, "2024", "MPR",
                  {load(1, "10/01/2024", "MALTO", 50), unload(2, "10/05/2024", "MALTO", 20),
                   load(3, "11/05/2024", "MALTO", 999), load(4, "01/04/2024", "LUPPOLO", 2.000004)});
    // Materials come out in the order they are first met, from the oldest register on: MALTO and
    // SALE from 2023, then LUPPOLO from 2024. The stock of MALTO is 70 + 50 - 20 = 100.
    const std::vector<MaterialTotals> totals = ComputeRawMaterialTotals(t.ctx.RegistersFolder, day("10/05/2024"));
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_EQ(totals[0].material(), QStringLiteral("MALTO"));
    EXPECT_DOUBLE_EQ(totals[0].carryOver, 70);
    EXPECT_DOUBLE_EQ(totals[0].loads, 50);
    EXPECT_DOUBLE_EQ(totals[0].unloads, 20);
    EXPECT_DOUBLE_EQ(totals[0].stock(), 100);
    EXPECT_TRUE(totals[1].empty()) << "SALE: loaded and used up before the year";
    EXPECT_DOUBLE_EQ(totals[2].loads, 2.0); // rounded to 5 decimals
    // Computing the totals creates the registers that are absent between 2019 and the year of the
    // date. The search leaves such years alone.
    for (const char* year : {"2019", "2020", "2021", "2022"})
        EXPECT_TRUE(std::filesystem::exists(t.registers(std::string(year) + ".MPR"))) << year;

    const auto csv = t.ctx.TempFolder / "TOTALI_MP.CSV";
    const prints::ReportDocument d = Generate(
        [&](prints::ReportCanvas& canvas) { PrintRawMaterialTotals(canvas, totals, day("10/05/2024"), csv); },
        prints::Orientation::Portrait);
    // SALE has only zeros and is left out of both the CSV and the page. The CSV keeps two
    // decimals, while the page drops trailing zeros.
    EXPECT_EQ(CsvLines(csv), (QStringList{"Materia prima;Riporti;Carichi;Scarichi;Giacenza;",
                                          "MALTO;70,00;50,00;20,00;100,00;", "LUPPOLO;0,00;2,00;0,00;2,00;"}));
    const prints::ReportPage& page = d.pages.at(0);
    EXPECT_EQ(LineOf(page, QStringLiteral("MALTO")), (QStringList{"MALTO", "70", "50", "20", "100"}));
    EXPECT_EQ(page.findText(QStringLiteral("SALE")), nullptr);
    EXPECT_NE(page.findText(QStringLiteral("Carichi 2024")), nullptr);
    EXPECT_NE(page.findText(QStringLiteral("Scarichi 2024")), nullptr);
    EXPECT_NE(page.findText(QStringLiteral("Totali delle materie prime al 10/05/2024")), nullptr);

    // Unlike the printed report, the totals file keeps the empty SALE record, hence three records.
    // Carry-over, loads and unloads are stored in MECUBI, KILOGR and ELITRI.
    WriteTotalsFile(t.ctx.TempFolder / "TOTALI.MP", totals);
    const std::vector<MovementRecord> file = store::MovementFile(t.ctx.TempFolder / "TOTALI.MP").readAll();
    ASSERT_EQ(file.size(), 3u);
    EXPECT_DOUBLE_EQ(file[0].MECUBI, 70);
    EXPECT_DOUBLE_EQ(file[0].KILOGR, 50);
    EXPECT_DOUBLE_EQ(file[0].ELITRI, 20);
}

// Sixty rows overflow one page, so this covers the page break: the column heading must come back
// on every page and the last material must not be lost.
TEST(RawMaterialTotals, MaterialsThatDoNotFitOnAPageGoOnWithTheHeading)
{
    std::vector<MaterialTotals> totals;
    for (int i = 0; i < 60; ++i) {
        MaterialTotals m;
        // The record is initialised before the name is set and trimmed after it, so that
        // material() gives back the plain name.
        store::InitMovement(m.first);
        m.first.TBIRRA.setQString(QStringLiteral("M%1").arg(i));
        store::TrimMovement(m.first);
        // A material with no figures would be skipped by the report and the rows would no longer
        // fill the page.
        m.loads = 1;
        totals.push_back(m);
    }
    TestContext t;
    const prints::ReportDocument d = Generate(
        [&](prints::ReportCanvas& canvas) {
            PrintRawMaterialTotals(canvas, totals, day("10/05/2024"), t.ctx.TempFolder / "TOTALI_MP.CSV");
        },
        prints::Orientation::Portrait);
    ASSERT_GE(d.pages.size(), 2u);
    for (const prints::ReportPage& page : d.pages) {
        EXPECT_NE(page.findText(QStringLiteral("Giacenza")), nullptr);
        // No text may start lower than 7 line heights of 10/32 above the bottom edge, that is
        // 2.1875 units of the page format.
        for (const prints::DrawOp* op : page.texts())
            EXPECT_LE(op->y, d.job.format.height() - 7 * 10.0 / 32) << op->text.toStdString();
    }
    EXPECT_NE(d.pages.back().findText(QStringLiteral("M59")), nullptr);
}

// ---- The search ----------------------------------------------------------------------------------

void WriteSearchRegisters(const TestContext& t)
{
    // Counted in the carry-over of the search, so a MALTO range in March 2024 starts from 10 + 100
    // - 30 = 80.
    writeRegister(t.ctx, "2018", "MPR", {load(1, "10/05/2018", "MALTO", 10)});
    // The dates sit on the edges of March: 29/02 is still carried over, 01/03 and 31/03 are
    // listed, 01/04 is left out. Unload 5 passes a further number after the quantity and unload 6
    // does not; that difference decides whether the printed note gets the "manca rif. reg. MOSTO"
    // remark.
    writeRegister(t.ctx, "2024", "MPR",
                  {Documented(load(1, "10/01/2024", "MALTO", 100), "DDT", "09/01/2024", "12", "arrivo"),
                   unload(2, "29/02/2024", "MALTO", 30, 7), load(3, "01/03/2024", "LUPPOLO", 4),
                   Documented(load(4, "01/03/2024", "MALTO", 50.123456), "FT", "28/02/2024", "7/A", "fornitore"),
                   Documented(unload(5, "15/03/2024", "MALTO", 20, 9), "", "15/03/2024", "3", "cotta 3"),
                   Documented(unload(6, "31/03/2024", "MALTO", 5), "", "31/03/2024", "", "a mano"),
                   load(7, "01/04/2024", "MALTO", 1000)});
}

// Range totals are 50,12346 loaded and 20 + 5 = 25 unloaded. With 80 carried over the difference
// is 80 + 50,12346 - 25 = 105,12346. The missing-reference remark is added on the page only; the
// CSV has the bare note "a mano".
TEST(RawMaterialSearch, EverythingBeforeTheRangeSince2018IsCarriedOverAndTheRangeListed)
{
    TestContext t;
    WriteSearchRegisters(t);
    const auto csv = t.ctx.TempFolder / "RICERCA_MP.CSV";
    const prints::ReportDocument d = Generate([&](prints::ReportCanvas& canvas) {
        PrintRawMaterialSearch(canvas, t.ctx.RegistersFolder, QStringLiteral("MALTO"), Range("01/03/2024", "31/03/2024"),
                               QStringLiteral("T"), csv);
    });
    EXPECT_EQ(CsvLines(csv),
              (QStringList{"Data Mov.;Materia Prima;Carico;Scarico;Tipo, Data e n. doc.;Descrizione operazione;",
                           "01/03/2024;MALTO;50,12346;;FT 28/02/2024 7/A;fornitore;",
                           "15/03/2024;MALTO;;20,00000; 15/03/2024 3;cotta 3;",
                           "31/03/2024;MALTO;;5,00000; 31/03/2024 ;a mano;"}));
    const prints::ReportPage& page = d.pages.at(0);
    EXPECT_EQ(LineOf(page, QStringLiteral("01/03/2024")),
              (QStringList{"01/03/2024", "MALTO", "50,12346", "", "FT 28/02/2024 7/A", "fornitore"}));
    EXPECT_NE(page.findText(QStringLiteral("cotta 3")), nullptr) << "an unload of a brew prints its note as stored";
    EXPECT_NE(page.findText(QStringLiteral("a mano (manca rif. reg. MOSTO)")), nullptr);
    EXPECT_EQ(LineOf(page, QStringLiteral("Totali")), (QStringList{"Totali", "50,12346", "25"}));
    EXPECT_EQ(LineOf(page, QStringLiteral("RIPORTO")), (QStringList{"RIPORTO", "80"}));
    EXPECT_EQ(LineOf(page, QStringLiteral("Differenza")), (QStringList{"Differenza", "105,12346"}));
    EXPECT_TRUE(page.findText(QStringLiteral("Differenza"))->font.bold);
}

// A range of one day includes that day: 01/03/2024 has one load of LUPPOLO and one of MALTO, which
// with the heading make three CSV lines.
TEST(RawMaterialSearch, AllMaterialsAndAMissingYearIsNotCreated)
{
    TestContext t;
    WriteSearchRegisters(t);
    const auto csv = t.ctx.TempFolder / "RICERCA_MP.CSV";
    Generate([&](prints::ReportCanvas& canvas) {
        PrintRawMaterialSearch(canvas, t.ctx.RegistersFolder, kAllMaterials, Range("01/03/2024", "01/03/2024"), {}, csv);
    });
    const QStringList lines = CsvLines(csv);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("01/03/2024;LUPPOLO;4,00000;;")));
    EXPECT_FALSE(std::filesystem::exists(t.registers("2019.MPR")));
}

// ---- The screens ---------------------------------------------------------------------------------

class RawMaterialScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        WriteSearchRegisters(t);
        testing_support::writeMaterials(t.ctx, {"LUPPOLO", "MALTO"});
        screen.measurer = &measurer;
        reports_testing::ShowActive(screen);
    }

    // Declaration order matters: the screen is built from t.ctx and keeps a pointer to the
    // measurer, so both must come before it and be destroyed after it.
    TestContext t;
    testing_support::FakeMeasurer measurer;
    TFRICCARSCAMP screen{t.ctx};
};

// ORZO is not in the materials written by SetUp. The report then runs as if no material had been
// chosen, giving the heading and two rows, and the field is emptied so that the unknown name does
// not stay for the next search.
TEST_F(RawMaterialScreenTest, AMaterialNotInTheTableSearchesAllAndIsClearedAfterTheReport)
{
    EXPECT_EQ(screen.objectName(), QStringLiteral("FRICCARSCAMP"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Ricerca carichi e scarichi delle materie prime"));
    EXPECT_EQ(screen.fromField()->objectName(), QStringLiteral("DALLADATA"));
    screen.fromField()->setText(QStringLiteral("01/03/2024"));
    screen.toField()->setText(QStringLiteral("01/03/2024"));
    screen.TBIRRA->setText(QStringLiteral("ORZO"));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(CsvLines(t.ctx.TempFolder / "RICERCA_MP.CSV").size(), 3) << "both materials";
    EXPECT_TRUE(screen.TBIRRA->text().isEmpty());

    // A material from the table does filter: the heading and the single MALTO load of that day.
    screen.TBIRRA->setText(QStringLiteral("MALTO"));
    screen.BCONF->click();
    EXPECT_EQ(CsvLines(t.ctx.TempFolder / "RICERCA_MP.CSV").size(), 2);
}

TEST_F(RawMaterialScreenTest, AToDateBeforeTheFromDateSendsTheFocusToTheFromDate)
{
    screen.fromField()->setText(QStringLiteral("01/04/2024"));
    screen.toField()->setText(QStringLiteral("01/03/2024"));
    // Focus is first put elsewhere, so the final check proves that the refused dates moved it.
    screen.BABBANDONA->setFocus();
    screen.BCONF->click();
    EXPECT_TRUE(t.preview.shown.empty());
    EXPECT_EQ(QApplication::focusWidget(), screen.fromField());
}

TEST_F(RawMaterialScreenTest, ThePickListFillsTheMaterial)
{
    // The action runs when the list screen is opened and plays the user's choice. Choices count
    // from 1: 2 is MALTO, the second of LUPPOLO and MALTO.
    t.screens.actions[QStringLiteral("TFLISTVIEW")] = [this] { t.ctx.ListChoice = 2; };
    screen.BPRODDO->click();
    EXPECT_EQ(t.ctx.TableName, QStringLiteral("MATPRIME"));
    EXPECT_EQ(screen.TBIRRA->text(), QStringLiteral("MALTO"));
}

// No materials table is written here, so looking up the name on leaving the field fails. One
// message is shown, the field falls back to kAllMaterials and the screen stays open.
TEST(RawMaterialSearchScreen, AMissingTableStructureIsToldInARealMessageBoxWhenTheMaterialIsLeft)
{
    TestContext t;
    testing_support::RealMessageBoxes boxes(t.prompt);
    TFRICCARSCAMP screen(t.ctx);
    reports_testing::ShowActive(screen);
    screen.TBIRRA->setFocus(Qt::TabFocusReason);
    screen.TBIRRA->setText(QStringLiteral("MALTO"));
    screen.BABBANDONA->setFocus(Qt::TabFocusReason);
    testing_support::RealMessageBoxes::settle();
    EXPECT_EQ(boxes.closed(), 1);
    EXPECT_EQ(t.prompt.messages(), QStringList{QStringLiteral("STRUTTURA DEL FILE MANCANTE")});
    EXPECT_EQ(screen.TBIRRA->text(), kAllMaterials);
    EXPECT_TRUE(screen.isVisible());
}

// The carry-over starts with 2019, so 31/12/2018 must give no preview. The accepted date gives a
// CSV with heading and one row, and a totals file with one record.
TEST(RawMaterialTotalsScreen, ADateBefore2019IsRefusedAndAGoodOneWritesTheTotals)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "MPR", {load(1, "10/01/2024", "MALTO", 50)});
    testing_support::FakeMeasurer measurer;
    TFTOTALIMP screen(t.ctx);
    screen.measurer = &measurer;
    reports_testing::ShowActive(screen);
    EXPECT_EQ(screen.ALLADATA()->text(), QStringLiteral("15/03/2024"));
    screen.ALLADATA()->setText(QStringLiteral("31/12/2018"));
    screen.BCONF->click();
    EXPECT_TRUE(t.preview.shown.empty());
    screen.ALLADATA()->setText(QStringLiteral("15/03/2024"));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, prints::Orientation::Portrait);
    EXPECT_EQ(CsvLines(t.ctx.TempFolder / "TOTALI_MP.CSV").size(), 2);
    EXPECT_EQ(store::MovementFile(t.ctx.TempFolder / "TOTALI.MP").count(), 1);
    EXPECT_EQ(screen.lfile->text(), prints::CsvSavedText(t.ctx.TempFolder / "TOTALI_MP.CSV"));
}

} // namespace
