/*
 * Runs the excise search over small registers written for each test and checks the CSV copy and
 * the drawn pages. Records are built in memory, written as the 2024 DER register, then searched by
 * kind and period range; one run both draws the document and writes the CSV, so a test can read
 * either. The first test checks typed text alone, with no register. The screen tests share a
 * fixture that writes the records before the screen is shown, then set fields, click buttons and
 * read the results from the context's preview, prompt and launcher.
 */
#include "reports/ExciseSearch.h"
#include "reports/TFRICREGDER.h"

#include "prints/FakeMeasurer.h"
#include "reports/ReportsFixtures.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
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

// A record E (excise of a period) or R (late payment) as the customs screens store it.
MovementRecord Excise(int number, const char* kind, const char* period, double excise,
                      const std::function<void(MovementRecord&)>& more = {})
{
    // The callback runs after the common fields are set, so it can add to them or override them.
    // The amount goes into KIWATT for both kinds: a record E shows it as Accise a debito, a record
    // R as Importo interessi.
    return movement(number, "01/01/2024", "", [&](MovementRecord& m) {
        m.RecKind = kind;
        m.CODPAE = period;
        m.LMOSTO = "2024";
        m.KIWATT = excise;
        m.ANNOTA = "nota";
        if (more)
            more(m);
    });
}

// Takes the record by value, changes that copy and returns it, so it can wrap a call to Excise
// inside a list. A record given 15/03/2024 and flow 7 is listed with the flow 0315.C07: month and
// day, then the number in two digits.
MovementRecord Sent(MovementRecord m, const char* date, int flow)
{
    m.FlowDate = day(date);
    m.FlowNumber = flow;
    return m;
}

void WriteExcise(const TestContext& t)
{
    // Several tests count on this exact mix. Records 2 and 3 share period 03, one with state C and
    // one with state R; record 4 is the only one of kind R; record 5 is negative and carries a
    // cancel operation. Adding a record changes expected row lists and CSV line counts further
    // down, including those of the screen tests.
    writeRegister(t.ctx, "2024", "DER",
                  {Sent(Excise(1, "E", "01", 1234.5), "15/03/2024", 7),
                   Excise(2, "E", "03", 100, [](MovementRecord& m) { m.CorrState = "C"; }),
                   Excise(3, "E", "03", 150, [](MovementRecord& m) { m.CorrState = "R"; }),
                   Excise(4, "R", "03", 20,
                          [](MovementRecord& m) {
                              // In a record R these fields hold figures other than litres and
                              // degrees: LITPRE is shown as Importo Magg., GRAPRE as Sanzione
                              // min., RESPRE as %riduz., LITRII as Importo sanzione, GRAREA as
                              // Tasso and INIZIO as GG interessi. The values all differ, so two
                              // swapped columns would show.
                              m.LITPRE = 1500;
                              m.GRAPRE = 25;
                              m.RESPRE = 90;
                              m.LITRII = 45.5;
                              m.GRAREA = 2.5;
                              m.INIZIO = 12;
                          }),
                   Excise(5, "E", "11", -12.5, [](MovementRecord& m) { m.FlowOp = "C"; }),
                   Excise(6, "E", "21", 200), Excise(7, "E", "22", 300)});
}

ExciseQuery Query(int from, int to, bool late = false)
{
    return {2024, from, to, late};
}

prints::ReportDocument Search(const TestContext& t, const ExciseQuery& q, const std::filesystem::path& csv)
{
    return Generate([&](prints::ReportCanvas& canvas) {
        PrintExciseSearch(canvas, t.ctx.RegistersFolder, q, QStringLiteral("TITOLO"), csv);
    });
}

// The period cells listed, in order.
QStringList Periods(const std::filesystem::path& csv)
{
    QStringList out;
    const QStringList lines = CsvLines(csv);
    for (qsizetype i = 1; i < lines.size(); ++i)
        out << lines[i].section(u';', 0, 0);
    return out;
}

