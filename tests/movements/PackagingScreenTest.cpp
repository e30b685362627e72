/*
 * Drives the packaging screen TFCONDIZIONAMENTO against registers written for the test, then
 * checks what it shows, where the focus lands and what it saves. Brewery holds the context and the
 * screen: a test writes registers and sets context values, calls open(), which builds the screen
 * from them, then fills or types into fields and confirms. Modes 1 to 4 are packaging, sale,
 * return and suspended transfer, saved in the year's CND register as types C, S, R and E. The fake
 * context records messages and the screens shown, and an action registered for TFSCEGLIMOVIMENTO
 * plays the user picking a row. Fields set with setText skip the checks tied to typing and
 * leaving, while enter() and type() run them.
 */
#include "movements/Packaging.h"
#include "movements/TFCONDIZIONAMENTO.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Records.h"
#include "support/DiskFull.h"
#include "support/Fixtures.h"
#include "support/RealMessageBoxes.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// Builds one entry of the ACCISE table: REALI1[0] holds the first day the rate applies and
// REALI1[1] the rate itself. Its date decides whether a movement finds a rate: from 01/07/2019
// covers 10/03/2024, from 01/01/2025 does not.
ConfigRecord rateEntry(int number, const char* from, double rate)
{
    ConfigRecord c;
    // The fields are set between the initialisation and the padding; calling InitConfigRecord
    // after them would undo the values.
    InitConfigRecord(c);
    c.Number = number;
    c.ST2250[0] = "ACCISE";
    c.REALI1[0] = day(from);
    c.REALI1[1] = rate;
    PadConfigRecord(c);
    return c;
}

// Keys typed one by one into whatever has the focus, with the text a keyboard gives them;
// "\b" is Backspace, "\r" Enter.
void type(const QString& keys)
{
    for (const QChar c : keys) {
        // The focus is read again for each key, because an Enter or a space can move it to another
        // field halfway through the string.
        QWidget* target = QApplication::focusWidget();
        // A fatal assertion ends just this helper, not the test that called it, so the test goes
        // on and its later checks fail too.
        ASSERT_NE(target, nullptr);
        // For letters, digits, space and punctuation Qt's key code equals the capital's character
        // code, so 'l' gives Key_L while the event text stays a small 'l'.
        const int key = c == u'\b' ? int(Qt::Key_Backspace) : c == u'\r' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        // The release goes to the widget that got the press, even if the press moved the focus. Qt
        // buttons act on the release of the space bar, so without it a radio button would not be
        // chosen by a space.
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// A wort lot L1 of 1000 litres at 12,5 degrees brewed in 2024, the rate 2,99 and the screen.
struct Brewery {
    // The mode and the excise regime must be in the context before open(), because the screen is
    // built there. Tests that need more, such as a packaged stock or a movement to modify, also
    // set it between the constructor and open().
    explicit Brewery(int mode, const char* regime = "S", const char* rateFrom = "01/07/2019")
    {
        writeTable(t.ctx, "ACCISE", {rateEntry(1, rateFrom, 2.99)});
        // An empty GMS register is enough to count as the wort opening stock of 2024. A year
        // without one makes the screen close and open TFGIACENZE, as a test below shows for 2025.
        writeRegister(t.ctx, "2024", "GMS", {});
        writeRegister(t.ctx, "2024", "CTT", {movement(1, "01/02/2024", "C", [](MovementRecord& m) {
                                                  m.LMOSTO = "L1";
                                                  m.TBIRRA = "BIONDA";
                                                  m.LITRII = 1000;
                                                  m.GRAREA = 12.5;
                                              })});
        t.ctx.CompanyData.TIPOIN = regime;
        t.ctx.ActionMode = mode;
    }

    void open()
    {
        screen = std::make_unique<TFCONDIZIONAMENTO>(t.ctx);
        screen->show();
        screen->activateWindow();
        // QApplication::focusWidget() reports a widget of the active window, so type() and the
        // focus checks depend on this activation and on the events being processed after it.
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
    }

    // A full packaging of L1: 120 bottles of 0,33 l at 12,5 degrees.
    void fill(const char* date = "10/03/2024")
    {
        // Setting the texts directly moves no focus and sends no keys, so none of the checks made
        // on leaving a field run here; confirm() then has to catch any wrong value by itself.
        screen->DATMOV->setText(QString::fromLatin1(date));
        screen->NUMDOC->setText(QStringLiteral("7"));
        screen->LMOSTO->setText(QStringLiteral("L1"));
        screen->GRAREA->setText(QStringLiteral("12,5"));
        screen->INIZIOGroup->button(0)->setChecked(true);
        screen->FINALE->setText(QStringLiteral("120"));
        screen->LITPRE->setText(QStringLiteral("0,33"));
    }

    // A control given the focus, as Tab or a click would.
    void enter(QWidget* w) { w->setFocus(Qt::TabFocusReason); }

    // A field typed over.
    void typeInto(QLineEdit* field, const QString& keys)
    {
        enter(field);
        field->selectAll();
        type(keys);
    }

    QStringList messages() const { return t.prompt.messages(); }

    void confirm()
    {
        // The handler is called directly instead of clicking the button, so the focus stays where
        // the test left it unless the handler moves it.
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
        screen->BCONFClick();
    }

    // Declared before the screen so that it is destroyed after it; the screen is built on t.ctx
    // and must not outlive it.
    TestContext t;
    std::unique_ptr<TFCONDIZIONAMENTO> screen;
};

// In packaging the default follows the regime: A starts with the excise due, S with it suspended.
// A sale and a return start with it due even under S, and a transfer starts suspended with the
// choice disabled, so the user cannot make it due.
TEST(PackagingScreen, DefaultsByModeAndRegime)
{
    struct Case {
        int mode;
        const char* regime;
        bool assolta;
        bool enabled;
        const char* caption;
    } cases[] = {
        {1, "A", true, true, "CONDIZIONAMENTO"},
        {1, "S", false, true, "CONDIZIONAMENTO"},
        {2, "S", true, true, "VENDITA - ESTRAZIONE DAL DEPOSITO"},
        {3, "S", true, true, "RESI"},
        {4, "A", false, false, "TRASFERIMENTO IN ACCISA SOSPESA - ESPORTAZIONE"},
    };
    for (const Case& c : cases) {
        Brewery b(c.mode, c.regime);
        b.open();
        EXPECT_EQ(b.screen->objectName(), QStringLiteral("FCONDIZIONAMENTO"));
        EXPECT_EQ(b.screen->NUMCTTAssolta->isChecked(), c.assolta) << c.mode << c.regime;
        EXPECT_EQ(b.screen->NUMCTT->isEnabled(), c.enabled) << c.mode;
        EXPECT_EQ(b.screen->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(b.t.ctx.EntryConfirmed, 0);
    }
}

// Each case starts from a packaging that would be accepted and spoils a single field, so the code
// returned can come from that field alone. The codes follow the order of the fields, from 1 for
// the date to 7 for the unit volume, and a refused confirm writes nothing.
TEST(PackagingScreen, ConfirmCheckCodes)
{
    struct Case {
        int code;
        std::function<void(TFCONDIZIONAMENTO&)> spoil;
    } cases[] = {
        {1, [](TFCONDIZIONAMENTO& s) { s.DATMOV->setText(QStringLiteral("30/06/2019")); }},
        {2, [](TFCONDIZIONAMENTO& s) { s.NUMDOC->setText(QStringLiteral("  ")); }},
        {3, [](TFCONDIZIONAMENTO& s) { s.LMOSTO->setText(QStringLiteral("NOPE")); }},
        {4, [](TFCONDIZIONAMENTO& s) { s.GRAREA->setText(QStringLiteral("100")); }},
        {5, [](TFCONDIZIONAMENTO& s) {
             // An exclusive button group does not let its checked button be unchecked, so the
             // exclusivity is dropped first to reach the state with no container type.
             s.INIZIOGroup->setExclusive(false);
             s.INIZIOGroup->button(0)->setChecked(false);
         }},
        {6, [](TFCONDIZIONAMENTO& s) { s.FINALE->clear(); }},
        {7, [](TFCONDIZIONAMENTO& s) { s.LITPRE->clear(); }},
    };
    for (const Case& c : cases) {
        Brewery b(1);
        b.open();
        b.fill();
        c.spoil(*b.screen);
        b.confirm();
        EXPECT_EQ(b.screen->lastCheckCode(), c.code);
        // The code is looked for among the messages rather than compared with the whole list, so
        // other messages may come with it.
        EXPECT_TRUE(b.t.prompt.messages().contains(QStringLiteral("Dati incompleti o errati ") + QString::number(c.code)))
            << c.code << b.t.prompt.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(readRegister(b.t.ctx, "2024", "CND").empty());
        EXPECT_EQ(b.t.ctx.EntryConfirmed, 0);
    }
}

// The earliest date accepted is 01/07/2019; the day before gives code 1 in the test above. The
// check is for "not 1" instead of 0 because no register is written for 2019, so the save itself is
// not what is tested here.
TEST(PackagingScreen, FirstOfJulyTwentyNineteenPassesTheDate)
{
    Brewery b(1);
    b.open();
    b.fill("01/07/2019");
    b.confirm();
    EXPECT_NE(b.screen->lastCheckCode(), 1);
}

// Follows a full packaging from the fields to the stored record, including what the user did not
// enter: the beer comes from the lot, the rate from the ACCISE table, and the litres, degrees and
// excise are computed.
TEST(PackagingScreen, PackagingSavedWithComputedFields)
{
    Brewery b(1, "A");
    b.open();
    b.fill();
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0);
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 1u);
    const MovementRecord& m = saved[0];
    EXPECT_EQ(m.TIPMOV.toQString(), QStringLiteral("C"));
    EXPECT_EQ(m.NUMDOC.toQString().trimmed(), QStringLiteral("7"));
    EXPECT_EQ(m.LMOSTO.toQString().trimmed(), QStringLiteral("L1"));
    EXPECT_EQ(m.TBIRRA.toQString().trimmed(), QStringLiteral("BIONDA"));
    EXPECT_EQ(m.FINALE, 120);
    EXPECT_EQ(m.INIZIO, 0);
    // 120 bottles of 0,33 l are 39,6 litres, stored as 40 whole litres. Those are 0,4 hl, which at
    // 12,5 degrees make the 5 hectolitre degrees in LITRII, and 5 x 2,99 gives the excise of 14,95
    // in KIWATT.
    EXPECT_DOUBLE_EQ(m.RESPRE, 40);
    EXPECT_DOUBLE_EQ(m.LITRII, 5);
    EXPECT_DOUBLE_EQ(m.GRAPRE, 2.99);
    EXPECT_EQ(m.NUMCTT, 1);
    EXPECT_NEAR(m.KIWATT, 14.95, 1e-9);
    EXPECT_EQ(b.t.ctx.EntryConfirmed, 1);
    EXPECT_TRUE(b.screen->isVisible()); // a new movement leaves the screen open and cleared
    EXPECT_TRUE(b.screen->FINALE->text().isEmpty());
}

// The same packaging under regime S, where the suspended default is left as it is: NUMCTT is 0 and
// the 14,95 of excise is stored as 0.
TEST(PackagingScreen, SuspendedExciseStoresNoExcise)
{
    Brewery b(1, "S");
    b.open();
    b.fill();
    b.confirm();
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].NUMCTT, 0);
    EXPECT_DOUBLE_EQ(saved[0].KIWATT, 0);
}

