/*
 * Exercises two screens that write guarantee movements to the CND register: the deposit (type G,
 * positive amount) and the receipt note (type e, guarantee stored as a negative amount). Each test
 * prepares the context, opens a screen through Opened, moves the focus and types as a user would,
 * and reads the register back. The context has to be complete before the screen is opened, as
 * titles and proposals come from it. A new deposit leaves its screen open for the next, while a
 * new note closes it.
 */
#include "movements/TFCAUZIONE.h"
#include "movements/TFNOTARICEVIMENTO.h"

#include "store/Records.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// Sends a press and a release for each character. The focus is looked up again every time, because
// a key may have moved it to another field. With nothing focused the helper stops there, but the
// calling test goes on with the failure recorded.
void type(const QString& keys)
{
    for (const QChar c : keys) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        // Qt numbers its letter keys by the capital letter, whereas the text of the event keeps
        // the character as typed. This is how "cau-1" reaches the field in small letters.
        QKeyEvent press(QEvent::KeyPress, int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Works for any screen that has DATMOV, BCONF and BCONFClick. It must be declared after the
// context, so that the screen is destroyed while the context still exists.
template <class Screen>
struct Opened {
    explicit Opened(TestContext& t) : screen(std::make_unique<Screen>(t.ctx))
    {
        screen->show();
        // The focus checks need an active window, and the pending events are processed so that the
        // screen has settled before the test touches it.
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
    }

    // A field typed over, as the user would.
    void typeInto(QLineEdit* field, const QString& keys)
    {
        // Moving the focus also makes the previous field run its leaving checks. With everything
        // selected, the first character typed replaces the old text.
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        type(keys);
    }

    // Date fields are masked: their text is set, the focus put there as the user would.
    void setDate(const char* date)
    {
        // The focus comes first, so that moving on afterwards counts as leaving the date. No key
        // is pressed here, which matters where a screen waits for one.
        screen->DATMOV->setFocus(Qt::TabFocusReason);
        screen->DATMOV->setText(QString::fromLatin1(date));
    }

    void confirm()
    {
        // Focusing the button makes the last field run its leaving checks, and the events these
        // may post are processed before the handler is called. The handler runs even if a check
        // has pulled the focus back.
        screen->BCONF->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        screen->BCONFClick();
    }

    std::unique_ptr<Screen> screen;
};

// The open e-AD row the chooser leaves in `MovRead`: summed excise and guarantee.
MovementRecord openTransfer()
{
    // The excise is in FlowDate and the guarantee in DATPRE, here a tenth of it: 14.8 and 1.48.
    // NUMDOC and ANNOTA are expected unchanged on the receipt note.
    return movement(4, "20/02/2024", "E", [](MovementRecord& m) {
        m.NUMDOC = "24ITABC000111";
        m.ANNOTA = "IT00XYZ00001A";
        m.FlowDate = 14.8;
        m.DATPRE = 1.48;
    });
}

} // namespace

TEST(DepositScreen, NewDepositSavedAndTheScreenReadyForTheNext)
{
    TestContext t;
    Opened<TFCAUZIONE> o(t);
    EXPECT_EQ(o.screen->windowTitle(), QStringLiteral("VERSAMENTO NUOVA CAUZIONE TRASFERIMENTI IN ACCISA SOSPESA"));
    EXPECT_EQ(o.screen->DATMOV->text(), QStringLiteral("15/03/2024"));
    EXPECT_TRUE(o.screen->NUMDOC->text().isEmpty());

    o.typeInto(o.screen->NUMDOC, QStringLiteral("cau-1"));
    o.typeInto(o.screen->DATPRE, QStringLiteral("500"));
    o.typeInto(o.screen->ANNOTA, QStringLiteral("bonifico"));
    o.confirm();

    const std::vector<MovementRecord> saved = readRegister(t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].TIPMOV, "G");
    EXPECT_EQ(saved[0].NUMDOC, "cau-1");
    EXPECT_DOUBLE_EQ(saved[0].DATPRE, 500);
    // The description is made by the screen from the amount, not typed. A whole amount is written
    // without decimals.
    EXPECT_EQ(saved[0].TBIRRA.toQString(), QStringLiteral("cauzione di € 500"));
    EXPECT_TRUE(o.screen->isVisible());
    EXPECT_TRUE(o.screen->NUMDOC->text().isEmpty());
    EXPECT_TRUE(o.screen->DATPRE->text().isEmpty());
    EXPECT_TRUE(o.screen->ANNOTA->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), o.screen->DATMOV);
    EXPECT_TRUE(t.prompt.shown().empty());
}

