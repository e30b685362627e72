/*
 * Checks three searches over yearly registers: guarantee movements (CND), advance communications
 * (PRV) and meter continuity (CTT). Small builders fill a MovementRecord the way each register
 * uses it, writeRegister puts the records on disk, and the print functions read them back from the
 * registers folder for a date range. Results are compared as CSV lines and as text drawn on the
 * page. The later tests repeat the path through the screens, adding default dates, focus, repeated
 * clicks and recovery after an error. The meter check is the one without a CSV copy.
 */
#include "reports/RecordSearchScreens.h"
#include "reports/RecordSearches.h"

#include "prints/FakeMeasurer.h"
#include "reports/ReportsFixtures.h"
#include "support/Fixtures.h"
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
using testing_support::movement;
using testing_support::TestContext;
using testing_support::writeRegister;

// Also checks that the dates are accepted, so a mistyped range shows up as its own failure naming
// both dates, not just as a puzzling difference in the report.
DateRange Range(const char* from, const char* to)
{
    const DateCheck check = CheckSearchDates(QString::fromLatin1(from), QString::fromLatin1(to));
    EXPECT_TRUE(check.ok()) << from << " " << to;
    return check.range;
}

// ---- Guarantees ----------------------------------------------------------------------------------

MovementRecord Guarantee(int number, const char* date, const char* type, double amount, const char* document,
                         const char* code = "")
{
    // In this register DATPRE holds the amount and not a date, and ANNOTA holds the excise code
    // printed in the third column.
    return movement(number, date, type, [&](MovementRecord& m) {
        m.DATPRE = amount;
        m.NUMDOC = document;
        m.ANNOTA = code;
    });
}

void WriteGuarantees(const TestContext& t)
{
    // The only deposit lies years before the ranges in 2024, so the available amount is right only
    // if earlier registers are read too.
    writeRegister(t.ctx, "2019", "CND", {Guarantee(1, "10/06/2019", "G", 1000, "BONIFICO 1")});
    // Packaging, sales and returns carry figures of their own in the amount field: never counted.
    writeRegister(t.ctx, "2024", "CND",
                  {Guarantee(1, "05/02/2024", "C", 500, "C1"), Guarantee(2, "10/02/2024", "E", 120.504, "EAD 7", "IT00ABC"),
                   Guarantee(3, "11/02/2024", "S", 70, "S1"), Guarantee(4, "20/02/2024", "e", -120.5, "EAD 7", "IT00ABC"),
                   Guarantee(5, "21/02/2024", "R", 30, "R1")});
}

prints::ReportDocument GuaranteeSearch(const TestContext& t, const char* from, const char* to)
{
    return Generate(
        [&](prints::ReportCanvas& canvas) {
            PrintGuaranteeSearch(canvas, t.ctx.RegistersFolder, Range(from, to), QStringLiteral("TITOLO"),
                                 t.ctx.TempFolder / "RIC_CAUZIONI.CSV");
        },
        prints::Orientation::Portrait);
}