TEST(ExciseSearchChecks, EachFaultSendsTheFocusToItsField)
{
    struct Case {
        const char* year;
        const char* from;
        const char* to;
        ExciseField fault;
    };
    // The years 1999 and 2101 fail while 2000 and 2100 pass, so both ends of the range are valid;
    // the row for 2100 shows it by reaching the fault of its from-period. The two periods are not
    // treated alike: an empty from-period is accepted, an empty to-period is a fault. A reversed
    // range such as 05 to 03 is blamed on the from-period.
    for (const Case& c : {Case{"1999", "01", "22", ExciseField::Year}, Case{"2101", "01", "22", ExciseField::Year},
                          Case{"", "01", "22", ExciseField::Year}, Case{"20a4", "01", "22", ExciseField::Year},
                          Case{"2024", "01", "23", ExciseField::ToPeriod},
                          Case{"2024", "01", "", ExciseField::ToPeriod},
                          Case{"2024", "05", "03", ExciseField::FromPeriod},
                          Case{"2024", "", "22", ExciseField::None}, Case{"2000", "21", "21", ExciseField::None},
                          Case{"2100", "30", "22", ExciseField::FromPeriod}}) {
        const ExciseCheck check = CheckExciseSearch(QString::fromLatin1(c.year), QString::fromLatin1(c.from),
                                                    QString::fromLatin1(c.to), false);
        EXPECT_EQ(check.fault, c.fault) << c.year << " " << c.from << " " << c.to;
    }
    const ExciseCheck check = CheckExciseSearch(QStringLiteral("2024"), QStringLiteral("03"), QStringLiteral("11"), true);
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(check.query.year, 2024);
    EXPECT_EQ(check.query.fromPeriod, 3);
    EXPECT_EQ(check.query.toPeriod, 11);
    EXPECT_EQ(check.query.kind(), QStringLiteral("R"));
}

TEST(ExciseSearch, PeriodRangesPickTheRecordsOfTheChosenKindOnly)
{
    TestContext t;
    WriteExcise(t);
    const auto csv = t.ctx.TempFolder / "RICERCA_E.CSV";
    struct Case {
        int from;
        int to;
        bool late;
        QStringList periods;
    };
    // Both ends of a range are included: 22 to 22 finds period 22, and 3 to 3 finds both E records
    // of 03. The late flag replaces the kind instead of widening it, so 1 to 22 with it set gives
    // the one R record and none of the six E records.
    for (const Case& c : {Case{1, 22, false, {"01/2024", "03/2024", "03/2024", "11/2024", "21/2024", "22/2024"}},
                          Case{12, 20, false, {}}, Case{21, 22, false, {"21/2024", "22/2024"}},
                          Case{22, 22, false, {"22/2024"}}, Case{3, 3, false, {"03/2024", "03/2024"}},
                          Case{1, 22, true, {"03/2024"}}, Case{4, 22, true, {}}}) {
        // The same CSV path serves every case, so a run has to replace the earlier copy; rows left
        // from the case before would break the comparison.
        Search(t, Query(c.from, c.to, c.late), csv);
        EXPECT_EQ(Periods(csv), c.periods) << c.from << "-" << c.to << (c.late ? " R" : " E");
    }
}

TEST(ExciseSearch, RecordsEShowTheirAmountChapterAndFlowInPrintAndCsv)
{
    TestContext t;
    WriteExcise(t);
    const auto csv = t.ctx.TempFolder / "RICERCA_E.CSV";
    const prints::ReportDocument d = Search(t, Query(1, 11), csv);
    // Periods 21 and 22 fall outside 1 to 11, which leaves four rows. A record without a flow
    // shows a single blank in Flusso. T. shows the flow operation and S. the correction state, so
    // the C of record 5 stands one column before the C of record 2.
    EXPECT_EQ(CsvLines(csv), (QStringList{"Periodo;Accise a debito;Capitolo;Flusso;T.;S.;Note;",
                                          "01/2024;1.234,50;1402;0315.C07;;;nota;",
                                          "03/2024;100,00;1402; ;;C;nota;", "03/2024;150,00;1402; ;;R;nota;",
                                          "11/2024;-12,50;1402; ;C;;nota;"}));
    const prints::ReportPage& page = d.pages.at(0);
    EXPECT_EQ(LineOf(page, QStringLiteral("01/2024")), (QStringList{"01/2024", "1.234,50", "1402", "0315.C07"}));
    // The first row stands one line below the heading's rule at 6.1 line heights.
    const double LH = 10.0 / 32;
    EXPECT_DOUBLE_EQ(page.findText(QStringLiteral("01/2024"))->y, 7 * LH);
    EXPECT_DOUBLE_EQ(page.findText(QStringLiteral("Accise a debito"))->y, 5.8 * LH);
    EXPECT_NE(page.findText(QStringLiteral("TITOLO")), nullptr);
}