// Refusals move the focus and show nothing; nothing is saved.
TEST(DepositScreen, EarlyDatesAndAMissingNumberRefusedWithoutAMessage)
{
    const struct {
        const char* date;
        const char* number;
        // The object name of the field expected to get the focus. 01/07/2019 is the first date
        // accepted and the day before it is refused, so the third case passes the date and stops
        // on the missing number.
        const char* focus;
    } cases[] = {{"30/06/2019", "CAU", "DATMOV"}, {"31/02/2024", "CAU", "DATMOV"}, {"01/07/2019", "", "NUMDOC"}};
    for (const auto& c : cases) {
        TestContext t;
        Opened<TFCAUZIONE> o(t);
        o.setDate(c.date);
        o.screen->NUMDOC->setText(QString::fromLatin1(c.number));
        o.typeInto(o.screen->DATPRE, QStringLiteral("5"));
        o.confirm();
        // Stops the case here when nothing has the focus, since the next line uses the pointer.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus)) << c.date;
        // A movement goes to the register of its date's year, so both the years used in the cases
        // have to be found empty.
        EXPECT_TRUE(readRegister(t.ctx, "2024", "CND").empty()) << c.date;
        EXPECT_TRUE(readRegister(t.ctx, "2019", "CND").empty()) << c.date;
        EXPECT_TRUE(t.prompt.shown().empty()) << c.date;
    }
}

TEST(DepositScreen, LeavingAnEmptyNumberOrAnEarlyDateKeepsTheFocus)
{
    TestContext t;
    Opened<TFCAUZIONE> o(t);
    // Too early to be accepted, so entering the number field must send the focus back to the date.
    o.setDate("01/01/2019");
    o.screen->NUMDOC->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), o.screen->DATMOV);

    // With a valid date the number field can be entered, and leaving it empty is now what brings
    // the focus back.
    o.setDate("01/01/2024");
    o.screen->NUMDOC->setFocus(Qt::TabFocusReason);
    o.screen->DATPRE->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), o.screen->NUMDOC);
    EXPECT_TRUE(t.prompt.shown().empty());
}

// After a save, nothing typed: the confirm button only sends the user back to the date, so a
// second click cannot store the same deposit again.
TEST(DepositScreen, AfterASaveNothingIsStoredUntilAKeyIsTyped)
{
    TestContext t;
    Opened<TFCAUZIONE> o(t);
    o.typeInto(o.screen->NUMDOC, QStringLiteral("CAU"));
    // The amount is left empty: a date and a number are enough for a deposit to be saved.
    o.confirm();
    ASSERT_EQ(readRegister(t.ctx, "2024", "CND").size(), 1u);

    o.screen->NUMDOC->setText(QStringLiteral("CAU")); // filled without a key
    o.screen->BCONFClick();
    EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), o.screen->DATMOV);

    // A key in the amount field is enough to allow saving again, together with the number that was
    // put in without one.
    o.typeInto(o.screen->DATPRE, QStringLiteral("7"));
    o.confirm();
    EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), 2u);
}

TEST(DepositScreen, ModificationShowsTheRecordAndReplacesIt)
{
    TestContext t;
    writeRegister(t.ctx, "2023", "CND", {movement(7, "28/12/2023", "G", [](MovementRecord& m) {
                                               m.NUMDOC = "CAU-OLD";
                                               m.DATPRE = 1500;
                                               m.ANNOTA = "vecchia";
                                           })});
    // The record is read back from the register so that it is the stored one, and it is set with
    // the flag before the screen opens.
    t.ctx.MovChosen = readRegister(t.ctx, "2023", "CND")[0];
    t.ctx.EditExisting = true;
    Opened<TFCAUZIONE> o(t);
    EXPECT_EQ(o.screen->windowTitle(),
              QStringLiteral("MODIFICA VERSAMENTO NUOVA CAUZIONE TRASFERIMENTI IN ACCISA SOSPESA"));
    EXPECT_EQ(o.screen->DATMOV->text(), QStringLiteral("28/12/2023"));
    EXPECT_EQ(o.screen->NUMDOC->text(), QStringLiteral("CAU-OLD"));
    // Shown with a dot for the thousands. It must be read back as 1500 and not 1.5 on saving,
    // which the amount checked at the end confirms.
    EXPECT_EQ(o.screen->DATPRE->text(), QStringLiteral("1.500"));
    EXPECT_EQ(o.screen->ANNOTA->text(), QStringLiteral("vecchia"));
    EXPECT_EQ(t.ctx.MovLot.NUMDOC, "CAU-OLD");

    // The new date falls in another year, so the record has to leave the 2023 register and appear
    // once in that of 2024.
    o.setDate("02/01/2024");
    o.confirm();
    EXPECT_TRUE(readRegister(t.ctx, "2023", "CND").empty());
    const std::vector<MovementRecord> moved = readRegister(t.ctx, "2024", "CND");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_DOUBLE_EQ(moved[0].DATPRE, 1500);
    EXPECT_EQ(moved[0].TBIRRA.toQString(), QStringLiteral("cauzione di € 1.500"));
    EXPECT_FALSE(o.screen->isVisible());
}

