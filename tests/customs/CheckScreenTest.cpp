/*
 * Drives the outcome screen through its own widgets, with key events and focus changes, while a
 * local HTTPS server plays the customs service. A test builds the fake first, because Office takes
 * the host and CA file from it; then open() creates the screen on the shared context, and fields
 * are filled and left. Results are read from three places: the widgets, the messages kept by the
 * test prompt and the requests recorded by the fake. Checks and listing are expected when a field
 * is left, so a typed value needs a focus move after it before anything is asserted.
 */
#include "customs/TFVERIFICA_FLUSSO.h"

#include "CustomsFake.h"
#include "customs/FlowOutcome.h"
#include "platform/QtPrompt.h"
#include "store/Dates.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace customs;
using testing_support::CustomsFake;
using testing_support::TestContext;

namespace {

using Reply = CustomsFake::Reply;

// Keys typed one by one into whatever has the focus.
void type(const QString& keys)
{
    // The focus is looked up again for each key, so if a key moves the focus the rest of the text
    // follows it. The upper-cased character serves as key code because Qt numbers letters and
    // digits by their upper-case ASCII value, while the text keeps the case given. A failed ASSERT
    // here ends this function, not the test that called it.
    for (const QChar c : keys) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// LMOSTO stays "2024" whichever register the record is written to, and the amount of 100 is what
// the list shows as "100,00".
store::MovementRecord excise(int number, int flowNumber, double flowDate, const char* period)
{
    return testing_support::movement(number, "01/01/2024", "", [&](store::MovementRecord& m) {
        m.RecKind = "E";
        m.FlowOp = "I";
        m.LMOSTO = "2024";
        m.CODPAE = period;
        m.KIWATT = 100;
        m.FlowNumber = flowNumber;
        m.FlowDate = flowDate;
    });
}

// The office on 10 February 2024 with two flows sent on 3 February: number 7 with two records,
// number 8 with one; the fake answers as the production service, the test host leads nowhere.
struct Office {
    explicit Office(const CustomsFake& fake)
    {
        t.clock.set(QDateTime(QDate(2024, 2, 10), QTime(9, 0)));
        t.ctx.WorkingYear = QStringLiteral("2024");
        t.ctx.CompanyData.CODUTE = "ABCD";
        t.ctx.Installation.CustomsServiceProductionHost = fake.host();
        // A request sent to the test host by mistake would not reach the fake, so the tests that
        // count received requests would notice it.
        t.ctx.Installation.CustomsServiceTestHost = QStringLiteral("127.0.0.1:9");
        // The fake's certificate is issued by a CA made for this run, which no system store knows,
        // so verification needs this file.
        t.ctx.Installation.CaFile = fake.caFile();
        const double flowDay = testing_support::day("03/02/2024");
        testing_support::writeRegister(t.ctx, "2024", "DER",
                                       {excise(1, 7, flowDay, "01"), excise(2, 8, flowDay, "02"), excise(3, 7, flowDay, "03")});
        // Same flow day and number as in the 2024 register, so the working year alone decides
        // whether period 12 or periods 01 and 03 are listed.
        testing_support::writeRegister(t.ctx, "2023", "DER", {excise(1, 7, flowDay, "12")});
    }

    // Separate from the constructor so that a test can still change the context or read the
    // register before the screen exists. The window is made active because
    // QApplication::focusWidget() is null without an active window, and type() would then fail.
    void open()
    {
        screen = std::make_unique<TFVERIFICA_FLUSSO>(t.ctx);
        screen->show();
        screen->activateWindow();
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
    }

    // Selecting all makes the typed keys replace the old content. Taking the focus also leaves the
    // previous field, so two fills in a row run the first field's exit; the last field filled
    // still needs leaveTo().
    void fill(QLineEdit* field, const QString& keys)
    {
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        type(keys);
    }
    void leaveTo(QWidget* next) { next->setFocus(Qt::TabFocusReason); }
    // The flow of 3 February number 7 typed and confirmed.
    void confirmFlow7()
    {
        fill(screen->MDARI, QStringLiteral("03022024"));
        fill(screen->INUCO, QStringLiteral("7"));
        // click() does not move the focus by itself, so the number field has to be left
        // explicitly, as it would be with a real mouse or the Tab key.
        leaveTo(screen->BCONF);
        screen->BCONF->click();
    }

    QStringList listed() const
    {
        QStringList entries;
        for (int i = 0; i < screen->MOVIMENTI->count(); ++i)
            entries.append(screen->MOVIMENTI->item(i)->text());
        return entries;
    }

    TestContext t;
    // Declared after the context so that it is destroyed before it.
    std::unique_ptr<TFVERIFICA_FLUSSO> screen;
};

// The leading number is not the record's own: records 1 and 3 of flow 7 are expected as 2 and 3,
// and a flow with a single record is expected as 2.
const QString kPeriod1 = QStringLiteral("2 | 2024 01 I Riepilogo accisa | Importo 100,00");
const QString kPeriod3 = QStringLiteral("3 | 2024 03 I Riepilogo accisa | Importo 100,00");

// Builds one fixed-width reply line. The prefix and code take 6 + 13 = 19 characters and are
// padded to 27, so the 15-digit registration number starts at offset 27, followed by one more
// digit and the line end: 45 bytes in all.
QByteArray accepted(const char* prefix)
{
    QByteArray line = QByteArray(prefix) + "IT00ABC00001A";
    return line.leftJustified(27, ' ') + "202400000000077" + "0" + "\r\n";
}

} // namespace

TEST(CheckScreen, OpensOnTodayAndTheWorkingYearWithNothingListed)
{
    // The two lists are the scripted put and get replies, in that order; both are empty since no
    // request is expected.
    CustomsFake fake({{}, {}});
    Office o(fake);
    o.open();
    EXPECT_EQ(o.screen->windowTitle(), QStringLiteral("Verifica l'esito di invio di un flusso in ambiente reale"));
    EXPECT_EQ(o.screen->LANNO->text(), QStringLiteral("2024"));
    EXPECT_EQ(o.screen->MDARI->text(), QStringLiteral("10/02/2024"));
    EXPECT_EQ(o.screen->INUCO->text(), QString());
    EXPECT_EQ(o.screen->MOVIMENTI->count(), 0);
    EXPECT_TRUE(o.screen->ESITO->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), o.screen->MDARI);