// Ten bottles of L1 packaged on 05/03/2024, to be modified.
MovementRecord packagingOfL1()
{
    return movement(5, "05/03/2024", "C", [](MovementRecord& m) {
        m.LMOSTO = "L1";
        m.NUMDOC = "3";
        m.TBIRRA = "BIONDA";
        m.GRAREA = 12.5;
        m.FINALE = 10;
        m.LITPRE = 0.33;
        m.LITRII = 0.4;
    });
}

// A modification rewrites the old record instead of adding one, so the register still holds one
// row, with the fields left alone, such as the operation number 3, unchanged. Unlike a new
// movement, it closes the screen once saved.
TEST(PackagingScreen, ModificationReplacesTheRecord)
{
    Brewery b(1, "A");
    writeRegister(b.t.ctx, "2024", "CND", {packagingOfL1()});
    // EditExisting together with MovChosen opens the screen on a stored movement, so both must be
    // set before open(). The movement is read back from the register to be the record as stored.
    b.t.ctx.EditExisting = true;
    b.t.ctx.MovChosen = readRegister(b.t.ctx, "2024", "CND")[0];
    b.open();
    EXPECT_TRUE(b.screen->windowTitle().startsWith(QStringLiteral("MODIFICA ")));
    EXPECT_EQ(b.screen->FINALE->text(), QStringLiteral("10"));
    b.screen->FINALE->setText(QStringLiteral("120"));
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0);
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].FINALE, 120);
    EXPECT_EQ(saved[0].NUMDOC.toQString().trimmed(), QStringLiteral("3"));
    EXPECT_FALSE(b.screen->isVisible());
}

// The packaging modified with the disk full: the register stays exactly as it was, the old
// packaging included, and the user is told so.
TEST(PackagingScreen, AModificationThatCannotBeWrittenLeavesTheRegisterAsItWas)
{
    Brewery b(1, "A");
    writeRegister(b.t.ctx, "2024", "CND",
                  {packagingOfL1(), movement(6, "06/03/2024", "V", [](MovementRecord& m) { m.LMOSTO = "L1"; })});
    const std::filesystem::path registers = b.t.ctx.RegistersFolder;
    // Taken after the last write of the setup and before the confirm, so any difference in the
    // folder's bytes can come only from the refused save. The second movement in the register
    // shows that its neighbours are kept as well.
    const auto before = folderBytes(registers);
    b.t.ctx.EditExisting = true;
    b.t.ctx.MovChosen = readRegister(b.t.ctx, "2024", "CND")[0];
    b.open();
    b.screen->FINALE->setText(QStringLiteral("120"));
    ExpectConfirmRefusedOnAFullDisk(before, registers / "2024.CND", [&] { b.confirm(); }, [&] { return b.messages(); });
    EXPECT_TRUE(b.screen->isVisible());
}

// Declared here because the next test needs it before its definition further down.
void writePackaged(const TestContext& t);

TEST(PackagingScreen, NoRateInForceRefusesTheSave)
{
    // A packaging with the excise due, a return (always due) and an e-AD (whose guarantee needs
    // the excise): none is saved without a rate in force at its date.
    for (const int mode : {1, 3, 4}) {
        SCOPED_TRACE(mode);
        // The rate starts on 01/01/2025 while fill() dates the movement 10/03/2024, so no rate
        // applies even though the table is not empty.
        Brewery b(mode, "A", "01/01/2025");
        if (mode != 1)
            writePackaged(b.t);
        // Counted after the setup, since outside packaging the register already holds the packaged
        // stock. The count must be the same after the refused save, whatever it started from.
        const std::size_t before = readRegister(b.t.ctx, "2024", "CND").size();
        b.open();
        b.fill();
        b.confirm();
        EXPECT_TRUE(b.t.prompt.messages().contains(kNoRateInForce)) << b.messages().join(u'|').toStdString();
        EXPECT_EQ(readRegister(b.t.ctx, "2024", "CND").size(), before);
        EXPECT_EQ(b.t.ctx.EntryConfirmed, 0);
        EXPECT_TRUE(b.t.screens.shown.isEmpty());
    }
}

// A row as it arrives from an import: it has no operation number and no beer. Tests put it in
// MovChosen without setting EditExisting, which is how the screen tells it from a modification.
MovementRecord importedRow(const char* lot)
{
    MovementRecord m = movement(-100, "10/03/2024", "C", [lot](MovementRecord& r) {
        r.LMOSTO = lot;
        r.GRAREA = 12.5;
        r.INIZIO = 0;
        r.FINALE = 120;
        r.LITPRE = 0.33;
    });
    return m;
}

