/*
 * Checks the search reports over the wort registers and the two screens that start them.
 * WriteRegisters lays down two years of brews and sanitisations, Range turns typed dates into the
 * range the print functions take, and the result is read back from the CSV copy and from the texts
 * drawn on the page. The screen tests fill the fields, click BCONF and look at what reached the
 * preview of the TestContext. The expected texts depend on the fixed values set in Brew and
 * Sanitisation, so a change there reaches several tests.
 */
#include "reports/WortSearch.h"
#include "reports/TFRICREGC.h"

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
using testing_support::movement;
using testing_support::TestContext;
using testing_support::writeRegister;

// A brew with a value in each printed column. Only number, date, lot, litres and beer vary; the
// litres are independent of the meter readings 100 and 1100, which stay the same.
MovementRecord Brew(int number, const char* date, const char* lot, double litres, const char* beer = "BIONDA")
{
    return movement(number, date, "C", [&](MovementRecord& m) {
        m.NUMDOC = std::to_string(number);
        m.LMOSTO = lot;
        m.TBIRRA = beer;
        // Dates are day counts, so a brew of 01/12/2023 gets the planned date 29/11/2023.
        m.DATPRE = testing_support::day(date) - 2;
        m.LITPRE = 1000;
        m.GRAPRE = 12.5;
        m.RESPRE = 80.25;
        m.INIZIO = 100;
        m.FINALE = 1100;
        m.LITRII = litres;
        m.GRAREA = 12.3;
        m.ANNOTA = "cotta";
    });
}

// The final reading follows from the water: 300 litres give 1100 - 1400. The reading drops a
// fraction of a litre, while LITRII keeps it.
MovementRecord Sanitisation(int number, const char* date, double water)
{
    return movement(number, date, "S", [&](MovementRecord& m) {
        m.INIZIO = 1100;
        m.FINALE = 1100 + static_cast<int>(water);
        m.LITRII = water;
        m.ANNOTA = "lavaggio tini";
    });
}

void WriteRegisters(const TestContext& t)
{
    // Six decimals make rounding visible: 900.123456 is expected as 900,12346.
    writeRegister(t.ctx, "2023", "CTT", {Brew(1, "01/12/2023", "L1", 900.123456), Sanitisation(2, "02/12/2023", 300)});
    // Numbers start again at 1 in the new year. The sanitisation of 01/02/2024 lies after the
    // to-date of 31/01/2024 used below and must stay out of rows and totals.
    writeRegister(t.ctx, "2024", "CTT",
                  {Brew(1, "10/01/2024", "L2", 1000, "AMBRATA"), Sanitisation(2, "11/01/2024", 200),
                   Sanitisation(3, "01/02/2024", 50)});
}

// Takes the range without asking whether the check succeeded, so callers must pass two valid dates
// in the right order.
DateRange Range(const char* from, const char* to)
{
    return CheckSearchDates(QString::fromLatin1(from), QString::fromLatin1(to)).range;
}



TEST(BrewSearch, BrewsAndSanitisationsInFileOrderWithTheTotalOfTheBrewsOnly)
{
    TestContext t;
    WriteRegisters(t);
    const auto csv = t.ctx.TempFolder / "RICERCA_T.CSV";
    const prints::ReportDocument d = Generate([&](prints::ReportCanvas& canvas) {
        PrintBrewSearch(canvas, t.ctx.RegistersFolder, {.withSanitisations = true}, Range("01/12/2023", "31/01/2024"),
                        QStringLiteral("Ricerca Produzioni e lavaggi dal 01/12/2023 al 31/01/2024"), csv);
    });
    // The copy writes quantities with a fixed number of decimals and no thousands separator, as in
    // 1000,00000. A sanitisation keeps its place among the brews and leaves the columns it has no
    // value for empty, so the number of fields stays the same.
    EXPECT_EQ(CsvLines(csv),
              (QStringList{"Data prod.;n. cotta;Ricetta Birra;Data prev.;Lt prev.;Pl.prev.;Resa;Misuratore;Lt cotta;"
                           "Pl. reale;Lotto;Note;",
                           "01/12/2023;1;BIONDA;29/11/2023;1000,00000;12,50;80,25000;100 - 1100;900,12346;12,30;L1;cotta;",
                           "02/12/2023;;lavaggio;;;;;1100 - 1400;;;;lavaggio tini;",
                           "10/01/2024;1;AMBRATA;08/01/2024;1000,00000;12,50;80,25000;100 - 1100;1000,00000;12,30;L2;cotta;",
                           "11/01/2024;;lavaggio;;;;;1100 - 1300;;;;lavaggio tini;"}));
    const prints::ReportPage& page = d.pages.at(0);
    // LineOf collects the texts at the same height. Only four come back, since the empty columns
    // of a sanitisation put no text on the page.
    EXPECT_EQ(LineOf(page, QStringLiteral("02/12/2023")),
              (QStringList{"02/12/2023", "lavaggio", "1100 - 1400", "lavaggio tini"}));
    // The page shows the same values as the copy in another form: 1.000 for 1000,00000 and 12,5
    // for 12,50.
    EXPECT_EQ(LineOf(page, QStringLiteral("01/12/2023")),
              (QStringList{"01/12/2023", "1", "BIONDA", "29/11/2023", "1.000", "12,5", "80,25", "100 - 1100",
                           "900,12346", "12,3", "L1", "cotta"}));
    // 900.123456 + 1000 litres of the two brews. With the 300 and 200 litres of water the total
    // would be 2.400,12346.
    const prints::DrawOp* total = page.findText(QStringLiteral("1.900,12346"));
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->font.bold);
    EXPECT_NE(page.findText(QStringLiteral("Ricerca Produzioni e lavaggi dal 01/12/2023 al 31/01/2024")), nullptr);
}