// The carried 1000 less the commitment of 120,504 shows as 879,50, and the release of 120,5 brings
// it back to 1000,00. Releases are stored as negative amounts under a lowercase "e" and printed as
// positive ones, so the case of the type matters. The totals row sums the range alone, which is
// why its deposit figure is 0.
TEST(GuaranteeSearch, TheAvailableGuaranteeIsCarriedFromEarlierYears)
{
    TestContext t;
    WriteGuarantees(t);
    const prints::ReportDocument d = GuaranteeSearch(t, "01/01/2024", "31/12/2024");
    EXPECT_EQ(CsvLines(t.ctx.TempFolder / "RIC_CAUZIONI.CSV"),
              (QStringList{"Data Mov.;N.DOCOMENTO;Codice accisa;Cauzioni;Impegni;Svincoli;Disponibile;",
                           "10/02/2024;EAD 7;IT00ABC;;120,50;;879,50;", "20/02/2024;EAD 7;IT00ABC;;;120,50;1000,00;"}));
    const prints::ReportPage& page = d.pages.at(0);
    EXPECT_EQ(LineOf(page, QStringLiteral("10/02/2024")),
              (QStringList{"10/02/2024", "EAD 7", "IT00ABC", "", "120,50", "", "879,50"}));
    EXPECT_EQ(LineOf(page, QStringLiteral("20/02/2024")),
              (QStringList{"20/02/2024", "EAD 7", "IT00ABC", "", "", "120,50", "1.000,00"}));
    EXPECT_EQ(page.findText(QStringLiteral("10/06/2019")), nullptr) << "the deposit is only carried";
    EXPECT_EQ(LineOf(page, QStringLiteral("Totali")), (QStringList{"Totali", "0", "120,5", "120,5"}));
    EXPECT_TRUE(page.findText(QStringLiteral("Totali"))->font.bold);
    // Reading earlier years must not leave new files behind, unlike the advance search, which
    // creates the registers it lacks.
    for (const char* year : {"2018", "2020", "2023"})
        EXPECT_FALSE(std::filesystem::exists(t.registers(std::string(year) + ".CND"))) << "skipped, not created";
}

TEST(GuaranteeSearch, ARangeFromTheDepositListsItFirstAndAnEmptyRangeOnlyZeros)
{
    TestContext t;
    WriteGuarantees(t);
    // Starting in 2019 turns the deposit from a carried amount into a row: heading, deposit,
    // commitment and release make four lines.
    GuaranteeSearch(t, "01/01/2019", "31/12/2024");
    const QStringList lines = CsvLines(t.ctx.TempFolder / "RIC_CAUZIONI.CSV");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("10/06/2019;BONIFICO 1;;1000,00;;;1000,00;"));

    // Nothing is dated from March 2024 on. The second run replaces the CSV with the heading alone,
    // while the page still has its headings and a totals row of zeros.
    const prints::ReportDocument d = GuaranteeSearch(t, "01/03/2024", "31/12/2024");
    EXPECT_EQ(CsvLines(t.ctx.TempFolder / "RIC_CAUZIONI.CSV").size(), 1);
    const prints::ReportPage& page = d.pages.at(0);
    EXPECT_EQ(LineOf(page, QStringLiteral("Totali")), (QStringList{"Totali", "0", "0", "0"}));
    EXPECT_NE(page.findText(QStringLiteral("Disponibile")), nullptr);
}

// ---- Advance communications ----------------------------------------------------------------------

MovementRecord Advance(int number, const char* planned, const char* sent, const char* time)
{
    // This register reuses fields in its own way: NUMDOC is the hour of the brew, DATPRE the
    // sending date and LMOSTO the sending time. A null sent date is stored as 0, meaning not sent
    // yet.
    return movement(number, planned, "C", [&](MovementRecord& m) {
        m.NUMCTT = number;
        m.NUMDOC = "08:30";
        m.TBIRRA = "BIONDA";
        m.LITPRE = 1000.123456;
        m.GRAPRE = 12.5;
        m.DATPRE = sent ? day(sent) : 0;
        m.LMOSTO = time;
        m.ANNOTA = "nota";
    });
}

