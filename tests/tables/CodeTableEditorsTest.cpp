/*
 * Drives the code, raw-material, excise-rate and structure editors as a user would, then checks
 * the files they leave behind. A test writes its starting table through the store, shows a screen
 * over the same context, sets or types field values, calls the leave and click handlers, and reads
 * the table back as short text lines. The context carries what passes between the two sides: the
 * table name, pick mode, the pick list's answer, the edited record, and the logs of prompts and
 * screens shown. The order matters: table files and context settings come before the screen, and a
 * field's leave handler runs after its text is set.
 */
#include "tables/CodeTables.h"
#include "store/StandardStructures.h"
#include "tables/TFCODICI.h"
#include "tables/TFMATPRI.h"
#include "tables/TFSTRUTAB.h"
#include "tables/TFTABACCISE.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/RecordFile.h"
#include "store/Tables.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string_view>

using namespace testing_support;
using tables::CodeEntryEditor;
using tables::TFCODICI;
using tables::TFMATPRI;
using tables::TFSTRUTAB;
using tables::TFTABACCISE;
namespace fs = std::filesystem;

namespace {

// ---- Fixtures written through the store ---------------------------------------------------------

// A context over a fresh installation: the standard structure files and no entries.
struct Installation {
    // The member t is built before this body runs, although it is declared below, so its data
    // folder can already be used here.
    Installation() { store::EnsureStandardStructures(t.ctx.DataFolder); }
    TestContext t;
};

// Builds a code-table entry in its stored form: the code goes into ST1250[0] and the description
// into ST1250[1]. With no description given, the second field is set from an empty string.
store::ConfigRecord entry(std::int32_t number, const QString& code, const QString& description = {})
{
    store::ConfigRecord e;
    store::InitConfigRecord(e);
    e.Number = number;
    e.ST1250[0].setQString(code);
    e.ST1250[1].setQString(description);
    // Padding comes last because it has to cover the texts just set; codesIn trims it off again
    // before comparing.
    store::PadConfigRecord(e);
    return e;
}

// value() throws when the text is not a date, so a mistyped date in a test stops that test instead
// of feeding it a wrong number.
double day(const char* text)
{
    return store::ParseItalianDate(QString::fromLatin1(text)).value();
}

// An excise rate lives in the numeric fields: REALI1[0] is the date it applies from, REALI1[1] the
// amount. The table name goes into ST2250[0].
store::ConfigRecord rate(std::int32_t number, const char* date, double amount)
{
    store::ConfigRecord e;
    store::InitConfigRecord(e);
    e.Number = number;
    e.ST2250[0] = "ACCISE";
    e.REALI1[0] = day(date);
    e.REALI1[1] = amount;
    store::PadConfigRecord(e);
    return e;
}

// The entries are handed over in the order given, with the numbers they carry. Tests list them in
// code or date order, since the expected results compare positions as well as contents.
void writeTable(TestContext& t, const std::string& table, const std::vector<store::ConfigRecord>& entries)
{
    store::ConfigFile(t.data(table + ".TAB")).writeAll(entries);
}

// Each entry as "number code | description".
QStringList codesIn(const fs::path& table)
{
    QStringList lines;
    // Taken by value because trimming changes the record. The lines keep file order, so comparing
    // the list also checks the sorting.
    for (store::ConfigRecord e : store::ConfigFile(table).readAll()) {
        store::TrimConfigRecord(e);
        lines << QStringLiteral("%1 %2 | %3").arg(e.Number).arg(e.ST1250[0].toQString(), e.ST1250[1].toQString());
    }
    return lines;
}

// Each rate as "number DD/MM/YYYY amount".
QStringList ratesIn(TestContext& t)
{
    QStringList lines;
    // No trimming is needed here, as only numeric fields are printed. Amounts get five decimals
    // and a point, so 2.5 reads "2.50000", unlike the decimal comma shown on the screen.
    for (const store::ConfigRecord& e : store::ConfigFile(t.data("ACCISE.TAB")).readAll())
        lines << QStringLiteral("%1 %2 %3").arg(e.Number).arg(store::FormatItalianDate(e.REALI1[0])).arg(e.REALI1[1], 0, 'f', 5);
    return lines;
}

// ---- Driving the screens ------------------------------------------------------------------------

void type(QWidget* target, const QString& text)
{
    // Each character goes out as its own key press carrying text but key code 0, so validators and
    // regrouping run once per character. Keys recognised by their code, such as Return or
    // Backspace, need press() instead. sendEvent delivers at once and does not take ownership,
    // which is why the event can live on the stack.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

// The counterpart of type(): the event has a key code and no text. Only the press is sent, with no
// release.
void press(QWidget* target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The screen is built over t.ctx, so the TestContext has to outlive the returned pointer. Events
// are processed once so that work queued by showing the screen is done before the test looks at
// it.
template <class Screen>
std::unique_ptr<Screen> shown(TestContext& t)
{
    auto screen = std::make_unique<Screen>(t.ctx);
    screen->show();
    QApplication::processEvents();
    return screen;
}

// Shown and active, so that the focus really moves.
void activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

// The generic editor over `table`, or the raw-material editor for MATPRIME.
std::unique_ptr<CodeEntryEditor> editorFor(TestContext& t, const QString& table)
{
    // Set before the editor is built, because the generic editor learns from the context which
    // table it works on.
    t.ctx.TableName = table;
    if (table == u"MATPRIME")
        return shown<TFMATPRI>(t);
    return shown<TFCODICI>(t);
}

// A code typed and left, as the user does before the description.
void typeCode(CodeEntryEditor& screen, const QString& code)
{
    // setText does not move the focus, so the leave handler, which looks the code up, has to be
    // called by hand.
    screen.LE1->setText(code);
    screen.LE1Exit();
}

// The pick list answers with `number` whenever it is shown.
void pickListAnswers(TestContext& t, int number)
{
    // number is copied because the action runs long after this function has returned. t is held by
    // reference, which works because the action is stored inside t itself.
    t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&t, number] { t.ctx.ListChoice = number; };
}

// Every file below the test's folder with its content, to show that nothing was touched.
std::map<std::string, std::string> allFiles(TestContext& t)
{
    // Keyed by full path, so comparing two of these maps reveals a file added or removed as well
    // as one whose bytes changed.
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(t.dir.path()))
        if (item.is_regular_file())
            files[item.path().string()] = readBytes(item.path());
    return files;
}

} // namespace

