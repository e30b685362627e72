/*
 * Runs the search over the packaged-product register at two levels. The first group of tests
 * writes yearly registers into a fresh TestContext, runs PrintPackagedSearch, then reads back two
 * results: the drawn document and the CSV copy. The second group drives the TFRIC_CONDIZIONAMENTI
 * screen over the same registers and watches focus, fields, previews, prompts and the CSV. Rows
 * are recognised by their document label, so each test can state its expected rows as a short
 * list. Registers have to be written before the search or the screen reads them, and a CSV is read
 * after the run that produced it.
 */
#include "reports/PackagedSearch.h"
#include "reports/TFRIC_CONDIZIONAMENTI.h"

#include "prints/FakeMeasurer.h"
#include "reports/ReportsFixtures.h"
#include "store/Dates.h"
#include "support/Fixtures.h"
#include "support/Keys.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFont>
#include <QFontMetrics>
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

// Designated initialisers must name the fields in this order, so a new field goes where the
// existing rows still compile. The first four have no default: an omitted label, for instance,
// would be a null pointer. Quantities are given unsigned, as the register holds them; the report
// puts the sign on from the type. The excise is the exception and carries its own sign.
struct Packaged {
    int number;
    const char* date;
    const char* type;
    const char* label; // NUMDOC, to tell the rows apart
    const char* lot = "L1";
    const char* beer = "BIONDA";
    // Code of the container type. The expected rows show 0 as Bottiglie, 2 as Fusto and 4 as Tank.
    int container = 0;
    // How many containers: 100 of 0.33 litres make the 33 litres of P1.
    int containers = 0;
    double unit = 0;
    double litres = 0;
    // Hectolitre-degrees, litres x plato / 100: 33 litres at 12 give 3.96.
    double degrees = 0;
    double plato = 12;
    double waste = 0;
    double excise = 0;
    const char* note = "";
};

MovementRecord Make(const Packaged& p)
{
    // The lambda captures p by reference, which is enough because movement() gets it within this
    // same call expression.
    return testing_support::movement(p.number, p.date, p.type, [&](MovementRecord& m) {
        m.NUMDOC = p.label;
        m.LMOSTO = p.lot;
        m.TBIRRA = p.beer;
        m.INIZIO = p.container;
        m.FINALE = p.containers;
        m.LITPRE = p.unit;
        m.RESPRE = p.litres;
        m.LITRII = p.degrees;
        m.GRAREA = p.plato;
        m.ELITRI = p.waste;
        m.KIWATT = p.excise;
        m.ANNOTA = p.note;
    });
}

// December 2023 and January 2024 of a packaged-product register.
void WriteRegisters(const TestContext& t)
{
    // Movement numbers start again at 1 in each year's register, so the label, not the number,
    // identifies a row across the two years.
    writeRegister(t.ctx, "2023", "CND",
                  {Make({.number = 1, .date = "20/12/2023", .type = "C", .label = "P23", .lot = "L0", .container = 2,
                         .containers = 3, .unit = 20, .litres = 60, .degrees = 7.2, .excise = 10})});
    // The rows are chosen so that each filter separates some from others. I5 and K6 carry the same
    // 20 litres out of a keg and into a tank; Z4 has no containers and counts as bulk; E9 alone
    // has lot L2 and beer AMBRATA. P10 lies one day past the default end of Range(). Changing a
    // value here can shift the expected lists of several tests, those of the screen included.
    writeRegister(
        t.ctx, "2024", "CND",
        {Make({.number = 1, .date = "05/01/2024", .type = "C", .label = "P1", .containers = 100, .unit = 0.33,
               .litres = 33, .degrees = 3.96, .excise = 11.11}),
         Make({.number = 2, .date = "06/01/2024", .type = "S", .label = "S2", .containers = 10, .unit = 0.33,
               .litres = 3.3, .degrees = 0.396, .excise = 1.23, .note = "cliente"}),
         Make({.number = 3, .date = "07/01/2024", .type = "R", .label = "R3", .containers = 10, .unit = 0.33,
               .litres = 3.3, .degrees = 0.396, .excise = -1.23, .note = "cliente"}),
         Make({.number = 4, .date = "08/01/2024", .type = "Z", .label = "Z4", .litres = 50, .degrees = 6,
               .plato = 12.0005, .waste = 50, .note = "rotto"}),
         Make({.number = 5, .date = "09/01/2024", .type = "I", .label = "I5", .container = 2, .containers = 1,
               .unit = 20, .litres = 20, .degrees = 2.4, .plato = 12.01, .note = "in tank"}),
         Make({.number = 6, .date = "09/01/2024", .type = "K", .label = "K6", .container = 4, .containers = 1,
               .unit = 20, .litres = 20, .degrees = 2.4, .plato = 12.01, .note = "in tank"}),
         Make({.number = 7, .date = "10/01/2024", .type = "G", .label = "G7", .excise = 100}),
         Make({.number = 8, .date = "11/01/2024", .type = "e", .label = "e8", .excise = 100}),
         Make({.number = 9, .date = "12/01/2024", .type = "E", .label = "E9", .lot = "L2", .beer = "AMBRATA",
               .container = 1, .containers = 5, .unit = 2, .litres = 10, .degrees = 1.4, .plato = 14, .excise = 2}),
         Make({.number = 10, .date = "16/01/2024", .type = "C", .label = "P10", .containers = 1, .unit = 0.33})});
}

