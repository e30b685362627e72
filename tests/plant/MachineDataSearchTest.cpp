/*
 * Fills year files with known records, searches them by date range and compares the two results of
 * a search, the printed report and its CSV copy. File writes the records, Search runs the printing
 * function for one kind of machine data, and CsvLines and LineOf pick out the rows to compare.
 * Page and copy are checked separately because they can differ in column order, in the length of a
 * text and in having totals. The last two tests drive the search screens, from the dates they
 * propose to the job that reaches the preview.
 */
#include "plant/MachineDataSearch.h"
#include "plant/TFRIC_INDUSTRIA40.h"

#include "plant/MachineDataFiles.h"
#include "prints/FakeMeasurer.h"
#include "reports/ReportsFixtures.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using plant::MachineData;
using reports_testing::CsvLines;
using reports_testing::Generate;
using reports_testing::LineOf;
using store::MovementRecord;
using testing_support::movement;
using testing_support::TestContext;

// Appends in the order given, which matters because the searches list records in file order and do
// not sort them. The year is passed separately and is not checked against the dates of the
// records.
void File(const TestContext& t, int year, QStringView ext, const std::vector<MovementRecord>& records)
{
    const store::MovementFile file(plant::MachineDataPath(t.ctx, year, ext));
    for (const MovementRecord& r : records)
        file.append(r);
}

// The ordered quantity is the sum of made and rejected, so 100 made and 3 rejected print as 103
// ordered. The finished lot has 22 characters on purpose, two more than the sent orders print.
MovementRecord Result(const char* date, const char* order, int made, int rejected)
{
    return movement(0, date, "C", [&](MovementRecord& m) {
        m.NUMDOC = order;
        m.NUMCTT = made + rejected;
        m.FINALE = made;
        m.FlowNumber = rejected;
        m.LITPRE = 0.33;
        m.TBIRRA = "IPA";
        m.ANNOTA = "FINITO-123456789012345";
        m.LMOSTO = "SFUSO1";
    });
}

// A reading keeps its sensor in NUMDOC, its time in TBIRRA and its degrees in GRAREA; the time is
// the same for all of them.
MovementRecord Temperature(const char* date, const char* sensor, double degrees)
{
    return movement(0, date, "", [&](MovementRecord& m) {
        m.NUMDOC = sensor;
        m.TBIRRA = "08:00:00";
        m.GRAREA = degrees;
    });
}

// Takes only the range from the check's result, so callers must pass valid dates.
reports::DateRange Range(const char* from, const char* to)
{
    return reports::CheckSearchDates(QString::fromLatin1(from), QString::fromLatin1(to)).range;
}

// Returns the printed document and leaves the copy in the file at csv, which a further search with
// the same path overwrites. The orientation comes from the kind, as the page has to be set up
// before anything is drawn on it.
prints::ReportDocument Search(const TestContext& t, MachineData kind, const char* from, const char* to,
                              const std::filesystem::path& csv, const plant::MachineDataOptions& options = {})
{
    return Generate(
        [&](prints::ReportCanvas& canvas) {
            plant::PrintMachineDataSearch(canvas, t.ctx.LogFolder, kind, options, Range(from, to), csv);
        },
        plant::MachineDataOrientation(kind));
}