TEST(ExciseSearch, RecordsRShowTheirFiguresAndAMissingYearIsCreatedEmpty)
{
    TestContext t;
    WriteExcise(t);
    const auto csv = t.ctx.TempFolder / "RICERCA_R.CSV";
    const prints::ReportDocument d = Search(t, Query(1, 22, true), csv);
    EXPECT_EQ(CsvLines(csv),
              (QStringList{"Periodo;Importo Magg.;Sanzione min.;%riduz.;Importo sanzione;Tasso;GG interessi;"
                           "Importo interessi;Capitolo;Flusso;T.;S.;Note;",
                           "03/2024;1.500,00;25,00;90,00;45,50;2,50;12;20,00;1402; ;;;nota;"}));
    EXPECT_EQ(LineOf(d.pages.at(0), QStringLiteral("03/2024")),
              (QStringList{"03/2024", "1.500,00", "25,00", "90,00", "45,50", "2,50", "12", "20,00", "1402", " "}));

    // WriteExcise fills 2024 alone, so 2023 has no register when this search starts. The search
    // creates it and finds nothing; the CSV, which held a record R a moment ago, is down to its
    // heading line.
    const ExciseQuery other{2023, 1, 22, false};
    Generate([&](prints::ReportCanvas& canvas) { PrintExciseSearch(canvas, t.ctx.RegistersFolder, other, {}, csv); });
    EXPECT_TRUE(std::filesystem::exists(t.registers("2023.DER")));
    EXPECT_EQ(CsvLines(csv).size(), 1);
}

TEST(ExciseSearch, CancelledRecordsAndCancelOperationsAreStruckOutOnEveryPage)
{
    TestContext t;
    std::vector<MovementRecord> records;
    // Enough struck rows to go on to a second page, where the page's fonts must not clear it.
    for (int i = 1; i <= 40; ++i)
        records.push_back(Excise(i, "E", "01", i, [](MovementRecord& m) { m.CorrState = "C"; }));
    // These two sit in period 02 so that the text 01/2024 still matches exactly the forty rows
    // above. Record 41 is struck because of its flow operation; record 42 must stay plain although
    // it also has a correction state.
    records.push_back(Excise(41, "E", "02", 41, [](MovementRecord& m) { m.FlowOp = "C"; }));
    records.push_back(Excise(42, "E", "02", 42, [](MovementRecord& m) { m.CorrState = "R"; }));
    writeRegister(t.ctx, "2024", "DER", records);
    const prints::ReportDocument d = Search(t, Query(1, 22), t.ctx.TempFolder / "RICERCA_E.CSV");
    ASSERT_GE(d.pages.size(), 2u);
    int struck = 0;
    for (const prints::ReportPage& page : d.pages) {
        EXPECT_FALSE(page.findText(QStringLiteral("Periodo"))->font.strikeOut) << "headings are never struck";
        EXPECT_FALSE(page.findText(QStringLiteral("TITOLO"))->font.strikeOut);
        for (const prints::DrawOp* op : page.texts())
            if (op->text == QStringLiteral("01/2024")) {
                EXPECT_TRUE(op->font.strikeOut) << "page " << &page - d.pages.data();
                ++struck;
            }
    }
    EXPECT_EQ(struck, 40);
    const prints::ReportPage& last = d.pages.back();
    EXPECT_TRUE(last.findText(QStringLiteral("41,00"))->font.strikeOut) << "a cancel operation";
    EXPECT_FALSE(last.findText(QStringLiteral("42,00"))->font.strikeOut) << "the replacement";
    EXPECT_FALSE(last.findText(QStringLiteral("42,00"))->font.bold);
}

// ---- The screen ----------------------------------------------------------------------------------

void Type(QWidget* field, const QString& text)
{
    // Each character is sent as its own key press straight to the field, so the field's input
    // rules apply to it; setText would bypass a validator. The key code is 0, and the text alone
    // says which character it is.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// Members are built in the order declared and destroyed in reverse, so the context and the
// measurer, which are handed to the screen, outlive it. The measurer is set before the screen is
// shown.
class ExciseScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        WriteExcise(t);
        screen.measurer = &measurer;
        reports_testing::ShowActive(screen);
    }

    TestContext t;
    testing_support::FakeMeasurer measurer;
    TFRICREGDER screen{t.ctx};
};

