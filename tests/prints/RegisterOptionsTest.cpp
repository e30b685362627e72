/*
 * Checks how the options of the wort register are proposed, checked, turned into a print job and
 * handled on their screen. The first tests call the free functions with plain values, so they need
 * at most a test context and no window. The screen tests drive the widgets of one screen object:
 * showing it fills the fields, a click on BCONF checks them, saves the stamping settings and sends
 * a document to the recording preview. The settings file PROT.CTT links the two halves, since a
 * confirm writes it and the next proposal reads part of it back.
 */
#include "prints/RegisterMeasurer.h"
#include "prints/RegisterOptions.h"
#include "prints/TFSTAREGCARSCA.h"
#include "prints/WortRegister.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include "store/Dates.h"
#include "store/RecordFile.h"
#include "store/Records.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace prints;
using testing_support::TestContext;

namespace {

// Writes a TA03 table with one office and names the same code in the company data, the pair from
// which ProposeOptions makes "ITBGT001 di BERGAMO". The blanks after the town are there on
// purpose: they must not reach the proposed text.
void WriteOffices(TestContext& t)
{
    store::ConfigRecord office;
    store::InitConfigRecord(office);
    office.Number = 1;
    office.ST1250[0] = "ITBGT001";
    office.ST1250[1] = "BERGAMO   ";
    // Padding comes before the write, just as the test that reads settings back trims the record
    // before comparing its texts.
    store::PadConfigRecord(office);
    testing_support::writeTable(t.ctx, "TA03", {office});
    t.ctx.CompanyData.UFFDO1 = "ITBGT001";
}

// A set of values that passes the checks, so a test changes just the fields it is about and a
// refusal can come from nothing else. The 10 sheets also show where the count is ignored: jobs
// other than headings still get 1.
RegisterOptionValues ValidValues()
{
    RegisterOptionValues v;
    v.option = 1;
    v.from = QStringLiteral("01/03/2024");
    v.to = QStringLiteral("15/03/2024");
    v.sheets = QStringLiteral("10");
    v.year = QStringLiteral("2024");
    v.firstPage = QStringLiteral("1");
    return v;
}

// Reads the settings file from disk, past the code under test, so that the number of records can
// be checked as well as their content. The default name is the file the wort register saves to.
std::vector<store::ConfigRecord> Settings(TestContext& t, const char* name = "PROT.CTT")
{
    return store::ConfigFile(t.data(name)).readAll();
}

} // namespace

// ---- Proposed values and stamping settings ---------------------------------------------------

TEST(RegisterOptions, ShownInNovemberItProposesNextYearAndThisMonth)
{
    TestContext t;
    // The proposals depend on today's date, so the clock is fixed. From 15/11/2025 come the first
    // of that month as the start, the day itself as the end, and 2026 as the year.
    t.clock.set(QDateTime(QDate(2025, 11, 15), QTime(9, 0)));
    const RegisterOptionValues v = ProposeOptions(t.ctx, WortRegisterKind());
    EXPECT_EQ(v.option, 1);
    EXPECT_EQ(v.year, QStringLiteral("2026"));
    EXPECT_EQ(v.from, QStringLiteral("01/11/2025"));
    EXPECT_EQ(v.to, QStringLiteral("15/11/2025"));
    EXPECT_EQ(v.firstPage, QStringLiteral("1"));
    EXPECT_TRUE(v.sheets.isEmpty() && v.sheetsSuffix.isEmpty() && v.protocolLine.isEmpty());
    EXPECT_TRUE(v.office.isEmpty()) << "no TA03";
    EXPECT_TRUE(t.prompt.shown().empty());

    // Together with the November case above, these pin the turn of the financial year between
    // October and November: 3/10/2025 still gives 2025, 3/12/2025 already gives 2026, and January
    // stays in its own year.
    for (const auto& [month, year] : {std::pair{1, 2025}, std::pair{10, 2025}, std::pair{12, 2026}})
        EXPECT_EQ(ProposedFinancialYear(store::EncodeDate(2025, month, 3).value()), year) << month;
}