    // Untouched, leaving the fields checks nothing and lists nothing.
    o.leaveTo(o.screen->INUCO);
    o.leaveTo(o.screen->LANNO);
    o.leaveTo(o.screen->MDARI);
    EXPECT_EQ(o.screen->MOVIMENTI->count(), 0);
    EXPECT_TRUE(fake.received().empty());
}

TEST(CheckScreen, TheFlowsRecordsAreListedAsDateNumberAndYearAreLeft)
{
    CustomsFake fake({{}, {}});
    Office o(fake);
    o.open();
    o.fill(o.screen->MDARI, QStringLiteral("03022024"));
    o.leaveTo(o.screen->INUCO);
    EXPECT_EQ(o.screen->MOVIMENTI->count(), 0) << "no number yet";
    type(QStringLiteral("7"));
    o.leaveTo(o.screen->BCONF);
    EXPECT_EQ(o.listed(), (QStringList{kPeriod1, kPeriod3}));

    // A number of zero sends the focus back.
    o.fill(o.screen->INUCO, QStringLiteral("0"));
    o.leaveTo(o.screen->BCONF);
    EXPECT_EQ(QApplication::focusWidget(), o.screen->INUCO);

    o.fill(o.screen->INUCO, QStringLiteral("8"));
    o.leaveTo(o.screen->BCONF);
    EXPECT_EQ(o.listed(), QStringList{QStringLiteral("2 | 2024 02 I Riepilogo accisa | Importo 100,00")});

    // A year outside 2008..2060 goes back to the field and is not taken.
    for (const char* year : {"2007", "2061"}) {
        SCOPED_TRACE(year);
        o.fill(o.screen->LANNO, QString::fromLatin1(year));
        o.leaveTo(o.screen->MDARI);
        EXPECT_EQ(QApplication::focusWidget(), o.screen->LANNO);
        EXPECT_EQ(o.t.ctx.WorkingYear, QStringLiteral("2024"));
    }
    o.fill(o.screen->LANNO, QStringLiteral("2023"));
    // Moving to the number field is what leaves the year field and gets 2023 accepted; leaving the
    // number then lists from that year's register.
    o.fill(o.screen->INUCO, QStringLiteral("7"));
    o.leaveTo(o.screen->BCONF);
    EXPECT_EQ(o.t.ctx.WorkingYear, QStringLiteral("2023"));
    // Period 12 proves the 2023 register was read; the 2024 in the text comes from the record's
    // LMOSTO.
    EXPECT_EQ(o.listed(), QStringList{QStringLiteral("2 | 2024 12 I Riepilogo accisa | Importo 100,00")});

    // A date that is not one goes back to its field.
    o.fill(o.screen->MDARI, QStringLiteral("31022024"));
    o.leaveTo(o.screen->INUCO);
    EXPECT_EQ(QApplication::focusWidget(), o.screen->MDARI);
}

