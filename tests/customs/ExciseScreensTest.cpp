/*
 * Drives the excise summary and late-payment screens as a user would, with keys, focus changes and
 * clicks, and then reads back the .DER register to see what was saved. Opened holds a test context
 * with one screen and shows it in a given mode: "I" for a new record, "T" to cancel a sent one,
 * "t" to modify it. Registers, and for corrections the chosen record, are set before opening.
 * Moving the focus matters, since leaving a field is what runs its checks and fills in the others.
 * The last two tests use real message boxes, closed by a timer.
 */
#include "customs/TFACCISE_DA.h"
#include "customs/TFRAVVEDIM.h"

#include "platform/QtPrompt.h"
#include "store/Dates.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace customs;
using namespace store;
using namespace testing_support;

namespace {

const QString kAlreadySent = QStringLiteral("ATTENZIONE PERIODO GIA` INVIATO! PER MODIFICARE UTILIZZA LA RETTIFICA");
const QString kNoteRequired = QStringLiteral("Nota obbligatoria per le rettifiche");

// Keys typed one by one into whatever has the focus; "\b" is Backspace.
void type(const QString& keys)
{
    for (const QChar c : keys) {
        // The focus is looked up again for each key, since a key may move it. A failed assertion
        // leaves this function but not the test that called it.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        // For letters and digits Qt's key code equals the upper-case character, while the text
        // carries the case really typed. Backspace has a code of its own and no text.
        const int key = c == u'\b' ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
        const QString text = c == u'\b' ? QString() : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
}

// The field takes the focus (leaving the one before) and what is typed replaces its text.
void fill(QLineEdit* field, const QString& keys)
{
    // Taking the focus runs the exit checks of the field left behind, and these may pull the focus
    // back; the keys then go to whichever widget ends up with it.
    field->setFocus();
    // With everything selected the first key replaces the old text, so fill(field, "\b") empties
    // the field.
    field->selectAll();
    type(keys);
}

MovementRecord excise(int number, const char* period, const char* kind = "E", int flowNumber = 0)
{
    MovementRecord m;
    InitMovement(m);
    m.Number = number;
    m.RecKind = kind;
    m.CODPAE = period;
    m.FlowOp = "I";
    m.FlowNumber = flowNumber;
    m.LMOSTO = "2024";
    m.KIWATT = 1234.5;
    // The trailing blanks are deliberate input: the cancel test expects the screen to show this
    // note without them.
    m.ANNOTA = "NOTA DEL RECORD   ";
    PadMovement(m);
    return m;
}

MovementRecord latePayment(int number, const char* period, int flowNumber = 0)
{
    // Starts from a summary of kind "R" and overwrites its amounts. The numeric values all differ,
    // so two fields swapped on the screen or in the file would be noticed. Padding is repeated
    // because the note is set again.
    MovementRecord m = excise(number, period, "R", flowNumber);
    m.LITPRE = 1000;
    m.GRAPRE = 30;
    m.RESPRE = 12.5;
    m.LITRII = 3.75;
    m.GRAREA = 2.5;
    m.INIZIO = 45;
    m.KIWATT = 3.08;
    m.DATPRE = day("10/08/2024");
    m.ANNOTA = "VERSATO IN RITARDO";
    PadMovement(m);
    return m;
}

template <class Screen>
struct Opened {
    // Declared before the screen, so it is destroyed after it: the screen is built on this
    // context.
    TestContext t;
    std::unique_ptr<Screen> screen;

    // The first call builds the screen and later calls show the same object again, so tests can
    // check what a second opening keeps or resets. The mode is set before both construction and
    // showing.
    void open(const char* mode)
    {
        t.ctx.ModeLetter = QString::fromLatin1(mode);
        if (!screen)
            screen = std::make_unique<Screen>(t.ctx);
        screen->hide(); // opened again: shown afresh
        screen->show();
        screen->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, and
        // both type() and the focus checks depend on it.
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
    }
};

using SummaryScreen = Opened<TFACCISE_DA>;
using LatePaymentScreen = Opened<TFRAVVEDIM>;

TEST(SummaryScreen, ANewSummaryTakesTheNextPeriodAndItsExciseAndGoesOnToTheFlow)
{
    SummaryScreen s;
    writeRegister(s.t.ctx, "2024", "DER", {excise(1, "01", "E", 1)});
    // The amount proposed for February is the sum of the movements dated in it: 1234.567 - 100 =
    // 1134.567, rounded to 1134.57 and shown as 1.134,57. The 500 of 31 January stays out, and 29
    // February is still in.
    writeRegister(s.t.ctx, "2024", "CND",
                  {movement(1, "31/01/2024", "C", [](MovementRecord& m) { m.KIWATT = 500; }),
                   movement(2, "01/02/2024", "C", [](MovementRecord& m) { m.KIWATT = 1234.567; }),
                   movement(3, "29/02/2024", "R", [](MovementRecord& m) { m.KIWATT = -100; })});
    s.open("I");
    TFACCISE_DA& e = *s.screen;
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Riepilogo accisa"));
    EXPECT_EQ(e.LMOSTO->text(), QStringLiteral("2024"));
    EXPECT_TRUE(e.CINVIA->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), e.LMOSTO);

    fill(e.LMOSTO, QStringLiteral("2024"));
    // Each step depends on the one before: entering the period proposes 02, as 01 is already
    // summarised, and leaving it fills in the description and the amount.
    e.CODPAE->setFocus();
    EXPECT_EQ(e.CODPAE->text(), QStringLiteral("02"));
    e.KIWATT->setFocus();
    EXPECT_EQ(e.DCODPAE->text(), QStringLiteral("Febbraio - 2024"));
    EXPECT_EQ(e.KIWATT->text(), QStringLiteral("1.134,57"));
    fill(e.ANNOTA, QStringLiteral("Febbraio"));
    e.BCONF->click();

    EXPECT_FALSE(e.isVisible());
    const auto der = readRegister(s.t.ctx, "2024", "DER");
    ASSERT_EQ(der.size(), 2u);
    const MovementRecord& saved = der[1];
    EXPECT_EQ(saved.Number, 2);
    EXPECT_EQ(saved.RecKind.str(), "E");
    EXPECT_EQ(saved.FlowOp.str(), "I");
    EXPECT_EQ(saved.CODPAE.str(), "02");
    EXPECT_EQ(saved.LMOSTO.str(), "2024");
    EXPECT_DOUBLE_EQ(saved.KIWATT, 1134.57);
    EXPECT_EQ(saved.ANNOTA.str(), "Febbraio");
    EXPECT_EQ(saved.DATMOV, 0);
    EXPECT_EQ(saved.FlowNumber, 0);
    // The box for sending was left checked, so saving leads on to the flow screen, with the
    // working year passed in the context.
    EXPECT_EQ(s.t.screens.shown, QStringList{QStringLiteral("TFCREAFIRMAINVIAREGISTRO")});
    EXPECT_EQ(s.t.ctx.WorkingYear, QStringLiteral("2024"));
    EXPECT_TRUE(s.t.prompt.texts().isEmpty());
}

TEST(SummaryScreen, APeriodSavedTwiceBeforeAnyFlowLeavesOneRecordWithTheSecondAmount)
{
    SummaryScreen s;
    writeRegister(s.t.ctx, "2024", "DER", {excise(1, "04"), latePayment(2, "05"), excise(3, "06")});
    for (const char* amount : {"10", "20,5"}) {
        s.open("I");
        TFACCISE_DA& e = *s.screen;
        // Unchecked, saving ends here and no further screen is shown, as the last check confirms.
        e.CINVIA->setChecked(false);
        fill(e.CODPAE, QStringLiteral("5"));
        e.KIWATT->setFocus();
        EXPECT_EQ(e.CODPAE->text(), QStringLiteral("05"));
        // The second time the note of the unsent summary is offered.
        EXPECT_EQ(e.ANNOTA->text(), QString::fromLatin1(std::string_view(amount) == "10" ? "" : "PRIMA"));
        fill(e.KIWATT, QString::fromLatin1(amount));
        fill(e.ANNOTA, QStringLiteral("PRIMA"));
        e.BCONF->click();
        EXPECT_FALSE(e.isVisible());
    }
    // Three records plus one make four: the second save took the place of the first, with 20.5
    // instead of 10. The late payment of 05 survives because its kind differs, and the new summary
    // sits between it and 06 instead of at the end.
    const auto der = readRegister(s.t.ctx, "2024", "DER");
    ASSERT_EQ(der.size(), 4u);
    EXPECT_EQ(der[1].RecKind.str(), "R");
    EXPECT_EQ(der[2].CODPAE.str(), "05");
    EXPECT_EQ(der[2].RecKind.str(), "E");
    EXPECT_DOUBLE_EQ(der[2].KIWATT, 20.5);
    EXPECT_EQ(der[3].CODPAE.str(), "06");
    EXPECT_TRUE(s.t.screens.shown.isEmpty());
}

TEST(SummaryScreen, ASentPeriodIsRefusedAndLeftToTheCorrections)
{
    SummaryScreen s;
    writeRegister(s.t.ctx, "2024", "DER", {excise(1, "05")});
    s.open("I");
    TFACCISE_DA& e = *s.screen;
    fill(e.CODPAE, QStringLiteral("05"));
    e.KIWATT->setFocus();
    EXPECT_TRUE(s.t.prompt.texts().isEmpty()); // unsent: it will be replaced

    // Once a flow has stamped it, the period is refused.
    writeRegister(s.t.ctx, "2024", "DER", {excise(1, "05", "E", 3)});
    // The register changed while the screen was open, so the check made on leaving the period has
    // to read the file again; a list kept from opening would still show the record as unsent.
    fill(e.CODPAE, QStringLiteral("05"));
    e.KIWATT->setFocus();
    EXPECT_EQ(s.t.prompt.texts(), QStringList{kAlreadySent});
    EXPECT_EQ(QApplication::focusWidget(), e.CODPAE);
    e.BCONF->click();
    EXPECT_TRUE(e.isVisible());
    // Still the one record: the confirmation was stopped.
    EXPECT_EQ(readRegister(s.t.ctx, "2024", "DER").size(), 1u);
    for (const QString& text : s.t.prompt.texts())
        EXPECT_EQ(text, kAlreadySent);
    e.BABBANDONA->click();

    // The modification takes it.
    s.t.prompt.clear();
    // Corrections work on the record chosen beforehand, so it has to be in the context before the
    // screen opens.
    s.t.ctx.MovChosen = excise(1, "05", "E", 3);
    s.open("t");
    fill(e.KIWATT, QStringLiteral("99"));
    e.BCONF->click();
    EXPECT_TRUE(s.t.prompt.texts().isEmpty());
    // A modification turns one record into three: the sent one, its cancel record, and the
    // replacement with state "R" and the new amount.
    const auto der = readRegister(s.t.ctx, "2024", "DER");
    ASSERT_EQ(der.size(), 3u);
    EXPECT_EQ(der[2].CorrState.str(), "R");
    EXPECT_DOUBLE_EQ(der[2].KIWATT, 99);
}

TEST(SummaryScreen, ACancelShowsTheSentRecordAndNeedsANote)
{
    SummaryScreen s;
    // The number is 4 although the record is the first in the file, which lets the link below tell
    // number from position.
    writeRegister(s.t.ctx, "2023", "DER", {excise(4, "22", "E", 7)});
    s.t.ctx.MovChosen = excise(4, "22", "E", 7);
    // The year differs from the 2024 a new record starts with, so the screen has to take it from
    // the chosen record, and the working year must follow.
    s.t.ctx.MovChosen.LMOSTO = "2023";
    s.open("T");
    TFACCISE_DA& e = *s.screen;
    EXPECT_EQ(e.windowTitle(), QStringLiteral("RETTIFICA: cancella riepilogo accisa inviato"));
    EXPECT_EQ(e.LMOSTO->text(), QStringLiteral("2023"));
    EXPECT_EQ(e.CODPAE->text(), QStringLiteral("22"));
    EXPECT_EQ(e.DCODPAE->text(), QStringLiteral("2^ quindicina di dicembre - 2023"));
    EXPECT_EQ(e.KIWATT->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(e.ANNOTA->text(), QStringLiteral("NOTA DEL RECORD"));
    EXPECT_TRUE(e.LMOSTO->isReadOnly());
    EXPECT_TRUE(e.CODPAE->isReadOnly());
    EXPECT_TRUE(e.KIWATT->isReadOnly());
    // The note is the one field left to fill in when cancelling, so it gets the focus at once.
    EXPECT_EQ(QApplication::focusWidget(), e.ANNOTA);

    fill(e.ANNOTA, QStringLiteral("\b"));
    e.BCONF->click();
    EXPECT_EQ(s.t.prompt.texts(), QStringList{kNoteRequired});
    EXPECT_EQ(QApplication::focusWidget(), e.ANNOTA);
    EXPECT_EQ(readRegister(s.t.ctx, "2023", "DER").size(), 1u);

    // Typed straight away, without fill(): the refusal has already put the focus back in the note,
    // which is empty.
    type(QStringLiteral("DOPPIO"));
    e.BCONF->click();
    const auto der = readRegister(s.t.ctx, "2023", "DER");
    // Nothing is removed. The sent record stays, marked "C", and a cancel record is added that
    // points to it by its number.
    ASSERT_EQ(der.size(), 2u);
    EXPECT_EQ(der[0].CorrState.str(), "C");
    EXPECT_EQ(der[1].FlowOp.str(), "C");
    EXPECT_EQ(der[1].LinkNumber, 4);
    EXPECT_EQ(der[1].ANNOTA.str(), "DOPPIO");
    EXPECT_EQ(s.t.screens.shown, QStringList{QStringLiteral("TFCREAFIRMAINVIAREGISTRO")});
    EXPECT_EQ(s.t.ctx.WorkingYear, QStringLiteral("2023"));
}

TEST(SummaryScreen, NothingTypedNothingSaved)
{
    SummaryScreen s;
    s.open("I");
    TFACCISE_DA& e = *s.screen;
    // setText changes the field without key events, so the screen holds a period that nobody
    // typed.
    e.CODPAE->setText(QStringLiteral("03"));
    e.KIWATT->setFocus();
    e.BCONF->click(); // a click only sends the focus back to the year
    EXPECT_EQ(QApplication::focusWidget(), e.LMOSTO);
    EXPECT_TRUE(e.isVisible());

    // Opened again so that the second attempt starts fresh; this time the button gets the focus
    // before it is clicked.
    s.open("I");
    e.CODPAE->setText(QStringLiteral("03"));
    e.BCONF->setFocus(); // and so does entering the button
    EXPECT_EQ(QApplication::focusWidget(), e.LMOSTO);
    e.BCONF->click();
    EXPECT_TRUE(e.isVisible());
    EXPECT_TRUE(readRegister(s.t.ctx, "2024", "DER").empty());
    EXPECT_TRUE(s.t.prompt.texts().isEmpty());
}

// For the summary the lower limit is pinned between 2018 and 2019, for late payments somewhere
// between 2007 and 2010; the upper one lies between 2060 and 2061 for both. The years 2010 and
// 2018 show that the two ranges differ.
TEST(ExciseScreens, EachTakesTheYearsOfItsOwnRange)
{
    const struct {
        const char* year;
        bool summary;
        bool late;
    } cases[] = {{"2007", false, false}, {"2010", false, true}, {"2018", false, true},
                 {"2019", true, true},   {"2060", true, true},  {"2061", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        SummaryScreen e;
        e.open("I");
        fill(e.screen->LMOSTO, QString::fromLatin1(c.year));
        e.screen->CODPAE->setFocus();
        // An accepted year lets the focus move on to the period; a refused one keeps it.
        EXPECT_EQ(QApplication::focusWidget() == e.screen->CODPAE, c.summary);
        LatePaymentScreen r;
        r.open("I");
        fill(r.screen->LMOSTO, QString::fromLatin1(c.year));
        r.screen->CODPAE->setFocus();
        EXPECT_EQ(QApplication::focusWidget() == r.screen->CODPAE, c.late);
        // Nor does the confirm button save into a refused year typed and never left.
        r.open("I");
        r.screen->CODPAE->setText(QStringLiteral("03"));
        fill(r.screen->LMOSTO, QString::fromLatin1(c.year));
        // click() does not move the focus, so the exit check of the year has not run and the
        // button has to check the year itself.
        r.screen->BCONF->click();
        // A screen that has saved closes, so one still visible means that nothing was confirmed.
        EXPECT_EQ(r.screen->isVisible(), !c.late);
    }
}

TEST(LatePaymentScreen, ANewRecordKeepsWhatWasTyped)
{
    LatePaymentScreen s;
    s.open("I");
    TFRAVVEDIM& r = *s.screen;
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Ravvedimento"));
    EXPECT_EQ(r.LMOSTO->text(), QStringLiteral("2024"));
    EXPECT_EQ(r.DATPRE->text(), QStringLiteral("15/03/2024"));
    fill(r.CODPAE, QStringLiteral("7"));
    // A typed point is taken as the decimal mark. The field is rewritten while it still has the
    // focus, as 1.234,5: points group the thousands, a comma marks the decimals, and no zero is
    // added.
    fill(r.LITPRE, QStringLiteral("1234.5"));
    EXPECT_EQ(r.CODPAE->text(), QStringLiteral("07"));
    EXPECT_EQ(r.DCODPAE->text(), QStringLiteral("Luglio - 2024"));
    EXPECT_EQ(r.LITPRE->text(), QStringLiteral("1.234,5"));
    fill(r.GRAPRE, QStringLiteral("30"));
    fill(r.RESPRE, QStringLiteral("12,5"));
    fill(r.LITRII, QStringLiteral("3,75"));
    fill(r.GRAREA, QStringLiteral("2,5"));
    fill(r.INIZIO, QStringLiteral("45"));
    fill(r.KIWATT, QStringLiteral("3,08"));
    // Eight digits are enough; the saved date equals 10/08/2024 without any separator being typed.
    fill(r.DATPRE, QStringLiteral("10082024"));
    fill(r.ANNOTA, QStringLiteral("Versato in ritardo"));
    r.BCONF->click();

    EXPECT_FALSE(r.isVisible());
    const auto der = readRegister(s.t.ctx, "2024", "DER");
    ASSERT_EQ(der.size(), 1u);
    const MovementRecord& m = der[0];
    EXPECT_EQ(m.RecKind.str(), "R");
    EXPECT_EQ(m.FlowOp.str(), "I");
    EXPECT_EQ(m.CODPAE.str(), "07");
    EXPECT_EQ(m.LMOSTO.str(), "2024");
    EXPECT_DOUBLE_EQ(m.LITPRE, 1234.5);
    EXPECT_DOUBLE_EQ(m.GRAPRE, 30);
    EXPECT_DOUBLE_EQ(m.RESPRE, 12.5);
    EXPECT_DOUBLE_EQ(m.LITRII, 3.75);
    EXPECT_DOUBLE_EQ(m.GRAREA, 2.5);
    EXPECT_EQ(m.INIZIO, 45);
    EXPECT_DOUBLE_EQ(m.KIWATT, 3.08);
    EXPECT_EQ(m.DATPRE, day("10/08/2024"));
    EXPECT_EQ(m.DATMOV, 0);
    EXPECT_EQ(m.ANNOTA.str(), "Versato in ritardo");
    // No hand-over to the flow from here.
    EXPECT_TRUE(s.t.screens.shown.isEmpty());
}

TEST(LatePaymentScreen, AnUnsentRecordOfThePeriodFillsTheScreenAndIsReplaced)
{
    LatePaymentScreen s;
    // Three neighbours that look alike: another period, a summary of the same period, and the late
    // payment of 07. Only the last may be loaded and replaced.
    writeRegister(s.t.ctx, "2024", "DER", {latePayment(1, "03"), excise(2, "07"), latePayment(3, "07")});
    s.open("I");
    TFRAVVEDIM& r = *s.screen;
    // The text is set before the field takes the focus, so no key is involved; leaving it must
    // load the record all the same.
    r.CODPAE->setText(QStringLiteral("07"));
    r.CODPAE->setFocus();
    r.LITPRE->setFocus(); // checked even before anything is typed
    EXPECT_EQ(r.LITPRE->text(), QStringLiteral("1.000,00"));
    EXPECT_EQ(r.GRAPRE->text(), QStringLiteral("30,00"));
    EXPECT_EQ(r.RESPRE->text(), QStringLiteral("12,50"));
    EXPECT_EQ(r.LITRII->text(), QStringLiteral("3,75"));
    EXPECT_EQ(r.GRAREA->text(), QStringLiteral("2,50"));
    EXPECT_EQ(r.INIZIO->text(), QStringLiteral("45"));
    EXPECT_EQ(r.KIWATT->text(), QStringLiteral("3,08"));
    EXPECT_EQ(r.ANNOTA->text(), QStringLiteral("VERSATO IN RITARDO"));
    EXPECT_EQ(r.DATPRE->text(), QStringLiteral("15/03/2024")); // the payment date is not taken
    fill(r.KIWATT, QStringLiteral("4"));
    r.BCONF->click();
    EXPECT_FALSE(r.isVisible());

    auto der = readRegister(s.t.ctx, "2024", "DER");
    ASSERT_EQ(der.size(), 3u);
    EXPECT_EQ(der[2].RecKind.str(), "R");
    // The replacement gets number 4 and does not inherit the 3 of the record it displaces, while
    // the count stays at three.
    EXPECT_EQ(der[2].Number, 4);
    EXPECT_DOUBLE_EQ(der[2].KIWATT, 4);
    // The amount loaded from the old record is saved again although only one other field was
    // typed.
    EXPECT_DOUBLE_EQ(der[2].LITPRE, 1000);
    EXPECT_EQ(der[2].DATPRE, day("15/03/2024"));

    // A record of another period replaces none.
    s.open("I");
    fill(r.CODPAE, QStringLiteral("09"));
    fill(r.KIWATT, QStringLiteral("1"));
    r.BCONF->click();
    der = readRegister(s.t.ctx, "2024", "DER");
    // With no record of 09 to replace, the count grows to four and the others stay in place.
    ASSERT_EQ(der.size(), 4u);
    EXPECT_EQ(der[0].CODPAE.str(), "03");
    EXPECT_EQ(der[2].CODPAE.str(), "07");
    EXPECT_EQ(der[3].CODPAE.str(), "09");
}

TEST(LatePaymentScreen, APaymentDateThatIsNotADateIsNotSaved)
{
    LatePaymentScreen s;
    s.open("I");
    TFRAVVEDIM& r = *s.screen;
    fill(r.CODPAE, QStringLiteral("03"));
    // 31 February has the right number of digits but is no date. The confirmation sends the focus
    // back to the field and shows no message.
    fill(r.DATPRE, QStringLiteral("31022024"));
    r.BCONF->click();
    EXPECT_TRUE(r.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), r.DATPRE);
    EXPECT_TRUE(readRegister(s.t.ctx, "2024", "DER").empty());
    EXPECT_TRUE(s.t.prompt.texts().isEmpty());
}

TEST(LatePaymentScreen, CorrectionsShowTheSentRecord)
{
    for (const char* mode : {"T", "t"}) {
        SCOPED_TRACE(mode);
        const bool cancel = std::string_view(mode) == "T";
        LatePaymentScreen s;
        writeRegister(s.t.ctx, "2024", "DER", {latePayment(2, "07", 5)});
        s.t.ctx.MovChosen = latePayment(2, "07", 5);
        s.open(mode);
        TFRAVVEDIM& r = *s.screen;
        EXPECT_EQ(r.windowTitle(), cancel ? QStringLiteral("RETTIFICA: cancella ravvedimento inviato")
                                          : QStringLiteral("RETTIFICA: modifica i dati del ravvedimento inviato"));
        EXPECT_EQ(r.DCODPAE->text(), QStringLiteral("Luglio - 2024"));
        EXPECT_EQ(r.LITPRE->text(), QStringLiteral("1.000,00"));
        EXPECT_EQ(r.DATPRE->text(), QStringLiteral("10/08/2024"));
        EXPECT_TRUE(r.CODPAE->isReadOnly());
        // Cancelling locks the amounts and leaves the note; modifying keeps them editable, so the
        // focus starts on the first of them.
        EXPECT_EQ(r.KIWATT->isReadOnly(), cancel);
        EXPECT_EQ(QApplication::focusWidget(), cancel ? r.ANNOTA : r.LITPRE);
        if (!cancel)
            fill(r.LITPRE, QStringLiteral("1100"));
        fill(r.ANNOTA, QStringLiteral("RETTIFICA"));
        r.BCONF->click();
        const auto der = readRegister(s.t.ctx, "2024", "DER");
        // Cancelling adds one record, modifying adds two.
        ASSERT_EQ(der.size(), cancel ? 2u : 3u);
        EXPECT_EQ(der[0].CorrState.str(), "C");
        EXPECT_EQ(der[1].FlowOp.str(), "C");
        // The cancel record repeats the amount that was sent, 1000; the new 1100 appears in the
        // replacement alone.
        EXPECT_DOUBLE_EQ(der[1].LITPRE, 1000);
        if (!cancel) {
            EXPECT_EQ(der[2].CorrState.str(), "R");
            EXPECT_DOUBLE_EQ(der[2].LITPRE, 1100);
            // In a modification the payment date comes from the chosen record, whereas a new entry
            // starts from its own date.
            EXPECT_EQ(der[2].DATPRE, day("10/08/2024"));
            EXPECT_EQ(der[2].ANNOTA.str(), "RETTIFICA");
        }
    }
}

// Closes the next message box shown, as a user would, and remembers its text.
class BoxCloser {
public:
    // Has to exist before the action that shows the box: a modal box blocks the caller in an event
    // loop of its own, and it is in that loop that the timer fires.
    BoxCloser()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible()) {
                    // The text is read before the click, since the click closes the box. The box
                    // must have an Ok button, because button() returns null for one that is
                    // absent.
                    texts << box->text();
                    box->button(QMessageBox::Ok)->click();
                }
            }
            // 250 ticks of 20 ms make 5 s. Closing a box does not stop the timer, so a second box
            // would be closed and recorded too, and the tests comparing the whole list would fail.
            if (++ticks_ > 250) // 5 s: the box never came
                timer_.stop();
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
    int ticks_ = 0;
};

