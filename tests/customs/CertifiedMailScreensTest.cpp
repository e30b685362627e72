/*
 * Opens the mail screen and the account screen as real widgets, works them by clicks and keys, and
 * checks what they show, save and send. A TestContext takes the place of the running program: it
 * lists the screens opened by name, runs a scripted action in their place, answers file dialogs
 * and keeps the messages shown. What is sent ends in a RecordingMail or, through MailRig, at a
 * local SMTP server. Account, movement, letter kind and transport have to be set before Shown
 * builds the mail screen, because it reads the account and the letter while opening.
 */
#include "customs/CertifiedMail.h"
#include "customs/PecAccount.h"
#include "customs/RtfTemplates.h"
#include "customs/TFACCOUNT_PEC.h"
#include "customs/TFINVIA_PEC.h"
#include "platform/CurlSmtpSender.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/Keys.h"
#include "support/LocalSmtpServer.h"
#include "support/TestContext.h"
#include "MailTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace customs;
using namespace mail_test;
using testing_support::day;
using testing_support::LocalSmtpServer;
using testing_support::movement;
using testing_support::readRegister;
using testing_support::TestContext;
using testing_support::writeBytes;
using testing_support::writeRegister;
namespace fs = std::filesystem;

namespace {

// Makes an advance communication the letter to send: company, chosen movement, kind P and the PDF
// on disk. The PDF takes the yearly number, not the movement number, so (t, 3, 12) writes
// PREVENTIVE/2025/12.PDF. The folder's year is fixed and has to agree with the year in DATMOV.
void handOverAdvance(TestContext& t, int number, int yearly)
{
    // The records are initialised before the fields are set, so a second hand-over in the same
    // test keeps nothing of the first.
    store::InitUserRecord(t.ctx.CompanyData);
    t.ctx.CompanyData.DENOM1 = "BIRRIFICIO DEL COLLE";
    t.ctx.CompanyData.CACCI1 = "IT00PDB00012A";
    store::InitMovement(t.ctx.MovChosen);
    t.ctx.MovChosen.Number = number;
    t.ctx.MovChosen.NUMCTT = yearly;
    t.ctx.MovChosen.DATMOV = day("05/03/2025");
    t.ctx.ModeLetter = QStringLiteral("P");
    fs::create_directories(t.ctx.ProgramFolder / "PREVENTIVE" / "2025");
    writeBytes(t.ctx.ProgramFolder / "PREVENTIVE" / "2025" / (std::to_string(yearly) + ".PDF"), "%PDF-1.4\n%%EOF\n");
}

// A screen shown and made the active window, so that the focus really moves; queued closes run.
template <class Screen>
struct Shown {
    // The window has to be visible before it can be activated, and Qt reports no focus widget
    // while no window is active. The events run last, so a screen that closes itself on opening is
    // already hidden when the constructor returns.
    explicit Shown(TestContext& t) : screen(t.ctx)
    {
        screen.show();
        screen.activateWindow();
        QApplication::setActiveWindow(&screen);
        QApplication::processEvents();
    }
    // Lives as long as Shown, so an inner block ends one screen before the saved files are read or
    // another screen opens.
    Screen screen;
};

// Runs the queued events after the click, so that a close requested by the button's handler has
// happened before the next check. Qt's click() does nothing on a disabled button.
void click(QAbstractButton* button)
{
    button->click();
    QApplication::processEvents();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The mail screen

// Without settings the account screen comes first, once; leaving it without saving closes the
// mail screen with nothing sent.
TEST(MailScreen, LeavingTheMissingAccountUnsavedClosesWithNothingSent)
{
    TestContext t;
    RecordingMail mail;
    t.ctx.attach(mail);
    handOverAdvance(t, 3, 12);
    // No action is scripted for the account screen, so it comes back with no account saved.
    Shown<TFINVIA_PEC> s(t);
    EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFACCOUNT_PEC")});
    EXPECT_FALSE(s.screen.isVisible());
    EXPECT_TRUE(mail.sent.empty());
    EXPECT_FALSE(fs::exists(t.data("TESTOPEC.RTF")));
}

// The account is missing when the mail screen starts and present when the account screen returns,
// so the settings have to be loaded a second time for the fields to be filled.
TEST(MailScreen, AnAccountSavedOnTheWayInLetsTheMessageBePrepared)
{
    TestContext t;
    RecordingMail mail;
    t.ctx.attach(mail);
    handOverAdvance(t, 3, 12);
    // Plays the user who fills in the account screen; it runs at the moment that screen would be
    // shown.
    t.screens.actions[QStringLiteral("TFACCOUNT_PEC")] = [&t] { SavePecAccount(t.ctx, account()); };
    // Written before the screen opens, since TESTO takes its proposal from this file during
    // opening.
    WriteBodyTemplate(t.data("TESTOPEC.RTF"), QStringLiteral("Testo proposto"));
    Shown<TFINVIA_PEC> s(t);
    EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFACCOUNT_PEC")});
    EXPECT_TRUE(s.screen.isVisible());
    EXPECT_EQ(s.screen.LDEST->text(), kCustoms);
    // The caption gives the name in lower case, although the file on disk is 12.PDF.
    EXPECT_EQ(s.screen.BMOSTRAALLEGATO->text(), QStringLiteral("Mostra l'allegato: 12.pdf"));
    EXPECT_EQ(s.screen.OGGETTO->text(),
              QStringLiteral("IT00PDB00012A- Comunicazione preventiva n. 12/2025 riferita alla produzione di birra del 05/03/2025"));
    EXPECT_EQ(s.screen.OGGETTO->cursorPosition(), 0); // the subject is read from its start
    EXPECT_EQ(s.screen.TESTO->toPlainText(), QStringLiteral("Testo proposto"));
    EXPECT_TRUE(s.screen.BCONF->isEnabled());
    EXPECT_FALSE(s.screen.LBILANCIO->isVisible());
}

// A year-end declaration goes out only after its attachment has been looked at.
TEST(MailScreen, AYearEndDeclarationIsSentOnlyAfterViewingItsAttachment)
{
    TestContext t;
    RecordingMail mail;
    t.ctx.attach(mail);
    SavePecAccount(t.ctx, account());
    // For kind B, TBIRRA is the PDF's name without its extension and NUMDOC is the year.
    t.ctx.MovChosen.TBIRRA = "2024_12_31";
    t.ctx.MovChosen.NUMDOC = "2024";
    t.ctx.ModeLetter = QStringLiteral("B");
    Shown<TFINVIA_PEC> s(t);
    EXPECT_TRUE(s.screen.LBILANCIO->isVisible());
    EXPECT_FALSE(s.screen.BCONF->isEnabled());
    EXPECT_EQ(s.screen.TESTO->toPlainText(), QStringLiteral("In allegato il bilancio di cui in oggetto."));
    // Viewing the attachment is what enables BCONF. No PDF is created here: only the URL given to
    // the launcher is compared, so the file need not exist.
    click(s.screen.BMOSTRAALLEGATO);
    ASSERT_EQ(t.launcher.urls().size(), 1u);
    EXPECT_EQ(t.launcher.urls()[0], QUrl::fromLocalFile(store::PathText(t.ctx.ProgramFolder / "BILANCI" / "2024_12_31.PDF")));
    EXPECT_TRUE(s.screen.BCONF->isEnabled());
}

// The account exists, so the mail screen opens normally and the bad recipients are met only on
// BCONF. That click opens the account screen and closes the mail screen.
TEST(MailScreen, RecipientsWithoutAnAddressSendTheUserToTheAccountAndNothingGoesOut)
{
    TestContext t;
    RecordingMail mail;
    t.ctx.attach(mail);
    PecAccount noAddress = account();
    noAddress.recipients = QStringLiteral("dogana");
    SavePecAccount(t.ctx, noAddress);
    handOverAdvance(t, 3, 12);
    Shown<TFINVIA_PEC> s(t);
    s.screen.TESTO->setPlainText(QStringLiteral("Nuovo testo"));
    click(s.screen.BCONF);
    EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFACCOUNT_PEC")});
    EXPECT_TRUE(mail.sent.empty());
    EXPECT_FALSE(s.screen.isVisible());
    // The edited text is kept although nothing was sent, so the user finds it again after
    // correcting the account.
    EXPECT_EQ(ReadBodyTemplate(t.data("TESTOPEC.RTF")), QStringLiteral("Nuovo testo"));
}

// The whole road of an advance communication from the screen: the message with its PDF reaches
// the office, the communication is stamped and the edited text is the next proposal.
TEST(MailScreen, AnAdvanceCommunicationGoesOutFromTheScreen)
{
    TestContext t;
    MailRig rig(t, MailRig::options(LocalSmtpServer::Mode::ImplicitTls));
    const LocalSmtpServer& server = rig.server;
    SavePecAccount(t.ctx, account());
    // The row has Number 3 and yearly number 12 like the letter handed over below; without it the
    // send would have no row to stamp.
    writeRegister(t.ctx, "2025", "PRV", {movement(3, "05/03/2025", " ", [](store::MovementRecord& m) { m.NUMCTT = 12; })});
    handOverAdvance(t, 3, 12);
    {
        Shown<TFINVIA_PEC> s(t);
        // The subject is extended, not replaced, so the check on its ending proves both that the
        // proposal was there and that the edit was sent.
        s.screen.OGGETTO->setText(s.screen.OGGETTO->text() + QStringLiteral(" (rettifica)"));
        s.screen.TESTO->setPlainText(QStringLiteral("Si trasmette la comunicazione.\nCordiali saluti"));
        click(s.screen.BCONF);
        EXPECT_FALSE(s.screen.isVisible());
    }
    const auto messages = server.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].value(QStringLiteral("subject")).toString().endsWith(QStringLiteral("05/03/2025 (rettifica)")));
    // Line breaks travel as CRLF and the body gets a closing one, so the single line feed typed
    // above comes back as two CRLFs.
    EXPECT_EQ(messages[0].value(QStringLiteral("body")).toString(), QStringLiteral("Si trasmette la comunicazione.\r\nCordiali saluti\r\n"));
    ASSERT_EQ(messages[0].value(QStringLiteral("attachments")).toArray().size(), 1);
    EXPECT_EQ(LocalSmtpServer::attachmentData(messages[0].value(QStringLiteral("attachments")).toArray()[0].toObject()),
              QByteArray("%PDF-1.4\n%%EOF\n"));
    // Hour and date come from the context's clock, not from the movement, whose date is
    // 05/03/2025. The register must then hold the same two values in LMOSTO and DATPRE.
    EXPECT_EQ(t.prompt.messages(), QStringList{QStringLiteral("PEC inviata alle ore: 10:30 in data 15/03/2024")});
    const auto records = readRegister(t.ctx, "2025", "PRV");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].DATPRE, day("15/03/2024"));
    EXPECT_EQ(records[0].LMOSTO, "10:30");

    // A different communication, yearly number 13, opens with the text sent for number 12: the
    // template belongs to the kind of letter, not to one letter. It is only opened, not sent, so
    // it needs no register row.
    handOverAdvance(t, 4, 13);
    Shown<TFINVIA_PEC> next(t);
    EXPECT_EQ(next.screen.TESTO->toPlainText(), QStringLiteral("Si trasmette la comunicazione.\nCordiali saluti"));
}