// The lot of an imported row is looked up while the screen opens, so the message comes before the
// user does anything. The screen then stays open for the lot to be corrected, and leaving it with
// ABBANDONA keeps EntryConfirmed at 0.
TEST(PackagingScreen, ImportedRowWithUnknownLotWaitsAndLeaving)
{
    Brewery b(1, "A");
    b.t.ctx.MovChosen = importedRow("NOPE");
    b.open();
    EXPECT_TRUE(b.t.prompt.messages().contains(QStringLiteral("LOTTO NON TROVATO")));
    EXPECT_TRUE(b.screen->isVisible());
    b.screen->BABBANDONAClick();
    EXPECT_EQ(b.t.ctx.EntryConfirmed, 0);
}

// The missing operation number is proposed on opening: with no packaging in the 2024 register it
// is 1. After the save the screen closes, whereas a packaging typed by hand leaves it open for the
// next one.
TEST(PackagingScreen, ImportedRowSavedClosesTheScreen)
{
    Brewery b(1, "A");
    b.t.ctx.MovChosen = importedRow("L1");
    b.open();
    EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("1"));
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0);
    EXPECT_EQ(b.t.ctx.EntryConfirmed, 1);
    EXPECT_EQ(readRegister(b.t.ctx, "2024", "CND").size(), 1u);
    EXPECT_FALSE(b.screen->isVisible());
}

// A movement of bottles of 0,33 l of L1 at 12,5 degrees.
MovementRecord bottlesOfL1(int number, const char* date, const char* type, const char* operation, int bottles,
                           double litres, double hectolitreDegrees)
{
    // The lambda captures by reference, so it can use all the arguments. The litres and hectolitre
    // degrees are stored as given, not computed, and the caller must keep them consistent: 100
    // bottles go with 33 litres and 0,33 hl x 12,5 = 4,125.
    return movement(number, date, type, [&](MovementRecord& m) {
        m.LMOSTO = "L1";
        m.NUMDOC = operation;
        m.TBIRRA = "BIONDA";
        m.GRAREA = 12.5;
        m.INIZIO = 0;
        m.FINALE = bottles;
        m.LITPRE = 0.33;
        m.RESPRE = litres;
        m.LITRII = hectolitreDegrees;
    });
}

// The packaging of 120 bottles of L1 in the packaged-product register, ready to be sold.
void writePackaged(const TestContext& t)
{
    // The whole year's CND register is written with this one row, so it has to come before any
    // other row the test wants there; to add one, read the register, append and write it all back.
    writeRegister(t.ctx, "2024", "CND", {bottlesOfL1(1, "05/03/2024", "C", "1", 120, 40, 5)});
}

// Selling more containers than are left is a warning, not a refusal: the sale is saved with the
// number typed. 120 out of 120 is still silent and 121 is the first to warn. The warning comes
// both on leaving the field and again on confirming.
TEST(PackagingScreen, SaleOverTheContainersLeftWarnsAndSaves)
{
    const QString warning = QStringLiteral("ATTENZIONE AL NUMERO DEI CONTENITORI");
    struct Case {
        const char* containers;
        bool warns;
    } cases[] = {{"100", false}, {"120", false}, {"121", true}, {"130", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.containers);
        Brewery b(2);
        writePackaged(b.t);
        // Stands for the user choosing the first row of the list. It must be registered before the
        // lot field is entered, because outside packaging entering it is what opens the list.
        b.t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&b] { b.t.ctx.ChosenRecordNo = 1; };
        b.open();
        b.screen->DATMOV->setText(QStringLiteral("10/03/2024"));
        b.screen->NUMDOC->setText(QStringLiteral("7"));
        b.enter(b.screen->LMOSTO); // the list opens and the 120 bottles of L1 are picked
        ASSERT_EQ(b.screen->LMAXCONT->text(), QStringLiteral("max 120"));
        b.typeInto(b.screen->FINALE, QString::fromLatin1(c.containers));
        b.enter(b.screen->LITPRE);
        EXPECT_EQ(b.messages().contains(warning), c.warns) << b.messages().join(u'|').toStdString();
        // The messages of leaving the field are dropped so that the next check sees only the
        // warning given by the confirm.
        b.t.prompt.clear();
        b.confirm();
        EXPECT_EQ(b.screen->lastCheckCode(), 0);
        EXPECT_EQ(b.messages().contains(warning), c.warns) << b.messages().join(u'|').toStdString();
        const auto saved = readRegister(b.t.ctx, "2024", "CND");
        // The first row is the packaging written by the setup, the second the sale just saved.
        ASSERT_EQ(saved.size(), 2u);
        EXPECT_EQ(saved[1].TIPMOV.toQString(), QStringLiteral("S"));
        EXPECT_EQ(saved[1].FINALE, QString::fromLatin1(c.containers).toInt());
        EXPECT_EQ(saved[1].NUMCTT, 1);
    }
}

// A transfer owes no excise, so KIWATT is 0, but the amount is still worked out and kept apart.
TEST(PackagingScreen, TransferStoresFlowExciseAndGuarantee)
{
    Brewery b(4);
    writePackaged(b.t);
    b.open();
    b.fill();
    b.screen->ANNOTA->setText(QStringLiteral("IT00ABC"));
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0);
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 2u);
    const MovementRecord& e = saved[1];
    EXPECT_EQ(e.TIPMOV.toQString(), QStringLiteral("E"));
    EXPECT_EQ(e.NUMCTT, 0);
    EXPECT_DOUBLE_EQ(e.KIWATT, 0);
    // Despite its name, FlowDate holds here the excise that would be due, 5 x 2,99 = 14,95. DATPRE
    // holds the guarantee of 1,5, the same as a tenth of that amount, 1,495, rounded to two
    // decimals.
    EXPECT_NEAR(e.FlowDate, 14.95, 1e-9);
    EXPECT_NEAR(e.DATPRE, 1.5, 1e-9);
    EXPECT_EQ(e.ANNOTA.toQString().trimmed(), QStringLiteral("IT00ABC"));
    // the operation number and the consignee's code stay for the next transfer
    EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("7"));
    EXPECT_EQ(b.screen->ANNOTA->text(), QStringLiteral("IT00ABC"));
}


// A packaging of L1 numbered `number` in the year's packaged-product register.
MovementRecord packagingNumbered(const char* date, const char* number)
{
    return movement(1, date, "C", [number](MovementRecord& m) {
        m.LMOSTO = "L1";
        m.NUMDOC = number;
        m.TBIRRA = "BIONDA";
        m.GRAREA = 12.5;
        m.FINALE = 12;
        m.LITPRE = 0.33;
        m.RESPRE = 4;
        m.LITRII = 0.5;
    });
}

// Entering the operation number while it is empty runs the date's check again and proposes the
// next number of that date's year: after 4 in 2024 comes 5, after 8 in 2025 comes 9. A number
// already there, X, is kept. A date before 01/07/2019 sends the focus back to the date with no
// message.
TEST(PackagingScreen, EnteringAnEmptyOperationNumberRepeatsTheDateStep)
{
    struct Case {
        const char* date;
        const char* numberBefore;
        const char* numberAfter;
        bool focusBackOnDate;
    } cases[] = {
        {"10/03/2024", "", "5", false},
        {"10/03/2025", "", "9", false}, // the lots and the counter of the new date's year
        {"10/03/2025", "X", "X", false},
        {"30/06/2019", "", "", true},
    };
    for (const Case& c : cases) {
        Brewery b(1);
        writeRegister(b.t.ctx, "2024", "CND", {packagingNumbered("01/03/2024", "4")});
        // Even with no rows, the 2025 opening stock has to exist, or the change of year would
        // close the screen instead of proposing a number.
        writeRegister(b.t.ctx, "2025", "GMS", {});
        writeRegister(b.t.ctx, "2025", "CND", {packagingNumbered("01/03/2025", "8")});
        b.open();
        b.enter(b.screen->ANNOTA); // leaving the date of today proposes the next number
        EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("5"));
        b.screen->NUMDOC->setText(QString::fromLatin1(c.numberBefore));
        // The focus is on ANNOTA when the date changes, so the date's own check on leaving is not
        // run and what follows comes from entering the operation number.
        b.screen->DATMOV->setText(QString::fromLatin1(c.date));
        b.enter(b.screen->NUMDOC);
        EXPECT_EQ(b.screen->NUMDOC->text(), QString::fromLatin1(c.numberAfter)) << c.date << c.numberBefore;
        EXPECT_EQ(QApplication::focusWidget(), c.focusBackOnDate ? static_cast<QWidget*>(b.screen->DATMOV)
                                                                 : static_cast<QWidget*>(b.screen->NUMDOC))
            << c.date;
        EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(b.screen->isVisible());
    }
}