TEST(RegisterOptions, TheStampingSettingsAreWrittenWholeAndOnlyPartlyReadBack)
{
    TestContext t;
    WriteOffices(t);
    RegisterOptionValues typed = ValidValues();
    // The blanks around the year and the line number check that both are read as numbers despite
    // them: 2023 goes to INTERI[0] and 4 to INTERI[2].
    typed.year = QStringLiteral(" 2023 ");
    typed.authorisation = QStringLiteral("Prot. 77 del 03/04/2019");
    typed.office = QStringLiteral("ITMIL002 di MILANO");
    typed.protocol = QStringLiteral("Prot. 12 del 10/01/2024");
    typed.protocolLine = QStringLiteral(" 4 ");
    SaveStampingSettings(t.ctx, WortRegisterKind(), typed);
    // The second save is what tells rewriting from appending: with one save the record count would
    // be 1 either way.
    SaveStampingSettings(t.ctx, WortRegisterKind(), typed);

    const std::vector<store::ConfigRecord> records = Settings(t);
    ASSERT_EQ(records.size(), 1u) << "rewritten, never appended";
    store::ConfigRecord r = records[0];
    store::TrimConfigRecord(r);
    EXPECT_EQ(r.INTERI[0], 2023);
    EXPECT_EQ(r.INTERI[2], 4);
    EXPECT_EQ(r.ST1250[0].toQString(), typed.authorisation);
    EXPECT_EQ(r.ST1250[1].toQString(), typed.office);
    EXPECT_EQ(r.ST1250[2].toQString(), typed.protocol);
    // The sheet count and first page were typed as 10 and 1, yet this number stays 0: they belong
    // to one print run and are not kept.
    EXPECT_EQ(r.INTERI[1], 0);
    EXPECT_TRUE(r.ST1250[3].toQString().isEmpty());

    // The office and the year are proposed afresh; the rest comes back.
    const RegisterOptionValues shown = ProposeOptions(t.ctx, WortRegisterKind());
    EXPECT_EQ(shown.authorisation, typed.authorisation);
    EXPECT_EQ(shown.protocol, typed.protocol);
    EXPECT_EQ(shown.protocolLine, QStringLiteral("4"));
    // Saved as ITMIL002, shown as ITBGT001: the office comes from TA03 and the company data, not
    // from the settings file. Likewise the saved 2023 gives way to the year worked out from the
    // clock.
    EXPECT_EQ(shown.office, QStringLiteral("ITBGT001 di BERGAMO"));
    EXPECT_EQ(shown.year, QStringLiteral("2024"));
    // Saving for the wort register must leave no settings under the MPR extension, the one the raw
    // material registers use.
    EXPECT_FALSE(std::filesystem::exists(t.data("PROT.MPR")));
}

// ---- Checks ----------------------------------------------------------------------------------

struct CheckCase {
    const char* what;
    int option;
    QString from, to, sheets;
    // The field that must get the focus; None means that the confirm may go on.
    OptionsField fault;
};

// Found by GoogleTest through the argument's namespace, so a failing case is reported by its
// description and not as a dump of the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

class RegisterChecksTest : public testing::TestWithParam<CheckCase> {};

TEST_P(RegisterChecksTest, TheFocusGoesBackToTheFaultyField)
{
    const CheckCase c = GetParam();
    // Year, first page and the rest keep their valid values; the four fields set below are the
    // ones a case varies.
    RegisterOptionValues v = ValidValues();
    v.option = c.option;
    v.from = c.from;
    v.to = c.to;
    v.sheets = c.sheets;
    EXPECT_EQ(CheckForConfirm(v, WortRegisterKind()), c.fault);
}

// A fault that concerns both dates, such as two different years or an end before the start, is
// reported on From; To is named when the start is good and the end is no date, as with 32/03/2024.
// The years 1999 and 2101 lie just outside the accepted range. An empty sheet count passes for
// options 0 and 1, while option 2 needs a count above 0, so both "0" and "-3" are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterChecksTest,
    testing::Values(
        CheckCase{"a good period", 1, "01/03/2024", "15/03/2024", "", OptionsField::None},
        CheckCase{"a single day", 0, "15/03/2024", "15/03/2024", "", OptionsField::None},
        CheckCase{"two years", 1, "01/12/2024", "15/01/2025", "", OptionsField::From},
        CheckCase{"an end before the start", 1, "15/03/2024", "01/03/2024", "", OptionsField::From},
        CheckCase{"no start", 1, "", "15/03/2024", "", OptionsField::From},
        CheckCase{"a start that is no date", 1, "31/02/2024", "15/03/2024", "", OptionsField::From},
        CheckCase{"a year before 2000", 1, "01/03/1999", "15/03/1999", "", OptionsField::From},
        CheckCase{"a year after 2100", 1, "01/03/2101", "15/03/2101", "", OptionsField::From},
        CheckCase{"an end that is no date", 1, "01/03/2024", "32/03/2024", "", OptionsField::To},
        CheckCase{"headings without sheets", 2, "01/03/2024", "15/03/2024", "0", OptionsField::Sheets},
        CheckCase{"headings with negative sheets", 2, "01/03/2024", "15/03/2024", "-3", OptionsField::Sheets},
        CheckCase{"headings with sheets", 2, "01/03/2024", "15/03/2024", "3", OptionsField::None},
        CheckCase{"sheets count only for headings", 1, "01/03/2024", "15/03/2024", "0", OptionsField::None}));