TEST(LatePaymentScreen, ClosingAMessageKeepsWhatWasTyped)
{
    TestContext t;
    platform::QtPrompt prompt(QStringLiteral("Quernaldo"));
    // A second context replaces the recording prompt with a real one but shares the clock and the
    // registers folder of the first. Prompt, context and screen are destroyed in reverse order,
    // the screen first.
    store::Context ctx(prompt, t.clock);
    ctx.RegistersFolder = t.ctx.RegistersFolder;
    ctx.ModeLetter = QStringLiteral("I");
    writeRegister(ctx, "2024", "DER", {latePayment(1, "07", 2)});
    TFRAVVEDIM r(ctx);
    r.show();
    r.activateWindow();
    QApplication::setActiveWindow(&r);
    QApplication::processEvents();

    // These fields are filled before the refused period, so a reload or a reset triggered by the
    // message would wipe them and be noticed.
    fill(r.LITPRE, QStringLiteral("250"));
    fill(r.ANNOTA, QStringLiteral("SCRITTO"));
    fill(r.CODPAE, QStringLiteral("07"));
    BoxCloser closer;
    r.KIWATT->setFocus(); // the period is refused with a real message box over the screen
    // Checked with no event processing in between, so the box has to open and close within the
    // setFocus call.
    EXPECT_EQ(closer.texts, QStringList{kAlreadySent});
    // The box had become the active window. Activating the screen again must not count as a new
    // opening, which would clear the fields.
    QApplication::setActiveWindow(&r);
    QApplication::processEvents();

    EXPECT_TRUE(r.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), r.CODPAE);
    // Still 250 as typed, not the 1.000,00 of the sent record.
    EXPECT_EQ(r.LITPRE->text(), QStringLiteral("250"));
    EXPECT_EQ(r.ANNOTA->text(), QStringLiteral("SCRITTO"));
    EXPECT_EQ(r.CODPAE->text(), QStringLiteral("07"));
}