// Going from the container type to the number of containers needs a choice. With none, the user
// gets a message and the focus returns to the group; with a button checked the focus moves on. The
// first and the last case of choice, ids 0 and 3, are both accepted.
TEST(PackagingScreen, LeavingTheContainerTypeWithoutAChoiceStops)
{
    for (const int choice : {-1, 0, 3}) {
        Brewery b(1);
        b.open();
        b.enter(b.screen->INIZIOGroup->button(0));
        if (choice >= 0)
            b.screen->INIZIOGroup->button(choice)->setChecked(true);
        b.enter(b.screen->FINALE);
        if (choice < 0) {
            EXPECT_EQ(b.messages(), QStringList{QStringLiteral("INDICA IL TIPO DI CONTENITORE")});
            // id() gives -1 for a button outside the group, and the cast gives null when the focus
            // is on something other than a button, so a value of 0 or more means that the focus is
            // on one of the container types.
            EXPECT_GE(b.screen->INIZIOGroup->id(qobject_cast<QAbstractButton*>(QApplication::focusWidget())), 0);
        } else {
            EXPECT_TRUE(b.messages().isEmpty()) << choice;
            EXPECT_EQ(QApplication::focusWidget(), b.screen->FINALE);
        }
    }
}

// Each case types into one field and leaves it for ANNOTA, then checks the message, where the
// focus ends and, where it matters, the text. A refused value keeps or moves the focus to the
// field to correct; a Plato of 5 is only warned about, and the focus goes on to the container
// type.
TEST(PackagingScreen, FieldChecksFromTheKeyboard)
{
    using Pick = std::function<QWidget*(TFCONDIZIONAMENTO&)>;
    struct Case {
        // A pointer to member, since the table exists before any screen does; it is applied to the
        // screen of each case with .* further down.
        QLineEdit* TFCONDIZIONAMENTO::*field;
        const char* keys;
        const char* message; // "" none
        Pick focus;
        const char* textAfter; // nullptr: not checked
    } cases[] = {
        {&TFCONDIZIONAMENTO::DATMOV, "30062019", "", [](TFCONDIZIONAMENTO& s) { return s.DATMOV; }, nullptr},
        {&TFCONDIZIONAMENTO::NUMDOC, "\b", "", [](TFCONDIZIONAMENTO& s) { return s.NUMDOC; }, ""},
        {&TFCONDIZIONAMENTO::GRAREA, "100", "valore MASSIMO: 99,99999", [](TFCONDIZIONAMENTO& s) { return s.GRAREA; },
         nullptr},
        {&TFCONDIZIONAMENTO::GRAREA, "5", "CONTROLLA IL VALORE DEL GRADO PLATO",
         [](TFCONDIZIONAMENTO& s) { return s.INIZIOGroup->button(0); }, "5"},
        // a Plato of 0 takes the lot's average
        {&TFCONDIZIONAMENTO::GRAREA, "0", "", [](TFCONDIZIONAMENTO& s) { return s.INIZIOGroup->button(0); }, "12,5"},
        {&TFCONDIZIONAMENTO::FINALE, "0", "INDICA IL NUMERO DEI CONTENITORI",
         [](TFCONDIZIONAMENTO& s) { return s.FINALE; }, nullptr},
        // the unit volume left with no containers yet sends the user back to them
        {&TFCONDIZIONAMENTO::LITPRE, "0,33", "INDICA IL NUMERO DEI CONTENITORI",
         [](TFCONDIZIONAMENTO& s) { return s.FINALE; }, nullptr},
        {&TFCONDIZIONAMENTO::LITPRE, "0", "INDICA IL VOLUME UNITARIO DEL CONTENITORE",
         [](TFCONDIZIONAMENTO& s) { return s.LITPRE; }, nullptr},
    };
    for (const Case& c : cases) {
        Brewery b(1);
        b.open();
        b.typeInto(b.screen->LMOSTO, QStringLiteral("L1"));
        b.enter(b.screen->NUMDOC); // the lot is found and shown
        ASSERT_EQ(b.screen->TBIRRA->text(), QStringLiteral("BIONDA"));
        ASSERT_TRUE(b.messages().isEmpty());
        QLineEdit* field = (*b.screen).*c.field;
        // typeInto selects the old text first, so a lone Backspace empties the field and typed
        // digits replace it. Dates are typed as digits only, 30062019 for 30/06/2019.
        b.typeInto(field, QString::fromLatin1(c.keys));
        b.enter(b.screen->ANNOTA);
        const QStringList expected = *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{};
        EXPECT_EQ(b.messages(), expected) << field->objectName().toStdString() << " " << c.keys;
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), c.focus(*b.screen)) << field->objectName().toStdString() << " " << c.keys;
        }
        if (c.textAfter) {
            EXPECT_EQ(field->text(), QString::fromLatin1(c.textAfter)) << c.keys;
        }
    }
}

// The containers refused when the field is left, with a real message box: once it is closed the
// user is back on the containers.
TEST(PackagingScreen, NoContainersInARealMessageBoxGivesTheFocusBack)
{
    Brewery b(1);
    b.open();
    b.screen->DATMOV->setText(QStringLiteral("10/03/2024"));
    b.typeInto(b.screen->LMOSTO, QStringLiteral("L1\r"));
    ASSERT_EQ(b.screen->TBIRRA->text(), QStringLiteral("BIONDA"));
    type(QStringLiteral("\r")); // the lot's degrees taken
    b.screen->INIZIOGroup->button(0)->click();
    ASSERT_EQ(QApplication::focusWidget(), b.screen->FINALE);
    // Real boxes replace the recorded prompt from here on, once the setup has passed without
    // messages. A real box takes the focus and gives it back when closed, which the recorded
    // prompt does not do.
    RealMessageBoxes boxes(b.t.prompt);
    type(QStringLiteral("0\r"));
    RealMessageBoxes::settle();
    EXPECT_EQ(boxes.closed(), 1);
    EXPECT_EQ(b.messages(), QStringList{QStringLiteral("INDICA IL NUMERO DEI CONTENITORI")});
    EXPECT_EQ(QApplication::focusWidget(), b.screen->FINALE);
    // The Backspace removes the refused 0 before 12 is typed. The count of closed boxes stays at
    // 1, so the corrected number goes through without a second message.
    type(QStringLiteral("\b12\r"));
    RealMessageBoxes::settle();
    EXPECT_EQ(boxes.closed(), 1);
    EXPECT_EQ(QApplication::focusWidget(), b.screen->LITPRE);
}

// A save puts the screen in a state where leaving fields and confirming check nothing, so that
// moving about a cleared screen raises no messages. A key typed by the user ends that state;
// setText does not, which is why the test can plant a wrong value first.
TEST(PackagingScreen, AfterASaveNothingIsCheckedUntilAKeyIsTyped)
{
    Brewery b(1, "A");
    b.open();
    b.fill();
    b.confirm();
    ASSERT_EQ(readRegister(b.t.ctx, "2024", "CND").size(), 1u);
    const QStringList before = b.messages();
    // fields left with wrong contents and the confirm entered: no check, no message
    b.screen->GRAREA->setText(QStringLiteral("100"));
    b.enter(b.screen->GRAREA);
    b.enter(b.screen->INIZIOGroup->button(0));
    b.enter(b.screen->LITPRE);
    b.enter(b.screen->ANNOTA);
    EXPECT_EQ(b.messages(), before);
    // With nothing typed since the save, the confirm writes no second record and only takes the
    // user back to the date.
    b.screen->BCONFClick();
    EXPECT_EQ(b.messages(), before);
    EXPECT_EQ(QApplication::focusWidget(), b.screen->DATMOV);
    EXPECT_EQ(readRegister(b.t.ctx, "2024", "CND").size(), 1u);
    // one key typed in a field and the checks run again
    b.enter(b.screen->GRAREA);
    // Puts the cursor after the text with nothing selected, so the typed 0 is added to the wrong
    // value instead of replacing it; a lone 0 would be a different case.
    b.screen->GRAREA->end(false);
    type(QStringLiteral("0"));
    b.enter(b.screen->ANNOTA);
    EXPECT_EQ(b.messages(), before + QStringList{QStringLiteral("valore MASSIMO: 99,99999")});
    EXPECT_EQ(QApplication::focusWidget(), b.screen->GRAREA);
}