// ---------------------------------------------------------------------------------------------
// The account screen

TEST(AccountScreen, ANewAccountStartsFromTheUsualChoices)
{
    TestContext t;
    Shown<TFACCOUNT_PEC> s(t);
    // INTERI_0Items is the port group, with index 1 chosen at the start. INTERI_1, INTERI_2 and
    // INTERI_3 are encryption, login and copy to the own address, as the saved account further
    // down shows.
    EXPECT_TRUE(s.screen.INTERI_0Items[1]->isChecked());
    EXPECT_TRUE(s.screen.INTERI_1->isChecked());
    EXPECT_TRUE(s.screen.INTERI_2->isChecked());
    EXPECT_FALSE(s.screen.INTERI_3->isChecked());
    EXPECT_TRUE(s.screen.ST1250_0->text().isEmpty());
    EXPECT_FALSE(s.screen.LSENZATLS->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), s.screen.ST1250_0);
    // Without encryption the screen says that no login will be made.
    s.screen.INTERI_1->setChecked(false);
    EXPECT_TRUE(s.screen.LSENZATLS->isVisible());
    // Changing a box writes nothing; the account file must not appear before BCONF.
    EXPECT_FALSE(fs::exists(PecAccountFile(t.ctx)));
}

// The characters are sent as key events because setText would go past the handling of typed keys.
// Each event has key code 0 and only its text, so the lowering has to work on the text: S becomes
// s, a dot stays a dot.
TEST(AccountScreen, TheServerNameIsTypedInLowerCase)
{
    TestContext t;
    Shown<TFACCOUNT_PEC> s(t);
    for (const QChar c : QStringLiteral("SMTPS.Pec.IT")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(s.screen.ST1250_0, &press);
    }
    EXPECT_EQ(s.screen.ST1250_0->text(), QStringLiteral("smtps.pec.it"));
}