TEST(BrewSearch, TheBrewsOnlyModeFiltersByLotAndBeerType)
{
    TestContext t;
    WriteRegisters(t);
    const auto csv = t.ctx.TempFolder / "RICERCA_P.CSV";
    struct Case {
        BrewFilters filters;
        QStringList dates;
    };
    // An empty filter lets all brews through, and two filters must both match: L2 is an AMBRATA,
    // so L2 with BIONDA finds nothing. Sanitisations are not asked for and must not appear in any
    // case.
    for (const Case& c : {Case{{}, {"01/12/2023", "10/01/2024"}},
                          Case{{.lot = "L2"}, {"10/01/2024"}},
                          Case{{.beer = "BIONDA"}, {"01/12/2023"}},
                          Case{{.lot = "L2", .beer = "BIONDA"}, {}}}) {
        // Each case writes to the same path, so the copy has to be read before the next case
        // replaces it.
        Generate([&](prints::ReportCanvas& canvas) {
            PrintBrewSearch(canvas, t.ctx.RegistersFolder, c.filters, Range("01/12/2023", "31/01/2024"), {}, csv);
        });
        QStringList dates;
        // Skips the header line and keeps the first field, the date; a search without results
        // leaves the list empty.
        for (const QString& line : CsvLines(csv).mid(1))
            dates << line.section(u';', 0, 0);
        EXPECT_EQ(dates, c.dates) << c.filters.lot.toStdString() << c.filters.beer.toStdString();
    }
}