// In packaging the lot is typed and looked up on leaving: a lot that exists shows its row, an
// unknown one opens the list. With no action registered here nothing is picked, so the beer and
// the maximum stay empty. L1's 1000 litres are 10 hl, and at 12,5 degrees give the maximum of 125.
TEST(PackagingScreen, ALotLeftWithEnterIsLookedUp)
{
    struct Case {
        const char* lot;
        bool listShown;
        const char* beer;
        const char* maxHlg;
    } cases[] = {
        {"L1", false, "BIONDA", "max 125"},
        {"XX", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lot);
        Brewery b(1);
        b.open();
        b.screen->DATMOV->setText(QStringLiteral("10/03/2024"));
        b.screen->NUMDOC->setText(QStringLiteral("7"));
        b.typeInto(b.screen->LMOSTO, QString::fromLatin1(c.lot) + u'\r');
        EXPECT_EQ(b.t.screens.shown.contains(QStringLiteral("TFSCEGLIMOVIMENTO")), c.listShown);
        EXPECT_EQ(b.screen->TBIRRA->text(), QString::fromLatin1(c.beer));
        EXPECT_EQ(b.screen->LMAXHLG->text(), QString::fromLatin1(c.maxHlg));
        if (!c.listShown) {
            // Enter passes over the list button and the fields that are only shown.
            EXPECT_EQ(QApplication::focusWidget(), b.screen->GRAREA);
            EXPECT_EQ(b.screen->GRAREA->text(), QStringLiteral("12,5"));
        }
    }
}

// A user who saved one packaging goes on with the keyboard alone: Enter through the date proposes
// the next operation number, the lot shows what the save left of it, and the next one is saved.
TEST(PackagingScreen, AfterASaveTheKeyboardAloneEntersTheNextPackaging)
{
    Brewery b(1, "A");
    b.open();
    b.fill();
    b.confirm();
    ASSERT_EQ(readRegister(b.t.ctx, "2024", "CND").size(), 1u);
    ASSERT_EQ(QApplication::focusWidget(), b.screen->DATMOV);
    b.t.prompt.clear();

    type(QStringLiteral("\r"));
    EXPECT_EQ(b.screen->NUMDOC->text(), QStringLiteral("8"));
    EXPECT_EQ(QApplication::focusWidget(), b.screen->NUMDOC);
    type(QStringLiteral("\rL1\r"));
    // KILOGR shows the hectolitre degrees already taken from the lot, here the 5 of the first
    // packaging, so 125 - 5 leaves a maximum of 120. The lot's figures must therefore be read
    // again after a save.
    EXPECT_EQ(b.screen->KILOGR->text(), QStringLiteral("5"));
    EXPECT_EQ(b.screen->LMAXHLG->text(), QStringLiteral("max 120"));
    ASSERT_EQ(QApplication::focusWidget(), b.screen->GRAREA);
    type(QStringLiteral("\r"));
    ASSERT_EQ(QApplication::focusWidget(), b.screen->INIZIOGroup->button(0));
    b.screen->INIZIOGroup->button(0)->click();
    ASSERT_EQ(QApplication::focusWidget(), b.screen->FINALE);
    type(QStringLiteral("60\r"));
    EXPECT_EQ(QApplication::focusWidget(), b.screen->LITPRE);
    type(QStringLiteral("0,5\r"));
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0) << b.messages().join(u'|').toStdString();
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].NUMDOC.toQString().trimmed(), QStringLiteral("8"));
    EXPECT_EQ(saved[1].FINALE, 60);
    EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(u'|').toStdString();
}

// The row picked fills the lot, beer and degrees, and outside packaging also the container type
// and unit volume. MECUBI shows what was loaded and KILOGR what was taken: the wort in mode 1,
// with 125 and 5, the packaged product in the others, with 5 and 0. A return shows no maximum of
// degrees or containers.
TEST(PackagingScreen, LotListFillsTheRowAndTheMaxima)
{
    struct Case {
        int mode;
        const char* letter;
        const char* loaded;
        const char* unloaded;
        const char* maxHlg;
        const char* maxContainers;
        const char* unitVolume;
        const char* maxLitres;
    } cases[] = {
        {1, "1", "125", "5", "max 120", "", "", "max litri: 960"},
        {2, "2", "5", "0", "max 5", "max 120", "0,33", "max litri: 40"},
        {3, "3", "5", "0", "", "", "0,33", "max litri: 40"},
        {4, "2", "5", "0", "max 5", "max 120", "0,33", "max litri: 40"},
    };
    for (const Case& c : cases) {
        Brewery b(c.mode);
        writePackaged(b.t);
        QString letter;
        b.t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&b, &letter] {
            // Read while the list is being shown, because ModeLetter is what the list receives
            // from the screen: 1 for packaging, 2 for both sale and transfer, 3 for a return.
            letter = b.t.ctx.ModeLetter;
            b.t.ctx.ChosenRecordNo = 1;
        };
        b.open();
        b.screen->BLMOSTO->click();
        EXPECT_EQ(b.t.screens.shown, QStringList{QStringLiteral("TFSCEGLIMOVIMENTO")});
        EXPECT_EQ(letter, QString::fromLatin1(c.letter)) << c.mode;
        EXPECT_EQ(b.screen->LMOSTO->text(), QStringLiteral("L1"));
        EXPECT_EQ(b.screen->TBIRRA->text(), QStringLiteral("BIONDA"));
        EXPECT_EQ(b.screen->MECUBI->text(), QString::fromLatin1(c.loaded)) << c.mode;
        EXPECT_EQ(b.screen->KILOGR->text(), QString::fromLatin1(c.unloaded)) << c.mode;
        EXPECT_EQ(b.screen->GRAREA->text(), QStringLiteral("12,5")) << c.mode;
        EXPECT_EQ(b.screen->LITPRE->text(), QString::fromLatin1(c.unitVolume)) << c.mode;
        EXPECT_EQ(b.screen->INIZIOGroup->checkedId(), c.mode == 1 ? -1 : 0) << c.mode;
        EXPECT_EQ(b.screen->LMAXHLG->text(), QString::fromLatin1(c.maxHlg)) << c.mode;
        EXPECT_EQ(b.screen->LMAXCONT->text(), QString::fromLatin1(c.maxContainers)) << c.mode;
        b.enter(b.screen->GRAREA);
        b.enter(b.screen->FINALE);
        // The litres come from the degrees left divided by the lot's degrees: 120 / 12,5 is 9,6
        // hl, so 960 litres in packaging, and 5 / 12,5 is 0,4 hl, so 40 litres for the packaged
        // product.
        EXPECT_EQ(b.screen->LMAXLITRI->text(), QString::fromLatin1(c.maxLitres)) << c.mode;
        EXPECT_TRUE(b.messages().isEmpty()) << c.mode << b.messages().join(QStringLiteral(" | ")).toStdString();
    }
}

// Outside packaging entering the lot opens the list even when a lot is already written, and the
// choice replaces it: XX becomes L1, or is emptied when nothing is picked. In packaging the typed
// text is left alone until the field is left. In each case the focus stays on the lot.
TEST(PackagingScreen, EnteringTheLotOutsidePackagingOpensTheList)
{
    struct Case {
        int mode;
        int picked; // the chooser's row, -1 nothing picked
        const char* lotAfter;
        bool listShown;
    } cases[] = {
        {1, 1, "XX", false},
        {2, -1, "", true},
        {3, 1, "L1", true},
        {4, 1, "L1", true},
    };
    for (const Case& c : cases) {
        Brewery b(c.mode);
        writePackaged(b.t);
        b.t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&b, &c] { b.t.ctx.ChosenRecordNo = c.picked; };
        b.open();
        b.screen->LMOSTO->setText(QStringLiteral("XX"));
        b.enter(b.screen->LMOSTO);
        EXPECT_EQ(b.screen->LMOSTO->text(), QString::fromLatin1(c.lotAfter)) << c.mode;
        EXPECT_EQ(b.t.screens.shown.contains(QStringLiteral("TFSCEGLIMOVIMENTO")), c.listShown) << c.mode;
        EXPECT_EQ(QApplication::focusWidget(), b.screen->LMOSTO) << c.mode;
    }
}