TEST(AccountScreen, AFaultyFieldGetsTheFocusAndNothingIsSaved)
{
    struct Case {
        const char* name;
        // A pointer to member, because the screen is built anew for each row and its fields do not
        // exist yet when the table is written.
        QLineEdit* TFACCOUNT_PEC::*field;
        const char* value;
    };
    // Blanks count as empty for the server and the password. 70000 is above the highest port,
    // 65535. In the last row the first recipient is good and the second has no domain, so one bad
    // entry is enough to refuse the list.
    const Case cases[] = {
        {"empty server", &TFACCOUNT_PEC::ST1250_0, "  "},
        {"server with a path", &TFACCOUNT_PEC::ST1250_0, "smtp.pec.it/x"},
        {"server with a port that is not one", &TFACCOUNT_PEC::ST1250_0, "smtp.pec.it:70000"},
        {"own address not an address", &TFACCOUNT_PEC::ST1250_1, "birrificio"},
        {"empty password", &TFACCOUNT_PEC::st1250_2, " "},
        {"recipients without @", &TFACCOUNT_PEC::ST1250_3, "dogana"},
        {"one recipient not an address", &TFACCOUNT_PEC::ST1250_3, "dogana@pec.it, ufficio@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        Shown<TFACCOUNT_PEC> s(t);
        // The form is filled with good values first and one is then spoiled, so the refusal can
        // only come from the field named in the row.
        s.screen.ST1250_0->setText(QStringLiteral("smtps.pec.prova.test"));
        s.screen.ST1250_1->setText(kOwn);
        s.screen.st1250_2->setText(kPassword);
        s.screen.ST1250_3->setText(kCustoms);
        (s.screen.*c.field)->setText(QString::fromUtf8(c.value));
        // ST1250_0 has the focus when the screen opens. Moving it away first keeps the rows about
        // that field from passing without the screen doing anything.
        s.screen.BIMMAGINE->setFocus();
        click(s.screen.BCONF);
        EXPECT_EQ(QApplication::focusWidget(), s.screen.*c.field);
        EXPECT_TRUE(s.screen.isVisible());
        EXPECT_FALSE(fs::exists(PecAccountFile(t.ctx)));
    }
}

TEST(AccountScreen, TheSettingsAreSavedAndShownAgain)
{
    TestContext t;
    {
        Shown<TFACCOUNT_PEC> s(t);
        // Each preset overwrites the server field. Taking the second and then going back to the
        // first proves that the text follows the choice both ways.
        click(s.screen.RSMTPItems[1]);
        EXPECT_EQ(s.screen.ST1250_0->text(), QString::fromLatin1(kLegalmailSmtp));
        click(s.screen.RSMTPItems[0]);
        EXPECT_EQ(s.screen.ST1250_0->text(), QString::fromLatin1(kArubaSmtp));
        s.screen.ST1250_1->setText(kOwn);
        s.screen.st1250_2->setText(kPassword);
        s.screen.ST1250_3->setText(QStringLiteral("dogana@pec.prova.test,ufficio@pec.prova.test"));
        // Index 2 becomes port 2. INTERI_2 starts ticked and INTERI_3 unticked, so one click on
        // each turns the login off and the copy on; INTERI_1 is left alone and stays ticked.
        click(s.screen.INTERI_0Items[2]);
        click(s.screen.INTERI_2);
        click(s.screen.INTERI_3);
        click(s.screen.BCONF);
        EXPECT_FALSE(s.screen.isVisible());
    }
    // value() throws when no account was saved, which fails the test here.
    const PecAccount saved = LoadPecAccount(t.ctx).value();
    EXPECT_EQ(saved.server, QString::fromLatin1(kArubaSmtp));
    EXPECT_EQ(saved.password, kPassword);
    EXPECT_EQ(saved.recipients, QStringLiteral("dogana@pec.prova.test,ufficio@pec.prova.test"));
    EXPECT_EQ(saved.port, 2);
    EXPECT_TRUE(saved.encrypted);
    EXPECT_FALSE(saved.authenticate);
    EXPECT_TRUE(saved.copyToSelf);

    Shown<TFACCOUNT_PEC> again(t);
    EXPECT_EQ(again.screen.st1250_2->text(), kPassword);
    EXPECT_TRUE(again.screen.INTERI_0Items[2]->isChecked());
    EXPECT_FALSE(again.screen.INTERI_2->isChecked());
    EXPECT_TRUE(again.screen.INTERI_3->isChecked());
    // The password is loaded into the field, but the field shows it masked.
    EXPECT_EQ(again.screen.st1250_2->echoMode(), QLineEdit::Password);
}

// The signature picture: only bitmaps, shown at once, written only with the settings.
TEST(AccountScreen, TheSignaturePictureIsCheckedShownAndSavedWithTheSettings)
{
    TestContext t;
    SavePecAccount(t.ctx, account());
    const fs::path bitmap = t.dir / "firma.bmp";
    // The 4 to 1 shape is what the size checks on the shown picture rely on.
    ASSERT_TRUE(QImage(QSize(400, 100), QImage::Format_RGB32).save(QString::fromStdString(bitmap.string()), "BMP"));
    // Has the right extension but no bitmap content, so it passes the check on the name and fails
    // on reading.
    writeBytes(t.dir / "rotta.bmp", "non una bitmap");
    {
        Shown<TFACCOUNT_PEC> s(t);
        // The path has to be set before the click, since the dialog is asked from inside it.
        // firma.png is never written, so the refusal rests on the name alone.
        t.prompt.answerPath(QString::fromStdString((t.dir / "firma.png").string()));
        click(s.screen.BIMMAGINE);
        t.prompt.answerPath(QString::fromStdString((t.dir / "rotta.bmp").string()));
        click(s.screen.BIMMAGINE);
        EXPECT_EQ(t.prompt.messages(), QStringList({QStringLiteral("SONO AMMESSE SOLO IMMAGINI DI TIPO BITMAP"),
                                                    QStringLiteral("IMMAGINE NON VALIDA")}));
        EXPECT_TRUE(s.screen.signature().isNull());

        t.prompt.answerPath(QString::fromStdString(bitmap.string()));
        click(s.screen.BIMMAGINE);
        ASSERT_FALSE(s.screen.signature().isNull());
        // The picture is shrunk to at most 180 wide with its proportions kept, for example 180 by
        // 45 for this one of 400 by 100.
        EXPECT_LE(s.screen.IMMAGINE->pixmap().width(), 180);
        EXPECT_EQ(s.screen.IMMAGINE->pixmap().width(), 4 * s.screen.IMMAGINE->pixmap().height());
        // Leaving without BCONF drops the chosen picture, even though it was valid and already
        // shown.
        click(s.screen.BABBANDONA);
        EXPECT_FALSE(fs::exists(t.data("FIRMA.BMP")));
    }
    Shown<TFACCOUNT_PEC> s(t);
    t.prompt.answerPath(QString::fromStdString(bitmap.string()));
    click(s.screen.BIMMAGINE);
    click(s.screen.BCONF);
    // The file has the original size, not that of the reduced picture on the screen.
    EXPECT_EQ(QImage(QString::fromStdString(t.data("FIRMA.BMP").string()), "BMP").size(), QSize(400, 100));
}

// ---------------------------------------------------------------------------------------------
// The hand-over from the letter screens

TEST(LetterHandOver, TheMailScreenOpensWithTheKindOfTheLetter)
{
    TestContext t;
    QString kindSeen;
    t.screens.actions[QStringLiteral("TFINVIA_PEC")] = [&t, &kindSeen] { kindSeen = t.ctx.ModeLetter; };
    t.ctx.ModeLetter = QStringLiteral("I");
    SendLetterByCertifiedMail(t.ctx, u'A');
    EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFINVIA_PEC")});
    EXPECT_EQ(kindSeen, QStringLiteral("A"));
}

// The keyboard alone, from the server to CONFERMA: Enter moves through the provider and port groups
// (an arrow chooses the port) and the boxes, never opens the signature's file dialog, and Enter on
// CONFERMA saves.
// Tab from the server reaches the providers' presets, and the arrows choose one.
TEST(AccountScreen, TabFromTheServerReachesThePresets)
{
    TestContext t;
    Shown<TFACCOUNT_PEC> s(t);
    ASSERT_EQ(QApplication::focusWidget(), s.screen.ST1250_0);
    ASSERT_TRUE(testing_support::PressKey(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), s.screen.RSMTPItems[0]);
    ASSERT_TRUE(testing_support::PressKey(Qt::Key_Down));
    // An arrow inside the group both moves the focus and checks the button, which is why the
    // server field is filled without a click.
    EXPECT_TRUE(s.screen.RSMTPItems[1]->isChecked());
    EXPECT_NE(s.screen.ST1250_0->text(), QString());
    ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("\r")));
    EXPECT_EQ(QApplication::focusWidget(), s.screen.ST1250_1);
}