// The range crosses a year end, so both the 2023 and the 2024 file are read. OLD falls one day
// before it and LATE one day after, while B3 on the last day is included. LATE stands before B3 in
// the file, so a record past the end must not stop the reading.
TEST(MachineDataSearch, PackagingResultsOverTwoYearsInFileOrderWithTheirTotals)
{
    TestContext t;
    File(t, 2023, plant::PackagingResultExt,
         {Result("14/12/2023", "OLD", 1, 0), Result("20/12/2023", "A1", 100, 3)});
    File(t, 2024, plant::PackagingResultExt,
         {Result("10/01/2024", "B2", 50, 1), Result("16/01/2024", "LATE", 7, 7), Result("15/01/2024", "B3", 1000, 0)});
    const auto csv = t.ctx.TempFolder / "RICERCA_DATI_RICEVUTI_DAL PLC.CSV";
    const prints::ReportDocument d = Search(t, MachineData::PackagingResults, "15/12/2023", "15/01/2024", csv);
    EXPECT_EQ(CsvLines(csv),
              (QStringList{"Data invio;n.ordine;lotto finito;lotto sfuso;Ricetta Birra;n.ordinati;n.realizzati;n.scartati;"
                           "volume unit.;",
                           "20/12/2023;A1;FINITO-123456789012345;SFUSO1;IPA;103;100;3;0,33;",
                           "10/01/2024;B2;FINITO-123456789012345;SFUSO1;IPA;51;50;1;0,33;",
                           "15/01/2024;B3;FINITO-123456789012345;SFUSO1;IPA;1000;1000;0;0,33;"}));
    const prints::ReportPage& page = d.pages.at(0);
    EXPECT_NE(page.findText(QStringLiteral("Ricerca i dati ricevuti dal PLC della condizionatrice dal 15/12/2023 al 15/01/2024")),
              nullptr);
    EXPECT_EQ(LineOf(page, QStringLiteral("B2")),
              (QStringList{"10/01/2024", "B2", "FINITO-123456789012345", "SFUSO1", "IPA", "51", "50", "1", "0,33"}));
    // Made adds up to 100 + 50 + 1000 = 1150 and rejected to 3 + 1 + 0 = 4; the records outside
    // the range would have raised both. Only these two columns have a total, and the copy has
    // none.
    const prints::DrawOp* made = page.findText(QStringLiteral("1.150"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->font.bold);
    EXPECT_EQ(LineOf(page, QStringLiteral("1.150")), (QStringList{"1.150", "4"}));
}

// A missing year file is not an error: the search creates it and finds no records. The copy then
// holds just its heading, and the totals are still printed, as a bold 0.
TEST(MachineDataSearch, ARangeWithoutDataCreatesTheYearsFileAndPrintsZeroTotals)
{
    TestContext t;
    const auto csv = t.ctx.TempFolder / "RICERCA_DATI_INVIATI_AL PLC.CSV";
    const prints::ReportDocument d = Search(t, MachineData::SentPackaging, "01/01/2030", "31/01/2030", csv);
    EXPECT_TRUE(std::filesystem::exists(t.ctx.LogFolder / "2030.SND"));
    EXPECT_EQ(CsvLines(csv).size(), 1);
    const prints::DrawOp* total = d.pages.at(0).findText(QStringLiteral("0"));
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->font.bold);
}

// "FINITO-" and 13 digits make the 20 characters that are printed; the copy keeps all 22.
TEST(MachineDataSearch, SentOrdersPrintTwentyCharactersOfTheFinishedLotAndCopyItWhole)
{
    TestContext t;
    MovementRecord formula = Result("11/01/2024", "S2", 0, 0);
    // Tests two dangers at once: the leading = would make a spreadsheet calculate the text, and
    // the semicolon would split the field in two.
    formula.TBIRRA = "=1+1;X";
    File(t, 2024, plant::SentPackagingExt, {Result("10/01/2024", "S1", 0, 0), formula});
    const auto csv = t.ctx.TempFolder / "RICERCA_DATI_INVIATI_AL PLC.CSV";
    const prints::ReportDocument d = Search(t, MachineData::SentPackaging, "01/01/2024", "31/01/2024", csv);
    EXPECT_NE(d.pages.at(0).findText(QStringLiteral("FINITO-1234567890123")), nullptr);
    EXPECT_EQ(CsvLines(csv).at(1), QStringLiteral("10/01/2024;S1;FINITO-123456789012345;SFUSO1;IPA;0;0,33;"));
    // A text from the plant is copied as the CSV copies keep texts: one field, never a formula.
    EXPECT_EQ(CsvLines(csv).at(2), QStringLiteral("11/01/2024;S2;FINITO-123456789012345;SFUSO1;") + prints::CsvText("=1+1;X")
                                       + QStringLiteral(";0;0,33;"));
    // Spells out the leading apostrophe, because the comparison above relies on CsvText itself and
    // would follow any change in it.
    EXPECT_TRUE(CsvLines(csv).at(2).contains(QStringLiteral("'=1+1;X")));
}

// Wort adds up to 1200 + 1250,5 = 2450,5 and water to 200 + 200 = 400. The copy writes the litres
// with two decimals, whereas the printed totals leave out trailing zeros.
TEST(MachineDataSearch, BrewhouseResultsCopyOneLinePerRowWithTheLotLast)
{
    TestContext t;
    const auto brew = [](const char* date, const char* doc, double wort) {
        return movement(0, date, "", [&](MovementRecord& m) {
            m.NUMDOC = doc;
            m.TBIRRA = "BIONDA";
            m.INIZIO = 100;
            m.FINALE = 1300;
            m.LITRII = wort;
            m.LITPRE = 200;
            m.LMOSTO = "L7";
        });
    };
    File(t, 2024, plant::BrewhouseResultExt, {brew("02/02/2024", "21", 1200), brew("03/02/2024", "22", 1250.5)});
    const auto csv = t.ctx.TempFolder / "RICERCA_DATI_RICEVUTI_DAL_PLC.CSV";
    const prints::ReportDocument d = Search(t, MachineData::BrewhouseResults, "01/02/2024", "29/02/2024", csv);
    EXPECT_EQ(CsvLines(csv), (QStringList{"Data cotta;n.cotta;Ricetta Birra;Iniziale;Finale;L. Mosto;L. acqua;Lotto;",
                                          "02/02/2024;21;BIONDA;100;1300;1200,00;200,00;L7;",
                                          "03/02/2024;22;BIONDA;100;1300;1250,50;200,00;L7;"}));
    EXPECT_EQ(LineOf(d.pages.at(0), QStringLiteral("2.450,5")), (QStringList{"2.450,5", "400"}));
}