// ---- Code and raw-material editors --------------------------------------------------------------

TEST(CodeEditor, ARecodedEntryTakesANewNumberAndItsNewCodePosition)
{
    Installation i;
    TestContext& t = i.t;
    writeTable(t, "TA03", {entry(1, "IT001", "Milano"), entry(2, "IT007", "Torino"), entry(3, "IT010", "Bologna")});
    // Outside pick mode a save leaves the editor open, which the last checks rely on.
    t.ctx.PickMode = false;
    const auto screen = editorFor(t, QStringLiteral("TA03"));

    // Looking up an existing code takes its entry in hand: the description is filled in, the
    // change notice and delete button appear, and the list button is hidden until the entry is
    // released.
    typeCode(*screen, QStringLiteral("IT001"));
    EXPECT_EQ(screen->heldNumber(), 1);
    EXPECT_EQ(screen->LE2->text(), QStringLiteral("Milano"));
    EXPECT_FALSE(screen->LMODCANC->isHidden());
    EXPECT_FALSE(screen->BCANCELLA->isHidden());
    EXPECT_TRUE(screen->BELENCA->isHidden());

    screen->LE1->setText(QStringLiteral("IT050"));
    screen->LE2->setText(QStringLiteral("Milano 2"));
    screen->BCONFClick();

    // Saving under a new code removes entry 1 and inserts a new one. Its number is one above the
    // highest in the table, 3 + 1 = 4, and IT050 sorts after IT010, so it lands last.
    EXPECT_EQ(codesIn(t.data("TA03.TAB")),
              (QStringList{"2 IT007 | Torino", "3 IT010 | Bologna", "4 IT050 | Milano 2"}));
    EXPECT_TRUE(t.prompt.texts().isEmpty());
    // Not in pick mode: the screen stays, cleared for the next code.
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->heldNumber(), tables::kNoEntry);
    EXPECT_EQ(screen->LE1->text(), QString());
    EXPECT_TRUE(screen->LMODCANC->isHidden());
    EXPECT_TRUE(screen->BCANCELLA->isHidden());
    EXPECT_FALSE(screen->BELENCA->isHidden());
}

// The duplicate check has to work from what is in the table at the moment of saving, not only from
// an earlier lookup: the second case never leaves the code field, so no entry is in hand when the
// button is used.
TEST(CodeEditor, ACodeThatAnotherEntryHasIsNeverSavedTwice)
{
    struct Case {
        const char* name;
        // A null pointer means that no lookup is made before the code is set.
        const char* held; // the code taken in hand first, or none
        const char* typed;
        bool refused;
    };
    const Case cases[] = {
        {"an entry recoded to another's code", "IT001", "IT007", true},
        {"a new code typed over without being looked up", nullptr, "IT007", true},
        {"an entry saved with its own code", "IT001", "IT001", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new installation for each case, so a save in one cannot alter the table or the prompt
        // log of the next.
        Installation i;
        TestContext& t = i.t;
        writeTable(t, "TA03", {entry(1, "IT001", "Milano"), entry(2, "IT007", "Torino")});
        const std::string before = readBytes(t.data("TA03.TAB"));
        const auto screen = editorFor(t, QStringLiteral("TA03"));
        if (c.held)
            typeCode(*screen, QString::fromLatin1(c.held));
        screen->LE1->setText(QString::fromLatin1(c.typed));
        screen->LE2->setText(QStringLiteral("Nuova"));
        screen->BCONFClick();

        if (c.refused) {
            EXPECT_EQ(t.prompt.messages(), QStringList{"CODICE GIA` UTILIZZATO"});
            // Compared byte for byte, so even rewriting the table with different padding or order
            // would show up.
            EXPECT_EQ(readBytes(t.data("TA03.TAB")), before);
        } else {
            EXPECT_TRUE(t.prompt.texts().isEmpty());
            // An entry's own code does not count as a duplicate, yet the save still renumbers it:
            // 1 is dropped, the new number is 2 + 1 = 3, and IT001 keeps its place before IT007.
            EXPECT_EQ(codesIn(t.data("TA03.TAB")), (QStringList{"3 IT001 | Nuova", "2 IT007 | Torino"}));
        }
    }
}

// Covers the check made when the confirm button receives the focus, as opposed to the direct
// handler calls used elsewhere. It needs an active window, since without one the focus would not
// really move.
TEST(CodeEditor, TheConfirmButtonRefusesTheFocusAndTheClickOfThatPressSavesNothing)
{
    Installation i;
    TestContext& t = i.t;
    writeTable(t, "TA03", {entry(1, "IT001", "Milano"), entry(2, "IT007", "Torino")});
    const std::string before = readBytes(t.data("TA03.TAB"));
    const auto screen = editorFor(t, QStringLiteral("TA03"));
    activate(screen.get());

    // An empty code: the focus goes back to it without a word.
    screen->BCONF->setFocus();
    // Events are run before looking, so that a focus change queued by the handler has taken place
    // too.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), screen->LE1);
    EXPECT_TRUE(t.prompt.texts().isEmpty());

    // Entry 1 is now in hand and its code is changed to the one entry 2 has, so this time the
    // refusal comes with a message.
    typeCode(*screen, QStringLiteral("IT001"));
    screen->LE1->setText(QStringLiteral("IT007"));
    screen->BCONF->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), screen->LE1);
    EXPECT_EQ(t.prompt.messages(), QStringList{"CODICE GIA` UTILIZZATO"});

    // The press that gave the button the focus still ends in a click.
    screen->BCONF->click();
    // Still one message: the click that follows a refused focus neither repeats the warning nor
    // saves.
    EXPECT_EQ(t.prompt.messages().size(), 1);
    EXPECT_EQ(readBytes(t.data("TA03.TAB")), before);

    // Corrected, the code lets the focus through and the button saves. The code the check sent the
    // clerk back to is typed over.
    type(screen->LE1, QStringLiteral("IT0079"));
    EXPECT_EQ(screen->LE1->text(), QStringLiteral("IT0079"));
    screen->BCONF->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), screen->BCONF);
    screen->BCONF->click();
    // The description Milano comes from the entry still in hand, which the refusal did not
    // release. The new number is 2 + 1 = 3, and IT0079 sorts after IT007.
    EXPECT_EQ(codesIn(t.data("TA03.TAB")), (QStringList{"2 IT007 | Torino", "3 IT0079 | Milano"}));
}