// The planned brew date decides, not the sending date: number 3 was sent on 02/05/2024, inside the
// range, but is planned for 01/06 and stays out. Number 41 is planned for 10/12/2023, before the
// range, although it follows number 40 in the register. Rows run year by year, so 40 of 2023 comes
// before 1 of 2024.
TEST(AdvanceSearch, CommunicationsOfTheRangeInYearlyNumberOrderWithTheirSending)
{
    TestContext t;
    writeRegister(t.ctx, "2023", "PRV",
                  {Advance(40, "20/12/2023", "18/12/2023", "10:00"), Advance(41, "10/12/2023", "05/12/2023", "11:00")});
    writeRegister(t.ctx, "2024", "PRV",
                  {Advance(1, "03/05/2024", "02/05/2024", "09:15"), Advance(2, "04/05/2024", nullptr, ""),
                   Advance(3, "01/06/2024", "02/05/2024", "09:30")});
    const auto csv = t.ctx.TempFolder / "RICERCA_PREVENTIVE.CSV";
    const prints::ReportDocument d = Generate([&](prints::ReportCanvas& canvas) {
        PrintAdvanceSearch(canvas, t.ctx.RegistersFolder, Range("15/12/2023", "31/05/2024"), QStringLiteral("T"), csv);
    });
    // A communication not sent yet has date 0, which is written as 30/12/1899 followed by an empty
    // time. Litres are rounded to five decimals, from 1000.123456 to 1000,12346.
    EXPECT_EQ(CsvLines(csv),
              (QStringList{"Data cotta.;ora cotta;n. cotta;Ricetta cotta;Lt prev.;Pl.prev.;data e ora PEC;note;",
                           "20/12/2023;08:30;40;BIONDA;1000,12346;12,50;18/12/2023 - 10:00;nota;",
                           "03/05/2024;08:30;1;BIONDA;1000,12346;12,50;02/05/2024 - 09:15;nota;",
                           "04/05/2024;08:30;2;BIONDA;1000,12346;12,50;30/12/1899 - ;nota;"}));
    EXPECT_EQ(LineOf(d.pages.at(0), QStringLiteral("03/05/2024")),
              (QStringList{"03/05/2024", "08:30", "1", "BIONDA", "1.000,12346", "12,5", "02/05/2024 - 09:15", "nota"}));
}

// The range spans two years with no register at all; the search must still finish and leave an
// empty register for both.
TEST(AdvanceSearch, AMissingYearIsCreatedEmpty)
{
    TestContext t;
    Generate([&](prints::ReportCanvas& canvas) {
        PrintAdvanceSearch(canvas, t.ctx.RegistersFolder, Range("01/12/2022", "31/01/2023"), {},
                           t.ctx.TempFolder / "RICERCA_PREVENTIVE.CSV");
    });
    EXPECT_TRUE(std::filesystem::exists(t.registers("2022.PRV")));
    EXPECT_TRUE(std::filesystem::exists(t.registers("2023.PRV")));
}

// ---- Meter continuity ----------------------------------------------------------------------------

MovementRecord Metered(const char* type, const char* date, int start, int end, const char* number = "")
{
    // The movement number is always 0 here, because the messages name a brew by NUMDOC. INIZIO and
    // FINALE are the meter readings at start and end.
    return movement(0, date, type, [&](MovementRecord& m) {
        m.NUMDOC = number;
        m.INIZIO = start;
        m.FINALE = end;
    });
}