TEST(SummaryScreen, AClickOnConfirmThatARealMessageStopsSavesNothing)
{
    TestContext t;
    platform::QtPrompt prompt(QStringLiteral("Quernaldo"));
    store::Context ctx(prompt, t.clock);
    ctx.RegistersFolder = t.ctx.RegistersFolder;
    ctx.ModeLetter = QStringLiteral("I");
    writeRegister(ctx, "2024", "DER", {excise(1, "05", "E", 2)});
    TFACCISE_DA e(ctx);
    e.show();
    e.activateWindow();
    QApplication::setActiveWindow(&e);
    QApplication::processEvents();
    // Something has to be typed, because an untouched screen just sends the focus back to the year
    // and would not reach the period check.
    fill(e.KIWATT, QStringLiteral("10"));
    e.CODPAE->setText(QStringLiteral("05")); // set while the field exits were not looking

    // A mouse press first takes the focus to the button (the window does that before it hands the
    // press on), whose checks show the message; the click that follows is no confirmation.
    BoxCloser closer;
    e.BCONF->setFocus(Qt::MouseFocusReason);
    const QPointF middle = QPointF(e.BCONF->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, middle, e.BCONF->mapToGlobal(middle), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.BCONF, &press);
    // The release names the left button as its cause but reports no button held, which is the
    // state after it; the press reports it as held.
    QMouseEvent release(QEvent::MouseButtonRelease, middle, e.BCONF->mapToGlobal(middle), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(e.BCONF, &release);
    QApplication::processEvents();

    EXPECT_EQ(closer.texts, QStringList{kAlreadySent});
    EXPECT_TRUE(e.isVisible());
    // Asked of the window instead of the application, because the screen may not be the active
    // window again after the box has closed.
    EXPECT_EQ(e.focusWidget(), e.CODPAE);
    // The sent record alone: the amount of 10 was not written.
    EXPECT_EQ(readRegister(ctx, "2024", "DER").size(), 1u);
}

} // namespace