// The stored guarantee is negative whichever sign was typed: the 1,48 proposed becomes -1.48, and
// -2 stays -2 instead of turning positive. The description repeats the amount as it stands in the
// field, sign included.
TEST(ReceiptNoteScreen, ProposesTheGuaranteeAndStoresItNegativeWithTheExcise)
{
    const struct {
        const char* typed; // nothing: the proposal kept
        double stored;
        const char* text;
    } cases[] = {{nullptr, -1.48, "Nota ricevimento, svincolo 1,48"}, {"-2", -2, "Nota ricevimento, svincolo -2"}};
    for (const auto& c : cases) {
        TestContext t;
        // The note takes its number, code, guarantee and excise from this record, so it must be
        // there before the screen opens.
        t.ctx.MovRead = openTransfer();
        Opened<TFNOTARICEVIMENTO> o(t);
        EXPECT_EQ(o.screen->windowTitle(), QStringLiteral("NOTA DI RICEVIMENTO"));
        EXPECT_EQ(o.screen->NUMDOC->text(), QStringLiteral("24ITABC000111"));
        EXPECT_EQ(o.screen->ANNOTA->text(), QStringLiteral("IT00XYZ00001A"));
        EXPECT_TRUE(o.screen->NUMDOC->isReadOnly());
        EXPECT_EQ(o.screen->DATPRE->text(), QStringLiteral("1,48"));
        if (c.typed)
            o.typeInto(o.screen->DATPRE, QString::fromLatin1(c.typed));
        else
            o.setDate("16/03/2024");
        o.confirm();

        const std::vector<MovementRecord> saved = readRegister(t.ctx, "2024", "CND");
        ASSERT_EQ(saved.size(), 1u) << c.text;
        EXPECT_EQ(saved[0].TIPMOV, "e");
        EXPECT_DOUBLE_EQ(saved[0].DATPRE, c.stored);
        // The excise is carried over from the transfer and does not change with the guarantee
        // typed.
        EXPECT_DOUBLE_EQ(saved[0].FlowDate, 14.8);
        EXPECT_EQ(saved[0].NUMDOC, "24ITABC000111");
        EXPECT_EQ(saved[0].ANNOTA, "IT00XYZ00001A");
        EXPECT_EQ(saved[0].TBIRRA.toQString(), QString::fromUtf8(c.text));
        EXPECT_FALSE(o.screen->isVisible());
    }
}

// A note being modified keeps its own excise, whatever the last e-AD chosen was.
TEST(ReceiptNoteScreen, ModificationKeepsItsOwnExcise)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "CND", {movement(3, "01/03/2024", "e", [](MovementRecord& m) {
                                               m.NUMDOC = "24ITOWN";
                                               m.ANNOTA = "IT00OWN";
                                               m.DATPRE = -3.5;
                                               m.FlowDate = 35;
                                           })});
    // Left in place on purpose with another excise, 14.8: the note being modified must keep its
    // own 35.
    t.ctx.MovRead = openTransfer();
    t.ctx.MovChosen = readRegister(t.ctx, "2024", "CND")[0];
    t.ctx.EditExisting = true;
    Opened<TFNOTARICEVIMENTO> o(t);
    EXPECT_EQ(o.screen->windowTitle(), QStringLiteral("MODIFICA NOTA DI RICEVIMENTO"));
    EXPECT_EQ(o.screen->DATMOV->text(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(o.screen->NUMDOC->text(), QStringLiteral("24ITOWN"));
    // Stored as -3.5 but shown without the sign and with two decimals. The 3 typed next is turned
    // negative again on saving.
    EXPECT_EQ(o.screen->DATPRE->text(), QStringLiteral("3,50"));
    o.typeInto(o.screen->DATPRE, QStringLiteral("3"));
    o.confirm();

    const std::vector<MovementRecord> saved = readRegister(t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].NUMDOC, "24ITOWN");
    EXPECT_DOUBLE_EQ(saved[0].DATPRE, -3);
    EXPECT_DOUBLE_EQ(saved[0].FlowDate, 35);
}