// A break is a start reading that differs from the end reading of the movement before it. Type C
// appears in the message as COTTA with its number, type S as SANIFICAZIONE without one.
TEST(MeterContinuity, EachBreakInTheReadingsGivesOneLine)
{
    struct Case {
        const char* name;
        std::vector<MovementRecord> lastYear;
        std::vector<MovementRecord> thisYear;
        const char* from;
        const char* to;
        QStringList lines;
    };
    // In the case with an end reading of 0, the start at 5000 is not reported, but the next
    // movement is compared again: 5200 against 5100 gives a line. In the January case the last
    // reading of 2023, 400, is carried into 2024 and meets a start of 450. In the last case the
    // jump from 400 to 450 is real, but the first movement of the range has nothing before it to
    // be compared with.
    const std::vector<Case> cases = {
        {"a sanitisation starting above the brew's end",
         {},
         {Metered("C", "03/04/2024", 1500, 2700, "12"), Metered("S", "04/04/2024", 2750, 2900)},
         "01/01/2024",
         "31/12/2024",
         {"In data 04/04/2024 il contalitri parte da 2750 mentre la lettura precedente COTTA N. 12 del 03/04/2024 "
          "finiva a 2700"}},
        {"a sanitisation starting where the brew ended",
         {},
         {Metered("C", "03/04/2024", 1500, 2700, "12"), Metered("S", "04/04/2024", 2700, 2900)},
         "01/01/2024",
         "31/12/2024",
         {}},
        {"a movement after one ending at 0 is not checked",
         {},
         {Metered("C", "01/04/2024", 1000, 0, "1"), Metered("S", "02/04/2024", 5000, 5100),
          Metered("C", "03/04/2024", 5200, 5300, "2")},
         "01/01/2024",
         "31/12/2024",
         {"In data 03/04/2024 il contalitri parte da 5200 mentre la lettura precedente SANIFICAZIONE del 02/04/2024 "
          "finiva a 5100"}},
        {"January is compared with December of the year before",
         {Metered("C", "20/12/2023", 10, 100, "30"), Metered("S", "28/12/2023", 100, 400)},
         {Metered("C", "02/01/2024", 450, 900, "1")},
         "01/12/2023",
         "31/01/2024",
         {"In data 02/01/2024 il contalitri parte da 450 mentre la lettura precedente SANIFICAZIONE del 28/12/2023 "
          "finiva a 400"}},
        {"the movement before the range is not compared",
         {},
         {Metered("C", "31/03/2024", 100, 400, "1"), Metered("C", "01/04/2024", 450, 900, "2"),
          Metered("S", "30/04/2024", 900, 950)},
         "01/04/2024",
         "30/04/2024",
         {}},
    };
    for (const Case& c : cases) {
        TestContext t;
        // The register of 2023 is written only for the case that reads across the new year.
        if (!c.lastYear.empty())
            writeRegister(t.ctx, "2023", "CTT", c.lastYear);
        writeRegister(t.ctx, "2024", "CTT", c.thisYear);
        const DateRange range = Range(c.from, c.to);
        const prints::ReportDocument d = Generate(
            [&](prints::ReportCanvas& canvas) { PrintMeterContinuity(canvas, t.ctx.RegistersFolder, range); },
            prints::Orientation::Portrait);
        ASSERT_EQ(d.pages.size(), 1u) << c.name;
        QStringList texts = d.pages[0].textList();
        ASSERT_FALSE(texts.isEmpty()) << c.name;
        // The heading is taken off the list first, so what remains is exactly the break lines, or
        // nothing when the readings are continuous.
        EXPECT_EQ(texts.takeLast(), MeterContinuityTitle(range)) << c.name << ": the heading is drawn last";
        EXPECT_EQ(texts, c.lines) << c.name;
    }
}

TEST(MeterContinuity, OnlyTheTitleAndLinesFromTheLeftWithNoFrame)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "CTT", {Metered("C", "03/04/2024", 1500, 2700, "12"), Metered("S", "04/04/2024", 2750, 2900)});
    const prints::ReportDocument d = Generate(
        [&](prints::ReportCanvas& canvas) {
            PrintMeterContinuity(canvas, t.ctx.RegistersFolder, Range("01/01/2024", "31/12/2024"));
        },
        prints::Orientation::Portrait);
    const prints::ReportPage& page = d.pages.at(0);
    const prints::DrawOp* title
        = page.findText(QStringLiteral("Controllo della continuità del contalitri  dal 01/01/2024 al 31/12/2024"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->font.bold);
    EXPECT_DOUBLE_EQ(title->font.size, 12);
    for (const prints::DrawOp& op : page.ops)
        EXPECT_NE(op.kind, prints::DrawOp::Kind::Line) << "no rules";
    // The first text on the page is the break line and not the title, because the title is drawn
    // last.
    const prints::DrawOp* line = page.texts().front();
    // Positions follow a grid where a line height is two units: u = 0.15625 and LH = 0.3125. The
    // first line is therefore expected at y = 8 * 0.3125 = 2.5 and at 40 * 0.15625 = 6.25 left of
    // the page centre.
    const double u = 10.0 / 64;
    const double LH = 10.0 / 32;
    EXPECT_DOUBLE_EQ(line->y, 8 * LH);
    EXPECT_DOUBLE_EQ(line->x, d.job.format.width() / 2 - 40 * u) << "LEFT + 5 u";
    EXPECT_FALSE(line->font.bold);
    EXPECT_DOUBLE_EQ(line->font.size, 10);
    EXPECT_TRUE(std::filesystem::exists(t.registers("2024.CTT")));
}