// Two steps could open the list, entering the field and the lookup on leaving it. The lookup must
// recognise the lot just picked, or the user would have to choose it twice.
TEST(PackagingScreen, ALotPickedFromTheListIsNotAskedForAgainOnLeavingTheField)
{
    for (int mode : {2, 3, 4}) {
        Brewery b(mode);
        writePackaged(b.t);
        b.t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&b] { b.t.ctx.ChosenRecordNo = 1; };
        b.open();
        b.enter(b.screen->LMOSTO); // the list opens and the lot is picked
        ASSERT_EQ(b.screen->LMOSTO->text(), QStringLiteral("L1")) << mode;
        b.enter(b.screen->GRAREA); // leaving the lot field looks the picked lot up
        EXPECT_EQ(b.t.screens.shown.count(QStringLiteral("TFSCEGLIMOVIMENTO")), 1) << mode;
        EXPECT_EQ(b.screen->LMOSTO->text(), QStringLiteral("L1")) << mode;
    }
}

// A year with no GMS register cannot be worked on: the screen says so, closes and opens
// TFGIACENZE, saving nothing in either year. It happens as soon as the date is left, or at the
// confirm when the date was set without leaving its field.
TEST(PackagingScreen, MissingWortOpeningStockClosesAndOpensTheOpeningStocks)
{
    for (const bool byConfirm : {false, true}) {
        Brewery b(1, "A");
        b.open();
        if (byConfirm) {
            b.fill("10/03/2025");
            b.confirm();
        } else {
            b.typeInto(b.screen->DATMOV, QStringLiteral("10032025"));
            b.enter(b.screen->NUMDOC);
        }
        EXPECT_EQ(b.messages(), QStringList{QStringLiteral("Non è stata calcolata la giacenza iniziale")}) << byConfirm;
        EXPECT_FALSE(b.screen->isVisible()) << byConfirm;
        EXPECT_EQ(b.t.screens.shown, QStringList{QStringLiteral("TFGIACENZE")}) << byConfirm;
        EXPECT_TRUE(readRegister(b.t.ctx, "2025", "CND").empty());
        EXPECT_TRUE(readRegister(b.t.ctx, "2024", "CND").empty());
        EXPECT_EQ(b.t.ctx.EntryConfirmed, 0);
    }
}

// The rebuild is called once per save, and only where the installation has a packaging PLC. A
// refused confirm, here for the emptied operation number, does not call it.
TEST(PackagingScreen, LotAvailabilityRebuiltAfterASaveOnlyWithAPackagingPlc)
{
    struct Case {
        bool plc;
        bool refused;
        int calls;
    } cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 0}};
    for (const Case& c : cases) {
        Brewery b(1, "A");
        b.t.ctx.Installation.PackagingPlc = c.plc;
        int calls = 0;
        std::size_t savedWhenCalled = 0;
        b.t.ctx.Plant.BuildLotAvailability = [&calls, &savedWhenCalled](Context& ctx) {
            ++calls;
            // Counting the rows inside the callback proves the order: the packaging is already in
            // the register when the availability is rebuilt, so the rebuild can take it into
            // account.
            savedWhenCalled = readRegister(ctx, "2024", "CND").size();
        };
        b.open();
        b.fill();
        if (c.refused)
            b.screen->NUMDOC->clear();
        b.confirm();
        EXPECT_EQ(calls, c.calls) << c.plc << c.refused;
        if (c.calls) {
            EXPECT_EQ(savedWhenCalled, 1u);
        }
    }
}

// A return gives the excise back, so only KIWATT turns negative, -14,95; the hectolitre degrees
// stay positive at 5 and the type R tells the direction. It brings product in, so it is not warned
// about the degrees of the lot.
TEST(PackagingScreen, ReturnStoresANegativeExcise)
{
    Brewery b(3);
    writePackaged(b.t);
    b.open();
    b.fill();
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0);
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 2u);
    const MovementRecord& r = saved[1];
    EXPECT_EQ(r.TIPMOV.toQString(), QStringLiteral("R"));
    EXPECT_EQ(r.NUMCTT, 1);
    EXPECT_DOUBLE_EQ(r.LITRII, 5);
    EXPECT_DOUBLE_EQ(r.GRAPRE, 2.99);
    EXPECT_NEAR(r.KIWATT, -14.95, 1e-9);
    EXPECT_FALSE(b.messages().contains(QStringLiteral("ATTENZIONE AGLI ETTOGRADI MOVIMENTATI")));
}

// A product packaged and sold in an earlier year comes back in this one: the return build reads
// every year's register.
TEST(PackagingScreen, AReturnOfAProductOfAnEarlierYear)
{
    Brewery b(3);
    // 50 bottles of 0,5 l at 14 degrees packaged and all sold.
    const auto old = [](int number, const char* date, const char* type) {
        return movement(number, date, type, [](MovementRecord& m) {
            m.LMOSTO = "OLD";
            m.TBIRRA = "ROSSA";
            m.GRAREA = 14;
            m.FINALE = 50;
            m.LITPRE = 0.5;
            m.LITRII = 3.5;
        });
    };
    writeRegister(b.t.ctx, "2023", "CND", {old(1, "05/10/2023", "C"), old(2, "06/10/2023", "S")});
    b.t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&b] { b.t.ctx.ChosenRecordNo = 1; };
    b.open();
    b.screen->DATMOV->setText(QStringLiteral("10/03/2024"));
    b.screen->NUMDOC->setText(QStringLiteral("R1"));
    b.enter(b.screen->LMOSTO);
    ASSERT_EQ(b.screen->LMOSTO->text(), QStringLiteral("OLD"));
    EXPECT_EQ(b.screen->TBIRRA->text(), QStringLiteral("ROSSA"));
    // Only the number of containers is entered; the degrees and the unit volume come from the row
    // picked.
    b.screen->FINALE->setText(QStringLiteral("10"));
    b.confirm();
    EXPECT_EQ(b.screen->lastCheckCode(), 0) << b.messages().join(u'|').toStdString();
    const auto saved = readRegister(b.t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].TIPMOV.toQString(), QStringLiteral("R"));
    EXPECT_EQ(saved[0].LMOSTO.toQString().trimmed(), QStringLiteral("OLD"));
    EXPECT_DOUBLE_EQ(saved[0].LITRII, 0.7); // 5 litres at 14 degrees
    // 0,7 x 2,99 is 2,093, stored rounded to two decimals and negative.
    EXPECT_NEAR(saved[0].KIWATT, -2.09, 1e-9);
}