DateRange Range(const char* from = "15/12/2023", const char* to = "15/01/2024")
{
    // Just the range is kept from the result, so a date that the check rejects would not be
    // reported here; pass valid ones.
    return CheckSearchDates(QString::fromLatin1(from), QString::fromLatin1(to)).range;
}

// The labels of the rows listed, from the CSV copy.
QStringList Listed(const std::filesystem::path& csv)
{
    // Field 1, counted from 0, is the document label: "06/01/2024;S2;S;..." gives "S2". The loop
    // starts at 1 to skip the header line.
    QStringList labels;
    const QStringList lines = CsvLines(csv);
    for (qsizetype i = 1; i < lines.size(); ++i)
        labels << lines[i].section(u';', 1, 1);
    return labels;
}

// Gives back the drawn pages and leaves the CSV copy in R.CSV, which each run replaces. Read the
// copy before searching again in the same context.
prints::ReportDocument Search(const TestContext& t, const PackagedFilters& filters, const DateRange& range)
{
    return reports_testing::Generate([&](prints::ReportCanvas& canvas) {
        PrintPackagedSearch(canvas, t.ctx.RegistersFolder, filters, range, t.ctx.TempFolder / "R.CSV");
    });
}

// The bold totals line of the last page: containers, litres, hectolitre-degrees, waste, excise.
QStringList Totals(const prints::ReportDocument& d)
{
    QStringList totals;
    // A negative y means that no total has been met yet; from the second one on, each must sit at
    // the same height as the one before.
    double y = -1;
    for (const prints::DrawOp* op : d.pages.back().texts()) {
        if (!op->font.bold || op->font.size != 8)
            continue; // the title is bold too, at 12 pt
        totals << op->text;
        EXPECT_TRUE(y < 0 || y == op->y) << "one line";
        y = op->y;
    }
    return totals;
}

TEST(PackagedSearch, TheFiltersChooseTheRowsAndGuaranteesAreNeverListed)
{
    TestContext t;
    WriteRegisters(t);
    struct Case {
        const char* what;
        PackagedFilters filters;
        QStringList expected;
    };
    // G7 and e8 are missing because of their type, P10 because of its date. The type letter is
    // case-sensitive: "E" is listed as a sale while "e" is not.
    const QStringList all = {"P23", "P1", "S2", "R3", "Z4", "I5", "K6", "E9"};
    // Z4 and the bottles share container code 0, yet Z4 answers to kBulk and not to 0. Plato 12
    // takes in Z4 at 12.0005 and leaves out I5 at 12.01. A beer name starting with a blank filters
    // nothing. In the last case G7 matches lot, container and plato, so its type alone keeps it
    // out.
    for (const Case& c : {Case{"all", {}, all},
                          Case{"packaging", {.kind = 1}, {"P23", "P1"}},
                          Case{"waste", {.kind = 2}, {"Z4"}},
                          Case{"transfers", {.kind = 3}, {"I5", "K6"}},
                          Case{"sales and returns", {.kind = 4}, {"S2", "R3", "E9"}},
                          Case{"bulk", {.container = kBulk}, {"Z4"}},
                          Case{"bottles", {.container = 0}, {"P1", "S2", "R3"}},
                          Case{"kegs", {.container = 2}, {"P23", "I5"}},
                          Case{"12 degrees", {.plato = 12}, {"P23", "P1", "S2", "R3", "Z4"}},
                          Case{"0,33 l", {.volume = 0.33}, {"P1", "S2", "R3"}},
                          Case{"lot", {.lot = "L2"}, {"E9"}},
                          Case{"beer", {.beer = "AMBRATA"}, {"E9"}},
                          Case{"beer typed after a blank", {.beer = " AMBRATA"}, all},
                          Case{"guarantee kinds", {.kind = 0, .lot = "L1", .container = 0, .plato = 12}, {"P1", "S2", "R3"}}}) {
        Search(t, c.filters, Range());
        EXPECT_EQ(Listed(t.ctx.TempFolder / "R.CSV"), c.expected) << c.what;
    }
}