// The same record gives two column orders, number, recipe, date, lot on paper and date, number,
// recipe, lot in the copy, so a change to one must not be carried over to the other.
TEST(MachineDataSearch, SentBrewsPrintTheNumberFirstAndCopyTheDateFirst)
{
    TestContext t;
    File(t, 2024, plant::SentBrewExt, {movement(0, "02/03/2024", "", [](MovementRecord& m) {
             m.NUMDOC = "21";
             m.TBIRRA = "BIONDA";
             m.LMOSTO = "L7";
         })});
    const auto csv = t.ctx.TempFolder / "RICERCA_DATI_INVIATI_AL_PLC.CSV";
    const prints::ReportDocument d = Search(t, MachineData::SentBrews, "01/03/2024", "31/03/2024", csv);
    EXPECT_EQ(CsvLines(csv), (QStringList{"Data cotta;n.cotta;Ricetta Birra;Lotto;", "02/03/2024;21;BIONDA;L7;"}));
    EXPECT_EQ(LineOf(d.pages.at(0), QStringLiteral("BIONDA")), (QStringList{"21", "BIONDA", "02/03/2024", "L7"}));
    // No field of the record holds a lone 0, so finding one would mean that a totals line was
    // printed.
    EXPECT_EQ(d.pages.at(0).findText(QStringLiteral("0")), nullptr) << "no totals";
}

// The filter is trimmed and compared with the whole sensor name: " 3 " finds sensor 3 but not 13.
// An empty filter keeps all three sensors, and a letter works like a number.
TEST(MachineDataSearch, TheTemperatureFilterKeepsOneSensorAndTheColumnFollowsTheSetting)
{
    TestContext t;
    File(t, 2024, plant::TemperatureExt,
         {Temperature("01/03/2024", "3", 12.5), Temperature("01/03/2024", "13", 14), Temperature("02/03/2024", "S", 60)});
    const auto csv = t.ctx.TempFolder / "RICERCA_DATI_RICEVUTI_DAL_PLC.CSV";
    struct Case {
        const char* filter;
        QStringList sensors;
    };
    for (const Case& c : {Case{" 3 ", {"3"}}, Case{"", {"3", "13", "S"}}, Case{"S", {"S"}}}) {
        Search(t, MachineData::Temperatures, "01/03/2024", "31/03/2024", csv, {.fermenter = QString::fromLatin1(c.filter)});
        QStringList sensors;
        for (const QString& line : CsvLines(csv).mid(1))
            sensors << line.section(u';', 3, 3);
        EXPECT_EQ(sensors, c.sensors) << c.filter;
    }
    // Relies on the order of the cases: the copy still holds the result of the last one, the
    // search for S.
    EXPECT_EQ(CsvLines(csv).at(1), QStringLiteral("02/03/2024;08:00:00;60,00;S;"));
    const prints::ReportDocument d
        = Search(t, MachineData::Temperatures, "01/03/2024", "31/03/2024", csv, {.letterTemperatureLines = true});
    // The setting changes the heading of the sensor column in the copy as well as on the page; the
    // rows keep their layout.
    EXPECT_EQ(CsvLines(csv).at(0), QStringLiteral("Data;ora;temperatura;Sala cottura;"));
    EXPECT_NE(d.pages.at(0).findText(QStringLiteral("Sala cottura")), nullptr);
    EXPECT_NE(d.pages.at(0).findText(QStringLiteral("12,50")), nullptr);
}