// ---- The screens ---------------------------------------------------------------------------------

TEST(GuaranteeSearchScreen, ItsDatesCopyAndAToDateBeforeTheFromDate)
{
    TestContext t;
    WriteGuarantees(t);
    testing_support::FakeMeasurer measurer;
    TFRIC_CAUZIONI screen(t.ctx);
    screen.measurer = &measurer;
    reports_testing::ShowActive(screen);
    EXPECT_EQ(screen.objectName(), QStringLiteral("FRIC_CAUZIONI"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Ricerca movimenti cauzionali"));
    EXPECT_EQ(screen.fromField()->objectName(), QStringLiteral("DALLADATA"));
    EXPECT_EQ(screen.toField()->objectName(), QStringLiteral("ALLADATA"));
    EXPECT_EQ(screen.fromField()->text(), QStringLiteral("01/01/2024"));

    screen.fromField()->setText(QStringLiteral("01/03/2024"));
    screen.toField()->setText(QStringLiteral("01/02/2024"));
    // Moves the focus away from the date fields, so that finding it on the from date afterwards
    // shows that the refusal put it there.
    screen.BABBANDONA->setFocus();
    screen.BCONF->click();
    EXPECT_TRUE(t.preview.shown.empty());
    EXPECT_EQ(QApplication::focusWidget(), screen.fromField());

    screen.fromField()->setText(QStringLiteral("01/02/2024"));
    screen.toField()->setText(QStringLiteral("29/02/2024"));
    // February has the commitment and the release, which with the heading make three CSV lines.
    // The packaging, sale and return movements of the same month do not count.
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, prints::Orientation::Portrait);
    EXPECT_NE(t.preview.shown[0].pages.at(0).findText(
                  QStringLiteral("Ricerca movimenti cauzionali dal 01/02/2024 al 29/02/2024")),
              nullptr);
    EXPECT_EQ(CsvLines(t.ctx.TempFolder / "RIC_CAUZIONI.CSV").size(), 3);
    EXPECT_EQ(screen.lfile->text(), prints::CsvSavedText(t.ctx.TempFolder / "RIC_CAUZIONI.CSV"));
    EXPECT_EQ(QApplication::focusWidget(), screen.fromField());
}

class AdvanceScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        writeRegister(t.ctx, "2024", "PRV", {Advance(1, "03/02/2024", "02/02/2024", "09:15")});
        screen.measurer = &measurer;
        reports_testing::ShowActive(screen);
    }

    // The context and the measurer must outlive the screen, which is built from the first and
    // points to the second, so they are declared before it.
    TestContext t;
    testing_support::FakeMeasurer measurer;
    TFRICPREV screen{t.ctx};
};

// The dates are left as the screen proposes them, 01/01/2024 to 15/03/2024. The one communication,
// planned for 03/02/2024, falls inside and gives the second CSV line.
TEST_F(AdvanceScreenTest, ConfirmingPreviewsAndWritesTheCopy)
{
    EXPECT_EQ(screen.objectName(), QStringLiteral("FRICPREV"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Ricerca le comunicazioni preventive"));
    EXPECT_EQ(screen.fromField()->objectName(), QStringLiteral("MDADA"));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, prints::Orientation::Landscape);
    EXPECT_NE(t.preview.shown[0].pages.at(0).findText(
                  QStringLiteral("Ricerca le comunicazioni preventive dal 01/01/2024 al 15/03/2024")),
              nullptr);
    EXPECT_EQ(CsvLines(t.ctx.TempFolder / "RICERCA_PREVENTIVE.CSV").size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), screen.fromField());
}