TEST_F(ExciseScreenTest, ShowingProposesThisYearAndEveryPeriod)
{
    EXPECT_EQ(screen.objectName(), QStringLiteral("FRICREGDER"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Ricerca nei registri dei tributi"));
    EXPECT_EQ(screen.LANNO->text(), QStringLiteral("2024"));
    EXPECT_EQ(screen.MDADA->text(), QStringLiteral("01"));
    EXPECT_EQ(screen.MDAAL->text(), QStringLiteral("22"));
    EXPECT_EQ(screen.rregistriGroup->checkedId(), 0);
    EXPECT_EQ(QApplication::focusWidget(), screen.MDADA);
    EXPECT_FALSE(screen.BAPRI->isVisibleTo(&screen));

    screen.LANNO->clear();
    Type(screen.LANNO, QStringLiteral("2a0-25"));
    EXPECT_EQ(screen.LANNO->text(), QStringLiteral("2025")) << "only digits, at most four";
}

TEST_F(ExciseScreenTest, AFaultyYearOrPeriodGivesNoReportAndTheFocusBack)
{
    // Focus is first parked on BABBANDONA, so finding it on the expected field shows that the
    // confirm moved it there. The cases run on one screen, so an unwanted preview from an earlier
    // one would still be seen.
    const auto check = [&](const char* year, const char* from, const char* to, QLineEdit* expected) {
        screen.BABBANDONA->setFocus();
        screen.LANNO->setText(QString::fromLatin1(year));
        screen.MDADA->setText(QString::fromLatin1(from));
        screen.MDAAL->setText(QString::fromLatin1(to));
        screen.BCONF->click();
        EXPECT_TRUE(t.preview.shown.empty()) << year << " " << from << " " << to;
        EXPECT_EQ(QApplication::focusWidget(), expected) << year << " " << from << " " << to;
    };
    check("1999", "01", "22", screen.LANNO);
    check("2024", "01", "23", screen.MDAAL);
    check("2024", "05", "03", screen.MDADA);
    EXPECT_TRUE(t.prompt.shown().empty()) << "checked silently";
    EXPECT_EQ(t.ctx.ChosenYear, QStringLiteral("2024")) << "a good year is kept even when a period is faulty";
}

TEST_F(ExciseScreenTest, ConfirmingPreviewsTheChosenKindWithItsCopyAndTitle)
{
    screen.LANNO->setText(QStringLiteral("2024"));
    screen.MDADA->setText(QStringLiteral("03"));
    screen.MDAAL->setText(QStringLiteral("11"));
    screen.rregistriGroup->button(1)->setChecked(true);
    screen.BCONF->setFocus();
    const auto csv = t.ctx.TempFolder / "RICERCA_R.CSV";
    EXPECT_EQ(screen.lfile->text(), prints::CsvSavedText(csv));
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 1u);
    EXPECT_EQ(t.preview.shown[0].job.format.orientation, prints::Orientation::Landscape);
    EXPECT_NE(t.preview.shown[0].pages.at(0).findText(QStringLiteral("Registro ravvedimenti dal 03/2024  al 11/2024")),
              nullptr);
    EXPECT_EQ(CsvLines(csv).size(), 2);
    EXPECT_EQ(t.ctx.ChosenYear, QStringLiteral("2024"));
    EXPECT_TRUE(screen.BAPRI->isVisibleTo(&screen));
    EXPECT_EQ(QApplication::focusWidget(), screen.MDADA);

    // The periods are not typed again: the second report relies on the fields keeping 03 and 11
    // after the first. Its CSV has four lines: the heading, two records of 03 and the one of 11.
    screen.rregistriGroup->button(0)->setChecked(true);
    screen.BCONF->click();
    ASSERT_EQ(t.preview.shown.size(), 2u);
    EXPECT_EQ(CsvLines(t.ctx.TempFolder / "RICERCA_E.CSV").size(), 4);
    EXPECT_NE(t.preview.shown[1].pages.at(0).findText(QStringLiteral("Registro accise dal 03/2024  al 11/2024")), nullptr);
    screen.BAPRI->click();
    EXPECT_EQ(t.launcher.calls().size(), 1u);
}

} // namespace