TEST(PackagedSearch, EachKindShowsItsSignsLetterAndNoteInPrintAndCsv)
{
    TestContext t;
    WriteRegisters(t);
    // Both ends of the range belong to it: S2 falls on the first day, I5 and K6 on the last.
    const prints::ReportDocument d = Search(t, {}, Range("06/01/2024", "09/01/2024"));
    const QStringList lines = CsvLines(t.ctx.TempFolder / "R.CSV");
    EXPECT_EQ(lines, (QStringList{
                         "Data mov.;n.mov.;Tipo;Lotto;Ricetta Birra;Gr,Pl.;T.Cont.;N.Cont.;Vol.Unit.;Lt arr.;Ettogradi;"
                         "Scarto;Accisa;Note;",
                         "06/01/2024;S2;S;L1;BIONDA;12,00;Bottiglie;10;0,330;-3;-0,39600;0,00000;1,23;cliente;",
                         "07/01/2024;R3;C;L1;BIONDA;12,00;Bottiglie;10;0,330;3;0,39600;0,00000;-1,23;RESO cliente;",
                         "08/01/2024;Z4;Z;L1;BIONDA;12,00;sfuso;0;0,000;0;0,00000;50,00000;0,00;SCARTO rotto;",
                         "09/01/2024;I5;S;L1;BIONDA;12,01;Fusto;1;20,000;-20;-2,40000;0,00000;0,00;travaso in tank;",
                         "09/01/2024;K6;C;L1;BIONDA;12,01;Tank;1;20,000;20;2,40000;0,00000;0,00;travaso in tank;"}));

    ASSERT_EQ(d.pages.size(), 1u);
    const prints::ReportPage& page = d.pages[0];
    // The print keeps decimals that the CSV rounds to a fixed width: -3,3 litres against -3, and
    // plato 12,0005 against 12,00. For a bulk row it also writes "sfuso" in the unit volume
    // column, where the CSV has 0,000.
    EXPECT_EQ(LineOf(page, QStringLiteral("S2")), (QStringList{"06/01/2024", "S2", "S", "L1", "BIONDA", "12", "Bottiglie", "10", "0,33", "-3,3",
                                     "-0,396", "0", "1,23", "cliente"}));
    EXPECT_EQ(LineOf(page, QStringLiteral("SCARTO rotto")), (QStringList{"08/01/2024", "Z4", "Z", "L1", "BIONDA", "12,0005", "sfuso", "0", "sfuso", "0", "0",
                                      "50", "0,00", "SCARTO rotto"}));
    EXPECT_NE(page.findText(QStringLiteral(
                  "Ricerche nel registro di carico e scarico condizionamenti dal 06/01/2024 al 09/01/2024 (Tutti)")),
              nullptr);
}

TEST(PackagedSearch, TheTotalsLineAddsTheSignedFiguresInBold)
{
    TestContext t;
    WriteRegisters(t);
    // S2 and R3 cancel out, which leaves E9: containers -10 + 10 - 5 = -5, litres -3.3 + 3.3 - 10
    // = -10, excise 1.23 - 1.23 + 2 = 2,00. Containers are therefore signed in the total although
    // the rows show them unsigned.
    EXPECT_EQ(Totals(Search(t, {.kind = 4}, Range())), (QStringList{"-5", "-10", "-1,4", "0", "2,00"}));
}