TEST(RegisterOptions, TheRawMaterialYearsStartIn2019)
{
    RegisterKind kind = WortRegisterKind();
    // The lower year limit belongs to the register kind. The same 2018 dates are refused once the
    // limit is 2019 and accepted with the wort register's own, so the refusal comes from the limit
    // and not from the dates.
    kind.firstYear = 2019;
    RegisterOptionValues v = ValidValues();
    v.from = QStringLiteral("01/03/2018");
    v.to = QStringLiteral("15/03/2018");
    EXPECT_EQ(CheckDates(v, kind), OptionsField::From);
    EXPECT_EQ(CheckDates(v, WortRegisterKind()), OptionsField::None);
}

TEST(RegisterOptions, TheJobNumbersOnlyTheStampingSheets)
{
    struct Case {
        int option;
        bool test;
        QString firstPage;
        PrintMode mode;
        int counter;
        int sheets;
    };
    // For headings the counter is the first page less one, so that counting up before printing
    // gives the typed number: "5" gives 4, "1" gives 0 and "0" gives -1. The other modes get -1
    // and one sheet whatever was typed. The test page flag matters for option 2 alone: option 1
    // with the flag set still prints on pre-stamped sheets.
    for (const Case& c : {Case{0, false, "1", PrintMode::Blank, -1, 1},
                          Case{1, true, "5", PrintMode::PreStamped, -1, 1},
                          Case{2, false, "5", PrintMode::Headings, 4, 10},
                          Case{2, false, "0", PrintMode::Headings, -1, 10},
                          Case{2, true, "1", PrintMode::TestPage, 0, 10}}) {
        RegisterOptionValues v = ValidValues();
        v.option = c.option;
        v.testPage = c.test;
        v.firstPage = c.firstPage;
        const RegisterJob job = MakeRegisterJob(v, WortRegisterKind());
        EXPECT_EQ(job.mode, c.mode) << c.option;
        EXPECT_EQ(job.pageCounter, c.counter) << c.option << c.firstPage.toStdString();
        EXPECT_EQ(job.sheets, c.sheets) << c.option;
        EXPECT_EQ(job.yearText, QStringLiteral("2024"));
    }
}

// ---- The screen ------------------------------------------------------------------------------

class WortScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The mode must be in the context before a test calls show(), because showing reads it to
        // choose the caption.
        t.ctx.ActionMode = kWortPerPeriod;
        // Exact widths in place of real fonts keep the layout the same on machines with different
        // fonts installed.
        screen.measurer = &measurer;
    }

    // The order of these members matters: the screen is built from the context and keeps a pointer
    // to the measurer, so both are declared before it and destroyed after it.
    TestContext t;
    testing_support::RegisterMeasurer measurer;
    TFSTAREGCARSCA screen{t.ctx};
};