// A sale or an e-AD chosen for modification shows from the start what its lot has for it: the
// movement modified does not count against its own lot, so selling all that is left plus what the
// movement itself took warns of nothing.
TEST(PackagingScreen, ModifyingASaleOrAnEadCountsItsOwnContainersAsLeft)
{
    for (const int mode : {2, 4}) {
        SCOPED_TRACE(mode);
        Brewery b(mode);
        writePackaged(b.t); // 120 bottles of L1
        const char* letter = mode == 2 ? "S" : "E";
        std::vector<MovementRecord> cnd = readRegister(b.t.ctx, "2024", "CND");
        // The register is written whole, so the packaging is read first and the sale or e-AD is
        // appended to it. The stock is then 120 - 100 = 20 bottles, to which the movement being
        // modified adds back its own 100.
        cnd.push_back(bottlesOfL1(2, "08/03/2024", letter, "V1", 100, 33, 4.125));
        writeRegister(b.t.ctx, "2024", "CND", cnd);
        b.t.ctx.EditExisting = true;
        b.t.ctx.MovChosen = readRegister(b.t.ctx, "2024", "CND")[1];
        b.open();
        EXPECT_EQ(b.screen->FINALE->text(), QStringLiteral("100"));
        EXPECT_EQ(b.screen->LMAXCONT->text(), QStringLiteral("max 120"));
        // The lot picked again: all 120 bottles are there for this movement.
        b.t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&b] { b.t.ctx.ChosenRecordNo = 1; };
        b.screen->BLMOSTO->click();
        EXPECT_EQ(b.screen->LMAXCONT->text(), QStringLiteral("max 120"));
        b.typeInto(b.screen->FINALE, QStringLiteral("120"));
        b.enter(b.screen->LITPRE);
        b.enter(b.screen->ANNOTA);
        // 120 bottles are more than the 20 that would be left if the old movement still counted,
        // so a warning here would mean that it was taken off the stock twice.
        b.confirm();
        EXPECT_EQ(b.screen->lastCheckCode(), 0) << b.messages().join(u'|').toStdString();
        EXPECT_FALSE(b.messages().contains(QStringLiteral("ATTENZIONE AL NUMERO DEI CONTENITORI")));
        EXPECT_FALSE(b.messages().contains(QStringLiteral("ATTENZIONE AGLI ETTOGRADI MOVIMENTATI")));
        const auto saved = readRegister(b.t.ctx, "2024", "CND");
        ASSERT_EQ(saved.size(), 2u);
        EXPECT_EQ(saved[1].TIPMOV.toQString(), QString::fromLatin1(letter));
        EXPECT_EQ(saved[1].FINALE, 120);
        EXPECT_FALSE(b.screen->isVisible());
    }
}

// The yield is the share of the lot's hectolitre degrees packaged so far, this movement included:
// 5 out of 125 is 4,00 per cent, and with 5 already packaged it is 10 out of 125, 8,00 per cent.
TEST(PackagingScreen, YieldOfTheLotShownWhilePackaging)
{
    struct Case {
        bool packagedBefore;
        const char* yield;
    } cases[] = {{false, "4,00"}, {true, "8,00"}};
    for (const Case& c : cases) {
        Brewery b(1, "A");
        if (c.packagedBefore)
            writePackaged(b.t);
        b.open();
        // isHidden() tells whether the field itself was hidden, whatever the state of its parents,
        // so this checks the screen's choice to show the yield in packaging.
        EXPECT_FALSE(b.screen->RESA->isHidden());
        b.typeInto(b.screen->LMOSTO, QStringLiteral("L1"));
        b.enter(b.screen->GRAREA);
        b.screen->INIZIOGroup->button(0)->click();
        b.typeInto(b.screen->FINALE, QStringLiteral("120"));
        b.typeInto(b.screen->LITPRE, QStringLiteral("0,33"));
        b.enter(b.screen->ANNOTA);
        EXPECT_EQ(b.screen->RESA->text(), QString::fromLatin1(c.yield)) << c.packagedBefore;
        EXPECT_EQ(b.screen->LITRII->text(), QStringLiteral("5"));
        EXPECT_EQ(b.screen->KIWATT->text(), QStringLiteral("14,95"));
        EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(QStringLiteral(" | ")).toStdString();
    }
}

} // namespace

namespace {

// A second wort lot L2 of 800 litres at 11,34 degrees.
void writeSecondLot(const TestContext& t)
{
    // Writing the register replaces the one Brewery's constructor wrote, so L1 is repeated here to
    // keep both lots.
    writeRegister(t.ctx, "2024", "CTT",
                  {movement(1, "01/02/2024", "C",
                            [](MovementRecord& m) {
                                m.LMOSTO = "L1";
                                m.TBIRRA = "BIONDA";
                                m.LITRII = 1000;
                                m.GRAREA = 12.5;
                            }),
                   movement(2, "02/02/2024", "C", [](MovementRecord& m) {
                       m.LMOSTO = "L2";
                       m.TBIRRA = "ROSSA";
                       m.LITRII = 800;
                       m.GRAREA = 11.34;
                   })});
}

// The button puts back the lot's average degrees whatever was typed, with one decimal. Without the
// exception for the button, leaving the field with 5 would warn about the Plato degrees before the
// click.
TEST(PackagingScreen, LotAverageButtonPutsTheLotsAverageDegrees)
{
    struct Case {
        const char* lot;
        const char* typed;
        const char* average;
    } cases[] = {
        {"L1", "5", "12,5"},
        {"L2", "14,2", "11,3"}, // 11,34 shown with one decimal
        {"L2", "0", "11,3"},
    };
    for (const Case& c : cases) {
        Brewery b(1);
        writeSecondLot(b.t);
        b.open();
        EXPECT_FALSE(b.screen->BGPLO->isHidden());
        EXPECT_EQ(b.screen->BGPLO->text(), QStringLiteral("media del lotto"));
        b.typeInto(b.screen->LMOSTO, QString::fromLatin1(c.lot));
        b.enter(b.screen->GRAREA); // the lot is found and shown
        ASSERT_FALSE(b.screen->TBIRRA->text().isEmpty()) << c.lot;
        b.typeInto(b.screen->GRAREA, QString::fromLatin1(c.typed));
        ASSERT_EQ(b.screen->GRAREA->text(), QString::fromLatin1(c.typed));
        b.enter(b.screen->BGPLO); // leaving the degrees for the button checks nothing
        b.screen->BGPLO->click();
        EXPECT_EQ(b.screen->GRAREA->text(), QString::fromLatin1(c.average)) << c.lot << " " << c.typed;
        EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(QStringLiteral(" | ")).toStdString();
    }
}

// The other modes move product already packaged, whose degrees come with the row picked, so the
// button is not offered there.
TEST(PackagingScreen, LotAverageButtonOnlyWhilePackaging)
{
    for (const int mode : {2, 3, 4}) {
        Brewery b(mode);
        b.open();
        EXPECT_TRUE(b.screen->BGPLO->isHidden()) << mode;
    }
}

// The degrees are compared when the unit volume is left, against the wort left in mode 1, 125 - 5
// = 120, and against the 5 of the packaged product in modes 2 and 4. Reaching the limit exactly is
// silent, and a warning does not hold the focus.
TEST(PackagingScreen, LeavingTheUnitVolumeWarnsOfMoreDegreesThanTheLotHolds)
{
    struct Case {
        int mode;
        const char* containers;
        const char* volume;
        const char* hlg; // shown after leaving the unit volume
        bool warned;
    } cases[] = {
        {1, "120", "0,33", "5", false},
        {1, "960", "1", "120", false}, // exactly what the lot still holds
        {1, "961", "1", "120,125", true},
        {1, "4000", "0,33", "165", true},
        {2, "120", "0,33", "5", false},
        {2, "130", "0,33", "5,375", true},
        {4, "130", "0,33", "5,375", true},
        {3, "130", "0,33", "5,375", false}, // a return is never checked against the lot
    };
    for (const Case& c : cases) {
        Brewery b(c.mode);
        writePackaged(b.t);
        b.t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&b] { b.t.ctx.ChosenRecordNo = 1; };
        b.open();
        if (c.mode == 1)
            b.typeInto(b.screen->LMOSTO, QStringLiteral("L1"));
        else
            b.enter(b.screen->LMOSTO); // the list opens and the lot is picked
        b.enter(b.screen->GRAREA);
        ASSERT_EQ(b.screen->TBIRRA->text(), QStringLiteral("BIONDA")) << c.mode;
        b.typeInto(b.screen->GRAREA, QStringLiteral("12,5"));
        b.screen->INIZIOGroup->button(0)->click();
        b.screen->FINALE->setText(QString::fromLatin1(c.containers));
        b.typeInto(b.screen->LITPRE, QString::fromLatin1(c.volume));
        b.enter(b.screen->ANNOTA);
        // Litres are rounded to whole ones before the degrees are worked out: 130 x 0,33 is 42,9,
        // taken as 43 litres, and 0,43 hl x 12,5 is 5,375. With one-litre containers 961 give 9,61
        // hl, so 120,125, just over the 120 left.
        EXPECT_EQ(b.screen->LITRII->text(), QString::fromLatin1(c.hlg)) << c.mode << " " << c.containers;
        const QStringList expected =
            c.warned ? QStringList{QStringLiteral("ATTENZIONE AGLI ETTOGRADI MOVIMENTATI")} : QStringList{};
        EXPECT_EQ(b.messages(), expected)
            << c.mode << " " << c.containers << ": " << b.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(QApplication::focusWidget(), b.screen->ANNOTA) << c.mode << " " << c.containers;
    }
}