// Degrees typed with decimals are compared at 5 decimals, so 12,001 and 11,999 are a thousandth
// away from 12 and stay out; only waste rows add to the waste total, whatever litres of waste
// another row holds.
TEST(PackagedSearch, ThePlatoFilterOnItsLimitAndTheWasteTotal)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "CND",
                  {Make({.number = 1, .date = "05/01/2024", .type = "C", .label = "AT12", .plato = 12}),
                   Make({.number = 2, .date = "05/01/2024", .type = "C", .label = "ABOVE", .plato = 12.001}),
                   Make({.number = 3, .date = "05/01/2024", .type = "C", .label = "BELOW", .plato = 11.999}),
                   Make({.number = 4, .date = "05/01/2024", .type = "C", .label = "NEAR", .plato = 11.9995}),
                   Make({.number = 5, .date = "06/01/2024", .type = "S", .label = "SALE", .plato = 12, .waste = 2}),
                   Make({.number = 6, .date = "07/01/2024", .type = "Z", .label = "WASTE", .plato = 12, .waste = 5})});
    // NEAR, at 11.9995, is half a thousandth from 12 and stays in.
    const prints::ReportDocument d = Search(t, {.plato = 12}, Range("01/01/2024", "31/01/2024"));
    EXPECT_EQ(Listed(t.ctx.TempFolder / "R.CSV"), (QStringList{"AT12", "NEAR", "SALE", "WASTE"}));
    // Index 3 is the waste. SALE is listed with 2 litres of waste, but the total is 5 and not 7.
    EXPECT_EQ(Totals(d).value(3), QStringLiteral("5"));
}

TEST(PackagedSearch, ARangeOverTwoYearsListsDecemberBeforeJanuaryAndCreatesAMissingYear)
{
    TestContext t;
    WriteRegisters(t);
    // This range touches three registers, and 2022 has none yet: the search has to create it and
    // carry on to the following years.
    Search(t, {.kind = 1}, Range("15/12/2022", "15/01/2024"));
    EXPECT_EQ(Listed(t.ctx.TempFolder / "R.CSV"), (QStringList{"P23", "P1"}));
    EXPECT_TRUE(std::filesystem::exists(t.registers("2022.CND")));
}

TEST(PackagedSearch, AContainerTypeOutsideTheKnownOnesPrintsNoName)
{
    MovementRecord odd = Make({.number = 1, .date = "05/01/2024", .type = "C", .label = "X", .container = 9});
    store::TrimMovement(odd);
    // The row is built directly, without a register or a search. In Qt a null QString equals an
    // empty one, so either passes.
    EXPECT_EQ(BuildPackagedRow(odd).container, QString());
}

// ---- The screen --------------------------------------------------------------------------------

class PackagedScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The registers and the measurer have to be in place before the screen is shown and used.
        WriteRegisters(t);
        screen.measurer = &measurer;
        reports_testing::ShowActive(screen);
    }

    // The order matters: the screen is built on t.ctx and points to measurer, so it is declared
    // last and destroyed first.
    TestContext t;
    testing_support::FakeMeasurer measurer;
    TFRIC_CONDIZIONAMENTI screen{t.ctx};
};