TEST_F(WortScreenTest, ShowingSetsTheCaptionAndTheProposedOptions)
{
    WriteOffices(t);
    RegisterOptionValues stored = ValidValues();
    stored.protocol = QStringLiteral("Prot. 9");
    stored.protocolLine = QStringLiteral("6");
    // Saved before the first showing, since the fields are filled when the screen is shown.
    SaveStampingSettings(t.ctx, WortRegisterKind(), stored);

    // The same screen object is shown twice with different modes, so the caption has to be set
    // again at each showing and not just once on construction.
    for (const auto& [mode, caption] : {std::pair{kWortPerDay, "Registro del Mosto per GIORNO"},
                                        std::pair{kWortPerPeriod, "Registro del Mosto per PERIODO"}}) {
        t.ctx.ActionMode = mode;
        screen.show();
        EXPECT_EQ(screen.objectName(), QStringLiteral("FSTAREGCARSCA"));
        EXPECT_EQ(screen.windowTitle(), QString::fromLatin1(caption));
        EXPECT_TRUE(screen.options->RTIPO1->isChecked());
        EXPECT_EQ(screen.options->MDADA->text(), QStringLiteral("01/03/2024"));
        EXPECT_EQ(screen.options->MDAAL->text(), QStringLiteral("15/03/2024"));
        EXPECT_EQ(screen.options->ST12502->text(), QStringLiteral("Prot. 9"));
        EXPECT_EQ(screen.options->INTERI2->text(), QStringLiteral("6"));
        EXPECT_EQ(screen.options->ST12501->text(), QStringLiteral("ITBGT001 di BERGAMO"));
        EXPECT_EQ(screen.options->IDAPAG->text(), QStringLiteral("1"));
        // Option 1 is the one proposed, so the protocol line shows and the panel for the sheet
        // count does not. Visibility is asked relative to the screen, which does not depend on the
        // window system having mapped the window.
        EXPECT_TRUE(screen.options->INTERI2->isVisibleTo(&screen));
        EXPECT_FALSE(screen.options->Panel1->isVisibleTo(&screen));
        EXPECT_EQ(screen.BCONF->text(), QStringLiteral("&CONFERMA"));
        EXPECT_EQ(screen.BABBANDONA->text(), QStringLiteral("&Abbandona"));
        screen.hide();
    }
}

TEST_F(WortScreenTest, TheManualVersionKeepsItsStateBetweenShowings)
{
    // Ticked first, then unticked: the second round starts from the tick left by the first, so
    // both states are shown to survive hiding and showing.
    for (const bool ticked : {true, false}) {
        screen.show();
        screen.options->CMANUALE->setChecked(ticked);
        screen.options->CTEST->setChecked(true);
        screen.hide();
        screen.show();
        EXPECT_EQ(screen.options->CMANUALE->isChecked(), ticked);
        EXPECT_FALSE(screen.options->CTEST->isChecked()); // the test page is not kept
        screen.hide();
    }
}

TEST_F(WortScreenTest, TheOptionDecidesWhichControlsShow)
{
    screen.show();
    RegisterOptionsBlock& o = *screen.options;
    struct Case {
        QRadioButton* button;
        bool dates, panel, line;
    };
    // Option 1 is already selected after show(), so it comes last. By then the click on option 2
    // has hidden the dates and the line, and the click has to bring them back.
    for (const Case& c : {Case{o.RTIPO0, true, false, false}, Case{o.RTIPO2, false, true, false},
                          Case{o.RTIPO1, true, false, true}}) {
        c.button->click();
        EXPECT_EQ(o.MDADA->isVisibleTo(&screen), c.dates);
        EXPECT_EQ(o.MDAAL->isVisibleTo(&screen), c.dates);
        EXPECT_EQ(o.Panel1->isVisibleTo(&screen), c.panel);
        EXPECT_EQ(o.INTERI2->isVisibleTo(&screen), c.line);
    }
}

TEST_F(WortScreenTest, LeavingTheSheetCountWritesTheTextAfterThePageNumber)
{
    screen.show();
    screen.options->INTERI0->setText(QStringLiteral("2025"));
    screen.options->MFOGLI->setText(QStringLiteral("100"));
    // Called directly in place of moving the focus out of the field; setting the text from code
    // does not count as leaving it.
    screen.MFOGLIExit();
    EXPECT_EQ(screen.options->DIFOGLI->text(), QStringLiteral(" di 100 Es. Fin. 2025"));
}

TEST_F(WortScreenTest, DatesInTwoYearsAreRefusedByTheConfirmClick)
{
    screen.show();
    // Each date is valid by itself; together they span two years. No settings file may appear,
    // which shows that the checks run before anything is saved.
    screen.options->MDADA->setText(QStringLiteral("01/12/2023"));
    screen.options->MDAAL->setText(QStringLiteral("15/01/2024"));
    screen.BCONF->click();
    EXPECT_TRUE(t.preview.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(t.data("PROT.CTT"))) << "nothing saved for a refused period";
    EXPECT_TRUE(t.prompt.shown().empty()) << "the checks say nothing";
}