TEST(CheckScreen, ConfirmFetchesTheOutcomeFromProductionAndStampsNothing)
{
    for (const char* prefix : {"ALCOMB", "ALCODA"}) {
        SCOPED_TRACE(prefix);
        // A new fake and office for each prefix, so the single scripted reply is unused and the
        // request count starts from zero.
        CustomsFake fake({{}, {Reply::attachment(accepted(prefix))}});
        Office o(fake);
        // Read before the screen opens, so the later comparison covers whatever the screen might
        // write.
        const std::string before = testing_support::readBytes(o.t.registers("2024.DER"));
        o.open();
        o.confirmFlow7();

        EXPECT_TRUE(o.t.ctx.UseProductionEndpoint);
        // User code, month, day, then the number in two digits: ABCD, 3 February and 7 give
        // ABCD0203.C07. The request asks for the same name with J in place of C.
        EXPECT_EQ(o.t.ctx.FlowName, QStringLiteral("ABCD0203.C07"));
        EXPECT_EQ(o.screen->ESITO->toPlainText(),
                  QStringLiteral("N° REGISTRAZIONE DEL FILE: 202400000000077\nESITO POSITIVO"));
        EXPECT_EQ(QApplication::focusWidget(), o.screen->ESITO);
        const auto received = fake.received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received.front().params.value("fileName"), QStringLiteral("ABCD0203.J07"));
        EXPECT_EQ(testing_support::readBytes(o.t.registers("2024.DER")), before);
        EXPECT_TRUE(o.t.prompt.messages().isEmpty());

        // Going back to the number empties the outcome shown.
        o.leaveTo(o.screen->INUCO);
        EXPECT_EQ(o.screen->ESITO->toPlainText(), QString());
    }
}

TEST(CheckScreen, AnUnreachableServiceGivesItsMessageOnceAndTheHint)
{
    CustomsFake fake({{}, {Reply::drop()}});
    Office o(fake);
    o.open();
    o.confirmFlow7();
    EXPECT_EQ(o.t.prompt.messages(),
              QStringList{QStringLiteral("Tentativo di prelievo esito senza risposta, attendi qualche secondo prima di fare il "
                                         "prossimo tentativo")});
    EXPECT_EQ(o.screen->ESITO->toPlainText(),
              QStringLiteral(" -- DETTAGLI NON PERVENUTI DAL WEBSERVICE -- \n    Usa la funzione INTERROGAZIONE sul sito EDI "
                             "REALE per verificare che il flusso sia stato acquisito. "));
    // One request shows that the confirm does not retry by itself after the connection is dropped.
    EXPECT_EQ(fake.received().size(), 1u);
}

// A register that cannot be read while a field is left: the message is a real modal box over the
// screen, closed by a timer, and the screen stays usable.
TEST(CheckScreen, AnUnreadableRegisterIsReportedFromAFieldExitInARealMessageBox)
{
    CustomsFake fake({{}, {}});
    Office o(fake);
    // The file has to go first, because create_directory fails when a plain file already has that
    // name.
    std::filesystem::remove(o.t.registers("2024.DER"));
    std::filesystem::create_directory(o.t.registers("2024.DER")); // a folder where the file should be
    platform::QtPrompt prompt(QStringLiteral("QUERNALDO"));
    // A second context is needed because the one in Office is tied to the prompt that records
    // messages; clock, HTTP and folders are shared with it.
    store::Context ctx(prompt, o.t.clock);
    ctx.attach(o.t.http);
    ctx.RegistersFolder = o.t.ctx.RegistersFolder;
    ctx.TempFolder = o.t.ctx.TempFolder;
    ctx.WorkingYear = QStringLiteral("2024");
    auto screen = std::make_unique<TFVERIFICA_FLUSSO>(ctx);
    screen->show();
    screen->activateWindow();
    QApplication::setActiveWindow(screen.get());
    QApplication::processEvents();

    QString shown;
    int boxes = 0;
    QTimer closer;
    closer.setInterval(50);
    // The modal box holds up the focus change that opened it, but its event loop still runs
    // timers. The timer must therefore be started before the field is left, or nothing would close
    // the box. Ticks without a message box do nothing.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            shown = box->text();
            box->accept();
        }
    });
    closer.start();
    screen->INUCO->setFocus(Qt::TabFocusReason);
    type(QStringLiteral("7"));
    screen->BCONF->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    closer.stop();

    // The box itself takes the focus from the screen, so a field exit handled twice would show up
    // here as a second box.
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("2024.DER"))) << shown.toStdString();
    EXPECT_EQ(screen->MOVIMENTI->count(), 0);
    EXPECT_TRUE(screen->isVisible());
}

// The flow's name begins with the user code: a code that is not one asks the service nothing and
// says why, with the flow screens' own message.
TEST(CheckScreen, AWrongUserCodeAsksNothingAndSaysWhy)
{
    // "ABC" is too short; "AB-D" has four characters, but one is neither a letter nor a digit.
    for (const char* code : {"ABC", "AB-D", ""}) {
        SCOPED_TRACE(code);
        // A good reply is scripted on purpose: if the check let the code through, an outcome and a
        // recorded request would appear.
        CustomsFake fake({{}, {Reply::attachment(accepted("ALCOMB"))}});
        Office o(fake);
        o.t.ctx.CompanyData.CODUTE = code;
        o.open();
        o.confirmFlow7();
        EXPECT_EQ(o.t.prompt.messages(),
                  QStringList{QStringLiteral("CODICE UTENTE DEL SERVIZIO TELEMATICO ERRATO: DEVONO ESSERE 4 LETTERE "
                                             "MAIUSCOLE O CIFRE")});
        EXPECT_TRUE(fake.received().empty());
        EXPECT_EQ(o.screen->ESITO->toPlainText(), QString());
    }
}
