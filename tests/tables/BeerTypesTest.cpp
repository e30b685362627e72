/*
 * Drives the beer-type screen with simulated keys and clicks and compares what it shows with the
 * record files it writes. Brewery lays down the table structures and three raw materials, a test
 * adds its own beer types and recipes, and Screen then opens the form over them, so the Brewery
 * has to outlive the Screen. While a recipe is being edited the tests read the work file
 * RICETTA.APP in the temporary folder; after a confirm they read PRAZ.TAB and the numbered .RCT
 * file in the data folder.
 */
#include "tables/TFPRODAZ.h"
#include "store/RecordFile.h"
#include "store/Recipes.h"
#include "store/Tables.h"
#include "support/RealMessageBoxes.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

using namespace store;
using tables::TFPRODAZ;
using testing_support::readBytes;
using testing_support::TestContext;
namespace fs = std::filesystem;

namespace {

using Line = std::pair<std::string, double>;
using Entry = std::pair<int, std::string>;

// The two numbers mean different things by record: in a recipe line the first is the quantity,
// while in a beer type the first is the yield and the second the degrees Plato. Padding comes
// last, after the fields are filled; the readers below trim the records again before comparing
// text.
ConfigRecord record(int number, const std::string& name, double first = 0, double second = 0)
{
    ConfigRecord c;
    InitConfigRecord(c);
    c.Number = number;
    c.ST1250[0] = name;
    c.REALI1[0] = first;
    c.REALI1[1] = second;
    PadConfigRecord(c);
    return c;
}

// The table's name goes into ST2250, whereas ordinary entries have their own name in ST1250.
ConfigRecord structure(const char* table)
{
    ConfigRecord s;
    InitConfigRecord(s);
    s.Number = 1;
    s.ST2250[0] = table;
    PadConfigRecord(s);
    return s;
}

// A raw material saved as its editor saves one: into the table in code order, with a new number,
// and left in `EditTableRecord`.
void insertMaterial(TestContext& t, const std::string& name)
{
    // The insert call is given only the context and the path, so the record has to be filled in
    // EditTableRecord beforehand.
    InitConfigRecord(t.ctx.EditTableRecord);
    t.ctx.EditTableRecord.ST1250[0] = name;
    t.ctx.EditTableRecord.ST2250[0] = "MATPRIME";
    InsertTableRecordSorted(t.ctx, t.data("MATPRIME.TAB"));
}

struct Stored {
    int number;
    std::string name;
    double yield;
    double plato;
};

// Writes the types in the order given and sorts nothing, so callers list them by name, the order
// the screen's own saves are expected to keep.
void writeBeerTypes(TestContext& t, const std::vector<Stored>& types)
{
    std::vector<ConfigRecord> entries;
    for (const Stored& b : types) {
        ConfigRecord e = record(b.number, b.name, b.yield, b.plato);
        e.ST2250[0] = "PRAZ";
        entries.push_back(e);
    }
    ConfigFile(t.data("PRAZ.TAB")).writeAll(entries);
}

// The lines carry number 0, so only the name can tie them to a raw material.
void writeRecipe(TestContext& t, int number, const std::vector<Line>& lines)
{
    std::vector<ConfigRecord> records;
    for (const auto& [name, quantity] : lines)
        records.push_back(record(0, name, quantity));
    ConfigFile(RecipePath(t.ctx.DataFolder, number)).writeAll(records);
}

// Returns the stored numbers, not the shown text, so a test can tell 0.0005 from a true 0 where
// the grid shows a blank for both.
std::vector<Line> linesIn(const fs::path& file)
{
    std::vector<Line> lines;
    for (ConfigRecord c : ConfigFile(file).readAll()) {
        TrimConfigRecord(c);
        lines.emplace_back(c.ST1250[0].str(), c.REALI1[0]);
    }
    return lines;
}

std::vector<Stored> beerTypesIn(TestContext& t)
{
    std::vector<Stored> types;
    for (ConfigRecord c : ConfigFile(t.data("PRAZ.TAB")).readAll()) {
        TrimConfigRecord(c);
        types.push_back({c.Number, c.ST1250[0].str(), c.REALI1[0], c.REALI1[1]});
    }
    return types;
}

// Keeps the file's order, so a comparison checks the sorting by name as well as the numbers.
std::vector<Entry> entriesIn(TestContext& t)
{
    std::vector<Entry> entries;
    for (const Stored& b : beerTypesIn(t))
        entries.emplace_back(b.number, b.name);
    return entries;
}

// ---- The user at the keyboard --------------------------------------------------------------------

int keyFor(QChar c)
{
    if (c == u'\b')
        return Qt::Key_Backspace;
    if (c == u'\r')
        return Qt::Key_Return;
    return c.toUpper().unicode(); // printable ASCII keys are their own codes
}

// Keys typed one by one into whatever has the focus ("\b" backspace, "\r" Enter).
void type(const QString& keys)
{
    for (const QChar c : keys) {
        // Looked up again for each key, because a key can move the focus or open a cell editor
        // that must receive the rest.
        QWidget* target = QApplication::focusWidget();
        // A fatal assertion leaves only this function; the calling test goes on after it.
        ASSERT_NE(target, nullptr);
        // Backspace is sent without text, so it acts through its key code alone.
        const QString text = c == u'\b' ? QString() : QString(c);
        QKeyEvent press(QEvent::KeyPress, keyFor(c), Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, keyFor(c), Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
}

void press(int key)
{
    // Sends the press only, with no text, which is enough for Escape, Tab and the arrows. Some
    // widget must have the focus, since the event goes straight to it.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
}

// The screen as the menu opens it, over the tables the test wrote.
struct Screen {
    explicit Screen(TestContext& t, bool pick = false) : screen(t.ctx)
    {
        // The opener passes the table name and the pick mode through the context, so both are set
        // before the screen is shown.
        t.ctx.TableName = QStringLiteral("PRAZ");
        t.ctx.PickMode = pick;
        screen.show();
        screen.activateWindow();
        // Keys go to the application's focus widget, and there is one only in an active window.
        // The pending events are handled before LE0 gets the focus, so that showing and activation
        // are over by then.
        QApplication::setActiveWindow(&screen);
        QApplication::processEvents();
        screen.LE0->setFocus();
    }

    // A field given the focus, as a click or Tab would.
    void enter(QWidget* field) { field->setFocus(Qt::TabFocusReason); }

    void typeName(const QString& name)
    {
        // Selecting everything first makes the first key replace the old name. The move to R11
        // afterwards ends the entry as a user would, and tests read its effect, such as
        // heldNumber(), right away.
        enter(screen.LE0);
        screen.LE0->selectAll();
        type(name);
        enter(screen.R11);
    }

    void typeNumbers(const QString& plato, const QString& yield)
    {
        // R11 holds the degrees Plato and R10 the yield. An empty argument sends no key, so that
        // field keeps the text it had.
        enter(screen.R11);
        screen.R11->selectAll();
        type(plato);
        enter(screen.R10);
        screen.R10->selectAll();
        type(yield);
    }

    // The quantity of grid row `row` typed over its cell, confirmed with Enter.
    void typeQuantity(int row, const QString& text)
    {
        enter(screen.STGRID);
        // Column 1 holds the quantities. The Enter that follows also moves on from the row, so
        // each call sets the current cell anew.
        screen.STGRID->setCurrentCell(row, 1);
        type(text + u'\r');
    }

    // The confirm button pressed with the mouse: it takes the focus, then it is clicked.
    void confirm()
    {
        // click() does not move the focus by itself. Without this step the field being left would
        // never lose the focus, and whatever the screen does at that moment would go untested.
        enter(screen.BCONF);
        screen.BCONF->click();
    }

    QStringList shownColumn(int column) const
    {
        QStringList shown;
        for (int row = 0; row < screen.STGRID->rowCount(); ++row)
            shown << screen.shownText(row, column);
        return shown;
    }

    TFPRODAZ screen;
};

// Three raw materials and the structure of the beer-type table.
struct Brewery {
    Brewery()
    {
        // Both tables need their .STR file before the inserts and the screen work on them.
        ConfigFile(t.data("PRAZ.STR")).writeAll({structure("PRAZ")});
        ConfigFile(t.data("MATPRIME.STR")).writeAll({structure("MATPRIME")});
        // These names are not in alphabetical order while kMaterials is, so the order in the grid
        // comes from the sorted insert and not from this loop.
        for (const char* name : {"MALTO PILS", "LUPPOLO CASCADE", "LIEVITO US-05"})
            insertMaterial(t, name);
        // The last insert left LIEVITO US-05 here; clearing it keeps a test from starting with a
        // material that looks freshly saved.
        InitConfigRecord(t.ctx.EditTableRecord);
    }
    TestContext t;
};

const QStringList kMaterials = {QStringLiteral("LIEVITO US-05"), QStringLiteral("LUPPOLO CASCADE"), QStringLiteral("MALTO PILS")};

} // namespace

// Follows one entry from the empty form to the files. The lower-case name is stored as BIONDA, a
// dot and a comma both work as the decimal mark, and the row passed over with a bare Enter still
// gets its line in 1.RCT, with quantity 0.
TEST(BeerTypes, TheFirstBeerTypeIsNumberOneWithALineForEveryMaterial)
{
    Brewery b;
    Screen s(b.t);
    EXPECT_EQ(s.screen.windowTitle(), QStringLiteral("Tipi di birra prodotti"));
    EXPECT_EQ(s.shownColumn(0), kMaterials);
    EXPECT_EQ(s.shownColumn(1), (QStringList{QString(), QString(), QString()}));

    s.typeName(QStringLiteral("bionda"));
    s.typeNumbers(QStringLiteral("12.5"), QStringLiteral("75"));
    s.enter(s.screen.STGRID);
    // Enter goes down the quantities and from the last one to the confirm button.
    type(QStringLiteral("0,5\r\r250\r"));
    EXPECT_EQ(QApplication::focusWidget(), s.screen.BCONF);
    // The confirm button already has the focus, so this Enter saves without a click.
    type(QStringLiteral("\r"));

    EXPECT_EQ(entriesIn(b.t), (std::vector<Entry>{{1, "BIONDA"}}));
    ConfigRecord saved = ConfigFile(b.t.data("PRAZ.TAB")).readAll().front();
    TrimConfigRecord(saved);
    EXPECT_EQ(saved.ST2250[0].str(), "PRAZ");
    // The order is the reverse of the typing: the yield is in the first slot, the degrees Plato in
    // the second.
    EXPECT_EQ(saved.REALI1[0], 75);
    EXPECT_EQ(saved.REALI1[1], 12.5);
    EXPECT_EQ(linesIn(b.t.data("1.RCT")),
              (std::vector<Line>{{"LIEVITO US-05", 0.5}, {"LUPPOLO CASCADE", 0}, {"MALTO PILS", 250}}));
    EXPECT_TRUE(b.t.prompt.texts().isEmpty());

    // Ready for the next beer type.
    EXPECT_TRUE(s.screen.isVisible());
    EXPECT_TRUE(s.screen.LE0->text().isEmpty());
    EXPECT_TRUE(s.screen.R10->text().isEmpty());
    EXPECT_EQ(s.shownColumn(1), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(QApplication::focusWidget(), s.screen.LE0);
}

// A change is saved as a delete followed by an insert. With 3 gone the highest number left is 5,
// so IPA becomes 6 and its recipe goes to 6.RCT, while its place in the table, which follows the
// name, stays the same.
TEST(BeerTypes, AModifiedBeerTypeGetsANewNumberAndRecipeFile)
{
    Brewery b;
    writeBeerTypes(b.t, {{1, "AMBRATA", 70, 12}, {2, "BIONDA", 70, 12}, {3, "IPA", 72.5, 15}, {4, "ROSSA", 70, 13},
                         {5, "WEISS", 68, 12}});
    // The recipe names a hop that has since left the raw-material table.
    writeRecipe(b.t, 3, {{"MALTO PILS", 250}, {"LUPPOLO SAAZ", 2}, {"LUPPOLO CASCADE", 1.5}});
    // Kept as raw bytes, so the comparison at the end would notice any rewrite of the old recipe.
    const std::string oldRecipe = readBytes(b.t.data("3.RCT"));
    Screen s(b.t);

    s.typeName(QStringLiteral("IPA"));

    ASSERT_EQ(s.screen.heldNumber(), std::optional<std::int32_t>(3));
    EXPECT_EQ(s.screen.R10->text(), QStringLiteral("72,5"));
    EXPECT_EQ(s.screen.R11->text(), QStringLiteral("15"));
    EXPECT_TRUE(s.screen.LMODCANC->isVisible());
    EXPECT_TRUE(s.screen.BCANCELLA->isVisible());
    EXPECT_FALSE(s.screen.BELENCA->isVisible());
    EXPECT_EQ(s.shownColumn(0), kMaterials);
    // The recipe is laid over the material rows by name: LIEVITO US-05 has no line and stays
    // blank, and LUPPOLO SAAZ has no row and is not shown.
    EXPECT_EQ(s.shownColumn(1), (QStringList{QString(), QStringLiteral("1,5"), QStringLiteral("250")}));

    s.typeQuantity(0, QStringLiteral("0,75"));
    s.typeNumbers(QStringLiteral("16"), QStringLiteral("73"));
    s.confirm();

    EXPECT_EQ(entriesIn(b.t), (std::vector<Entry>{{1, "AMBRATA"}, {2, "BIONDA"}, {6, "IPA"}, {4, "ROSSA"}, {5, "WEISS"}}));
    EXPECT_EQ(beerTypesIn(b.t)[2].yield, 73);
    EXPECT_EQ(beerTypesIn(b.t)[2].plato, 16);
    // The hop that is no longer a raw material is gone from the new recipe; the old file stays.
    EXPECT_EQ(linesIn(b.t.data("6.RCT")),
              (std::vector<Line>{{"LIEVITO US-05", 0.75}, {"LUPPOLO CASCADE", 1.5}, {"MALTO PILS", 250}}));
    EXPECT_EQ(readBytes(b.t.data("3.RCT")), oldRecipe);
    EXPECT_FALSE(s.screen.heldNumber());
    EXPECT_FALSE(s.screen.LMODCANC->isVisible());
}

// Storing and showing have different limits. The file keeps five decimals, so 0,000004 becomes 0,
// while the cell stays blank below 0,001; the shown text therefore cannot serve as the source of
// the stored value.
TEST(BeerTypes, ATinyQuantityIsStoredButShownBlank)
{
    struct Case {
        const char* typed;
        double stored;
        const char* shown;
    };
    const Case cases[] = {
        {"0,0005", 0.0005, ""},
        {"0,0009", 0.0009, ""},
        {"0,001", 0.001, "0,001"},
        {"0,000004", 0, ""}, // five decimals are kept
        {"1250,5", 1250.5, "1.250,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Brewery b;
        Screen s(b.t);
        s.typeName(QStringLiteral("BIONDA"));
        s.typeNumbers(QString(), QStringLiteral("70"));
        s.typeQuantity(1, QString::fromLatin1(c.typed));

        // The Enter in typeQuantity has already put the quantity into the work file; the confirm
        // below carries it over to 1.RCT.
        EXPECT_EQ(linesIn(b.t.ctx.TempFolder / "RICETTA.APP")[1].second, c.stored);
        EXPECT_EQ(s.screen.shownText(1, 1), QString::fromLatin1(c.shown));
        s.confirm();
        EXPECT_EQ(linesIn(b.t.data("1.RCT"))[1].second, c.stored);
    }
}

// Each key is filtered as it comes: a dot turns into a comma, and letters, blanks and minus signs
// are dropped. In "125\b\b7" the two backspaces leave "1", and the 7 makes it 17.
TEST(BeerTypes, GridKeysKeepOnlyAQuantity)
{
    struct Case {
        const char* typed;
        const char* cell;
        double stored;
    };
    // In the last case the text has twelve characters after "1234567890,1", so the 2 is still
    // taken; at thirteen the 3 and all that follows are refused.
    const Case cases[] = {
        {"12.5", "12,5", 12.5},
        {"1a2-b3", "123", 123},
        {"125\b\b7", "17", 17},
        {"-5 kg", "5", 5},
        // Refused once the text is longer than twelve characters.
        {"1234567890,123456", "1234567890,12", 1234567890.12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Brewery b;
        Screen s(b.t);
        s.typeName(QStringLiteral("BIONDA"));
        s.typeQuantity(2, QString::fromLatin1(c.typed));

        EXPECT_EQ(s.screen.STGRID->item(2, 1)->text(), QString::fromLatin1(c.cell));
        // The work file has one line per grid row in the same order, so index 2 is the row just
        // typed into.
        EXPECT_EQ(linesIn(b.t.ctx.TempFolder / "RICETTA.APP")[2].second, c.stored);
        EXPECT_TRUE(b.t.prompt.texts().isEmpty());
    }
}

TEST(BeerTypes, TheCurrentRowIsTheBoldOneAndEnterMovesDown)
{
    Brewery b;
    Screen s(b.t);
    s.typeName(QStringLiteral("BIONDA"));
    s.enter(s.screen.STGRID);
    EXPECT_EQ(s.screen.STGRID->currentRow(), 0);
    EXPECT_EQ(s.screen.STGRID->currentColumn(), 1);
    EXPECT_EQ(s.screen.boldRow(), 0);

    // Enter moves down even when nothing was typed in the row.
    type(QStringLiteral("\r"));
    EXPECT_EQ(s.screen.STGRID->currentRow(), 1);
    EXPECT_EQ(s.screen.boldRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), s.screen.STGRID);

    // The names cannot be edited or even reached.
    press(Qt::Key_Left);
    EXPECT_EQ(s.screen.STGRID->currentColumn(), 1);
    EXPECT_FALSE(s.screen.STGRID->item(1, 0)->flags() & Qt::ItemIsEditable);

    type(QStringLiteral("3\r"));
    EXPECT_EQ(s.screen.boldRow(), 2);
    // Enter on the last row normally leads to the confirm button, but with the yield empty the
    // focus ends up in that field.
    type(QStringLiteral("\r"));
    EXPECT_EQ(QApplication::focusWidget(), s.screen.R10); // the yield is still missing
}

// A quantity that cannot be written is reported while its cell is being edited; with a real
// message box the editor loses the focus (and is closed) while the message is up.
TEST(BeerTypes, AQuantityThatCannotBeWrittenIsReportedInARealMessageBox)
{
    Brewery b;
    writeBeerTypes(b.t, {{1, "BIONDA", 70, 12}});
    writeRecipe(b.t, 1, {{"LUPPOLO CASCADE", 2}});
    Screen s(b.t);
    s.typeName(QStringLiteral("BIONDA"));
    s.enter(s.screen.STGRID);
    s.screen.STGRID->setCurrentCell(1, 1);
    const std::filesystem::path work = b.t.ctx.TempFolder / "RICETTA.APP";
    // A damaged work file (a stray byte after its records) refuses to be written.
    const auto size = std::filesystem::file_size(work);
    {
        // Appending leaves the records themselves intact, so cutting the file back to `size` later
        // repairs it. The block closes the stream, which puts the byte on disk before any key is
        // typed.
        std::ofstream damage(work, std::ios::binary | std::ios::app);
        damage.put('x');
    }

    testing_support::RealMessageBoxes boxes(b.t.prompt);
    // Opened explicitly, so that the test can get hold of the editor widget and watch it during
    // the key press.
    s.screen.STGRID->edit(s.screen.STGRID->currentIndex());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && s.screen.STGRID->isAncestorOf(editor));
    // The message comes up while the editor is still handling this key. The editor may be closed
    // then, but deleting it would leave its own event handler running on a destroyed object.
    EXPECT_FALSE(testing_support::DestroyedDuring(editor, [] { type(QStringLiteral("7")); }));
    testing_support::RealMessageBoxes::settle();
    EXPECT_EQ(boxes.closed(), 1);
    ASSERT_EQ(b.t.prompt.messages().size(), 1);
    EXPECT_TRUE(s.screen.isVisible());
    // The refused 7 is not kept: the cell is back at the 2 read from the recipe.
    EXPECT_EQ(s.screen.shownText(1, 1), QStringLiteral("2"));

    // Once the file can be written again, the user goes on.
    std::filesystem::resize_file(work, size);
    s.enter(s.screen.STGRID);
    s.screen.STGRID->setCurrentCell(1, 1);
    type(QStringLiteral("9\r"));
    testing_support::RealMessageBoxes::settle();
    // The count is still one, so the second edit raised no new message.
    EXPECT_EQ(boxes.closed(), 1);
    EXPECT_EQ(linesIn(work)[1].second, 9);
}

TEST(BeerTypes, EscapeUndoesAnEditAndTabLeavesTheGrid)
{
    Brewery b;
    writeBeerTypes(b.t, {{1, "BIONDA", 70, 12}});
    writeRecipe(b.t, 1, {{"LUPPOLO CASCADE", 0.0005}});
    Screen s(b.t);
    s.typeName(QStringLiteral("BIONDA"));
    s.enter(s.screen.STGRID);
    s.screen.STGRID->setCurrentCell(1, 1);

    // The quantity too small to show comes back as it was, not as the blank the cell shows.
    type(QStringLiteral("77"));
    // Each key reaches the work file at once, without waiting for Enter.
    EXPECT_EQ(linesIn(b.t.ctx.TempFolder / "RICETTA.APP")[1].second, 77);
    press(Qt::Key_Escape);
    // Typing has already overwritten the file, so Escape must write the old quantity back. Taken
    // from the blank cell it would be 0 instead of 0.0005.
    EXPECT_EQ(linesIn(b.t.ctx.TempFolder / "RICETTA.APP")[1].second, 0.0005);
    // Escape ends the cell edit and does not go on to close the screen.
    EXPECT_TRUE(s.screen.isVisible());

    type(QStringLiteral("3"));
    // Tab accepts the typed 3, as Enter would, but goes to the confirm button and not to the next
    // row.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.screen.BCONF);
    EXPECT_EQ(s.screen.STGRID->item(1, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(linesIn(b.t.ctx.TempFolder / "RICETTA.APP")[1].second, 3);
}

TEST(BeerTypes, TheGridSendsTheUserBackToAnEmptyNameOnceSomethingWasTyped)
{
    Brewery b;
    Screen s(b.t);
    // Nothing typed yet: the grid may be looked at.
    s.enter(s.screen.STGRID);
    EXPECT_EQ(QApplication::focusWidget(), s.screen.STGRID);

    // R11 can still be entered with an empty name because nothing has been typed so far. The 5
    // changes that, and from then on both the grid and R10 send the focus back to the name.
    s.enter(s.screen.R11);
    type(QStringLiteral("5"));
    s.enter(s.screen.STGRID);
    EXPECT_EQ(QApplication::focusWidget(), s.screen.LE0);

    // An empty name keeps the focus.
    s.enter(s.screen.R10);
    EXPECT_EQ(QApplication::focusWidget(), s.screen.LE0);

    s.typeName(QStringLiteral("BIONDA"));
    s.enter(s.screen.STGRID);
    EXPECT_EQ(QApplication::focusWidget(), s.screen.STGRID);
}

TEST(BeerTypes, NumberFieldsAreRebuiltWithGroupingAfterEveryKey)
{
    struct Case {
        const char* typed;
        const char* shown;
        double read;
    };
    // The grouping dots are put in by the field, whereas a typed dot counts as the decimal comma.
    // Only the first comma is kept, so "1,2,3" becomes 1,23, and a minus counts only at the start.
    // With "12345\b\b" the field goes from 12.345 to 1.234 and then to 123.
    const Case cases[] = {
        {"1234567", "1.234.567", 1234567},
        {"1234,5678", "1.234,5678", 1234.5678},
        {"12.5", "12,5", 12.5},
        {"1,2,3", "1,23", 1.23},
        {"-1234", "-1.234", -1234},
        {"12-3", "123", 123},
        {"7x%", "7", 7},
        {"12345\b\b", "123", 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Brewery b;
        Screen s(b.t);
        s.typeName(QStringLiteral("BIONDA"));
        s.typeNumbers(QStringLiteral("10"), QString::fromLatin1(c.typed));
        EXPECT_EQ(s.screen.R10->text(), QString::fromLatin1(c.shown));
        s.confirm();
        // -1234 is shown properly, but a yield must be above zero to be saved, so that case leaves
        // the table empty.
        if (c.read > 0)
            EXPECT_EQ(beerTypesIn(b.t).at(0).yield, c.read);
        else
            EXPECT_TRUE(beerTypesIn(b.t).empty());
    }
}

TEST(BeerTypes, AYieldOfNothingKeepsTheBeerTypeFromBeingSaved)
{
    struct Case {
        const char* yield;
        const char* plato;
        bool saved;
        double plato_saved;
    };
    // The smallest yield that saves is 0,00001, one unit of the last decimal kept. The degrees
    // Plato have no such floor.
    const Case cases[] = {
        {"", "12", false, 0},
        {"0", "12", false, 0},
        {"0,000004", "12", false, 0}, // nothing at five decimals
        {"0,00001", "12", true, 12},
        {"70", "", true, 0}, // no degrees Plato is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.yield) + " / " + c.plato);
        Brewery b;
        Screen s(b.t);
        s.typeName(QStringLiteral("BIONDA"));
        s.typeNumbers(QString::fromLatin1(c.plato), QString::fromLatin1(c.yield));
        s.confirm();
        if (c.saved) {
            ASSERT_EQ(beerTypesIn(b.t).size(), 1u);
            EXPECT_EQ(beerTypesIn(b.t)[0].plato, c.plato_saved);
            EXPECT_TRUE(fs::exists(b.t.data("1.RCT")));
        } else {
            // A refused confirm writes neither the table entry nor the recipe file. It keeps the
            // name and points to the problem only by moving the focus to the yield, without a
            // message.
            EXPECT_TRUE(beerTypesIn(b.t).empty());
            EXPECT_FALSE(fs::exists(b.t.data("1.RCT")));
            EXPECT_EQ(QApplication::focusWidget(), s.screen.R10);
            EXPECT_EQ(s.screen.LE0->text(), QStringLiteral("BIONDA"));
        }
        EXPECT_TRUE(b.t.prompt.texts().isEmpty());
    }
}

TEST(BeerTypes, ANameTakenByAnotherBeerTypeIsRefused)
{
    Brewery b;
    writeBeerTypes(b.t, {{1, "BIONDA", 70, 12}, {2, "ROSSA", 70, 13}});
    Screen s(b.t);
    s.typeName(QStringLiteral("BIONDA"));
    // With BIONDA in hand the next name typed is a rename, so ROSSA is not loaded from the table
    // but clashes with entry 2.
    ASSERT_TRUE(s.screen.heldNumber());

    s.typeName(QStringLiteral("ROSSA"));
    s.confirm();
    EXPECT_EQ(b.t.prompt.messages(), QStringList{QStringLiteral("CODICE GIA` UTILIZZATO")}); // once, not on the click too
    EXPECT_EQ(QApplication::focusWidget(), s.screen.LE0);
    EXPECT_EQ(entriesIn(b.t), (std::vector<Entry>{{1, "BIONDA"}, {2, "ROSSA"}}));

    s.typeName(QStringLiteral("BIONDA CHIARA"));
    s.confirm();
    // The renamed entry takes 3, one above the 2 that is left once the old BIONDA is deleted. The
    // new name still sorts before ROSSA.
    EXPECT_EQ(entriesIn(b.t), (std::vector<Entry>{{3, "BIONDA CHIARA"}, {2, "ROSSA"}}));
    EXPECT_EQ(b.t.prompt.messages().size(), 1);
}

TEST(BeerTypes, ANewRawMaterialJoinsTheRecipeAndTheBeerTypeStillGetsTheNextNumber)
{
    for (const bool pick : {false, true}) {
        SCOPED_TRACE(pick ? "opened by another screen" : "opened by the menu");
        Brewery b;
        writeBeerTypes(b.t, {{1, "BIONDA", 70, 12}, {2, "ROSSA", 70, 13}});
        bool editorInPickMode = false;
        QString editorTable;
        // Runs when the screen opens the raw-material editor: it notes the context the editor
        // would see, then leaves a saved material in EditTableRecord as the editor does.
        b.t.screens.actions[QStringLiteral("TFMATPRI")] = [&] {
            editorInPickMode = b.t.ctx.PickMode;
            editorTable = b.t.ctx.TableName;
            insertMaterial(b.t, "ZUCCHERO CANDITO"); // the fourth raw material
        };
        Screen s(b.t, pick);
        s.typeName(QStringLiteral("TRIPEL"));
        s.typeNumbers(QStringLiteral("18"), QStringLiteral("68"));
        s.typeQuantity(2, QStringLiteral("300"));

        s.screen.BNUOVAMP->click();

        EXPECT_TRUE(editorInPickMode);
        EXPECT_EQ(editorTable, QStringLiteral("MATPRIME"));
        // The editor works on the same context, so the screen has to put back its own pick mode
        // and table name once the editor returns.
        EXPECT_EQ(b.t.ctx.PickMode, pick);
        EXPECT_EQ(b.t.ctx.TableName, QStringLiteral("PRAZ"));
        EXPECT_EQ(s.shownColumn(0), kMaterials + QStringList{QStringLiteral("ZUCCHERO CANDITO")});
        // The new row is added without losing the 300 typed before the editor was opened.
        EXPECT_EQ(s.shownColumn(1), (QStringList{QString(), QString(), QStringLiteral("300"), QString()}));

        s.typeQuantity(3, QStringLiteral("500"));
        s.confirm();

        ASSERT_EQ(beerTypesIn(b.t).size(), 3u);
        // TRIPEL sorts last, hence index 2. Its number follows the two existing beer types, not
        // the raw materials, where the insert a moment ago was the fourth.
        const Stored saved = beerTypesIn(b.t)[2];
        EXPECT_EQ(saved.number, 3);
        EXPECT_EQ(saved.name, "TRIPEL");
        ConfigRecord entry = ConfigFile(b.t.data("PRAZ.TAB")).readAll()[2];
        TrimConfigRecord(entry);
        // EditTableRecord still named MATPRIME after the editor, so the saved entry has to be
        // given its own table name again.
        EXPECT_EQ(entry.ST2250[0].str(), "PRAZ");
        EXPECT_EQ(linesIn(b.t.data("3.RCT")), (std::vector<Line>{{"LIEVITO US-05", 0},
                                                                  {"LUPPOLO CASCADE", 0},
                                                                  {"MALTO PILS", 300},
                                                                  {"ZUCCHERO CANDITO", 500}}));
        // In pick mode the one save closes the screen.
        EXPECT_EQ(s.screen.isVisible(), !pick);
    }
}

TEST(BeerTypes, ARawMaterialTheRecipeAlreadyHasIsNotAddedAgainAndTakesTheFocus)
{
    Brewery b;
    writeBeerTypes(b.t, {{1, "BIONDA", 70, 12}});
    writeRecipe(b.t, 1, {{"LIEVITO US-05", 0}, {"LUPPOLO CASCADE", 0}, {"MALTO PILS", 250}});
    // Only EditTableRecord is filled and the table file stays as it is, so the grid has no new
    // material to show.
    b.t.screens.actions[QStringLiteral("TFMATPRI")] = [&] {
        // The user typed a material that exists and saved it again: it comes back under a new number.
        InitConfigRecord(b.t.ctx.EditTableRecord);
        // The trailing blanks and the new number 4 leave only the trimmed name to recognise the
        // material by.
        b.t.ctx.EditTableRecord.ST1250[0] = "MALTO PILS  ";
        b.t.ctx.EditTableRecord.ST2250[0] = "MATPRIME";
        b.t.ctx.EditTableRecord.Number = 4;
    };
    Screen s(b.t);
    s.typeName(QStringLiteral("BIONDA"));
    s.enter(s.screen.R10);

    s.screen.BNUOVAMP->click();

    EXPECT_EQ(s.shownColumn(0), kMaterials);
    EXPECT_EQ(s.shownColumn(1), (QStringList{QString(), QString(), QStringLiteral("250")}));
    EXPECT_EQ(linesIn(b.t.ctx.TempFolder / "RICETTA.APP").size(), 3u);
    QWidget* focus = QApplication::focusWidget();
    // The focus may be on the grid itself or on a cell editor opened inside it.
    EXPECT_TRUE(focus == s.screen.STGRID || s.screen.STGRID->isAncestorOf(focus));
    EXPECT_EQ(s.screen.STGRID->currentRow(), 2);
    EXPECT_EQ(s.screen.STGRID->currentColumn(), 1);

    s.confirm();
    // Deleting BIONDA first leaves the table empty, so numbering starts again at 1 and the recipe
    // goes back into 1.RCT.
    EXPECT_EQ(entriesIn(b.t), (std::vector<Entry>{{1, "BIONDA"}})); // deleted and inserted again
    EXPECT_EQ(linesIn(b.t.data("1.RCT")),
              (std::vector<Line>{{"LIEVITO US-05", 0}, {"LUPPOLO CASCADE", 0}, {"MALTO PILS", 250}}));
}

TEST(BeerTypes, ARawMaterialEditorLeftWithoutSavingAddsNothing)
{
    Brewery b;
    Screen s(b.t);
    s.typeName(QStringLiteral("TRIPEL"));
    s.typeQuantity(0, QStringLiteral("2"));
    // No action is set for TFMATPRI here, so the editor returns with nothing saved. The screen
    // must not take the blank EditTableRecord for a new material, and the 2 typed earlier must
    // survive.
    s.screen.BNUOVAMP->click();
    EXPECT_EQ(b.t.screens.shown, QStringList{QStringLiteral("TFMATPRI")});
    EXPECT_EQ(s.shownColumn(0), kMaterials);
    EXPECT_EQ(linesIn(b.t.ctx.TempFolder / "RICETTA.APP")[0].second, 2);
}

TEST(BeerTypes, DeletingAsksNothingAndLeavesTheRecipeFile)
{
    Brewery b;
    writeBeerTypes(b.t, {{1, "BIONDA", 70, 12}, {2, "ROSSA", 70, 13}});
    writeRecipe(b.t, 2, {{"MALTO PILS", 250}});
    Screen s(b.t);
    s.typeName(QStringLiteral("ROSSA"));
    ASSERT_TRUE(s.screen.BCANCELLA->isVisible());

    s.screen.BCANCELLA->click();

    EXPECT_EQ(entriesIn(b.t), (std::vector<Entry>{{1, "BIONDA"}}));
    EXPECT_TRUE(fs::exists(b.t.data("2.RCT")));
    EXPECT_TRUE(b.t.prompt.texts().isEmpty());
    // The form is blank again, and since no beer type is held any more the delete button gives way
    // to the list button.
    EXPECT_TRUE(s.screen.LE0->text().isEmpty());
    EXPECT_FALSE(s.screen.BCANCELLA->isVisible());
    EXPECT_TRUE(s.screen.BELENCA->isVisible());
    EXPECT_EQ(s.shownColumn(1), (QStringList{QString(), QString(), QString()}));
}

TEST(BeerTypes, PickingFromTheListTakesTheBeerTypeInHand)
{
    struct Case {
        int choice;
        const char* name;
        bool held;
    };
    // 2 is the number of an entry and loads it; 9 matches no entry and empties the name; -1 stands
    // for no choice and leaves TRIPEL as typed.
    const Case cases[] = {{2, "ROSSA", true}, {9, "", false}, {-1, "TRIPEL", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        Brewery b;
        writeBeerTypes(b.t, {{1, "BIONDA", 70, 12}, {2, "ROSSA", 71, 13}});
        writeRecipe(b.t, 2, {{"MALTO PILS", 250}});
        QString listed;
        b.t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] {
            listed = b.t.ctx.TableName;
            b.t.ctx.ListChoice = c.choice;
        };
        Screen s(b.t);
        s.typeName(QStringLiteral("TRIPEL"));
        // Cleared so that `listed` can hold PRAZ only if the screen sets the table name itself
        // before it opens the list.
        b.t.ctx.TableName.clear();

        s.screen.BELENCA->click();

        EXPECT_EQ(listed, QStringLiteral("PRAZ"));
        EXPECT_EQ(s.screen.LE0->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(s.screen.heldNumber().has_value(), c.held);
        EXPECT_EQ(QApplication::focusWidget(), s.screen.LE0);
        if (c.held) {
            EXPECT_EQ(s.screen.R10->text(), QStringLiteral("71"));
            EXPECT_EQ(s.shownColumn(1), (QStringList{QString(), QString(), QStringLiteral("250")}));
        }
    }
}

TEST(BeerTypes, EveryShowingStartsFromTheRawMaterialsOfTheMoment)
{
    Brewery b;
    Screen s(b.t);
    s.typeName(QStringLiteral("BIONDA"));
    s.typeQuantity(0, QStringLiteral("4"));
    // The screen is hidden here, not destroyed, so the next show() has to rebuild the grid and the
    // work file from the tables.
    s.screen.BABBANDONA->click();
    EXPECT_FALSE(s.screen.isVisible());

    insertMaterial(b.t, "AVENA");
    s.screen.show();
    QApplication::processEvents();

    EXPECT_EQ(s.shownColumn(0), QStringList{QStringLiteral("AVENA")} + kMaterials);
    // The 4 typed before leaving is gone: the work file starts over with quantity 0 for each
    // material, AVENA included.
    EXPECT_EQ(linesIn(b.t.ctx.TempFolder / "RICETTA.APP"),
              (std::vector<Line>{{"AVENA", 0}, {"LIEVITO US-05", 0}, {"LUPPOLO CASCADE", 0}, {"MALTO PILS", 0}}));
    EXPECT_TRUE(s.screen.LE0->text().isEmpty());

    // Without raw materials the grid is empty and nothing in it can be edited.
    fs::remove(b.t.data("MATPRIME.TAB"));
    s.screen.BSVUOTA->click();
    // Two blank rows remain even with no material, so editing has to be blocked on the cells
    // themselves.
    EXPECT_EQ(s.shownColumn(0), (QStringList{QString(), QString()}));
    EXPECT_FALSE(s.screen.STGRID->item(0, 1)->flags() & Qt::ItemIsEditable);
}