TEST_F(WortScreenTest, ConfirmingSavesTheSettingsAndPreviewsTheRegister)
{
    // The movement of 05/03/2024 lies inside the proposed period of 01/03 to 15/03/2024, so the
    // test need not set the dates.
    testing_support::writeRegister(t.ctx, "2024", "CTT",
                                   {testing_support::movement(1, "05/03/2024", "C", [](store::MovementRecord& m) {
                                       m.TBIRRA = "AMBRATA";
                                       m.LITRII = 900;
                                   })});
    screen.show();
    screen.options->ST12502->setText(QStringLiteral("Prot. 31"));
    screen.options->INTERI2->setText(QStringLiteral("3"));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    const ReportPage& page = t.preview.shown[0].pages[0];
    // Two sources meet on the page: the beer name comes from the register file and the protocol
    // from the field typed just before the click.
    EXPECT_NE(page.findText(QStringLiteral("AMBRATA")), nullptr);
    EXPECT_NE(page.findText(QStringLiteral("Prot. 31")), nullptr);
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, Orientation::Landscape);
    ASSERT_EQ(Settings(t).size(), 1u);
    EXPECT_EQ(Settings(t)[0].INTERI[2], 3);

    // A second report from the same showing: the busy flag was given back.
    screen.BCONF->click();
    EXPECT_EQ(t.preview.shown.size(), 2u);
}

TEST_F(WortScreenTest, TheTestPageLeavesTheBlankSheetsOptionSelected)
{
    // The register holds 2023 data while the sheets are headed 2024, and the movement lies outside
    // the proposed dates. It must print all the same, so the test page does not go by the period
    // on the screen.
    testing_support::writeRegister(t.ctx, "2023", "CTT", {testing_support::movement(1, "05/06/2023", "S")});
    screen.show();
    screen.options->RTIPO2->click();
    screen.options->MFOGLI->setText(QStringLiteral("2"));
    screen.options->INTERI0->setText(QStringLiteral("2024"));
    // Fills in " di 2 Es. Fin. 2024", the text that follows "Pagina 1" in the heading expected
    // below.
    screen.MFOGLIExit();
    screen.options->CTEST->setChecked(true);
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(t.preview.shown[0].pages.size(), 4u) << "cover, two sheets, the test page";
    EXPECT_NE(t.preview.shown[0].pages[3].findText(QStringLiteral("Pagina 1 di 2 Es. Fin. 2024")), nullptr);
    EXPECT_NE(t.preview.shown[0].pages[3].findText(QStringLiteral("05/06/2023")), nullptr);
    // After the test page the screen has moved from option 2 to option 0, and the date fields are
    // visible again with it.
    EXPECT_TRUE(screen.options->RTIPO0->isChecked());
    EXPECT_TRUE(screen.options->MDADA->isVisibleTo(&screen));
}

TEST_F(WortScreenTest, AClickWhileTheReportRunsDoesNothing)
{
    screen.show();
    // The preview callback runs inside the first click, at a moment when the screen is still busy.
    // Without the busy flag the inner click would start another report, whose preview would click
    // again.
    t.preview.onShow = [this](const ReportDocument&) { screen.BCONF->click(); };
    screen.BCONF->click();
    EXPECT_EQ(t.preview.shown.size(), 1u);
}

TEST_F(WortScreenTest, ASettingsFileThatCannotBeWrittenStopsTheReportWithItsMessage)
{
    // A folder under the settings file's name makes the write fail without relying on access
    // rights, which would not stop a privileged user.
    std::filesystem::create_directories(t.data("PROT.CTT"));
    screen.show();
    EXPECT_TRUE(t.prompt.shown().empty()) << "reading it finds no record";
    screen.BCONF->click();
    EXPECT_TRUE(t.preview.shown.empty());
    // One message and no preview: the settings are saved before the report is generated, and a
    // failure there ends the whole confirm.
    ASSERT_EQ(t.prompt.texts().size(), 1);
    EXPECT_TRUE(t.prompt.texts()[0].contains(QStringLiteral("PROT.CTT"))) << t.prompt.texts()[0].toStdString();
}

TEST_F(WortScreenTest, HeadingsConfirmedWithoutSheetsPrintOnlyTheCover)
{
    screen.show();
    screen.options->RTIPO2->click();
    // Unlike a period over two years, a count of 0 does not stop the click. The document gets its
    // cover, which states 0 sheets, and a second page on which nothing is drawn.
    screen.options->MFOGLI->setText(QStringLiteral("0"));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    const ReportDocument& d = t.preview.shown[0];
    EXPECT_NE(d.pages[0].findText(QStringLiteral(
                  "Il presente registro si compone di numero 0 fogli numerati dal n°1 al n° 0, esclusa questa copertina.")),
              nullptr);
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_TRUE(d.pages[1].ops.empty());
}