// The setting changes just the fifth column, which shows either the hourly rate from FINALE (900)
// or the code from ANNOTA (JOB42). Page and copy have to switch together, so both are compared in
// both cases.
TEST(MachineDataSearch, TheLabellerSearchShowsTheJobCodeWithTheSetting)
{
    TestContext t;
    File(t, 2024, plant::LabellerJobExt, {movement(0, "05/03/2024", "", [](MovementRecord& m) {
             m.NUMDOC = "10:15:30";
             m.TBIRRA = "33CL";
             m.INIZIO = 1500;
             m.FINALE = 900;
             m.ANNOTA = "JOB42";
             m.LMOSTO = "L3";
         })});
    const auto csv = t.ctx.TempFolder / "RICERCA_DATI_RICEVUTI_DAL_PLC.CSV";
    struct Case {
        bool code;
        QString header, row, fifth;
    };
    for (const Case& c : {Case{false, "Data oper.;ora oper.;formato;n.etichette;etichette/h;Lotto;",
                               "05/03/2024;10:15:30;33CL;1500;900;L3;", "900"},
                          Case{true, "Data oper.;ora oper.;formato;n.etichette;Codice;Lotto;",
                               "05/03/2024;10:15:30;33CL;1500;JOB42;L3;", "JOB42"}}) {
        const prints::ReportDocument d
            = Search(t, MachineData::LabellerJobs, "01/03/2024", "31/03/2024", csv, {.labellerCodeColumn = c.code});
        EXPECT_EQ(CsvLines(csv), (QStringList{c.header, c.row}));
        EXPECT_EQ(LineOf(d.pages.at(0), QStringLiteral("10:15:30")),
                  (QStringList{"05/03/2024", "10:15:30", "33CL", "1500", c.fifth, "L3"}));
    }
}

// ---- The screens -------------------------------------------------------------------------------

TEST(MachineDataScreens, ThePackagingResultsSearchImportsTheLatestPlantFileWhenShown)
{
    TestContext t;
    std::filesystem::create_directories(t.ctx.LogFolder);
    // Written before the screen opens, so that its import finds the file. The line carries order,
    // ordered, made, rejected, volume, two dates, recipe, finished lot and bulk lot.
    std::ofstream(t.ctx.LogFolder / "DATA.CSV", std::ios::binary)
        << "0001;10;9;1;330;01/03/2024;02/03/2024;ipa;f1;s1\r\n";
    testing_support::FakeMeasurer measurer;
    plant::TFRIC_INDUSTRIA40RCV screen(t.ctx);
    screen.measurer = &measurer;
    reports_testing::ShowActive(screen);
    EXPECT_EQ(screen.objectName(), QStringLiteral("FRIC_INDUSTRIA40RCV"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Ricerca i dati ricevuti dal PLC della condizionatrice"));
    // The proposed range runs from the first day of the year to the test clock's today,
    // 15/03/2024, and so covers the imported record.
    EXPECT_EQ(screen.fromField()->text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(screen.toField()->text(), QStringLiteral("15/03/2024"));
    screen.BCONF->setFocus();
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    // Nine columns need the wide page; the temperature report below is upright.
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, prints::Orientation::Landscape);
    // The imported line comes back converted: the second date is the one listed, 330 becomes 0,33
    // and the lower-case names are in capitals. The file name has a blank before PLC, where the
    // temperature search has an underscore.
    EXPECT_EQ(CsvLines(t.ctx.TempFolder / "RICERCA_DATI_RICEVUTI_DAL PLC.CSV").at(1),
              QStringLiteral("02/03/2024;0001;F1;S1;IPA;10;9;1;0,33;"));
    EXPECT_TRUE(t.prompt.shown().empty());
}

TEST(MachineDataScreens, TheTemperatureSearchFiltersBySensorAndClearsTheFilterAfterTheReport)
{
    TestContext t;
    File(t, 2024, plant::TemperatureExt, {Temperature("01/03/2024", "3", 12.5), Temperature("01/03/2024", "4", 14)});
    // Set before the screen is created, so that the label can follow it.
    t.ctx.Installation.LetterTemperatureLines = true;
    testing_support::FakeMeasurer measurer;
    plant::TFRIC_INDUSTRIA40FTR screen(t.ctx);
    screen.measurer = &measurer;
    reports_testing::ShowActive(screen);
    QLabel* label = nullptr;
    // The screen may hold several form layouts, so each is asked for the label that belongs to the
    // sensor field.
    for (QFormLayout* form : screen.findChildren<QFormLayout*>())
        if (QWidget* l = form->labelForField(screen.NUMDOC))
            label = qobject_cast<QLabel*>(l);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Sala cottura"));
    screen.NUMDOC->setText(QStringLiteral("4"));
    // click() does not move the focus by itself. Putting it on the button first means that finding
    // it on the date field at the end proves the screen moved it there.
    screen.BCONF->setFocus();
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, prints::Orientation::Portrait);
    EXPECT_EQ(CsvLines(t.ctx.TempFolder / "RICERCA_DATI_RICEVUTI_DAL_PLC.CSV").mid(1),
              (QStringList{"01/03/2024;08:00:00;14,00;4;"}));
    // The emptied filter keeps the next search from being limited to sensor 4 unnoticed.
    EXPECT_TRUE(screen.NUMDOC->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), screen.fromField());
}

} // namespace