// The regime sets only the starting choice; what is saved follows the last button clicked, as the
// four pairs of regime and final choice show.
TEST(PackagingScreen, SwitchingTheExciseChoiceRecomputesTheExcise)
{
    struct Case {
        const char* regime;
        bool dueAtSave;
    } cases[] = {{"S", true}, {"A", false}, {"S", false}, {"A", true}};
    for (const Case& c : cases) {
        Brewery b(1, c.regime);
        b.open();
        b.fill();
        // each choice recomputes the excise the movement will store
        b.screen->NUMCTTAssolta->click();
        // MovEdit is the movement being built in the context, and a click updates it at once,
        // before any confirm. Making the excise suspended must clear an amount already computed,
        // or it would be saved with the movement.
        EXPECT_EQ(b.t.ctx.MovEdit.NUMCTT, 1) << c.regime;
        EXPECT_NEAR(b.t.ctx.MovEdit.KIWATT, 14.95, 1e-9) << c.regime;
        EXPECT_EQ(b.screen->KIWATT->text(), QStringLiteral("14,95")) << c.regime;
        EXPECT_EQ(b.screen->LITRII->text(), QStringLiteral("5")) << c.regime;
        b.screen->NUMCTTSospesa->click();
        EXPECT_EQ(b.t.ctx.MovEdit.NUMCTT, 0) << c.regime;
        EXPECT_DOUBLE_EQ(b.t.ctx.MovEdit.KIWATT, 0) << c.regime;
        if (c.dueAtSave) {
            b.screen->NUMCTTAssolta->click();
            EXPECT_NEAR(b.t.ctx.MovEdit.KIWATT, 14.95, 1e-9) << c.regime;
        }
        EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(QStringLiteral(" | ")).toStdString();
        b.confirm();
        EXPECT_EQ(b.screen->lastCheckCode(), 0);
        const auto saved = readRegister(b.t.ctx, "2024", "CND");
        ASSERT_EQ(saved.size(), 1u) << c.regime;
        EXPECT_EQ(saved[0].NUMCTT, c.dueAtSave ? 1 : 0) << c.regime << c.dueAtSave;
        EXPECT_NEAR(saved[0].KIWATT, c.dueAtSave ? 14.95 : 0.0, 1e-9) << c.regime << c.dueAtSave;
        // The rate is stored even when the excise is suspended; NUMCTT and KIWATT tell whether it
        // is due.
        EXPECT_DOUBLE_EQ(saved[0].GRAPRE, 2.99);
    }
}

// Only a transfer turns these two fields to capitals, as they are typed; digits, spaces and
// hyphens are unchanged. In a sale the same fields keep the small letters.
TEST(PackagingScreen, TransferTurnsTheOperationNumberAndConsigneeCodeToCapitals)
{
    struct Case {
        int mode;
        const char* numberTyped;
        const char* number;
        const char* codeTyped;
        const char* code;
    } cases[] = {
        {4, "ab12c", "AB12C", "it00abc", "IT00ABC"},
        {4, "Eb-1", "EB-1", "IT 0x", "IT 0X"},
        {2, "ab12c", "ab12c", "nota bene", "nota bene"},
    };
    for (const Case& c : cases) {
        Brewery b(c.mode);
        b.open();
        b.typeInto(b.screen->NUMDOC, QString::fromLatin1(c.numberTyped));
        EXPECT_EQ(b.screen->NUMDOC->text(), QString::fromLatin1(c.number)) << c.mode;
        b.typeInto(b.screen->ANNOTA, QString::fromLatin1(c.codeTyped));
        EXPECT_EQ(b.screen->ANNOTA->text(), QString::fromLatin1(c.code)) << c.mode;
        EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(QStringLiteral(" | ")).toStdString();
    }
}

// Rewriting the text of a field moves the cursor to its end, so the screen has to put it back
// after turning it to capitals. Typing x after the first letter of ABC must give AXBC with the
// cursor at 2, so that Backspace then removes the X and y lands in its place.
TEST(PackagingScreen, TransferCapitalsKeepTheCursorWhereTyped)
{
    Brewery b(4);
    b.open();
    for (QLineEdit* f : {b.screen->NUMDOC, b.screen->ANNOTA}) {
        b.typeInto(f, QStringLiteral("abc"));
        f->setCursorPosition(1);
        type(QStringLiteral("x"));
        EXPECT_EQ(f->text(), QStringLiteral("AXBC")) << f->objectName().toStdString();
        EXPECT_EQ(f->cursorPosition(), 2) << f->objectName().toStdString();
        type(QStringLiteral("\by"));
        EXPECT_EQ(f->text(), QStringLiteral("AYBC")) << f->objectName().toStdString();
    }
}

} // namespace

// A clerk walks each mode from the date to CONFERMA with the keyboard alone: Enter moves from field
// to field, the radio groups included (a list button made by the screen never takes an Enter that no
// field uses), and Enter on CONFERMA saves. Outside packaging the lot comes from its list, once.
TEST(PackagingScreen, EveryModeIsWalkedByEnterFromTheDateToTheSave)
{
    struct Case {
        int mode;
        const char* keys; // from the date on; " " chooses the container type that has the focus
        const char* type;
        int containers;
        const char* notes;
    } cases[] = {
        {1, "\r9\rl1\r\r 120\r0,33\r\r\r\r", "C", 120, ""}, // 9 typed over the proposed number
        {2, "\rft 1\r\r\r\r10\r\r\r\r\r", "S", 10, ""},
        {3, "\rr 1\r\r\r\r5\r\r\r\r\r", "R", 5, ""},
        {4, "\rdae 1\r\r\r\r7\r\rit00abc\r\r", "E", 7, "IT00ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Brewery b(c.mode, "A");
        if (c.mode != 1)
            writePackaged(b.t);
        // Registered in packaging too, where the count below must still be 0: a lot that is found
        // does not open the list.
        b.t.screens.actions[QStringLiteral("TFSCEGLIMOVIMENTO")] = [&b] { b.t.ctx.ChosenRecordNo = 1; };
        b.open();
        ASSERT_EQ(QApplication::focusWidget(), b.screen->DATMOV);
        // The space chooses the container type and moves straight to the number of containers, so
        // no Enter follows it. After the number, modes 2 and 3 take five Enters: number, unit
        // volume, excise, notes and CONFERMA. In a transfer the excise choice is disabled and
        // skipped, so one fewer is needed.
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(b.t.screens.shown.count(QStringLiteral("TFSCEGLIMOVIMENTO")), c.mode == 1 ? 0 : 1);
        std::vector<MovementRecord> saved;
        // Outside packaging the register also holds the packaged stock of the setup, so the rows
        // are filtered by the type the mode saves; exactly one must be left, which also shows that
        // the last Enter did not save twice.
        for (const MovementRecord& m : readRegister(b.t.ctx, "2024", "CND"))
            if (m.TIPMOV.str() == c.type)
                saved.push_back(m);
        ASSERT_EQ(saved.size(), 1u) << b.messages().join(u'|').toStdString();
        EXPECT_EQ(saved[0].LMOSTO.toQString().trimmed(), QStringLiteral("L1"));
        EXPECT_EQ(saved[0].FINALE, c.containers);
        EXPECT_EQ(saved[0].INIZIO, 0);
        EXPECT_EQ(saved[0].ANNOTA.toQString().trimmed(), QString::fromLatin1(c.notes));
        if (c.mode == 1) // what is typed replaces the number proposed on arrival, never adds to it
            EXPECT_EQ(saved[0].NUMDOC.toQString().trimmed(), QStringLiteral("9"));
        EXPECT_EQ(b.screen->lastCheckCode(), 0);
        EXPECT_TRUE(b.messages().isEmpty()) << b.messages().join(u'|').toStdString();
        EXPECT_EQ(QApplication::focusWidget(), b.screen->DATMOV); // cleared for the next one
    }
}