TEST_F(AdvanceScreenTest, AClickWhileTheReportRunsDoesNothingAndAnErrorFreesTheScreen)
{
    // The preview is shown while the first click is still being handled, so clicking from its
    // callback is a true nested click. If it were not ignored, a second preview would be counted.
    t.preview.onShow = [this](const prints::ReportDocument&) { screen.BCONF->click(); };
    screen.BCONF->click();
    EXPECT_EQ(t.preview.shown.size(), 1u);
    // The callback has to go before the next clicks, or they would click again from inside their
    // own preview.
    t.preview.onShow = {};

    const auto csv = t.ctx.TempFolder / "RICERCA_PREVENTIVE.CSV";
    // The earlier report left a file under this name. It is removed so that a folder with content
    // can take its place, which makes writing the copy fail.
    std::filesystem::remove(csv);
    std::filesystem::create_directories(csv / "busy");
    // The failed report shows one message and no new preview, so the count stays at 1.
    screen.BCONF->click();
    EXPECT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(t.prompt.messages().size(), 1);
    // With the path free again the same button must work. That proves the error path released the
    // screen, since a busy state left behind would swallow this click.
    std::filesystem::remove_all(csv);
    screen.BCONF->click();
    EXPECT_EQ(t.preview.shown.size(), 2u);
}

TEST(MeterContinuityScreen, NoCopyAndAToDateBeforeTheFromDate)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "CTT", {Metered("C", "03/01/2024", 1500, 2700, "12"), Metered("S", "04/01/2024", 2750, 2900)});
    testing_support::FakeMeasurer measurer;
    TFCONTR_CONTAL screen(t.ctx);
    screen.measurer = &measurer;
    reports_testing::ShowActive(screen);
    EXPECT_EQ(screen.objectName(), QStringLiteral("FCONTR_CONTAL"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Controlla la continuità del contalitri"));
    // There is no CSV copy to open or to name, so neither the button nor the label may exist on
    // this screen.
    EXPECT_EQ(screen.findChild<QPushButton*>(QStringLiteral("BAPRI")), nullptr);
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("lfile")), nullptr);

    screen.fromField()->setText(QStringLiteral("01/03/2024"));
    screen.toField()->setText(QStringLiteral("01/02/2024"));
    screen.BABBANDONA->setFocus();
    screen.BCONF->click();
    EXPECT_TRUE(t.preview.shown.empty());
    // On this screen reversed dates send the focus to the to date, whereas the guarantee search
    // sends it to the from date.
    EXPECT_EQ(QApplication::focusWidget(), screen.toField());

    t.preview.onShow = [&](const prints::ReportDocument&) { screen.BCONF->click(); };
    // Only the from date needs correcting: the range becomes 01/01/2024 to 01/02/2024 and contains
    // both movements, with a break from 2700 to 2750.
    screen.fromField()->setText(QStringLiteral("01/01/2024"));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u) << "a click while the report runs does nothing";
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, prints::Orientation::Portrait);
    EXPECT_NE(t.preview.shown[0].pages.at(0).findText(QStringLiteral("In data 04/01/2024 il contalitri parte da 2750 "
                                                                     "mentre la lettura precedente COTTA N. 12 del "
                                                                     "03/01/2024 finiva a 2700")),
              nullptr);
    EXPECT_EQ(QApplication::focusWidget(), screen.fromField());
    t.preview.onShow = {};
    // A plain click after a finished report must give a second preview, so the guard against
    // nested clicks ends with the report.
    screen.BCONF->click();
    EXPECT_EQ(t.preview.shown.size(), 2u) << "the busy flag was given back";
    // Looks through the whole folder after two reports, so a copy written under another name would
    // be caught too.
    for (const auto& entry : std::filesystem::directory_iterator(t.ctx.TempFolder))
        EXPECT_NE(entry.path().extension(), ".CSV") << entry.path();
}

} // namespace