TEST(AccountScreen, TheKeyboardAloneGoesFromTheServerToTheSave)
{
    TestContext t;
    Shown<TFACCOUNT_PEC> s(t);
    ASSERT_EQ(QApplication::focusWidget(), s.screen.ST1250_0);
    using testing_support::PressKey;
    using testing_support::TypeKeys;
    // Enter after the server goes to the address, passing over the providers' presets, so that
    // the address typed next lands in its field.
    ASSERT_TRUE(TypeKeys(QStringLiteral("127.0.0.1:8025\r")));
    EXPECT_EQ(QApplication::focusWidget(), s.screen.ST1250_1);
    // Each carriage return is Enter and moves on one field, so address and password must follow in
    // this order to land where they belong.
    ASSERT_TRUE(TypeKeys(kOwn + u'\r' + kPassword + u'\r'));
    EXPECT_EQ(QApplication::focusWidget(), s.screen.INTERI_0Items[1]); // the port chosen
    ASSERT_TRUE(PressKey(Qt::Key_Right));
    EXPECT_TRUE(s.screen.INTERI_0Items[2]->isChecked());
    // Four Enters lead from the port group past the boxes to the recipients; the one after the
    // address goes on to CONFERMA.
    ASSERT_TRUE(TypeKeys(QStringLiteral("\r\r\r\r") + kCustoms + u'\r'));
    EXPECT_EQ(QApplication::focusWidget(), s.screen.BCONF);
    ASSERT_TRUE(TypeKeys(QStringLiteral("\r")));
    EXPECT_FALSE(s.screen.isVisible());
    // Looks through the prompts shown during the whole walk, because a file dialog opened on the
    // way would not stop the keys that follow.
    for (const auto& shown : t.prompt.shown())
        EXPECT_NE(shown.kind, testing_support::ScriptedPrompt::Kind::FileDialog) << shown.text.toStdString();
    const PecAccount saved = LoadPecAccount(t.ctx).value();
    EXPECT_EQ(saved.server, QStringLiteral("127.0.0.1:8025")); // the port written with the server is taken
    EXPECT_EQ(saved.address, kOwn);
    EXPECT_EQ(saved.password, kPassword);
    EXPECT_EQ(saved.recipients, kCustoms);
    // The port choice is saved beside the written port 8025: the arrow moved it from 1 to 2.
    EXPECT_EQ(saved.port, 2);
}