// Goes through the keyboard from start to finish, with no handler called directly, so it also
// covers the wiring between the fields and their handlers.
TEST(CodeEditor, EnterMovesThroughTheFieldsAndTheConfirmButtonSaves)
{
    Installation i;
    TestContext& t = i.t;
    const auto screen = editorFor(t, QStringLiteral("TA05C"));
    activate(screen.get());
    ASSERT_EQ(QApplication::focusWidget(), screen->LE1);

    // Typed in small letters on purpose: the saved code below is DDT, while the description keeps
    // its mixed case.
    type(screen->LE1, QStringLiteral("ddt"));
    press(screen->LE1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->LE2);
    type(screen->LE2, QStringLiteral("Trasporto"));
    press(screen->LE2, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->BCONF);
    // Arriving on the button must not save by itself. The table may be missing or may exist empty;
    // both count as nothing saved.
    EXPECT_FALSE(fs::exists(t.data("TA05C.TAB")) && fs::file_size(t.data("TA05C.TAB")) > 0);
    press(screen->BCONF, Qt::Key_Return);

    EXPECT_EQ(codesIn(t.data("TA05C.TAB")), QStringList{"1 DDT | Trasporto"});
    // After the save the focus is back on the code, ready for the next entry without the mouse.
    EXPECT_EQ(QApplication::focusWidget(), screen->LE1);
}