TEST_F(PackagedScreenTest, ShowingProposesThisYearUpToTodayAndClearsTheFreeFilters)
{
    EXPECT_EQ(screen.objectName(), QStringLiteral("FRIC_CONDIZIONAMENTI"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Ricerca nel registro di carico e scarico prodotti condizionati"));
    // The test context's today is 15/03/2024, and the proposed start is the first day of that
    // year.
    EXPECT_EQ(screen.fromField()->text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(screen.toField()->text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(QApplication::focusWidget(), screen.fromField());
    EXPECT_FALSE(screen.BAPRI->isVisibleTo(&screen));
    EXPECT_EQ(t.ctx.ModeLetter, QStringLiteral("5"));
    EXPECT_EQ(screen.rtipoGroup->checkedId(), 0);
    EXPECT_EQ(screen.inizioGroup->checkedId(), kAllContainers);
}

// The filters are narrow and the caption long: the title bar showed "Ricerca nel registro di...o
// prodotti condizionati".
TEST_F(PackagedScreenTest, TheWholeCaptionFitsInTheTitleBar)
{
    QFont title = screen.font();
    title.setBold(true);
    // Measured in bold, with 100 pixels to spare beside the text.
    EXPECT_GE(screen.width(), QFontMetrics(title).horizontalAdvance(screen.windowTitle()) + 100);
}

TEST_F(PackagedScreenTest, AnInvalidDateClickedGivesNoReportAndTheFocusBack)
{
    struct Case {
        const char* from;
        const char* to;
        bool fromFaulty;
    };
    // In turn: a day that does not exist, a year too early, a year too late, and two valid dates
    // in the wrong order. The last one counts against the second field.
    for (const Case& c : {Case{"32/01/2024", "15/03/2024", true}, Case{"01/01/1999", "15/03/2024", true},
                          Case{"01/01/2024", "01/01/2101", false}, Case{"01/02/2024", "15/01/2024", false}}) {
        // The focus is first parked on another button. click() does not move it, so finding it in
        // a date field proves that the check put it there.
        screen.BABBANDONA->setFocus();
        screen.fromField()->setText(QString::fromLatin1(c.from));
        screen.toField()->setText(QString::fromLatin1(c.to));
        screen.BCONF->click();
        EXPECT_TRUE(t.preview.shown.empty()) << c.from << " " << c.to;
        EXPECT_EQ(QApplication::focusWidget(), c.fromFaulty ? screen.fromField() : screen.toField()) << c.from;
    }
    EXPECT_TRUE(t.prompt.shown().empty()) << "the dates are checked silently";
}

TEST_F(PackagedScreenTest, ConfirmingPreviewsWritesTheCopyAndClearsOnlyTheFreeFilters)
{
    screen.fromField()->setText(QStringLiteral("15/12/2023"));
    screen.toField()->setText(QStringLiteral("15/01/2024"));
    // The button ids are the values of PackagedFilters::kind; 4 means sales and returns.
    screen.rtipoGroup->button(4)->setChecked(true);
    screen.GRAREA->setText(QStringLiteral("12"));
    screen.LMOSTO->setText(QStringLiteral("L1"));
    screen.BCONF->setFocus();
    const auto csv = t.ctx.TempFolder / "RICERCA_CONDIZIONATI.CSV";
    EXPECT_EQ(screen.lfile->text(), prints::CsvSavedText(csv)) << "named as soon as CONFERMA is entered";
    screen.BCONF->click();
    QApplication::processEvents(); // the layout makes room for the line naming the copy
    EXPECT_GE(screen.lfile->width(), screen.lfile->sizeHint().width()) << "the whole path is shown";
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, prints::Orientation::Landscape);
    EXPECT_EQ(Listed(csv), (QStringList{"S2", "R3"}));
    EXPECT_TRUE(screen.BAPRI->isVisibleTo(&screen));
    EXPECT_TRUE(screen.LMOSTO->text().isEmpty());
    EXPECT_EQ(screen.GRAREA->text(), QStringLiteral("12"));
    EXPECT_EQ(screen.rtipoGroup->checkedId(), 4);
    EXPECT_EQ(screen.fromField()->text(), QStringLiteral("15/12/2023"));
    EXPECT_EQ(QApplication::focusWidget(), screen.fromField());

    // The lot was cleared by the first run, so this one searches without it.
    screen.BCONF->click(); // a second report of the same showing runs
    EXPECT_EQ(t.preview.shown.size(), 2u);
    screen.BAPRI->click();
    EXPECT_EQ(t.launcher.calls().size(), 1u);
}

// The buttons are made before the filters: Enter went from the dates straight to CONFERMA and the
// filters could not be reached from the keyboard. From the first date to CONFERMA by Enter alone,
// through every filter, a lot typed in small letters on the way.
TEST_F(PackagedScreenTest, EnterGoesThroughEveryFilterToConfirm)
{
    ASSERT_EQ(QApplication::focusWidget(), screen.fromField());
    // One Enter for each date. A group of buttons is a single stop, on its checked button.
    ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("\r\r")));
    EXPECT_EQ(QApplication::focusWidget(), screen.rtipoGroup->checkedButton());
    ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("\r\r")));
    EXPECT_EQ(QApplication::focusWidget(), screen.LMOSTO);
    // The search must find lot L2 from "l2", so the letters are raised on the way; E9 is the one
    // row with that lot.
    ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("l2\r")));
    EXPECT_EQ(QApplication::focusWidget(), screen.inizioGroup->checkedButton());
    ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("\r\r\r")));
    EXPECT_EQ(QApplication::focusWidget(), screen.BCONF);
    ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("\r")));
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(Listed(t.ctx.TempFolder / "RICERCA_CONDIZIONATI.CSV"), (QStringList{"E9"}));
}