TEST(SanitisationSearch, ATotalAfterEachYearRunsOverTheYears)
{
    TestContext t;
    WriteRegisters(t);
    const auto csv = t.ctx.TempFolder / "RICERCA_L.CSV";
    const prints::ReportDocument d = Generate(
        [&](prints::ReportCanvas& canvas) {
            PrintSanitisationSearch(canvas, t.ctx.RegistersFolder, Range("01/12/2023", "31/01/2024"),
                                    QStringLiteral("Ricerca Lavaggi"), csv);
        },
        prints::Orientation::Portrait);
    // The yearly totals are printed only; the copy holds the header and the rows.
    EXPECT_EQ(CsvLines(csv), (QStringList{"Data lavag.;Iniziale;Finale;litri acqua;NOTE;",
                                          "02/12/2023;1100;1400;300;lavaggio tini;",
                                          "11/01/2024;1100;1300;200;lavaggio tini;"}));
    // The check works on drawing order: the total of a year has to come after its last row and
    // before the first row of the next year.
    QStringList texts = d.pages.at(0).textList();
    const qsizetype december = texts.indexOf(QStringLiteral("02/12/2023"));
    const qsizetype january = texts.indexOf(QStringLiteral("11/01/2024"));
    ASSERT_GE(december, 0);
    ASSERT_GT(january, december);
    // Four texts are drawn from the date on, then the label of the total and its value.
    EXPECT_EQ(texts.mid(december + 4, 2), (QStringList{"Totali litri d'acqua utilizzati", "300"}));
    // The total is not reset at the new year: 300 + 200 = 500.
    EXPECT_EQ(texts.mid(january + 4, 2), (QStringList{"Totali litri d'acqua utilizzati", "500"}));
    const prints::DrawOp* title = d.pages[0].findText(QStringLiteral("Ricerca Lavaggi"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font.size, 10);
}

TEST(SanitisationSearch, TheFromDateKeepsATenthOfADayAndTheToDateNone)
{
    TestContext t;
    // One sanitisation on each limit and one a day outside each, with different litres.
    writeRegister(t.ctx, "2024", "CTT",
                  {Sanitisation(1, "09/01/2024", 1), Sanitisation(2, "10/01/2024", 2), Sanitisation(3, "20/01/2024", 3),
                   Sanitisation(4, "21/01/2024", 4)});
    const auto csv = t.ctx.TempFolder / "RICERCA_L.CSV";
    // The record of 10/01 now lies 0.05 days before the start and is still taken, while the one of
    // 09/01 lies 1.05 days before it and is not.
    DateRange range = Range("10/01/2024", "20/01/2024");
    range.from += 0.05; // a from-date with a time of day still takes that day's sanitisation
    Generate([&](prints::ReportCanvas& canvas) { PrintSanitisationSearch(canvas, t.ctx.RegistersFolder, range, {}, csv); });
    const QStringList lines = CsvLines(csv);
    // The header and two rows: the to-date itself is included and the day after is not.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10/01/2024")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("20/01/2024")));
}

// ---- The screens -------------------------------------------------------------------------------

TEST(WortSearchScreens, EachModeHasItsCaptionFieldsAndCsvCopy)
{
    TestContext t;
    WriteRegisters(t);
    // Declared before the screens, which hold a pointer to it, so that it is destroyed after them.
    testing_support::FakeMeasurer measurer;
    TFRICREGC brews(t.ctx);
    TFRICREGL sanitisations(t.ctx);
    struct Case {
        const char* mode;
        SearchScreen* screen;
        const char* caption;
        bool filters;
        const char* csv;
    };
    // One screen object serves both P and T, so the second case also proves that the filters shown
    // for P are hidden again for T.
    for (const Case& c : {Case{"P", &brews, "Ricerca Produzioni", true, "RICERCA_P.CSV"},
                          Case{"T", &brews, "Ricerca Produzioni e lavaggi", false, "RICERCA_T.CSV"},
                          Case{"L", &sanitisations, "Ricerca Lavaggi", false, "RICERCA_L.CSV"}}) {
        // The mode must be set before show(), which is when the caption and the fields are
        // expected to follow it.
        t.ctx.ModeLetter = QString::fromLatin1(c.mode);
        c.screen->measurer = &measurer;
        c.screen->show();
        EXPECT_EQ(c.screen->windowTitle(), QString::fromLatin1(c.caption));
        if (c.screen == &brews) {
            // isVisibleTo tells whether the field itself is hidden, whatever the state of the
            // window.
            EXPECT_EQ(brews.TBIRRA->isVisibleTo(&brews), c.filters) << c.mode;
            EXPECT_EQ(brews.LMOSTO->isVisibleTo(&brews), c.filters) << c.mode;
            EXPECT_EQ(brews.BTBIRRA->isVisibleTo(&brews), c.filters) << c.mode;
        }
        c.screen->fromField()->setText(QStringLiteral("01/12/2023"));
        c.screen->toField()->setText(QStringLiteral("31/01/2024"));
        // The preview list grows over all cases, so each case counts from the number it found.
        const std::size_t before = t.preview.shown.size();
        c.screen->BCONF->click();
        ASSERT_EQ(t.preview.shown.size(), before + 1) << c.mode;
        EXPECT_TRUE(std::filesystem::exists(t.ctx.TempFolder / c.csv)) << c.mode;
        EXPECT_EQ(t.preview.shown.back().job.format.orientation,
                  c.screen == &sanitisations ? prints::Orientation::Portrait : prints::Orientation::Landscape);
        c.screen->BCONF->click(); // the busy flag was given back
        EXPECT_EQ(t.preview.shown.size(), before + 2) << c.mode;
        // Showing a window that is already visible sends no show event, so the screen is hidden
        // before the next case shows it in another mode.
        c.screen->hide();
    }
}

TEST(WortSearchScreens, AfterAReportTheLotAndBeerAreClearedAndTheListPicksABeer)
{
    TestContext t;
    WriteRegisters(t);
    testing_support::writeBeerTypes(t.ctx, {{1, "AMBRATA", 0, 0, {}}});
    testing_support::FakeMeasurer measurer;
    t.ctx.ModeLetter = QStringLiteral("P");
    TFRICREGC screen(t.ctx);
    screen.measurer = &measurer;
    screen.show();
    // Stands in for the user at the list: when that screen is opened, the action leaves choice 1
    // in the context, and the button's handler turns it into the name of beer type 1.
    t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] { t.ctx.ListChoice = 1; };
    screen.BTBIRRA->click();
    EXPECT_EQ(screen.TBIRRA->text(), QStringLiteral("AMBRATA"));
    screen.fromField()->setText(QStringLiteral("01/12/2023"));
    screen.LMOSTO->setText(QStringLiteral("L2"));
    screen.BCONF->click();
    const QStringList lines = CsvLines(t.ctx.TempFolder / "RICERCA_P.CSV");
    // The header and one row. The chosen beer and the typed lot both match only the brew of
    // 10/01/2024.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10/01/2024;1;AMBRATA")));
    // Both filters are emptied once the report is done, so the next search starts without them.
    EXPECT_TRUE(screen.TBIRRA->text().isEmpty());
    EXPECT_TRUE(screen.LMOSTO->text().isEmpty());
}

} // namespace
