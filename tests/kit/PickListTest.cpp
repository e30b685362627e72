/*
 * Drives the pick list dialog over small tables written to a test folder, and checks the layout of
 * its printout. The dialog tests write a structure file and a table file, open the dialog with the
 * table's name in the shared context, act through synthetic mouse and key events, and read the
 * choice back from the context's ListChoice. The layout tests need no dialog: they pass made-up
 * font metrics to the layout function, so each expected position can be worked out by hand. The
 * last tests print to a PDF and inspect it with the poppler command line tools.
 */
#include "kit/FeedList.h"
#include "kit/PickList.h"
#include "kit/TFLISTVIEW.h"
#include "store/Dates.h"
#include "store/RecordFile.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace testing_support;
using kit::FeedList;
using kit::TFLISTVIEW;

namespace {

// ---- Fixtures: tables written through the store ------------------------------------------------

struct Field {
    // Zero-based position, used for both the ST1250 and the INTERI slot of the structure record. A
    // width of 0 keeps the field out of the list.
    int index;
    int width;
};

// Writes the .STR file as a single record numbered 1. The three ST2250 slots carry the table name,
// the window caption and the column titles, the titles joined by semicolons.
void writeStructure(TestContext& t, const std::string& table, const QString& caption, const QString& titles,
                    std::initializer_list<Field> fields)
{
    store::ConfigRecord s;
    store::InitConfigRecord(s);
    s.Number = 1;
    s.ST2250[0] = table;
    s.ST2250[1].setQString(caption);
    s.ST2250[2].setQString(titles);
    for (const Field& f : fields) {
        // A field of width 0 gets the same text as the others, so the width is the one thing that
        // sets it apart.
        s.ST1250[static_cast<std::size_t>(f.index)] = "CAMPO";
        s.INTERI[static_cast<std::size_t>(f.index)] = f.width;
    }
    store::PadConfigRecord(s);
    store::ConfigFile(t.data(table + ".STR")).writeAll({s});
}

// Texts fill ST1250 and reals fill REALI1, both from slot 0 in the order given. Nothing checks the
// lengths, so a list must not be longer than its array. The number is what picking the entry has
// to return, whatever row it is shown on.
store::ConfigRecord entry(std::int32_t number, std::initializer_list<QString> texts, std::initializer_list<double> reals = {})
{
    store::ConfigRecord e;
    store::InitConfigRecord(e);
    e.Number = number;
    std::size_t i = 0;
    for (const QString& text : texts)
        e.ST1250[i++].setQString(text);
    i = 0;
    for (double real : reals)
        e.REALI1[i++] = real;
    store::PadConfigRecord(e);
    return e;
}

// Replaces the whole table, which lets a test change the entries between two showings of the
// dialog.
void writeEntries(TestContext& t, const std::string& table, const std::vector<store::ConfigRecord>& entries)
{
    store::ConfigFile(t.data(table + ".TAB")).writeAll(entries);
}

// Dates are stored as reals, so a test passes the result among an entry's reals.
double day(int year, int month, int d) { return store::EncodeDate(year, month, d).value(); }

// ---- What the list shows ----------------------------------------------------------------------

QStringList titlesOf(const FeedList& list)
{
    QStringList titles;
    for (int c = 0; c < list.columnCount(); ++c)
        titles << list.horizontalHeaderItem(c)->text();
    return titles;
}

// Each row as "number: column | column | ...", the number being what picking the row returns.
QStringList rowsOf(FeedList& list)
{
    // The loop below has to select each row in turn, because selectedNumber reports the selected
    // row. The earlier selection is remembered here so that reading the list does not disturb the
    // test.
    const QModelIndexList before = list.selectionModel()->selectedRows();
    QStringList rows;
    for (int r = 0; r < list.rowCount(); ++r) {
        list.selectRow(r);
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << list.item(r, c)->text();
        // A row without a number shows up as -999 in the comparison instead of stopping the test.
        rows << QString::number(list.selectedNumber().value_or(-999)) + QStringLiteral(": ") + cells.join(QStringLiteral(" | "));
    }
    // If nothing was selected before, nothing is selected afterwards. Otherwise the row at the
    // same position is selected again.
    list.clearSelection();
    if (!before.isEmpty())
        list.selectRow(before.front().row());
    return rows;
}

// `buttons` is the state after the event: the left button for a press, none for a release.
// sendEvent delivers at once, so the effect can be checked as soon as this returns.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void clickTitle(FeedList& list, int column)
{
    QHeaderView* header = list.horizontalHeader();
    // Aims at the middle of the title, because a press near the border between two sections can
    // start a resize instead of a click.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    // A header, like other scroll areas, takes mouse input through its viewport, and the point is
    // in the viewport's coordinates.
    sendMouse(header->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(header->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Sends the four events Qt produces for a real double click. The first press and release matter
// too, since they are what moves the selection to the row under the point. `at` is in viewport
// coordinates.
void doubleClick(FeedList& list, QPoint at)
{
    QWidget* viewport = list.viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton);
    sendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void pressKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// The dialog shown over the table named `table`, as a caller opens it.
std::unique_ptr<TFLISTVIEW> open(TestContext& t, const QString& table)
{
    // The table name and the size limits are passed through the context, so they are set before
    // the dialog is built and shown.
    t.ctx.TableName = table;
    t.ctx.MaxFormWidth = 1200;
    t.ctx.MaxFormHeight = 800;
    auto dialog = std::make_unique<TFLISTVIEW>(t.ctx);
    dialog->show();
    // Lets queued events run, so that focus and layout have settled before a test looks at them.
    QApplication::processEvents();
    return dialog;
}

// The numbers 4, 2 and 9 match neither the row positions nor any sort order, so a test can tell an
// entry number from a row index. Sorting by description brings the last entry, Bologna, to the
// top.
void writeOffices(TestContext& t)
{
    writeStructure(t, "TA03", QStringLiteral("Uffici doganali"), QStringLiteral("Codice;Descrizione"), {{0, 8}, {1, 60}});
    writeEntries(t, "TA03", {entry(4, {QStringLiteral("IT001"), QStringLiteral("Milano")}),
                             entry(2, {QStringLiteral("IT007"), QStringLiteral("Torino")}),
                             entry(9, {QStringLiteral("IT010"), QStringLiteral("Bologna")})});
}

// The dialog is built on the context inside `t`, so `t` has to outlive it. It does, because tests
// keep their dialogs in local variables, which go before the fixture's members.
struct PickListTest : ::testing::Test {
    TestContext t;
    // The leading :: is needed: without it the name would find this member rather than the free
    // function.
    std::unique_ptr<TFLISTVIEW> open(const QString& table) { return ::open(t, table); }
    void writeOffices() { ::writeOffices(t); }
};

} // namespace

// ---- Building the list ------------------------------------------------------------------------

TEST(PickListDialogTest, ATableThatCannotBeListedShowsAnEmptyListThatOnlyLetsTheUserLeave)
{
    const struct {
        const char* name;
        bool structure;
        // No value means the table file does not exist; an empty vector means a file without
        // entries. Both must give an empty list.
        std::optional<std::vector<store::ConfigRecord>> entries;
        QString tableName;
    } cases[] = {
        {"no files at all", false, std::nullopt, QStringLiteral("TA05C")},
        {"structure without table", true, std::nullopt, QStringLiteral("TA05C")},
        {"empty table", true, std::vector<store::ConfigRecord>{}, QStringLiteral("TA05C")},
        {"table without structure", false, std::vector{entry(1, {QStringLiteral("DDT")})}, QStringLiteral("TA05C")},
        {"not a table name", true, std::vector{entry(1, {QStringLiteral("DDT")})}, QStringLiteral("../TA05C")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        if (c.structure)
            writeStructure(t, "TA05C", QStringLiteral("Tipi documento"), QStringLiteral("Codice;Descrizione"), {{0, 5}, {1, 40}});
        if (c.entries)
            writeEntries(t, "TA05C", *c.entries);
        // Leaves an old feed and an old choice behind, so the checks below prove that opening the
        // dialog clears both even when there is nothing to list.
        writeBytes(t.ctx.TempFolder / "TABELLA.TXT", "OLD\r\n@3\r\n");
        t.ctx.ListChoice = 3;

        auto dialog = open(t, c.tableName);
        EXPECT_EQ(dialog->LISTA->rowCount(), 0);
        EXPECT_EQ(t.ctx.ListChoice, -1);
        EXPECT_EQ(readBytes(t.ctx.TempFolder / "TABELLA.TXT"), "");
        // The list stays empty silently, with no message to the user.
        EXPECT_TRUE(t.prompt.shown().empty());
        if (!c.entries) {
            EXPECT_FALSE(std::filesystem::exists(t.data("TA05C.TAB"))) << "a missing table is not created";
        }

        // With no row to pick, neither OK nor Enter may close the dialog or change the choice.
        dialog->BOK->click();
        pressKey(dialog->LISTA, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(t.ctx.ListChoice, -1);

        dialog->BABBANDONA->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(t.ctx.ListChoice, -1);
    }
}

TEST_F(PickListTest, ListsTheFieldsWithAWidthInFileOrderUnderTheStructureTitles)
{
    // Field 2 has no width in the structure, so it is not listed; field 3 is.
    writeStructure(t, "TA05C", QStringLiteral("Tipi di documento"), QStringLiteral("Codice;Descrizione;Nota"),
                   {{0, 5}, {1, 40}, {2, 0}, {3, 10}});
    // The numbers 5, 1, 3 are out of order to show that rows follow the file and not the number.
    // The blanks around "FT" must be gone in the list. The second and third entries leave field 3
    // unset, which gives an empty cell.
    writeEntries(t, "TA05C", {entry(5, {QStringLiteral("  FT "), QStringLiteral("Fattura accompagnatoria"),
                                        QStringLiteral("nascosto"), QStringLiteral("IVA")}),
                              entry(1, {QStringLiteral("DDT"), QStringLiteral("Documento di trasporto")}),
                              entry(3, {QStringLiteral("BOLLA"), QStringLiteral("Bolla à €")})});

    auto dialog = open(QStringLiteral("TA05C"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tipi di documento"));
    // Titles go to the listed columns in turn, not to field positions: "Nota" is the third title
    // and stands over field 3, as field 2 is skipped.
    EXPECT_EQ(titlesOf(*dialog->LISTA), (QStringList{"Codice", "Descrizione", "Nota"}));
    EXPECT_EQ(rowsOf(*dialog->LISTA), (QStringList{"5: FT | Fattura accompagnatoria | IVA",
                                                   "1: DDT | Documento di trasporto | ",
                                                   "3: BOLLA | Bolla à € | "}));
    // As wide as the longest text, at least 5 letters.
    EXPECT_EQ(dialog->LISTA->columnLetters(), (std::vector<int>{5, 23, 5}));
    // The first row is picked by OK straight away.
    EXPECT_EQ(dialog->LISTA->selectedNumber(), 5);
    EXPECT_EQ(QApplication::focusWidget(), dialog->LISTA);
}

TEST_F(PickListTest, ExciseRatesShowTheirDateAndFiveDecimalsAndDatesSortAsText)
{
    writeStructure(t, "ACCISE", QStringLiteral("Importo accisa"), QStringLiteral("Dal;Euro x Hlg"), {{0, 10}, {1, 10}});
    // These entries have no texts at all; both columns come from the reals, the date first and the
    // amount second.
    writeEntries(t, "ACCISE", {entry(1, {}, {day(2019, 3, 15), 3.04}),
                               entry(2, {}, {day(2022, 1, 1), 2.99}),
                               entry(3, {}, {day(2023, 1, 1), 2.97125})});

    auto dialog = open(QStringLiteral("ACCISE"));
    // The amount is padded on the left to 10 characters, three blanks before "3,04000", so that
    // the decimal commas line up. The fourth blank seen here belongs to the separator.
    EXPECT_EQ(rowsOf(*dialog->LISTA), (QStringList{"1: 15/03/2019 |    3,04000",
                                                   "2: 01/01/2022 |    2,99000",
                                                   "3: 01/01/2023 |    2,97125"}));
    EXPECT_EQ(dialog->LISTA->columnLetters(), (std::vector<int>{11, 11}));

    // As text, "01/01/2022" and "01/01/2023" come before "15/03/2019", so the oldest date ends up
    // last.
    clickTitle(*dialog->LISTA, 0);
    EXPECT_EQ(rowsOf(*dialog->LISTA), (QStringList{"2: 01/01/2022 |    2,99000",
                                                   "3: 01/01/2023 |    2,97125",
                                                   "1: 15/03/2019 |    3,04000"}));
}

TEST_F(PickListTest, BeerTypesShowPlatoThenYield)
{
    // Only the name has a width here, yet three columns are expected: for this table the two reals
    // are listed without being described as fields.
    writeStructure(t, "PRAZ", QStringLiteral("Tipi di birra"), QStringLiteral("Birra;Grado Plato;Resa %"), {{0, 30}});
    // The reals are stored yield first, 88.5 and then 16.25, and are shown the other way round.
    // They appear with no trailing zeros: 12 stays "12".
    writeEntries(t, "PRAZ", {entry(2, {QStringLiteral("BIONDA DOPPIO MALTO")}, {88.5, 16.25}),
                             entry(1, {QStringLiteral("ROSSA")}, {90, 12})});

    auto dialog = open(QStringLiteral("PRAZ"));
    EXPECT_EQ(titlesOf(*dialog->LISTA), (QStringList{"Birra", "Grado Plato", "Resa %"}));
    EXPECT_EQ(rowsOf(*dialog->LISTA), (QStringList{"2: BIONDA DOPPIO MALTO | 16,25 | 88,5",
                                                   "1: ROSSA | 12 | 90"}));
    // The name column follows its longest text, 6 + 1 + 6 + 1 + 5 = 19 letters. The number columns
    // are 12 wide, though "16,25" has only 5.
    EXPECT_EQ(dialog->LISTA->columnLetters(), (std::vector<int>{19, 12, 12}));
}

TEST_F(PickListTest, RawMaterialNamesGetAtLeastTwentyLetters)
{
    writeStructure(t, "MATPRIME", QStringLiteral("Materie prime"), QStringLiteral("Materia prima;Descrizione"), {{0, 30}, {1, 30}});
    writeEntries(t, "MATPRIME", {entry(1, {QStringLiteral("MALTO"), QStringLiteral("Pils")})});
    auto dialog = open(QStringLiteral("MATPRIME"));
    // "MALTO" has 5 letters and is raised to 20. The description keeps the usual minimum, so
    // "Pils" gives 5.
    EXPECT_EQ(dialog->LISTA->columnLetters(), (std::vector<int>{20, 5}));
}

TEST_F(PickListTest, EveryColumnTitleFitsItsColumn)
{
    // The office list of a new installation is empty: only the titles say what it would list.
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty" : "with short entries");
        writeStructure(t, "TA03", QStringLiteral("Uffici doganali"), QStringLiteral("Codice;Descrizione"), {{0, 8}, {1, 60}});
        writeEntries(t, "TA03", empty ? std::vector<store::ConfigRecord>{}
                                      : std::vector{entry(1, {QStringLiteral("IT1"), QStringLiteral("Roma")})});
        auto dialog = open(QStringLiteral("TA03"));
        const QHeaderView* header = dialog->LISTA->horizontalHeader();
        // The style leaves this margin on both sides of a title, so the column must hold the text
        // plus two margins.
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        ASSERT_EQ(dialog->LISTA->columnCount(), 2);
        for (int c = 0; c < 2; ++c) {
            const QString title = dialog->LISTA->horizontalHeaderItem(c)->text();
            SCOPED_TRACE(title.toStdString());
            // Measured in pixels with the header's own font, since a title can be wider than the
            // short texts below it.
            EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + margins, dialog->LISTA->columnWidth(c));
        }
        EXPECT_EQ(dialog->LISTA->columnLetters(), (std::vector<int>{5, 5})); // the print counts the texts only
    }
}

TEST_F(PickListTest, TheWindowFitsTheColumnsWithinItsLimits)
{
    writeStructure(t, "TA03", QStringLiteral("Uffici"), QStringLiteral("Codice;Descrizione"), {{0, 8}, {1, 200}});
    writeEntries(t, "TA03", {entry(1, {QStringLiteral("IT001"), QString(60, u'x')})});
    auto dialog = open(QStringLiteral("TA03"));
    // The expected widths are computed from the font at run time, because the pixel width of a
    // letter depends on the fonts installed.
    const QFontMetrics metrics(QFont(QStringLiteral("Courier New"), 9));
    const int letter = metrics.horizontalAdvance(u'W');
    // A column takes its letters plus two, or the width its title asks for if that is more. The
    // 60-letter column needs no such test, as its texts are far wider than its title.
    const int code = std::max((5 + 2) * letter, dialog->LISTA->horizontalHeader()->sectionSizeHint(0));
    EXPECT_EQ(dialog->width(), code + (60 + 2) * letter + 50);
    EXPECT_EQ(dialog->height(), 300); // one row: far below the minimum

    // 252 letters of just 5 pixels would already take 1260, so the window has to stop at the limit
    // of 1200 set in the context.
    writeEntries(t, "TA03", {entry(1, {QStringLiteral("IT001"), QString(250, u'x')})});
    // Hiding and showing makes the same dialog read the table again and work out its size afresh.
    dialog->hide();
    dialog->show();
    EXPECT_EQ(dialog->width(), 1200);
}

// ---- Picking ----------------------------------------------------------------------------------

TEST_F(PickListTest, PickingARowGivesItsEntryNumber)
{
    // Each way of picking acts on the second row, whose entry number is 2. A result of 4 would
    // mean the row selected at opening was taken, and 1 would mean the row index was returned.
    const struct {
        const char* name;
        std::function<void(TFLISTVIEW&)> pick;
    } cases[] = {
        {"OK", [](TFLISTVIEW& d) { d.LISTA->selectRow(1); d.BOK->click(); }},
        {"Enter", [](TFLISTVIEW& d) { d.LISTA->selectRow(1); pressKey(d.LISTA, Qt::Key_Return); }},
        {"keypad Enter", [](TFLISTVIEW& d) { d.LISTA->selectRow(1); pressKey(d.LISTA, Qt::Key_Enter); }},
        // The first row is selected when the list opens; the row double-clicked is the one picked.
        {"double click",
         [](TFLISTVIEW& d) { doubleClick(*d.LISTA, d.LISTA->visualItemRect(d.LISTA->item(1, 1)).center()); }},
    };
    writeOffices();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a dialog of its own, because a pick closes it.
        auto dialog = open(QStringLiteral("TA03"));
        c.pick(*dialog);
        EXPECT_EQ(t.ctx.ListChoice, 2);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(PickListTest, WithNoRowSelectedNothingIsPickedAndLeavingGivesMinusOne)
{
    writeOffices();
    auto dialog = open(QStringLiteral("TA03"));
    // The first row is selected at opening, so the selection has to be cleared before OK and Enter
    // can be tried without one.
    dialog->LISTA->clearSelection();
    dialog->BOK->click();
    pressKey(dialog->LISTA, Qt::Key_Return);
    // A double click below the last row selects nothing.
    doubleClick(*dialog->LISTA, QPoint(10, dialog->LISTA->viewport()->height() - 2));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(t.ctx.ListChoice, -1);

    const struct {
        const char* name;
        std::function<void(TFLISTVIEW&)> leave;
    } leaves[] = {
        {"Abbandona", [](TFLISTVIEW& d) { d.BABBANDONA->click(); }},
        {"Esc", [](TFLISTVIEW& d) { pressKey(d.LISTA, Qt::Key_Escape); }},
    };
    for (const auto& c : leaves) {
        SCOPED_TRACE(c.name);
        auto shown = open(QStringLiteral("TA03"));
        // Opening has already set the choice to -1. Putting 4 here makes sure that the -1 checked
        // below comes from leaving.
        t.ctx.ListChoice = 4;
        c.leave(*shown);
        EXPECT_EQ(t.ctx.ListChoice, -1);
        EXPECT_FALSE(shown->isVisible());
        EXPECT_EQ(shown->result(), QDialog::Rejected);
    }
}

TEST_F(PickListTest, AClickOnAColumnTitleSortsAscendingByCaseSensitiveText)
{
    writeStructure(t, "TA05C", QStringLiteral("Tipi"), QStringLiteral("Codice;Descrizione"), {{0, 5}, {1, 20}});
    // Upper and lower case of the same letters, in an order that differs from every expected
    // result, so that no sort passes by accident.
    writeEntries(t, "TA05C", {entry(1, {QStringLiteral("a"), QStringLiteral("uno")}),
                              entry(2, {QStringLiteral("b"), QStringLiteral("due")}),
                              entry(3, {QStringLiteral("B"), QStringLiteral("tre")}),
                              entry(4, {QStringLiteral("A"), QStringLiteral("quattro")})});
    auto dialog = open(QStringLiteral("TA05C"));
    FeedList& list = *dialog->LISTA;

    clickTitle(list, 0);
    // Capitals come first, as their character codes are lower: A 65, B 66, a 97, b 98. Ignoring
    // case would mix them.
    const QStringList byCode{"4: A | quattro", "3: B | tre", "1: a | uno", "2: b | due"};
    EXPECT_EQ(rowsOf(list), byCode);
    clickTitle(list, 0); // again: still ascending
    EXPECT_EQ(rowsOf(list), byCode);

    clickTitle(list, 1);
    EXPECT_EQ(rowsOf(list), (QStringList{"2: b | due", "4: A | quattro", "3: B | tre", "1: a | uno"}));

    // The row picked is the one shown, with its own entry number.
    list.selectRow(0);
    // After the sort the top row is "due", entry 2. In file order the top row would have been
    // entry 1, so the number must move along with its row.
    dialog->BOK->click();
    EXPECT_EQ(t.ctx.ListChoice, 2);
}

TEST_F(PickListTest, ShowingTheListAgainRereadsTheTable)
{
    writeOffices();
    auto dialog = open(QStringLiteral("TA03"));
    // This closes the dialog but does not destroy it; the same object is shown again below with
    // the table changed in between.
    dialog->BABBANDONA->click();
    writeEntries(t, "TA03", {entry(11, {QStringLiteral("IT099"), QStringLiteral("Genova")})});
    dialog->show();
    // No events are processed after show, so the list has to be filled by the time show returns.
    EXPECT_EQ(rowsOf(*dialog->LISTA), (QStringList{"11: IT099 | Genova"}));
    EXPECT_EQ(t.ctx.ListChoice, -1);
}

// ---- Print layout -----------------------------------------------------------------------------

namespace {

// A monospaced font whose letters are `perPoint` x the point size wide ("M" a little narrower when
// asked) and whose lines are twice the point size high.
kit::ListPrintMetrics fixedMetrics(double perPoint = 1.0, double mRatio = 1.0)
{
    // The ratios are captured by copy, since the returned functions are called after this one has
    // ended.
    return {[=](int size, const QString& text) {
                double w = 0;
                for (QChar ch : text)
                    w += size * perPoint * (ch == u'M' ? mRatio : 1.0);
                return w;
            },
            [](int size) { return 2.0 * size; }};
}

// Each cell is named after its row and column, as in "r0c1", so a test can tell where it was
// placed. The letter counts are given separately and need not match the length of these texts.
kit::ListPrintInput listOf(std::vector<int> letters, int rows = 1)
{
    kit::ListPrintInput input;
    input.title = QStringLiteral("TITOLO");
    input.letters = std::move(letters);
    for (std::size_t i = 0; i < input.letters.size(); ++i)
        input.titles << QStringLiteral("T%1").arg(i);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (std::size_t i = 0; i < input.letters.size(); ++i)
            row << QStringLiteral("r%1c%2").arg(r).arg(i);
        input.rows.push_back(row);
    }
    return input;
}

// Keeps the order in which the texts were laid out, so comparing the whole list pins that order as
// well as the positions.
QStringList textsOf(const kit::PrintedPage& page)
{
    QStringList texts;
    for (const kit::PrintedText& t : page.texts)
        texts << QStringLiteral("%1@%2,%3").arg(t.text).arg(t.at.x()).arg(t.at.y());
    return texts;
}

// Each rule as "x1,y1-x2,y2", in the order it was laid out.
QStringList rulesOf(const kit::PrintedPage& page)
{
    QStringList rules;
    for (const QLineF& l : page.rules)
        rules << QStringLiteral("%1,%2-%3,%4").arg(l.x1()).arg(l.y1()).arg(l.x2()).arg(l.y2());
    return rules;
}

} // namespace

TEST(ListPrintLayoutTest, LandscapeFromNinetyOneLettersAcross)
{
    // Each column counts one letter more than its width, which is why two columns of 44 come to 90
    // and stay upright.
    const struct {
        std::vector<int> letters;
        bool landscape;
    } cases[] = {
        {{44, 44}, false}, // 45 + 45 = 90
        {{44, 45}, true},  // 91
        {{11, 11}, false},
        {{20, 30, 30, 8}, true}, // 21 + 31 + 31 + 9 = 92
        {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters.size());
        EXPECT_EQ(kit::ListPrintsLandscape(c.letters), c.landscape);
        // The layout must reach the same decision as the separate function; the page is made large
        // so that its size does not matter.
        EXPECT_EQ(kit::LayOutListPrint(listOf(c.letters), QSizeF(5000, 5000), fixedMetrics()).landscape, c.landscape);
    }
}

TEST(ListPrintLayoutTest, TheFontShrinksUntilTheTableFitsAcross)
{
    // The size starts at 12 and stays there if the table fits when measured in W's. If it does
    // not, M's decide, which can even give 13: at width 1070 size 13 takes 1053, while 14 would
    // take 1134. Size 3 is the floor, kept even when the table is still too wide, as 1000 letters
    // x 3 = 3000 on a page of 1000.
    const struct {
        const char* name;
        std::vector<int> letters;
        double pageWidth;
        double mRatio;
        int pointSize;
    } cases[] = {
        {"fits at 12", {49}, 600, 1.0, 12},                 // 50 x 12 = 600
        {"just too wide for 12", {89}, 1000, 1.0, 11},      // 90 x 12 = 1080; 90 x 11 = 990
        {"M narrower than W", {89}, 1000, 0.9, 12},         // 90 x 12 x 0.9 = 972
        {"13 when M fits there", {89}, 1070, 0.9, 13},      // W too wide at 12; 90 x 13 x 0.9 = 1053
        {"far too wide stops at 3", {999}, 1000, 1.0, 3},
        {"down to 5", {199}, 1000, 1.0, 5},                 // 200 x 5 = 1000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const kit::ListPrintLayout layout =
            kit::LayOutListPrint(listOf(c.letters), QSizeF(c.pageWidth, 5000), fixedMetrics(1.0, c.mRatio));
        EXPECT_EQ(layout.pointSize, c.pointSize);
        // The letter width used for placing comes from W: it equals the point size even in the
        // cases where M is narrower.
        EXPECT_EQ(layout.letterWidth, c.pointSize);
        EXPECT_EQ(layout.lineHeight, 2 * c.pointSize);
    }
}

TEST(ListPrintLayoutTest, PlacesTheHeaderTheRulesAndTheColumnsOnTheCentredTable)
{
    // 12 pt: letters 12 wide, lines 24 high. Columns of 10 and 20 letters: 11 + 21 = 32 letters,
    // 384 wide, from 408 to 792 on a page 1200 wide.
    kit::ListPrintInput input = listOf({10, 20}, 2);
    // An empty cell puts no text on the page, so r1c0 is absent from the expected list, while r1c1
    // keeps its place.
    input.rows[1][0].clear();
    const kit::ListPrintLayout layout = kit::LayOutListPrint(input, QSizeF(1200, 2400), fixedMetrics());
    ASSERT_EQ(layout.pages.size(), 1u);
    // Line n lies at n x 24. "Pagina 1" is 8 x 12 = 96 wide, so it starts at 1200 - 96 = 1104;
    // "TITOLO" is 72 wide and starts at (1200 - 72) / 2 = 564. The second column begins at 408 +
    // 11 x 12 = 540, and its text one letter further in, at 552.
    EXPECT_EQ(textsOf(layout.pages[0]), (QStringList{
                                            "Pagina 1@1104,24", // right-aligned on line 1
                                            "TITOLO@564,72",    // centred on line 3
                                            "T0@420,132",       // line 5.5, a letter inside each column
                                            "T1@552,132",
                                            "r0c0@420,192", // rows from line 8
                                            "r0c1@552,192",
                                            "r1c1@552,216",
                                        }));
    EXPECT_EQ(rulesOf(layout.pages[0]), (QStringList{
                                            "408,120-792,120", // line 5 across the table
                                            "408,168-792,168", // line 7
                                            "408,120-408,168", // each column's left edge
                                            "540,120-540,168",
                                            "792,120-792,168", // the table's right edge
                                        }));
}

TEST(ListPrintLayoutTest, ANewPageBeginsWhenThePageIsFull)
{
    // A page 15 lines high takes rows while no more than 15 - 10 are on it: six per page.
    const kit::ListPrintLayout layout = kit::LayOutListPrint(listOf({5}, 13), QSizeF(600, 15 * 24), fixedMetrics());
    ASSERT_EQ(layout.pages.size(), 3u);
    // A row is added while 0 to 5 are already there, which makes six; 13 rows therefore split into
    // 6 + 6 + 1.
    const int rowsPerPage[] = {6, 6, 1};
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        SCOPED_TRACE(p);
        const QStringList texts = textsOf(layout.pages[p]);
        const QString number = QStringLiteral("Pagina %1").arg(p + 1);
        // Right-aligned on a page 600 wide: 8 letters x 12 = 96, so the text starts at 504.
        EXPECT_TRUE(texts.front().startsWith(number + u'@' + QString::number(600 - number.size() * 12)));
        EXPECT_EQ(texts.filter(QStringLiteral("TITOLO@")).size(), 1);
        EXPECT_EQ(texts.filter(QStringLiteral("T0@")).size(), 1);
        // Two horizontal rules, the left edge of the single column and the right edge of the
        // table, repeated on every page.
        EXPECT_EQ(layout.pages[p].rules.size(), 4u);
        EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^r\\d+c0@"))).size(), rowsPerPage[p]);
    }
    // Each page's rows start again on line 8.
    EXPECT_TRUE(textsOf(layout.pages[1]).contains(QStringLiteral("r6c0@276,192")));
    EXPECT_TRUE(textsOf(layout.pages[2]).contains(QStringLiteral("r12c0@276,192")));
    EXPECT_TRUE(textsOf(layout.pages[0]).contains(QStringLiteral("r5c0@276,312")));
}

TEST(ListPrintLayoutTest, AnEmptyListPrintsOnePageOfHeadings)
{
    const kit::ListPrintLayout layout = kit::LayOutListPrint(listOf({8, 8}, 0), QSizeF(600, 800), fixedMetrics());
    ASSERT_EQ(layout.pages.size(), 1u);
    // The page number, the list title and the two column titles.
    EXPECT_EQ(textsOf(layout.pages[0]).size(), 4);
}

// ---- Printing through the print dialog ---------------------------------------------------------

namespace {

// Returns what the tool prints. If it cannot start, takes over 30 seconds or exits with an error,
// a marker naming the tool comes back instead; it fails the caller's text checks and appears in
// their messages.
QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(tool);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST_F(PickListTest, PrintsTheListAsShownThroughThePrintDialog)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) << "poppler-utils missing";
    writeOffices();
    auto dialog = open(QStringLiteral("TA03"));
    // Sorting first shows that the printout follows the rows on screen and not the file.
    clickTitle(*dialog->LISTA, 1);

    const QString pdf = QString::fromStdString((t.dir / "lista.pdf").string());
    // The target file and the answer to the print dialog must be in place before the click, which
    // runs the printing through to the end.
    t.prompt.printToFile = pdf;
    t.prompt.answer(true);
    dialog->BSTAMPA->click();

    // The -layout option keeps a printed row on one line, so a code can be matched together with
    // its description. The final "-" sends the text to standard output.
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Pagina 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Uffici doganali"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Descrizione"))) << text.toStdString();
    // Sorted by description as shown: Bologna, Milano, Torino.
    const qsizetype bologna = text.indexOf(QRegularExpression(QStringLiteral("IT010\\s+Bologna")));
    const qsizetype milano = text.indexOf(QRegularExpression(QStringLiteral("IT001\\s+Milano")));
    const qsizetype torino = text.indexOf(QRegularExpression(QStringLiteral("IT007\\s+Torino")));
    // A text that is not found has index -1. Requiring the first to be at least 0 and each next
    // one to be greater proves that all three are there, in this order.
    EXPECT_TRUE(bologna >= 0 && bologna < milano && milano < torino) << text.toStdString();
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PickListTest, AWideListPrintsInLandscapeAndCancellingPrintsNothing)
{
    writeStructure(t, "TA05C", QStringLiteral("Tipi"), QStringLiteral("Codice;Descrizione"), {{0, 5}, {1, 100}});
    // The columns count (5 + 1) + (90 + 1) = 97 letters, above the 90 that still print upright.
    writeEntries(t, "TA05C", {entry(1, {QStringLiteral("DDT"), QString(90, u'd')})});
    auto dialog = open(QStringLiteral("TA05C"));

    const QString pdf = QString::fromStdString((t.dir / "larga.pdf").string());
    t.prompt.printToFile = pdf;
    // Cancelling is tried first, while the file cannot exist yet; after a real print its absence
    // could no longer be checked.
    t.prompt.answer(false);
    dialog->BSTAMPA->click();
    EXPECT_FALSE(QFile::exists(pdf));

    t.prompt.answer(true);
    dialog->BSTAMPA->click();
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    // pdfinfo gives the page size as width x height, so landscape means that the first number is
    // the larger.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
    // The ninety letters must come out as one unbroken run, neither cut off nor wrapped.
    EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QString(90, u'd')));
}
