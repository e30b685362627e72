/*
 * Drives the raw-material entry screen and its chooser with Qt key and focus events, then looks at
 * fields, messages, focus and the registers on disk. Store and Chooser prepare the data and open
 * the screen. A field is checked when the focus leaves it, so a test moves on to another field
 * before it looks at the outcome; setText gets round that check and leaves the work to the
 * confirm. The TestContext records messages and opened screens, and functions placed in
 * screens.actions play the user's part in those screens.
 */
#include "kit/FeedList.h"
#include "movements/BrewEntry.h"
#include "movements/RawMaterialEntry.h"
#include "movements/TFCARSCAMP.h"
#include "movements/TFSCEGLICARSCAMP.h"
#include "platform/QtPrompt.h"
#include "store/Dates.h"
#include "store/Paths.h"
#include "store/Registers.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// Keys typed one by one into whatever has the focus; "\r" is Enter.
void type(const QString& keys)
{
    // The focus is looked up again for each character, because a key may move it. A failed ASSERT
    // leaves only this function, and the calling test goes on.
    for (const QChar c : keys) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        // Qt's key codes for letters are those of the capitals, so "c" is sent as key C while the
        // text of the event stays in small letters.
        const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Builds one row of a code table: the code, its description and the table it belongs to. Padding
// comes last so that it covers the texts just set.
ConfigRecord code(int number, const char* table, const char* text, const char* description = "")
{
    ConfigRecord c;
    InitConfigRecord(c);
    c.Number = number;
    c.ST1250[0] = text;
    c.ST1250[1] = description;
    c.ST2250[0] = table;
    PadConfigRecord(c);
    return c;
}

// Raw materials, document types and stocks of March 2024 (today is 15/03/2024).
struct Store {
    // On 12/03/2024, the day most tests use, MALTO stands at 20 + 10 = 30. Numbers 1 and 2 are
    // taken, so the first movement saved gets number 3.
    Store()
    {
        writeMaterials(t.ctx, {"LUPPOLO", "MALTO"});
        writeTable(t.ctx, "TA05C", {code(1, "TA05C", "DDT", "Documento di trasporto"), code(2, "TA05C", "FT", "Fattura")});
        writeOpeningMaterials(t.ctx, "2024", {{"MALTO", 20}});
        writeRegister(t.ctx, "2024", "MPR", {load(1, "10/01/2024", "MALTO", 10), load(2, "20/03/2024", "MALTO", 50)});
    }

    void open(bool modification = false)
    {
        // Set before the screen is built, so that it is in place when the screen opens. For a
        // modification the test must also have filled MovChosen by now.
        t.ctx.EditExisting = modification;
        screen = std::make_unique<TFCARSCAMP>(t.ctx);
        screen->show();
        // A field can hold the focus only in the active window, and the pending show and focus
        // events have to run before the first key is typed.
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
    }

    void enter(QWidget* w) { w->setFocus(Qt::TabFocusReason); }

    void fill(QLineEdit* field, const QString& text)
    {
        // Taking the focus here also runs the check of the field left behind. With all the text
        // selected, the first key replaces it. The field filled here is itself still unchecked on
        // return.
        enter(field);
        field->selectAll();
        type(text);
    }

    // A whole movement typed in, up to the notes.
    void typeMovement(const char* type, const char* quantity, const char* documentType = "ft")
    {
        // Type, day and material go in before the quantity, because the limit of an unload depends
        // on all three. Going on to ANNOTA is what checks LITRII. Dates are typed as digits only:
        // 12032024 becomes 12/03/2024.
        fill(screen->TIPMOV, QString::fromLatin1(type));
        fill(screen->DATMOV, QStringLiteral("12032024"));
        fill(screen->TBIRRA, QStringLiteral("malto"));
        fill(screen->DATPRE, QStringLiteral("11032024"));
        fill(screen->NUMDOC, QStringLiteral("F 12"));
        fill(screen->LMOSTO, QString::fromLatin1(documentType));
        fill(screen->LITRII, QString::fromLatin1(quantity));
        fill(screen->ANNOTA, QStringLiteral("consegna"));
    }

    void confirm()
    {
        // click() alone does not move the focus. Moving it first, as a user would, has the field
        // being left checked before the click is handled.
        enter(screen->BCONF);
        screen->BCONF->click();
    }

    QString focusName() const
    {
        const QWidget* w = QApplication::focusWidget();
        // An empty name when nothing has the focus makes a lost focus a plain mismatch instead of
        // a crash.
        return w ? w->objectName() : QString();
    }

    TestContext t;
    // Declared after t, so the screen is destroyed before the context it works on.
    std::unique_ptr<TFCARSCAMP> screen;
};

TEST(RawMaterialScreen, ALoadIsSavedAndTheScreenWaitsForTheNextMovement)
{
    Store s;
    s.open();
    EXPECT_EQ(s.screen->DATMOV->text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(s.screen->DATPRE->text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(s.focusName(), QStringLiteral("TIPMOV"));
    // A negative quantity with a decimal comma is accepted for a load and stored as -2.5. The
    // document type typed as "ft" still finds the code FT and its description.
    s.typeMovement("c", "-2,5");
    EXPECT_EQ(s.screen->DLMOSTO->text(), QStringLiteral("Fattura"));
    s.confirm();
    EXPECT_TRUE(s.t.prompt.texts().isEmpty()) << s.t.prompt.texts().join(u'|').toStdString();
    EXPECT_TRUE(s.screen->isVisible());

    const auto saved = readRegister(s.t.ctx, "2024", "MPR");
    ASSERT_EQ(saved.size(), 3u);
    const MovementRecord& m = saved[1]; // in date order
    // Numbers go on from the highest one, while the position follows the date: 12/03 falls between
    // 10/01 and 20/03, so number 3 stands at index 1. Link 0 means that the movement belongs to no
    // brew.
    EXPECT_EQ(m.Number, 3);
    EXPECT_EQ(m.LinkNumber, 0);
    EXPECT_EQ(m.TIPMOV.str(), "C");
    EXPECT_EQ(m.DATMOV, day("12/03/2024"));
    EXPECT_EQ(m.DATPRE, day("11/03/2024"));
    EXPECT_EQ(m.TBIRRA.str(), "MALTO");
    EXPECT_EQ(m.NUMDOC.str(), "F 12");
    EXPECT_EQ(m.LMOSTO.str(), "FT");
    EXPECT_DOUBLE_EQ(m.LITRII, -2.5); // a load is never held to the stock
    EXPECT_EQ(m.ANNOTA.str(), "consegna");

    // Cleared for the next movement, the dates kept; nothing is checked until a key is typed.
    for (QLineEdit* f : {s.screen->TIPMOV, s.screen->TBIRRA, s.screen->NUMDOC, s.screen->LMOSTO, s.screen->DLMOSTO,
                         s.screen->LITRII, s.screen->ANNOTA})
        EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
    EXPECT_EQ(s.screen->DATMOV->text(), QStringLiteral("12/03/2024"));
    EXPECT_EQ(s.screen->DATPRE->text(), QStringLiteral("11/03/2024"));
    EXPECT_EQ(s.focusName(), QStringLiteral("TIPMOV"));
    // Confirming the emptied screen must stay silent and write nothing, so a second press right
    // after a save adds no record.
    s.confirm();
    EXPECT_EQ(s.focusName(), QStringLiteral("TIPMOV"));
    EXPECT_TRUE(s.t.prompt.texts().isEmpty());
    EXPECT_EQ(readRegister(s.t.ctx, "2024", "MPR").size(), 3u);
}

TEST(RawMaterialScreen, AnUnloadIsHeldToTheStockAtItsDate)
{
    // 30 kg of malt on 12/03/2024 (the 50 kg of 20/03 come later).
    const struct {
        const char* quantity;
        bool saved;
    } cases[] = {{"30,000001", true}, {"30,00001", false}, {"45", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        // Either no message or exactly one, so the comparisons below also catch a warning given
        // twice.
        const QStringList refused = c.saved ? QStringList{} : QStringList{kAboveRawMaterialStock};
        // Leaving the quantity checks it.
        {
            Store s;
            s.open();
            s.typeMovement("s", c.quantity);
            EXPECT_EQ(s.screen->LMAX->text(), QStringLiteral("MAX= 30"));
            EXPECT_TRUE(s.screen->LMAX->isVisibleTo(s.screen.get()));
            EXPECT_EQ(s.t.prompt.messages(), refused);
            // typeMovement ends on ANNOTA: an accepted quantity leaves the focus there, a refused
            // one draws it back to LITRII.
            EXPECT_EQ(s.focusName(), QString::fromLatin1(c.saved ? "ANNOTA" : "LITRII"));
        }
        // Confirmed from the quantity itself: one message, and nothing saved.
        if (!c.saved) {
            Store s;
            s.open();
            s.typeMovement("s", "1");
            s.fill(s.screen->LITRII, QString::fromLatin1(c.quantity));
            // Only messages from here on count. Going to the button already checks LITRII and
            // warns, so the click that follows must not warn again.
            s.t.prompt.clear();
            s.confirm();
            EXPECT_EQ(s.t.prompt.messages(), refused);
            EXPECT_EQ(s.focusName(), QStringLiteral("LITRII"));
            EXPECT_EQ(readRegister(s.t.ctx, "2024", "MPR").size(), 2u);
        }
        // So does the confirm, for a quantity changed since.
        Store s;
        s.open();
        s.typeMovement("s", "1");
        // The focus is on ANNOTA, so this change passes without a check and only the confirm can
        // catch it. 30,000001 is within the tolerance and becomes the third record; 30,00001 and
        // 45 leave the register at two.
        s.screen->LITRII->setText(QString::fromLatin1(c.quantity));
        s.confirm();
        EXPECT_EQ(s.t.prompt.messages(), refused);
        EXPECT_EQ(readRegister(s.t.ctx, "2024", "MPR").size(), c.saved ? 3u : 2u);
        if (!c.saved) {
            EXPECT_EQ(s.focusName(), QStringLiteral("LITRII"));
        }
    }
}

TEST(RawMaterialScreen, TheTypeLetterSetsTheLook)
{
    Store s;
    s.open();
    EXPECT_TRUE(s.screen->LMOVIMENTO->text().isEmpty());
    const struct {
        const char* letter;
        const char* caption;
        const char* word;
        const char* dateLabel;
        QColor background;
    } cases[] = {{"s", "SCARICO MATERIA PRIMA", "SCARICO", "Data scarico", QColor(0xF5, 0xF1, 0xBC)},
                 {"c", "CARICO MATERIA PRIMA", "CARICO", "Data carico", QColor(0xE7, 0xFE, 0xFE)}};
    // The unload runs first, so the load case also shows that the title, word, label and
    // background of an unload are replaced. The look changes once the focus leaves TIPMOV.
    for (const auto& c : cases) {
        s.fill(s.screen->TIPMOV, QString::fromLatin1(c.letter));
        s.enter(s.screen->DATMOV);
        EXPECT_EQ(s.screen->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(s.screen->LMOVIMENTO->text(), QString::fromLatin1(c.word));
        EXPECT_EQ(s.screen->Label1->text(), QString::fromLatin1(c.dateLabel));
        EXPECT_EQ(s.screen->palette().color(QPalette::Window), c.background);
    }
    // After a load no stock is shown, even once a material is known.
    s.fill(s.screen->TBIRRA, QStringLiteral("MALTO"));
    s.enter(s.screen->DATPRE);
    EXPECT_FALSE(s.screen->LMAX->isVisibleTo(s.screen.get()));

    // Another letter is refused where it was typed.
    s.fill(s.screen->TIPMOV, QStringLiteral("x"));
    s.enter(s.screen->DATMOV);
    EXPECT_EQ(s.focusName(), QStringLiteral("TIPMOV"));

    // The screen is kept for the whole run: shown again after an unload, it starts plain.
    s.fill(s.screen->TIPMOV, QStringLiteral("s"));
    s.enter(s.screen->DATMOV);
    // The same screen object is hidden and shown again. Nothing of the unload may carry over: not
    // its word or date label, nor its background or a red label text.
    s.screen->hide();
    s.screen->show();
    QApplication::processEvents();
    EXPECT_TRUE(s.screen->LMOVIMENTO->text().isEmpty());
    EXPECT_EQ(s.screen->Label1->text(), QStringLiteral("Data carico"));
    EXPECT_NE(s.screen->palette().color(QPalette::Window), QColor(0xF5, 0xF1, 0xBC));
    EXPECT_NE(s.screen->Label1->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));
}

TEST(RawMaterialScreen, ALaterDocumentDateTakesTheMovementDateWithAWarning)
{
    Store s;
    s.open();
    s.fill(s.screen->TIPMOV, QStringLiteral("c"));
    s.fill(s.screen->NUMDOC, QStringLiteral("F 1"));
    s.fill(s.screen->DATMOV, QStringLiteral("01032024"));
    s.fill(s.screen->DATPRE, QStringLiteral("05032024"));
    // Leaving DATPRE compares the two dates: 05/03 is after the movement of 01/03, so the document
    // date drops to 01/03 with a single warning.
    s.enter(s.screen->NUMDOC);
    EXPECT_EQ(s.screen->DATPRE->text(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(s.t.prompt.messages(), QStringList{kDocumentAfterMovement});

    // A movement date moved back before the document pulls the document back, without a word.
    s.t.prompt.clear();
    // This time the movement date is the one changed, from 01/03 to 28/02. The document date
    // follows it, and a warning is kept for a document date that was itself typed too late.
    s.fill(s.screen->DATMOV, QStringLiteral("28022024"));
    s.enter(s.screen->ANNOTA);
    EXPECT_EQ(s.screen->DATPRE->text(), QStringLiteral("28/02/2024"));
    EXPECT_TRUE(s.t.prompt.messages().isEmpty());

    // A document date that is not a date keeps the focus.
    s.fill(s.screen->DATPRE, QStringLiteral("3102"));
    // 31 February exists in no year, so the attempt to leave the field brings the focus back.
    s.enter(s.screen->ANNOTA);
    EXPECT_EQ(s.focusName(), QStringLiteral("DATPRE"));
}

TEST(RawMaterialScreen, TheDocumentDateWarningShowsARealMessageBox)
{
    Store s;
    // A real QtPrompt takes the place of the recording one, on the folders that Store has filled.
    // Locals are destroyed in reverse order, so the screen goes before the context and prompt it
    // was built on.
    platform::QtPrompt prompt(QStringLiteral("QUERNALDO"));
    store::Context ctx(prompt, s.t.clock);
    ctx.attach(s.t.screens);
    ctx.DataFolder = s.t.ctx.DataFolder;
    ctx.RegistersFolder = s.t.ctx.RegistersFolder;
    ctx.TempFolder = s.t.ctx.TempFolder;
    TFCARSCAMP screen(ctx);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QApplication::processEvents();
    screen.TIPMOV->setFocus(Qt::TabFocusReason);
    type(QStringLiteral("c"));
    screen.DATPRE->setFocus(Qt::TabFocusReason);
    screen.DATPRE->selectAll();
    type(QStringLiteral("20032024"));

    QString shown;
    bool forced = false;
    // The box runs its own event loop inside the setFocus call below, so only a timer can reach
    // it. This looks every 20 ms, setting itself again until a QMessageBox is the active modal
    // widget, then notes its text and accepts it.
    const std::function<void()> closeBox = [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
            return;
        }
        QTimer::singleShot(20, closeBox);
    };
    QTimer::singleShot(20, closeBox);
    // After five seconds any modal widget still open is closed, so an unexpected one fails the
    // test instead of hanging it. Tied to the screen, the timer is dropped with it and cannot fire
    // in a later test.
    QTimer::singleShot(5000, &screen, [&] {
        forced = true;
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    // Returns only once the box has been answered. The movement date is still today's, 15/03/2024,
    // so a document of 20/03 is too late and falls back to 15/03.
    screen.NUMDOC->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(forced);
    EXPECT_EQ(shown, kDocumentAfterMovement);
    EXPECT_EQ(screen.DATPRE->text(), QStringLiteral("15/03/2024"));
    EXPECT_TRUE(screen.isVisible());
}

TEST(RawMaterialScreen, TheSameDocumentTwiceWarnsAndIsSaved)
{
    Store s;
    s.open();
    s.typeMovement("c", "5");
    s.confirm();
    ASSERT_TRUE(s.t.prompt.messages().isEmpty()) << s.t.prompt.messages().join(u'|').toStdString();
    // The same type, days, material, document number and quantity again. The warning does not stop
    // the save, so the register ends with 2 + 2 = 4 records.
    s.typeMovement("c", "5");
    s.confirm();
    EXPECT_EQ(s.t.prompt.messages(), QStringList{kDocumentAlreadyThere});
    EXPECT_EQ(readRegister(s.t.ctx, "2024", "MPR").size(), 4u);
}

TEST(RawMaterialScreen, AModificationShowsItsOwnQuantityGivenBackAndReplacesTheRecord)
{
    Store s;
    // 30 kg of malt, 10 of which left with an unload: modifying it shows a stock of 30, not 20.
    writeRegister(s.t.ctx, "2024", "MPR",
                  {load(1, "10/01/2024", "MALTO", 10),
                   movement(2, "01/03/2024", "S", [](MovementRecord& m) {
                       m.TBIRRA = "MALTO";
                       m.LITRII = 10;
                       m.DATPRE = day("29/02/2024");
                       m.NUMDOC = "B 3";
                       m.LMOSTO = "DDT";
                       m.ANNOTA = "birra";
                   }),
                   unload(3, "28/02/2024", "MALTO", 20)});
    // Index 1 is record 2 of 01/03, ahead of the unload of 28/02, because the register was written
    // in that order.
    s.t.ctx.MovChosen = readRegister(s.t.ctx, "2024", "MPR")[1];
    s.open(true);
    EXPECT_EQ(s.screen->TIPMOV->text(), QStringLiteral("S"));
    EXPECT_EQ(s.screen->DATMOV->text(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(s.screen->DATPRE->text(), QStringLiteral("29/02/2024"));
    EXPECT_EQ(s.screen->NUMDOC->text(), QStringLiteral("B 3"));
    EXPECT_EQ(s.screen->DLMOSTO->text(), QStringLiteral("Documento di trasporto"));
    // Up to 01/03 the register gives 20 + 10 - 20 - 10 = 0. With its own 10 given back the limit
    // is 10; otherwise the unload would be refused even with its quantity unchanged.
    EXPECT_EQ(s.screen->LMAX->text(), QStringLiteral("MAX= 10"));
    EXPECT_EQ(s.screen->windowTitle(), QStringLiteral("SCARICO MATERIA PRIMA"));
    EXPECT_EQ(s.focusName(), QStringLiteral("TIPMOV"));
    EXPECT_TRUE(s.t.prompt.texts().isEmpty()) << s.t.prompt.texts().join(u'|').toStdString();

    // Saved with the same document, day and quantity: a modification is no duplicate of itself.
    s.fill(s.screen->ANNOTA, QStringLiteral("birra rossa"));
    s.confirm();
    EXPECT_TRUE(s.t.prompt.texts().isEmpty()) << s.t.prompt.texts().join(u'|').toStdString();
    // A saved modification closes the screen, while a new movement keeps it open. The record comes
    // back under the next number, 4, and now stands in date order after the unload of 28/02.
    EXPECT_FALSE(s.screen->isVisible());
    const auto after = readRegister(s.t.ctx, "2024", "MPR");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1].Number, 3);
    EXPECT_EQ(after[2].Number, 4);
    EXPECT_DOUBLE_EQ(after[2].LITRII, 10);
    EXPECT_EQ(after[2].NUMDOC.str(), "B 3");
    EXPECT_EQ(after[2].LMOSTO.str(), "DDT");
    EXPECT_EQ(after[2].ANNOTA.str(), "birra rossa");
}

TEST(RawMaterialScreen, AModificationStopsAtTheFirstFieldThatNoLongerPasses)
{
    Store s;
    writeRegister(s.t.ctx, "2024", "MPR", {load(1, "10/01/2024", "SEGALE", 10)}); // no longer a raw material
    s.t.ctx.MovChosen = readRegister(s.t.ctx, "2024", "MPR")[0];
    s.open(true);
    // Opening a modification checks the loaded fields. SEGALE is not among the materials, so the
    // focus lands on TBIRRA, but the list of materials does not open as it does when a user leaves
    // the field.
    EXPECT_EQ(s.focusName(), QStringLiteral("TBIRRA"));
    EXPECT_TRUE(s.t.screens.shown.isEmpty()) << s.t.screens.shown.join(u'|').toStdString();
}

TEST(RawMaterialScreen, ABrewsUnloadModifiedStaysWithItsBrew)
{
    Store s;
    writeRegister(s.t.ctx, "2024", "CTT", {movement(7, "10/03/2024", "C", [](MovementRecord& m) {
                      m.NUMDOC = "5";
                      m.TBIRRA = "BIONDA";
                  })});
    writeRegister(s.t.ctx, "2024", "MPR",
                  {load(1, "10/01/2024", "MALTO", 10), movement(2, "10/03/2024", "S", [](MovementRecord& m) {
                       // Ties this unload to record 7 of the CTT register, the brew written above.
                       m.LinkNumber = 7;
                       m.TBIRRA = "MALTO";
                       m.LITRII = 25;
                       m.NUMDOC = "5";
                       m.DATPRE = m.DATMOV;
                       m.LMOSTO = "VIA";
                   }),
                   load(3, "11/03/2024", "MALTO", 1)});
    s.t.ctx.MovChosen = readRegister(s.t.ctx, "2024", "MPR")[1];
    s.open(true);
    // With its own 25 given back the stock on 10/03 is 20 + 10 = 30, so 22 passes.
    s.fill(s.screen->LITRII, QStringLiteral("22"));
    s.confirm();
    ASSERT_FALSE(s.screen->isVisible());
    auto materials = readRegister(s.t.ctx, "2024", "MPR");
    ASSERT_EQ(materials.size(), 3u);
    // The rewritten unload has a new number, 4, but must keep link 7, or neither the brew's
    // modification nor its deletion below would find it.
    EXPECT_EQ(materials[1].Number, 4);
    EXPECT_EQ(materials[1].LinkNumber, 7);
    EXPECT_DOUBLE_EQ(materials[1].LITRII, 22);

    // The brew's own modification sees the unload as its own.
    const OwnRecord brew{QStringLiteral("2024"), 7};
    EXPECT_DOUBLE_EQ(StockOf(OwnUnloads(s.t.ctx.RegistersFolder, brew), QStringLiteral("MALTO")), 22);

    // Deleting the brew takes the unload along.
    s.t.ctx.MovChosen = readRegister(s.t.ctx, "2024", "CTT")[0];
    // 7 is the brew's number in CTT, not a number in MPR. Loads 1 and 3 have no link and must
    // stay.
    DeleteMovement(s.t.ctx, 7, RegisterPath(s.t.ctx.RegistersFolder, QStringLiteral("2024"), u"CTT"));
    materials = readRegister(s.t.ctx, "2024", "MPR");
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].Number, 1);
    EXPECT_EQ(materials[1].Number, 3);
}

TEST(RawMaterialScreen, MissingOpeningStockSendsToTheOpeningStocks)
{
    for (const bool modification : {false, true}) {
        SCOPED_TRACE(modification);
        Store s;
        // Taking this file away leaves the year without opening stocks, although its register
        // still holds a load.
        std::filesystem::remove(s.t.registers("2024.GMP"));
        writeRegister(s.t.ctx, "2024", "MPR", {movement(1, "10/01/2024", "C", [](MovementRecord& m) {
                          m.TBIRRA = "MALTO";
                          m.LITRII = 10;
                          m.NUMDOC = "F 1";
                      })});
        const auto before = readRegister(s.t.ctx, "2024", "MPR");
        if (modification) {
            s.t.ctx.MovChosen = before[0];
            s.t.ctx.EditExisting = true;
            s.screen = std::make_unique<TFCARSCAMP>(s.t.ctx);
            bool forced = false;
            // A screen closed while it is still being shown would never return to its caller.
            QTimer::singleShot(5000, s.screen.get(), [&] {
                forced = true;
                QCoreApplication::exit(1);
            });
            // With a modification the missing stock comes to light while the screen is opening, so
            // exec is used to show that the call still returns by itself. If it did not, the timer
            // would end the loop and set forced.
            EXPECT_EQ(s.screen->exec(), QDialog::Rejected);
            EXPECT_FALSE(forced);
        } else {
            s.open();
            // A load has no limit, yet it needs the opening stocks too: leaving the material is
            // enough to bring the message and close the screen.
            s.fill(s.screen->TIPMOV, QStringLiteral("c"));
            s.fill(s.screen->TBIRRA, QStringLiteral("MALTO"));
            s.enter(s.screen->DATPRE);
        }
        EXPECT_EQ(s.t.prompt.messages(), QStringList{kNoOpeningStock});
        EXPECT_FALSE(s.screen->isVisible());
        EXPECT_EQ(s.t.screens.shown, QStringList{QStringLiteral("TFGIACENZE")});
        EXPECT_EQ(readRegister(s.t.ctx, "2024", "MPR").size(), before.size());
    }
}

TEST(RawMaterialScreen, MaterialsComeFromTheListOrANewEntry)
{
    Store s;
    s.open();
    // An unknown material opens the list; its pick fills the field.
    s.t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] {
        EXPECT_EQ(s.t.ctx.TableName, QStringLiteral("MATPRIME"));
        // Record 2 is MALTO, the second of the materials written by Store.
        s.t.ctx.ListChoice = 2;
    };
    s.fill(s.screen->TIPMOV, QStringLiteral("s"));
    // MALT is only the beginning of a name. It is not completed to MALTO by itself, so the list
    // has to open.
    s.fill(s.screen->TBIRRA, QStringLiteral("MALT"));
    s.enter(s.screen->DATPRE);
    EXPECT_EQ(s.t.screens.shown, QStringList{QStringLiteral("TFLISTVIEW")});
    EXPECT_EQ(s.screen->TBIRRA->text(), QStringLiteral("MALTO"));
    EXPECT_EQ(s.focusName(), QStringLiteral("TBIRRA"));

    // A new material made in the editor in pick mode; an editor left without saving changes nothing.
    const struct {
        const char* saved;
        const char* field;
    } cases[] = {{"FRUMENTO ", "FRUMENTO"}, {"", "FRUMENTO"}};
    // Both cases use the same screen: the second starts with FRUMENTO in the field, and the empty
    // name from the editor leaves it there. The blank at the end of the first name is trimmed.
    for (const auto& c : cases) {
        s.t.screens.actions[QStringLiteral("TFMATPRI")] = [&] {
            EXPECT_TRUE(s.t.ctx.PickMode);
            EXPECT_EQ(s.t.ctx.TableName, QStringLiteral("MATPRIME"));
            s.t.ctx.EditTableRecord.ST1250[0] = c.saved;
        };
        s.screen->BNPRODDO->click();
        EXPECT_EQ(s.screen->TBIRRA->text(), QString::fromLatin1(c.field));
        // PickMode lives in the shared context, so it has to be off again once the editor is
        // closed, or the next screen would find it still set.
        EXPECT_FALSE(s.t.ctx.PickMode);
    }
}

TEST(RawMaterialScreen, DocumentTypesNeedTheTypeLetterFirst)
{
    Store s;
    s.open();
    // While TIPMOV is empty neither button opens a screen; both lead back to the missing letter.
    s.screen->BTIPDOC->click();
    s.screen->BNTIPDOC->click();
    EXPECT_TRUE(s.t.screens.shown.isEmpty());
    EXPECT_EQ(s.focusName(), QStringLiteral("TIPMOV"));

    // The letter is set without leaving the field, so the buttons have to go by its present text.
    s.screen->TIPMOV->setText(QStringLiteral("C"));
    s.t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] { s.t.ctx.ListChoice = 1; };
    s.screen->BTIPDOC->click();
    EXPECT_EQ(s.t.ctx.TableName, QStringLiteral("TA05C"));
    EXPECT_EQ(s.screen->LMOSTO->text(), QStringLiteral("DDT"));
    EXPECT_EQ(s.screen->DLMOSTO->text(), QStringLiteral("Documento di trasporto"));
    // Leaving the list without a choice empties the type.
    s.t.screens.actions[QStringLiteral("TFLISTVIEW")] = [&] { s.t.ctx.ListChoice = -1; };
    // DDT is still in the field from the step before. It goes together with its description, so
    // the two never disagree.
    s.screen->BTIPDOC->click();
    EXPECT_TRUE(s.screen->LMOSTO->text().isEmpty());
    EXPECT_TRUE(s.screen->DLMOSTO->text().isEmpty());

    s.t.screens.actions[QStringLiteral("TFCODICI")] = [&] {
        EXPECT_TRUE(s.t.ctx.PickMode);
        EXPECT_EQ(s.t.ctx.TableName, QStringLiteral("TA05C"));
        // This record is never written to the table, so the code and the description must both
        // come from EditTableRecord. The blank after RIC is trimmed.
        s.t.ctx.EditTableRecord = code(3, "TA05C", "RIC ", "Ricevuta");
    };
    s.screen->BNTIPDOC->click();
    EXPECT_EQ(s.screen->LMOSTO->text(), QStringLiteral("RIC"));
    EXPECT_EQ(s.screen->DLMOSTO->text(), QStringLiteral("Ricevuta"));
    EXPECT_EQ(s.focusName(), QStringLiteral("LMOSTO"));
}

TEST(RawMaterialScreen, AnUnknownDocumentTypeIsStoredBlank)
{
    Store s;
    s.open();
    // "xy" is not a code of TA05C. Unlike an unknown material, it does not hold up the save: the
    // movement goes in with an empty type.
    s.typeMovement("c", "4", "xy");
    EXPECT_TRUE(s.screen->DLMOSTO->text().isEmpty());
    s.confirm();
    const auto saved = readRegister(s.t.ctx, "2024", "MPR");
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[1].LMOSTO.str(), "");
    EXPECT_DOUBLE_EQ(saved[1].LITRII, 4);
}

TEST(RawMaterialScreen, ConfirmStopsAtTheFirstMissingField)
{
    // Each case spoils one field of an otherwise complete load, so the stock limit cannot be the
    // reason for a refusal. 31/02/2024 has the right form but is no real day, and two blanks count
    // as no document number. Only the missing quantity brings a message.
    const struct {
        const char* name;
        std::function<void(Store&)> spoil;
        const char* focus;
        QStringList messages;
    } cases[] = {
        {"no type letter", [](Store& s) { s.screen->TIPMOV->clear(); }, "TIPMOV", {}},
        {"no movement date", [](Store& s) { s.screen->DATMOV->setText(QStringLiteral("31/02/2024")); }, "DATMOV", {}},
        {"unknown material", [](Store& s) { s.screen->TBIRRA->setText(QStringLiteral("ORZO")); }, "TBIRRA", {}},
        {"no document number", [](Store& s) { s.screen->NUMDOC->setText(QStringLiteral("  ")); }, "NUMDOC", {}},
        {"no quantity", [](Store& s) { s.screen->LITRII->setText(QStringLiteral("0")); }, "LITRII",
         {QStringLiteral("quantità obbligatoria")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        s.open();
        s.typeMovement("c", "4");
        // The focus is on ANNOTA by now, so the spoiled field is not checked on leaving and the
        // confirm has to find it.
        c.spoil(s);
        s.t.prompt.clear();
        s.confirm();
        EXPECT_EQ(s.focusName(), QString::fromLatin1(c.focus));
        EXPECT_EQ(s.t.prompt.messages(), c.messages);
        EXPECT_EQ(readRegister(s.t.ctx, "2024", "MPR").size(), 2u);
    }
}

// ---- The chooser ---------------------------------------------------------------------------------

struct Chooser {
    // Numbers 4, 2 and 9 are out of sequence, so a list sorted by number would be noticed. The
    // 2008 register holds a different material to tell the years apart.
    Chooser()
    {
        writeRegister(t.ctx, "2024", "MPR",
                      {load(4, "10/01/2024", "MALTO", 10), unload(2, "11/01/2024", "MALTO", 3), load(9, "12/01/2024", "LUPPOLO", 1)});
        writeRegister(t.ctx, "2008", "MPR", {load(1, "10/01/2008", "ORZO", 10)});
        screen = std::make_unique<TFSCEGLICARSCAMP>(t.ctx);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
    }

    QStringList column(int c) const
    {
        QStringList texts;
        // Each cell read here must have an item, because item() returns null for one never set.
        for (int r = 0; r < screen->LISTA->rowCount(); ++r)
            texts << screen->LISTA->item(r, c)->text();
        return texts;
    }

    void typeYear(const char* year)
    {
        screen->LANNO->setFocus(Qt::TabFocusReason);
        screen->LANNO->selectAll();
        type(QString::fromLatin1(year));
        // Enter is what makes the screen take the year just typed.
        type(QStringLiteral("\r"));
    }

    TestContext t;
    std::unique_ptr<TFSCEGLICARSCAMP> screen;
};

TEST(RawMaterialChooserScreen, ListsTheYearInRegisterOrderWithTheLastSelected)
{
    Chooser c;
    EXPECT_EQ(c.screen->windowTitle(), QStringLiteral("MODIFICA UN MOVIMENTO DI MATERIA PRIMA"));
    EXPECT_EQ(c.screen->LANNO->text(), QStringLiteral("2024"));
    EXPECT_EQ(c.t.ctx.ChosenYear, QStringLiteral("2024"));
    EXPECT_EQ(c.column(1), (QStringList{"CARICO", "SCARICO", "CARICO"}));
    // The number of the record in the last row, not the row's index, which is 2.
    EXPECT_EQ(c.screen->LISTA->selectedNumber(), 9);
    EXPECT_EQ(c.screen->LISTA->horizontalHeaderItem(2)->text(), QStringLiteral("N. e DATA DOCUMENTO"));
    EXPECT_EQ(c.screen->LISTA->columnLetters(), (std::vector<int>{11, 10, 20, 12, 9, 5}));
    EXPECT_TRUE(std::filesystem::exists(c.t.ctx.TempFolder / "TABELLA.TXT"));

    // Enter picks the selected movement.
    c.screen->LISTA->setFocus();
    c.screen->LISTA->selectRow(1);
    type(QStringLiteral("\r"));
    // Row 1 holds record 2, and it is the record number that goes to the context.
    EXPECT_EQ(c.t.ctx.ChosenRecordNo, 2);
    EXPECT_EQ(c.screen->result(), QDialog::Accepted);
}

TEST(RawMaterialChooserScreen, YearsFrom2008To2060)
{
    // Both bounds are included. 2007 and 2061 keep the focus on the year field, while 2008 and
    // 2060 pass it to the list. ChosenYear takes the typed year even when it is refused, so it
    // does not prove that the year was accepted.
    const struct {
        const char* year;
        bool accepted;
    } cases[] = {{"2007", false}, {"2008", true}, {"2060", true}, {"2061", false}};
    for (const auto& y : cases) {
        SCOPED_TRACE(y.year);
        Chooser c;
        c.typeYear(y.year);
        // The cast gives both branches of the conditional the same pointer type.
        EXPECT_EQ(QApplication::focusWidget(), y.accepted ? static_cast<QWidget*>(c.screen->LISTA) : c.screen->LANNO);
        EXPECT_EQ(c.t.ctx.ChosenYear, QString::fromLatin1(y.year));
        if (y.accepted) {
            // string_view compares the characters, where == on two const char* would compare
            // addresses. 2060 has no register, so its list must be empty and not keep the rows of
            // 2024.
            EXPECT_EQ(c.column(3), std::string_view(y.year) == "2008" ? QStringList{"ORZO"} : QStringList{});
        }
    }
}

TEST(RawMaterialChooserScreen, LeavingChoosesNothing)
{
    Chooser c;
    // A number left from an earlier choice, so the -1 below can only come from leaving with
    // Escape.
    c.t.ctx.ChosenRecordNo = 4;
    c.screen->LISTA->setFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(c.screen->LISTA, &escape);
    EXPECT_EQ(c.t.ctx.ChosenRecordNo, -1);
    EXPECT_FALSE(c.screen->isVisible());
}

} // namespace