TEST(CodeEditor, EnterGoesFromFieldToFieldInEveryEditor)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>(TestContext&)> make;
        // Object names of the widgets in the order Enter visits them. Each but the last must be a
        // line edit, because the loop types into it; the last is only checked for having the
        // focus.
        std::vector<const char*> chain;
    };
    const Case cases[] = {
        {"raw materials", [](TestContext& t) -> std::unique_ptr<QDialog> { return std::make_unique<TFMATPRI>(t.ctx); },
         {"LE1", "BCONF"}},
        {"excise rates", [](TestContext& t) -> std::unique_ptr<QDialog> { return std::make_unique<TFTABACCISE>(t.ctx); },
         {"R10", "R11", "BCONF"}},
        {"structures", [](TestContext& t) -> std::unique_ptr<QDialog> { return std::make_unique<TFSTRUTAB>(t.ctx); },
         {"E02250", "E12250", "E22250", "ICHIAVE", "GRIGLIA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installation i;
        const auto screen = c.make(i.t);
        activate(screen.get());
        // Written as k + 1 < size() rather than k < size() - 1, since the size is unsigned and the
        // subtraction would wrap round on an empty chain.
        for (std::size_t k = 0; k + 1 < c.chain.size(); ++k) {
            auto* field = screen->findChild<QLineEdit*>(QString::fromLatin1(c.chain[k]));
            ASSERT_NE(field, nullptr);
            ASSERT_EQ(QApplication::focusWidget(), field);
            type(field, QStringLiteral("A")); // fields that must not be left empty
            press(field, Qt::Key_Return);
            // Looked up as a plain QWidget because the next stop can be a button or the grid
            // instead of a line edit.
            EXPECT_EQ(QApplication::focusWidget(), screen->findChild<QWidget*>(QString::fromLatin1(c.chain[k + 1])));
        }
        EXPECT_TRUE(i.t.prompt.texts().isEmpty());
    }
}

// Checks the exchange with the caller: in pick mode a save closes the dialog as accepted and
// leaves the new entry in EditTableRecord, where the caller reads it.
TEST(CodeEditor, InPickModeOneSaveClosesAndTheCallerGetsTheCode)
{
    struct Case {
        const char* table;
        const char* code;
    };
    for (const Case& c : {Case{"TA05C", "DDT"}, Case{"TA03", "IT099"}, Case{"MATPRIME", "MALTO PILS"}}) {
        SCOPED_TRACE(c.table);
        Installation i;
        TestContext& t = i.t;
        bool closed = false;
        // The caller's side: a code created on the fly in the editor it opens.
        const auto edit = [&] {
            const auto screen = editorFor(t, QString::fromLatin1(c.table));
            typeCode(*screen, QString::fromLatin1(c.code));
            // The raw-material editor has no description field, so LE2 is null there.
            if (screen->LE2)
                screen->LE2->setText(QStringLiteral("Descrizione"));
            screen->BCONFClick();
            // Read inside the lambda because the screen is destroyed when it returns.
            closed = screen->isHidden() && screen->result() == QDialog::Accepted;
        };
        // The raw-material editor is run directly here, so pick mode is set by hand. For the other
        // tables OpenCodeTableEditor is called with true, and the edit runs as the action
        // registered for showing TFCODICI, in the middle of that call.
        if (std::string_view(c.table) == "MATPRIME") {
            t.ctx.PickMode = true;
            edit();
        } else {
            t.ctx.TableName = QString::fromLatin1(c.table);
            t.screens.actions[QStringLiteral("TFCODICI")] = edit;
            tables::OpenCodeTableEditor(t.ctx, true);
            EXPECT_EQ(t.screens.shown, QStringList{"TFCODICI"});
        }
        EXPECT_TRUE(closed);
        // A copy is trimmed, so the record in the context stays as the editor left it.
        store::ConfigRecord result = t.ctx.EditTableRecord;
        store::TrimConfigRecord(result);
        EXPECT_EQ(result.ST1250[0].str(), c.code);
        // The table had no entries, so the first number given is 1.
        EXPECT_EQ(result.Number, 1);
        EXPECT_EQ(codesIn(t.data(std::string(c.table) + ".TAB")).size(), 1);
    }
}

// Runs on both the generic and the raw-material editor, which share the delete behaviour: no
// question asked, the entry removed, the screen cleared.
TEST(CodeEditor, DeletingAsksNothingAndLeavesNoTrace)
{
    for (const char* table : {"TA03", "MATPRIME"}) {
        SCOPED_TRACE(table);
        Installation i;
        TestContext& t = i.t;
        writeTable(t, table, {entry(1, "ALFA"), entry(2, "BETA"), entry(3, "GAMMA")});
        const auto screen = editorFor(t, QString::fromLatin1(table));
        typeCode(*screen, QStringLiteral("BETA"));
        ASSERT_EQ(screen->heldNumber(), 2);
        screen->BCANCELLAClick();

        EXPECT_TRUE(t.prompt.texts().isEmpty());
        // The remaining entries keep their numbers, leaving a gap at 2. Each line ends in "| "
        // because these entries have no description.
        EXPECT_EQ(codesIn(t.data(std::string(table) + ".TAB")), (QStringList{"1 ALFA | ", "3 GAMMA | "}));
        EXPECT_EQ(screen->heldNumber(), tables::kNoEntry);
        EXPECT_EQ(screen->LE1->text(), QString());
        EXPECT_TRUE(screen->BCANCELLA->isHidden());
    }
}

// A bare TestContext is used instead of Installation, since the latter would create the very
// structure files whose absence is tested.
TEST(CodeEditor, WithoutItsStructureFileTheScreenSaysSoAndCloses)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>(TestContext&)> make;
    };
    const Case cases[] = {
        {"code editor", [](TestContext& t) -> std::unique_ptr<QDialog> {
             t.ctx.TableName = QStringLiteral("TA05C");
             return std::make_unique<TFCODICI>(t.ctx);
         }},
        {"excise rates", [](TestContext& t) -> std::unique_ptr<QDialog> { return std::make_unique<TFTABACCISE>(t.ctx); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t; // no structure files at all
        const auto screen = c.make(t);
        bool forced = false;
        // A screen closed while it is still being shown stays hidden inside a loop that nothing
        // ends: only leaving every running loop gets the test out of it.
        QTimer::singleShot(5000, screen.get(), [&] {
            forced = true;
            QCoreApplication::exit(1);
        });
        // Shown as the program shows it: the call returns once the screen has closed itself.
        EXPECT_EQ(screen->exec(), QDialog::Rejected);
        EXPECT_FALSE(forced);
        EXPECT_EQ(t.prompt.messages(), QStringList{"STRUTTURA DELLA TABELLA MANCANTE"});
    }
}

// Picking from the list always fills in the code, but only the raw-material editor also takes the
// entry in hand right away. In the generic editor that waits until the code field is left.
TEST(CodeEditor, OnlyTheRawMaterialEditorLooksAPickedCodeUpAtOnce)
{
    for (const char* table : {"TA03", "MATPRIME"}) {
        SCOPED_TRACE(table);
        const bool atOnce = std::string_view(table) == "MATPRIME";
        Installation i;
        TestContext& t = i.t;
        // Numbers 4 and 7 differ from the positions 0 and 1, so the pick can only succeed if the
        // answer is matched against entry numbers and not rows.
        writeTable(t, table, {entry(4, "ALFA", "Prima"), entry(7, "BETA", "Seconda")});
        const auto screen = editorFor(t, QString::fromLatin1(table));
        pickListAnswers(t, 7);
        screen->BELENCAClick();

        // Opening the list must leave the context's table name as it was, because the editor goes
        // on using it.
        EXPECT_EQ(t.ctx.TableName, QString::fromLatin1(table));
        EXPECT_EQ(screen->LE1->text(), QStringLiteral("BETA"));
        EXPECT_EQ(screen->heldNumber(), atOnce ? 7 : tables::kNoEntry);
        // Leaving the field brings both editors to the same state. For the raw materials it is a
        // second lookup of the entry already held.
        screen->LE1Exit();
        EXPECT_EQ(screen->heldNumber(), 7);

        // A number that is not in the table empties the code.
        screen->BSVUOTAClick();
        // A code is put in first so that the empty text checked below can only be the result of
        // the failed pick.
        screen->LE1->setText(QStringLiteral("XYZ"));
        pickListAnswers(t, 99);
        screen->BELENCAClick();
        EXPECT_EQ(screen->LE1->text(), QString());
        EXPECT_EQ(screen->heldNumber(), tables::kNoEntry);
    }
}

TEST(CodeEditor, TheRawMaterialEditorTakesFortyCapitalsAndStartsAfreshAtEveryShowing)
{
    Installation i;
    TestContext& t = i.t;
    writeTable(t, "MATPRIME", {entry(1, "LUPPOLO")});
    // Built without setting TableName, unlike editorFor, so the title, the label and the lookup
    // must come from the editor's own knowledge of its table.
    const auto screen = shown<TFMATPRI>(t);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Tabella Materie Prime"));
    EXPECT_EQ(screen->LLE1->text(), QStringLiteral("Materia Prima"));
    EXPECT_EQ(screen->LE2, nullptr);
    EXPECT_EQ(screen->LE1->maxLength(), 40);
    // Sent key by key because the change to capitals is part of what is tested: the lookup finds
    // LUPPOLO from small letters.
    type(screen->LE1, QStringLiteral("luppolo"));
    screen->LE1Exit();
    EXPECT_EQ(screen->heldNumber(), 1);

    // Hides and shows the same object, so an entry left in hand from the previous use has to be
    // released by the showing itself.
    screen->hide();
    screen->show();
    QApplication::processEvents();
    EXPECT_EQ(screen->heldNumber(), tables::kNoEntry);
    EXPECT_EQ(screen->LE1->text(), QString());
    EXPECT_TRUE(screen->LMODCANC->isHidden());
}

// ---- Excise rates -------------------------------------------------------------------------------

TEST(ExciseRates, OnlyARateThatTheExciseComputationAppliesIsSaved)
{
    struct Case {
        const char* date;
        const char* amount;
        const char* message; // nullptr: saved
    };
    // The amount must be greater than 0.001: 0,001 itself is refused and 0,0011 passes. The empty
    // date replaces the one the screen fills in by itself, and 31/02 has the right shape but is no
    // day of the calendar.
    const Case cases[] = {
        {"31/02/2024", "2,5", "DATA ERRATA"},
        {"", "2,5", "DATA ERRATA"},
        {"01/01/2024", "", "IMPORTO ERRATO"},
        {"01/01/2024", "0", "IMPORTO ERRATO"},
        {"01/01/2024", "0,001", "IMPORTO ERRATO"},
        {"01/01/2024", "0,0009", "IMPORTO ERRATO"},
        {"01/01/2024", "-2,5", "IMPORTO ERRATO"},
        {"01/01/2024", "0,0011", nullptr},
        {"01/01/2024", "2,99999", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.amount);
        Installation i;
        TestContext& t = i.t;
        const auto screen = shown<TFTABACCISE>(t);
        screen->R10->setText(QString::fromLatin1(c.date));
        screen->R11->setText(QString::fromLatin1(c.amount));
        screen->BCONFClick();

        if (c.message) {
            EXPECT_EQ(t.prompt.messages(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_TRUE(ratesIn(t).isEmpty());
            EXPECT_TRUE(screen->isVisible());
            // The rate list is shown after a successful save, so a refusal must not open it.
            EXPECT_TRUE(t.screens.shown.isEmpty());
        } else {
            EXPECT_TRUE(t.prompt.texts().isEmpty());
            // What was saved is the rate in force from its date on.
            store::ConfigRecord probe;
            store::InitConfigRecord(probe);
            // One day after the rate's date, so the search has to find a rate that began earlier
            // rather than one with an equal date.
            probe.REALI1[0] = day("02/01/2024");
            ASSERT_TRUE(store::FindExciseRate(t.ctx, 1, probe));
            // Parsed with five decimals, as 2,99999 needs; rounding to fewer would turn it into 3
            // and fail here.
            EXPECT_DOUBLE_EQ(t.ctx.FoundTableRecord.REALI1[1], store::ParseDecimalLoose(QString::fromLatin1(c.amount), 5));
        }
    }
}

TEST(ExciseRates, TypingTheDateOfARateTakesItInHand)
{
    Installation i;
    TestContext& t = i.t;
    writeTable(t, "ACCISE", {rate(1, "01/01/2023", 2.35), rate(2, "01/07/2023", 2.5)});
    const auto screen = shown<TFTABACCISE>(t);
    // The screen opens with a date already filled in. The expected day is a literal, so it cannot
    // depend on the calendar day on which the test runs.
    EXPECT_EQ(screen->R10->text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(screen->R11->text(), QString());

    screen->R10->setText(QStringLiteral("01/07/2023"));
    screen->R10Exit();
    EXPECT_EQ(screen->heldNumber(), 2);
    EXPECT_EQ(screen->R11->text(), QStringLiteral("2,5"));
    EXPECT_FALSE(screen->LMODCANC->isHidden());
    EXPECT_FALSE(screen->BCANCELLA->isHidden());
    EXPECT_TRUE(screen->BELENCA->isHidden());

    screen->R11->setText(QStringLiteral("2,6"));
    screen->BCONFClick();
    // With its date unchanged the rate keeps number 2 and its place; only the amount differs. The
    // code editor, by contrast, gives a new number on each save of an existing entry.
    EXPECT_EQ(ratesIn(t), (QStringList{"1 01/01/2023 2.35000", "2 01/07/2023 2.60000"}));
    EXPECT_EQ(t.screens.shown, QStringList{"TFLISTVIEW"});
    EXPECT_TRUE(screen->isHidden());
}

// A date identifies a rate, so moving one onto a day already taken is refused at the save. Leaving
// the date field says nothing, and it must not swap the entry in hand for the other one, or the
// save would overwrite the wrong rate.
TEST(ExciseRates, AnEntryMovedOntoTheDateOfAnotherIsRefused)
{
    Installation i;
    TestContext& t = i.t;
    writeTable(t, "ACCISE", {rate(1, "01/01/2023", 2.35), rate(2, "01/07/2023", 2.5)});
    const std::string before = readBytes(t.data("ACCISE.TAB"));
    const auto screen = shown<TFTABACCISE>(t);
    screen->R10->setText(QStringLiteral("01/01/2023"));
    screen->R10Exit();
    ASSERT_EQ(screen->heldNumber(), 1);

    screen->R10->setText(QStringLiteral("01/07/2023"));
    screen->R10Exit();
    EXPECT_EQ(screen->heldNumber(), 1); // still the entry in hand, not the one of that day
    screen->BCONFClick();
    EXPECT_EQ(t.prompt.messages(), QStringList{"IMPORTO ACCISA GIA` PRESENTE"});
    EXPECT_EQ(readBytes(t.data("ACCISE.TAB")), before);

    // Onto a day of its own it moves, into its date position.
    screen->R10->setText(QStringLiteral("01/10/2023"));
    screen->BCONFClick();
    // The move renumbers the rate: 1 goes, 2 + 1 = 3 is given, and it sorts after July. The amount
    // 2.35 comes along unchanged.
    EXPECT_EQ(ratesIn(t), (QStringList{"2 01/07/2023 2.50000", "3 01/10/2023 2.35000"}));
}

TEST(ExciseRates, RatesKeepDateOrderWhateverTheOrderOfEntry)
{
    Installation i;
    TestContext& t = i.t;
    // One object serves all three showings, so anything left over from the previous save would
    // show up in the next round.
    TFTABACCISE screen(t.ctx);
    int lists = 0;
    t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] {
        ++lists;
        // Number 2 belongs to the second rate entered. After the first save it does not exist yet,
        // and the list's answer must do no harm then.
        t.ctx.ListChoice = 2;
    };
    const std::pair<const char*, const char*> entries[] = {{"01/01/2024", "2,50"}, {"01/01/2022", "2,00"}, {"01/07/2023", "2,25"}};
    for (const auto& [date, amount] : entries) {
        SCOPED_TRACE(date);
        screen.show();
        QApplication::processEvents();
        EXPECT_EQ(screen.R11->text(), QString()); // kept between uses, fresh at every showing
        screen.R10->setText(QString::fromLatin1(date));
        screen.R10Exit();
        type(screen.R11, QString::fromLatin1(amount));
        screen.R11Exit();
        screen.BCONFClick();
        EXPECT_TRUE(screen.isHidden());
    }
    // Numbers follow the order of entry, positions follow the dates: the first rate entered,
    // number 1, ends up last because its date is the latest.
    EXPECT_EQ(ratesIn(t), (QStringList{"2 01/01/2022 2.00000", "3 01/07/2023 2.25000", "1 01/01/2024 2.50000"}));
    EXPECT_EQ(lists, 3);
    // The list after a save: a pick only shows its date.
    EXPECT_EQ(screen.R10->text(), QStringLiteral("01/01/2022"));
    EXPECT_TRUE(t.prompt.texts().isEmpty());
}

TEST(ExciseRates, ADayOrMonthOfOneDigitIsADate)
{
    // Typed key by key over the whole field; the mask's separators may be typed or skipped.
    const std::pair<const char*, const char*> cases[] = {
        {"1/7/2023", "01/07/2023"}, {"1/07/2023", "01/07/2023"}, {"01/7/2023", "01/07/2023"},
        {"1 /7 /2023", "01/07/2023"}, {" 1/ 7/2023", "01/07/2023"}, {"15/7/2023", "15/07/2023"},
    };
    for (const auto& [typed, date] : cases) {
        SCOPED_TRACE(typed);
        Installation i;
        TestContext& t = i.t;
        // The list opened after the save answers -1, which is not the number of any entry, so it
        // plays no part in the result.
        t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] { t.ctx.ListChoice = -1; };
        const auto screen = shown<TFTABACCISE>(t);
        screen->R10->setFocus();
        // The field opens with a date in it, so it is selected whole for the first key to replace
        // it.
        screen->R10->selectAll();
        type(screen->R10, QString::fromLatin1(typed));
        press(screen->R10, Qt::Key_Return); // leaving the date checks it
        EXPECT_EQ(QApplication::focusWidget(), screen->R11);
        type(screen->R11, QStringLiteral("2,5"));
        screen->R11Exit();
        screen->BCONFClick();
        EXPECT_TRUE(t.prompt.texts().isEmpty()) << t.prompt.texts().join(u'|').toStdString();
        // The stored date is the same whichever way it was typed: "1 /7 /2023" and " 1/ 7/2023"
        // both give 01/07/2023.
        EXPECT_EQ(ratesIn(t), QStringList{QStringLiteral("1 ") + QString::fromLatin1(date) + QStringLiteral(" 2.50000")});
    }
}

// Here the list is opened with its button, and the pick takes the rate in hand at once. The list
// that follows a save only fills in the date.
TEST(ExciseRates, DeletingARateAsksNothing)
{
    Installation i;
    TestContext& t = i.t;
    writeTable(t, "ACCISE", {rate(1, "01/01/2023", 2.35), rate(2, "01/07/2023", 2.5)});
    const auto screen = shown<TFTABACCISE>(t);
    pickListAnswers(t, 1);
    screen->BELENCAClick();
    EXPECT_EQ(screen->R10->text(), QStringLiteral("01/01/2023"));
    ASSERT_EQ(screen->heldNumber(), 1);
    screen->BCANCELLAClick();

    EXPECT_EQ(ratesIn(t), QStringList{"2 01/07/2023 2.50000"});
    EXPECT_TRUE(t.prompt.texts().isEmpty());
    EXPECT_EQ(screen->heldNumber(), tables::kNoEntry);
    // A deletion leaves the screen open and cleared, while a save closes it.
    EXPECT_TRUE(screen->isVisible());
}

// Checks text and cursor together, because inserting or removing a thousands point shifts the
// cursor. Typing 9 and then 8 after the 1 of "1.234" gives "19.234" with the cursor at 2, then
// "198.234" with it at 3.
TEST(ExciseRates, TheRateIsRegroupedAsItIsTyped)
{
    struct Case {
        const char* start;
        int cursor;
        const char* typed;
        const char* shown;
        int cursorAfter;
    };
    // In the third case the letter, the minus sign after a digit and the second comma are dropped,
    // leaving 123,45. In the last, Backspace at position 5 removes the 4, the point goes too, and
    // the cursor stays behind the 3.
    const Case cases[] = {
        {"", 0, "1234567,891", "1.234.567,891", 13},
        {"", 0, "-1234.5", "-1.234,5", 8},      // "." is the decimal comma
        {"", 0, "12a3-,4,5", "123,45", 6},      // refused keys
        {"1.234", 1, "98", "198.234", 3},       // typed in the middle
        {"1.234,5", 5, "\b", "123,5", 3},       // backspace over a digit
    };
    Installation i;
    const auto screen = shown<TFTABACCISE>(i.t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The screen is shared by all the cases, so both the text and the cursor are set again at
        // the start of each.
        screen->R11->setText(QString::fromLatin1(c.start));
        screen->R11->setCursorPosition(c.cursor);
        for (const char ch : std::string(c.typed)) {
            // The backspace character in the case table stands for the key, which has to be sent
            // by its key code.
            if (ch == '\b')
                press(screen->R11, Qt::Key_Backspace);
            else
                type(screen->R11, QString(QChar::fromLatin1(ch)));
        }
        EXPECT_EQ(screen->R11->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(screen->R11->cursorPosition(), c.cursorAfter);
    }
}

// ---- Import of a table from CSV ---------------------------------------------------------------------

TEST(TableImport, LinesBecomeEntriesAsSortedInsertsWouldLeaveThem)
{
    Installation i;
    TestContext& t = i.t;
    // This entry is missing from the expected result: an import replaces the table, and numbering
    // starts again from 1.
    writeTable(t, "TA07", {entry(1, "VECCHIA")});
    // Code page 1252 text with every kind of line: skipped, short, long, without a line end.
    writeBytes(t.data("TA07.CSV"), "ZETA;Ultima;X;;e\r\n"
                                   " SPAZIO;saltata\r\n"
                                   "\tTAB;saltata\r\n"
                                   "\x01" "CTRL;saltata\r\n"
                                   "!COMMENTO;saltata\r\n"
                                   "\r\n"
                                   "ab;minuscolo; ;X\r\n"
                                   "AB!;esclamativo;x;X\n"
                                   "AB;primo\r\n"
                                   "\"Q;virgolette;;\r"
                                   "Citt\xe0;Citt\xe0 di prova;X;X;5;6;7;8;9;10;11\r\n"
                                   "AB;secondo");
    const auto screen = shown<TFSTRUTAB>(t);
    screen->E02250->setText(QStringLiteral("TA07"));
    screen->BIMPORTClick();
    EXPECT_TRUE(t.prompt.texts().isEmpty());
    EXPECT_EQ(screen->E02250->text(), QString());

    // The same entries inserted one by one, in the order of the lines, by the table routine.
    const std::vector<std::vector<const char*>> lines = {
        {"ZETA", "Ultima", "S", "N", "e"},
        {"ab", "minuscolo", "N", "S"},
        {"AB!", "esclamativo", "x", "S"},
        {"AB", "primo", "N", "N"},
        {"\"Q", "virgolette", "N", "N"},
        {"Citt\xe0", "Citt\xe0 di prova", "S", "S", "5", "6", "7", "8", "9", "10"},
        {"AB", "secondo", "N", "N"},
    };
    const fs::path expected = t.dir / "EXPECTED.TAB";
    for (const auto& fields : lines) {
        // Reset for each line, so that the fields of a longer line do not carry over into a
        // shorter one.
        store::InitConfigRecord(t.ctx.EditTableRecord);
        for (std::size_t f = 0; f < fields.size(); ++f)
            t.ctx.EditTableRecord.ST1250[f] = fields[f];
        t.ctx.EditTableRecord.ST2250[0] = "TA07";
        store::InsertTableRecordSorted(t.ctx, expected);
    }
    // Comparing bytes covers fields that codesIn leaves out, along with padding, numbers and
    // order.
    EXPECT_EQ(readBytes(t.data("TA07.TAB")), readBytes(expected));

    // The order is by character code: the quotation mark comes first and small letters follow the
    // capitals, so "ab" is after ZETA. The two AB entries stay in line order, 4 before 7.
    EXPECT_EQ(codesIn(t.data("TA07.TAB")),
              (QStringList{"5 \"Q | virgolette", "4 AB | primo", "7 AB | secondo", "3 AB! | esclamativo",
                           QStringLiteral("6 Città | Città di prova"), "1 ZETA | Ultima", "2 ab | minuscolo"}));
    // Record positions count from 0, so 4 is the fifth entry, Città. Its last stored field is the
    // tenth, "10"; the eleventh is gone.
    store::ConfigRecord city = store::ConfigFile(t.data("TA07.TAB")).read(4).value();
    store::TrimConfigRecord(city);
    EXPECT_EQ(city.ST1250[9].str(), "10");
    EXPECT_EQ(city.ST2250[0].str(), "TA07");
}

TEST(TableImport, AMissingOrUnreadableCsvLeavesTheTableAsItWas)
{
    // A folder with the CSV's name gives a path that exists but cannot be read as a file, a
    // different failure from a missing one.
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "a folder");
        Installation i;
        TestContext& t = i.t;
        writeTable(t, "TA03", {entry(1, "IT001", "Milano"), entry(2, "IT007", "Torino")});
        if (!missing)
            fs::create_directory(t.data("TA03.CSV"));
        // Taken after the folder is made and before the screen is built, so opening the structure
        // editor is also covered by the comparison.
        const auto before = allFiles(t);
        const auto screen = shown<TFSTRUTAB>(t);
        screen->E02250->setText(QStringLiteral("TA03"));
        screen->BIMPORTClick();

        ASSERT_EQ(t.prompt.messages().size(), 1);
        EXPECT_TRUE(t.prompt.messages().front().contains(QStringLiteral("TA03.CSV")));
        EXPECT_EQ(allFiles(t), before);
        EXPECT_EQ(screen->E02250->text(), QStringLiteral("TA03")); // left to be corrected
    }
}

// The name typed becomes part of a file path, so it is checked before any handler uses it. Import,
// confirm and leaving the name are all tried, as each can reach files on its own.
TEST(TableImport, ANameThatIsNotATableNameTouchesNoFile)
{
    struct Action {
        const char* name;
        void (TFSTRUTAB::*run)();
    };
    const Action actions[] = {
        {"import", &TFSTRUTAB::BIMPORTClick},
        {"confirm", &TFSTRUTAB::BCONFClick},
        {"name left", &TFSTRUTAB::E02250Exit},
    };
    for (const Action& action : actions) {
        for (const char* name : {"../EVIL", "..\\EVIL", "TA03/../../EVIL", "TA 03", "ta03", "TA03.CSV"}) {
            SCOPED_TRACE(std::string(action.name) + " " + name);
            Installation i;
            TestContext& t = i.t;
            // Files are placed where these names could lead: EVIL beside the data folder and
            // TA03.CSV within it. Without them a handler that followed a bad name would find
            // nothing, and the test would pass for the wrong reason.
            writeBytes(t.dir / "EVIL.CSV", "RUBATO;da fuori\r\n");
            writeBytes(t.dir / "EVIL.STR", std::string(5304, 'x'));
            writeBytes(t.data("TA03.CSV"), "NUOVO;da dentro\r\n");
            const auto before = allFiles(t);
            const auto screen = shown<TFSTRUTAB>(t);
            screen->E02250->setText(QString::fromLatin1(name));
            screen->E12250->setText(QStringLiteral("Titolo"));
            (screen.get()->*action.run)();

            ASSERT_EQ(t.prompt.messages().size(), 1);
            EXPECT_TRUE(t.prompt.messages().front().startsWith(QStringLiteral("Nome di tabella non valido")));
            EXPECT_EQ(allFiles(t), before);
            // A refused name must not clear or reload the form, so the title already entered is
            // still there.
            EXPECT_EQ(screen->E12250->text(), QStringLiteral("Titolo"));
        }
    }
}

// ---- Structure editor ---------------------------------------------------------------------------

TEST(StructureEditor, WritesAStructureThatReadsBackAndDrivesTheCodeEditor)
{
    // No standard structures are needed: this editor is the one that creates them.
    TestContext t;
    const auto screen = shown<TFSTRUTAB>(t);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("STRUTTURA DELLE TABELLE"));
    EXPECT_EQ(screen->GRIGLIA->verticalHeaderItem(9)->text(), QStringLiteral("C 10"));

    // Leaving the name loads that table's structure into the form, or empties the form when there
    // is none.
    const auto fill = [&](const char* name) {
        screen->E02250->setText(QString::fromLatin1(name));
        screen->E02250Exit();
    };
    const auto cell = [&](int row, int column) { return screen->GRIGLIA->item(row, column)->text(); };

    fill("TA07");
    EXPECT_EQ(screen->E12250->text(), QString());
    screen->E12250->setText(QStringLiteral("Tabella di prova à"));
    screen->E22250->setText(QStringLiteral("Codice;Descrizione"));
    screen->ICHIAVE->setText(QStringLiteral("1"));
    // Grid rows are the fields of a code entry; column 0 holds the width and column 1 the label.
    // The value "030" below is read as the number 30 and shown again as "30".
    screen->GRIGLIA->item(0, 0)->setText(QStringLiteral("8"));
    screen->GRIGLIA->item(0, 1)->setText(QStringLiteral("Codice"));
    screen->GRIGLIA->item(1, 0)->setText(QStringLiteral("030"));
    screen->GRIGLIA->item(1, 1)->setText(QStringLiteral("Descrizione"));
    screen->GRIGLIA->item(2, 1)->setText(QStringLiteral("Nota senza larghezza"));
    screen->BCONFClick();
    EXPECT_TRUE(t.prompt.texts().isEmpty());
    EXPECT_EQ(screen->E02250->text(), QString());
    EXPECT_EQ(cell(0, 1), QString());

    // The file as the tables read it: one record, padded.
    const store::ConfigFile file(t.data("TA07.STR"));
    ASSERT_EQ(file.count(), 1);
    store::ConfigRecord s = file.read(0).value();
    // Checked before trimming, since the full 250 characters are the proof that the text was
    // stored padded.
    EXPECT_EQ(s.ST2250[1].size(), 250u);
    store::TrimConfigRecord(s);
    EXPECT_EQ(s.Number, 1);
    EXPECT_EQ(s.ST2250[0].str(), "TA07");
    EXPECT_EQ(s.ST2250[1].toQString(), QStringLiteral("Tabella di prova à"));
    EXPECT_EQ(s.ST2250[2].str(), "Codice;Descrizione");
    // The third row has a label but no width, which is stored as 0 and shown as an empty cell when
    // loaded again.
    EXPECT_EQ((std::vector<int>(s.INTERI.begin(), s.INTERI.begin() + 4)), (std::vector<int>{8, 30, 0, 0}));
    EXPECT_EQ(s.ST1250[2].str(), "Nota senza larghezza");

    fill("TA07");
    EXPECT_EQ(screen->E12250->text(), QStringLiteral("Tabella di prova à"));
    EXPECT_EQ(screen->E22250->text(), QStringLiteral("Codice;Descrizione"));
    EXPECT_EQ(screen->ICHIAVE->text(), QStringLiteral("1"));
    EXPECT_EQ((QStringList{cell(0, 0), cell(0, 1), cell(1, 0), cell(1, 1), cell(2, 0), cell(2, 1)}),
              (QStringList{"8", "Codice", "30", "Descrizione", "", "Nota senza larghezza"}));

    // A name without a structure empties what another one had filled.
    fill("TA08");
    EXPECT_EQ(screen->E12250->text(), QString());
    EXPECT_EQ(cell(1, 1), QString());

    // The generic editor takes its caption, labels and widths from it.
    const auto editor = editorFor(t, QStringLiteral("TA07"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Tabella di prova à"));
    EXPECT_EQ(editor->LLE1->text(), QStringLiteral("Codice"));
    EXPECT_EQ(editor->LE1->maxLength(), 8);
    EXPECT_EQ(editor->LLE2->text(), QStringLiteral("Descrizione"));
    EXPECT_EQ(editor->LE2->maxLength(), 30);
    EXPECT_TRUE(t.prompt.texts().isEmpty());
}