TEST_F(PackagedScreenTest, AClickWhileTheReportRunsDoesNothing)
{
    // The click comes from inside the preview, while the first click is still being handled. If it
    // were obeyed, each preview would open another without end.
    t.preview.onShow = [this](const prints::ReportDocument&) { screen.BCONF->click(); };
    screen.BCONF->click();
    EXPECT_EQ(t.preview.shown.size(), 1u);
}

TEST_F(PackagedScreenTest, AfterAnInputOutputErrorConfermaWorksAgain)
{
    const auto csv = t.ctx.TempFolder / "RICERCA_CONDIZIONATI.CSV";
    // A directory with the name of the CSV makes it impossible to write the file. The entry inside
    // keeps it from being removed as an empty directory.
    std::filesystem::create_directories(csv / "busy");
    screen.BCONF->click();
    EXPECT_TRUE(t.preview.shown.empty());
    ASSERT_EQ(t.prompt.messages().size(), 1);
    std::filesystem::remove_all(csv);
    // Works only if the failed run also released whatever makes the screen ignore clicks during a
    // report.
    screen.BCONF->click();
    EXPECT_EQ(t.preview.shown.size(), 1u);
}

TEST_F(PackagedScreenTest, TheBeerTypeMustBeARecipeAndTheListPicksOne)
{
    testing_support::writeBeerTypes(t.ctx, {{1, "AMBRATA", 0, 0, {}}, {2, "BIONDA", 0, 0, {}}});
    screen.TBIRRA->setText(QStringLiteral("ROSSA"));
    // The exit handler is called directly, with no focus change. A name that is not among the
    // recipes empties the field.
    screen.TBIRRAExit();
    EXPECT_TRUE(screen.TBIRRA->text().isEmpty());
    screen.TBIRRA->setText(QStringLiteral("BIONDA"));
    screen.TBIRRAExit();
    EXPECT_EQ(screen.TBIRRA->text(), QStringLiteral("BIONDA"));

    // The action plays the user in the list window: choice 1 is the first recipe, AMBRATA, which
    // replaces the BIONDA left in the field.
    t.screens.actions[QStringLiteral("TFLISTVIEW")] = [this] { t.ctx.ListChoice = 1; };
    screen.BTBIRRA->click();
    EXPECT_EQ(screen.TBIRRA->text(), QStringLiteral("AMBRATA"));
    EXPECT_EQ(t.ctx.TableName, QStringLiteral("PRAZ"));
    EXPECT_EQ(QApplication::focusWidget(), screen.TBIRRA);
}

TEST_F(PackagedScreenTest, TheLotListOffersTheLotsBrewedUpToTheToDate)
{
    writeRegister(t.ctx, "2024", "CTT",
                  {testing_support::movement(1, "10/01/2024", "C", [](MovementRecord& m) { m.LMOSTO = "L7"; }),
                   testing_support::movement(2, "11/01/2024", "C", [](MovementRecord& m) { m.LMOSTO = "L8"; })});
    // The action runs when the list opens, so the mode letter is checked at that moment. Record 2
    // is lot L8; if the list never opened, no record would be chosen and the last check would
    // fail.
    t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [this] {
        EXPECT_EQ(t.ctx.ModeLetter, QStringLiteral("5"));
        t.ctx.ChosenRecordNo = 2;
    };
    screen.BLMOSTO->click();
    EXPECT_EQ(screen.LMOSTO->text(), QStringLiteral("L8"));
}

} // namespace
