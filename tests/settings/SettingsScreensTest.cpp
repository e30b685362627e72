/*
 * Exercises the settings screens for web addresses, signing, roundings and the printer, together
 * with the about box. A test usually writes a settings file into a fresh TestContext, opens the
 * screen through Shown, drives it with key, mouse or button events, and reads the file back.
 * Opening a settings screen can itself create its missing file, and confirming rewrites the whole
 * record, so the tests look at the file after both steps. Dialog answers, messages, installed
 * printers and opened addresses go through the context, which records them for the checks.
 */
#include "kit/EntryKit.h"
#include "kit/Preconditions.h"
#include "store/SettingsFiles.h"
#include "store/SigningModule.h"
#include "settings/TFARROTONDAMENTI.h"
#include "settings/TFIMPOSTALASTAMPANTE.h"
#include "settings/TFINDWEB.h"
#include "settings/TFINFO.h"
#include "settings/TFPERCORSI.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/RecordFile.h"
#include "store/SecretBox.h"
#include "support/Keys.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <map>

using namespace store;
using testing_support::readBytes;
using testing_support::TestContext;
using testing_support::writeBytes;
namespace fs = std::filesystem;

namespace {

// The message expected for a refused S/N answer, compared whole, double spaces included.
const QString kYesNo = QStringLiteral("Digita:  S =Sì   oppure N =No");

// Keys typed by the user, one character each.
void type(QWidget* field, const QString& text)
{
    // The events carry a text and no key code, which is enough for a field that inserts what the
    // event's text holds. They go straight to the widget, whatever has the focus, and are handled
    // before sendEvent returns.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// The field's text replaced by typing over it (an empty text: the selection deleted).
void retype(QLineEdit* field, const QString& text)
{
    // The first typed character replaces the selection. An empty text has no such character, so
    // Backspace removes the selection instead. Typing one by one also lets the field refuse or
    // change single characters, which setText would bypass.
    field->selectAll();
    if (text.isEmpty()) {
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(field, &backspace);
    }
    type(field, text);
}

// A settings file holding one record: cleared, given its fields, padded as written.
void writeSettings(const fs::path& file, const std::function<void(ConfigRecord&)>& fields)
{
    // The fields are set between clearing and padding: clearing later would lose them, and padding
    // earlier would leave the new texts unpadded. writeAll then makes this the file's one record.
    ConfigRecord r;
    InitConfigRecord(r);
    fields(r);
    PadConfigRecord(r);
    ConfigFile(file).writeAll({r});
}

// Also checks that the file holds exactly one record, and trims the padding so that texts can be
// compared with plain literals. Use the raw record when the padding itself is under test.
ConfigRecord readSettings(const fs::path& file)
{
    EXPECT_EQ(ConfigFile(file).count(), 1);
    ConfigRecord r = ConfigFile(file).read(0).value();
    TrimConfigRecord(r);
    return r;
}

QString field(const FixedString<250>& f)
{
    return f.toQString();
}

// A screen shown and made the active window, so that the focus really moves.
template <class Screen>
struct Shown {
    // The screen is built on the context, so the TestContext must be declared first and outlive
    // this object. Where a test reopens a screen, it ends the first Shown with a block so that the
    // two do not compete for the active window.
    explicit Shown(TestContext& t) : screen(t.ctx)
    {
        screen.show();
        screen.activateWindow();
        QApplication::setActiveWindow(&screen);
        QApplication::processEvents();
    }
    Screen screen;
};

void setCompanyData(TestContext& t)
{
    // The preconditions look at more than the web addresses. With this record and the signing
    // folders in place, the message about the addresses is the one left to appear.
    UserRecord company;
    InitUserRecord(company);
    company.CAUESO = "C";
    PadUserRecord(company);
    UserRecordFile(t.data("UTENTE.001")).writeAll({company});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Web addresses

TEST(WebAddressesScreen, TheFileIsCreatedOnFirstShowingAndEmptyAddressesAreThenReported)
{
    TestContext t;
    setCompanyData(t);
    // The two signing folders, for the same reason as the company data.
    writeSettings(t.ctx.TempFolder / "APPL.CFG", [](ConfigRecord& r) {
        r.ST1250[1] = "/firma/da_firmare/";
        r.ST1250[2] = "/firma/firmati/";
    });
    {
        Shown<settings::TFINDWEB> s(t);
        // Showing the screen is enough to create the file; nothing has been confirmed yet.
        ASSERT_EQ(ConfigFile(t.data("WEB.CFG")).count(), 1);
        EXPECT_EQ(s.screen.LE3->text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), s.screen.LE3);
        // Empty addresses are accepted here and the screen closes. It is CheckPreconditions that
        // refuses them afterwards.
        s.screen.BCONFClick();
        EXPECT_FALSE(s.screen.isVisible());
    }
    EXPECT_FALSE(kit::CheckPreconditions(t.ctx));
    EXPECT_EQ(t.prompt.messages(), QStringList{QStringLiteral("NON SONO STATI INDICATI I PERCORSI WEB")});

    // Addresses typed: stored where the rest of the program reads them.
    t.prompt.clear();
    Shown<settings::TFINDWEB> s(t);
    retype(s.screen.LE3, QStringLiteral("https://reale.example.it/edi"));
    retype(s.screen.LE5, QStringLiteral("https://prova.example.it/edi"));
    retype(s.screen.LE7, QStringLiteral("https://www.example.it/"));
    s.screen.BCONFClick();
    // The number in a field's name is its index in ST1250: LE3 goes to element 3, LE5 to 5 and LE7
    // to 7.
    const ConfigRecord r = readSettings(t.data("WEB.CFG"));
    EXPECT_EQ(field(r.ST1250[3]), "https://reale.example.it/edi");
    EXPECT_EQ(field(r.ST1250[5]), "https://prova.example.it/edi");
    EXPECT_EQ(field(r.ST1250[7]), "https://www.example.it/");
    EXPECT_TRUE(kit::CheckPreconditions(t.ctx));
    EXPECT_TRUE(t.prompt.messages().isEmpty());
}

// Each screen rewrites the whole record: what other parts of the program keep in the same file
// survives a confirmation, and the file stays one whole record.
TEST(SettingsScreens, FieldsOwnedByOthersSurviveAConfirmation)
{
    // Values placed in elements that none of the three screens edits. A screen that built its
    // record from its own fields alone would lose them.
    const auto foreign = [](ConfigRecord& r) {
        r.Number = 4;
        r.ST1250[9] = "altro";
        r.ST2250[0] = "/gestionale/documenti/";
        r.INTERI[9] = 7;
        r.REALI2[3] = 2.5;
        r.REALI3[9] = -1;
    };
    struct Case {
        const char* name;
        // The location is part of the case: the signing settings are kept in TempFolder, the other
        // two files in the data folder.
        fs::path (*file)(const TestContext&);
        std::function<void(TestContext&)> confirm;
    };
    const Case cases[] = {
        {"web addresses", [](const TestContext& t) { return t.data("WEB.CFG"); },
         [](TestContext& t) {
             Shown<settings::TFINDWEB> s(t);
             s.screen.BCONFClick();
         }},
        {"signing", [](const TestContext& t) { return t.ctx.TempFolder / "APPL.CFG"; },
         [](TestContext& t) {
             Shown<settings::TFPERCORSI> s(t);
             s.screen.BCONFClick();
         }},
        {"roundings", [](const TestContext& t) { return t.data("ARROTONDAMENTI.TAB"); },
         [](TestContext& t) {
             Shown<settings::TFARROTONDAMENTI> s(t);
             s.screen.BCONFClick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        // INTERI[0] stays 0 here, so the signing case confirms with method 0, which needs no
        // module and no download.
        writeSettings(c.file(t), foreign);
        c.confirm(t);
        EXPECT_TRUE(t.prompt.shown().empty());
        const ConfigRecord r = readSettings(c.file(t));
        EXPECT_EQ(r.Number, 4);
        EXPECT_EQ(field(r.ST1250[9]), "altro");
        EXPECT_EQ(r.ST2250[0].toQString(), "/gestionale/documenti/");
        EXPECT_EQ(r.INTERI[9], 7);
        EXPECT_EQ(r.REALI2[3], 2.5);
        EXPECT_EQ(r.REALI3[9], -1);
        // Written padded, as every settings file is.
        ConfigRecord raw = ConfigFile(c.file(t)).read(0).value();
        // Read without trimming: "altro" has 5 characters, so a size of 250 shows that the rest
        // was filled when the screen wrote the record.
        EXPECT_EQ(raw.ST1250[9].size(), 250u);
    }
}

// Enter on the focused confirm or leave button presses it, as on every other screen.
TEST(SettingsScreens, EnterOnAFocusedButtonPressesIt)
{
    // Finds the button by its object name, focuses it and sends Return to it, then reports the
    // dialog's result. A missing button ends the helper early, since the lines after it use the
    // pointer.
    const auto press = [](QDialog& screen, const char* button) {
        auto* b = screen.findChild<QPushButton*>(QString::fromLatin1(button));
        EXPECT_NE(b, nullptr);
        if (!b)
            return QDialog::Rejected;
        b->setFocus(Qt::TabFocusReason);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(b, &enter);
        EXPECT_FALSE(screen.isVisible()) << button;
        return static_cast<QDialog::DialogCode>(screen.result());
    };
    for (const char* button : {"BCONF", "BABBANDONA"}) {
        SCOPED_TRACE(button);
        // Both buttons close the screen, so visibility alone cannot tell them apart; the result
        // code does.
        const QDialog::DialogCode expected = QString::fromLatin1(button) == QStringLiteral("BCONF") ? QDialog::Accepted
                                                                                                   : QDialog::Rejected;
        {
            TestContext t;
            writeSettings(t.data("WEB.CFG"), [](ConfigRecord& r) {
                for (int i = 0; i < 8; ++i)
                    r.ST1250[i] = "https://example.invalid/";
            });
            Shown<settings::TFINDWEB> s(t);
            EXPECT_EQ(press(s.screen, button), expected) << "web addresses";
        }
        {
            TestContext t;
            Shown<settings::TFARROTONDAMENTI> s(t);
            EXPECT_EQ(press(s.screen, button), expected) << "roundings";
        }
        {
            TestContext t;
            // With no settings file the method is 0, so the confirm button can be pressed here
            // without installing a module first.
            Shown<settings::TFPERCORSI> s(t);
            EXPECT_EQ(press(s.screen, button), expected) << "signing";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Signing settings

namespace {

// The signing module in the program folder, so that confirming integrated signing downloads
// nothing.
void installModule(TestContext& t)
{
    // The content is arbitrary: these tests depend on the file being present under the expected
    // name, not on loading it.
    writeBytes(t.ctx.ProgramFolder / store::SigningModuleFileName().toStdString(), "modulo");
}

fs::path signingFile(const TestContext& t)
{
    return t.ctx.TempFolder / "APPL.CFG";
}

std::map<std::string, bool> visibility(const settings::TFPERCORSI& s)
{
    // isVisible() is also false for a child of a hidden window, so this is meaningful only on a
    // screen that is already shown.
    const std::pair<const char*, QWidget*> controls[] = {
        {"LE0", s.LE0}, {"BLE0", s.BLE0}, {"LE1", s.LE1}, {"BLE1", s.BLE1}, {"LE2", s.LE2}, {"BLE2", s.BLE2},
        {"LE3", s.LE3}, {"BLE3", s.BLE3}, {"LE4", s.LE4}, {"BDLL", s.BDLL}, {"LE5", s.LE5}, {"REALI10", s.REALI10},
    };
    std::map<std::string, bool> shown;
    for (const auto& [name, w] : controls)
        shown[name] = w->isVisible();
    return shown;
}

std::map<std::string, bool> expectedVisibility(int method)
{
    // Method 0 shows the program and its two folders, method 1 the PIN and LE5, method 2 the PIN
    // and the certificate file. The PIN and the module download are shared by 1 and 2, and the
    // expiry date belongs to every method.
    const bool outside = method == 0, card = method == 1, file = method == 2;
    return {{"LE0", outside}, {"BLE0", outside}, {"LE1", outside},     {"BLE1", outside},
            {"LE2", outside}, {"BLE2", outside}, {"LE3", file},        {"BLE3", file},
            {"LE4", card || file}, {"BDLL", card || file}, {"LE5", card}, {"REALI10", true}};
}

} // namespace

TEST(SigningSettingsScreen, TheFieldsFollowTheMethodAtShowingAndOnEachChoice)
{
    for (int stored = 0; stored < 3; ++stored) {
        SCOPED_TRACE(stored);
        TestContext t;
        writeSettings(signingFile(t), [&](ConfigRecord& r) { r.INTERI[0] = stored; });
        Shown<settings::TFPERCORSI> s(t);
        EXPECT_EQ(s.screen.methodIndex(), stored);
        EXPECT_TRUE(s.screen.INTERI0Items[stored]->isChecked());
        EXPECT_EQ(visibility(s.screen), expectedVisibility(stored));
        // Starting from each stored method, the three choices include the one already stored. With
        // method 2 stored, the first click chooses what is already chosen and must change nothing.
        for (const int chosen : {2, 0, 1}) {
            s.screen.INTERI0Items[chosen]->click();
            EXPECT_EQ(visibility(s.screen), expectedVisibility(chosen)) << "chosen " << chosen;
        }
    }
}

// From the chosen method to CONFERMA by Enter alone: Enter after a path moves to the next field,
// never onto a "..." or the module download, where the next Enter would open a file dialog or start
// a download.
TEST(SigningSettingsScreen, EnterAloneWalksEachMethodToConfirm)
{
    struct Case {
        int method;
        QString keys;
        std::function<void(const ConfigRecord&)> saved;
    };
    // The first \r leaves the method for the expiry date, typed as eight digits. The others step
    // through the fields of that method: three paths for method 0, the PIN and the certificate for
    // method 2. The last \r but one reaches the confirm button and the last one presses it.
    const Case cases[] = {
        {0, QStringLiteral("\r31122030\r/opt/firma/firma\r/firma/da/\r/firma/fatti/\r\r"),
         [](const ConfigRecord& r) {
             EXPECT_EQ(field(r.ST1250[0]), "/opt/firma/firma");
             EXPECT_EQ(field(r.ST1250[1]), "/firma/da/");
             EXPECT_EQ(field(r.ST1250[2]), "/firma/fatti/");
         }},
        {2, QStringLiteral("\r31122030\r1234\r/firma/cert.pfx\r\r"),
         [](const ConfigRecord& r) { EXPECT_EQ(field(r.ST1250[3]), "/firma/cert.pfx"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        TestContext t;
        installModule(t);
        writeSettings(signingFile(t), [&](ConfigRecord& r) { r.INTERI[0] = c.method; });
        Shown<settings::TFPERCORSI> s(t);
        s.screen.INTERI0Items[c.method]->setFocus(Qt::TabFocusReason);
        // The final Enter is held back so that the focus can be checked on the button before it is
        // pressed. A walk that went through a "..." button would end elsewhere.
        ASSERT_TRUE(testing_support::TypeKeys(c.keys.chopped(1)));
        EXPECT_EQ(QApplication::focusWidget(), s.screen.BCONF);
        ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("\r")));
        EXPECT_FALSE(s.screen.isVisible());
        EXPECT_EQ(s.screen.result(), QDialog::Accepted);
        const ConfigRecord r = readSettings(signingFile(t));
        EXPECT_EQ(r.INTERI[0], c.method);
        // The date is stored as a number; the digits 31122030 must arrive as 31 December 2030.
        EXPECT_EQ(r.REALI1[0], EncodeDate(2030, 12, 31).value());
        c.saved(r);
    }
}

TEST(SigningSettingsScreen, SwitchingTheMethodKeepsTheHiddenValues)
{
    TestContext t;
    installModule(t);
    // The paths of methods 0 and 2 and the LE5 text of method 1 are all filled, so whichever
    // method is confirmed, some of them belong to hidden fields.
    writeSettings(signingFile(t), [](ConfigRecord& r) {
        r.INTERI[0] = 0;
        r.ST1250[0] = "/opt/firma/firmatore";
        r.ST1250[1] = "/firma/da_firmare/";
        r.ST1250[2] = "/firma/firmati/";
        r.ST1250[3] = "/certificati/firma.pfx";
        r.ST1250[5] = "SN-0042";
    });
    Shown<settings::TFPERCORSI> s(t);
    s.screen.INTERI0Items[1]->click();
    // Makes sure that LE1 really is hidden at the moment of confirming; otherwise the check on its
    // stored path would prove nothing.
    ASSERT_FALSE(s.screen.LE1->isVisible());
    s.screen.BCONFClick();
    EXPECT_FALSE(s.screen.isVisible());
    EXPECT_TRUE(t.prompt.shown().empty());

    const ConfigRecord r = readSettings(signingFile(t));
    EXPECT_EQ(r.INTERI[0], 1);
    EXPECT_EQ(field(r.ST1250[0]), "/opt/firma/firmatore");
    EXPECT_EQ(field(r.ST1250[1]), "/firma/da_firmare/");
    EXPECT_EQ(field(r.ST1250[2]), "/firma/firmati/");
    EXPECT_EQ(field(r.ST1250[3]), "/certificati/firma.pfx");
    EXPECT_EQ(field(r.ST1250[5]), "SN-0042");
    // The program's copy of the settings follows the file.
    EXPECT_EQ(t.ctx.ApplCfg.INTERI[0], 1);
    EXPECT_EQ(field(t.ctx.ApplCfg.ST1250[1]), "/firma/da_firmare/");
}

TEST(SigningSettingsScreen, FolderButtonsStoreAFinalSeparatorAndFileButtonsTheFullPath)
{
    TestContext t;
    writeSettings(signingFile(t), [](ConfigRecord& r) {
        r.ST1250[0] = "/opt/vecchio/firmatore";
        r.ST1250[1] = "/vecchia/da_firmare/";
        r.ST1250[2] = "/vecchia/firmati/";
    });
    Shown<settings::TFPERCORSI> s(t);

    // The scripted answer is given before the button is pressed, since the dialog takes it during
    // the click. This path lacks the final separator and gains one; the next folder already has it
    // and must not get a second.
    t.prompt.answerPath(QStringLiteral("/dati/firma/da_firmare"));
    s.screen.BLE1Click();
    EXPECT_EQ(s.screen.LE1->text(), "/dati/firma/da_firmare/");
    t.prompt.answerPath(QStringLiteral("/dati/firma/firmati/"));
    s.screen.BLE2Click();
    EXPECT_EQ(s.screen.LE2->text(), "/dati/firma/firmati/");
    t.prompt.answerPath(QStringLiteral("/opt/firma/firmatore"));
    s.screen.BLE0Click();
    EXPECT_EQ(s.screen.LE0->text(), "/opt/firma/firmatore");
    s.screen.INTERI0Items[2]->click();
    t.prompt.answerPath(QStringLiteral("/certificati/firma digitale.pfx"));
    s.screen.BLE3Click();
    EXPECT_EQ(s.screen.LE3->text(), "/certificati/firma digitale.pfx");

    // Cancelled dialogs leave the fields as they were.
    s.screen.INTERI0Items[0]->click();
    // An empty path stands for a cancelled dialog. Method 0 is chosen again first, because these
    // three buttons are hidden under method 2.
    for (auto* button : {s.screen.BLE0, s.screen.BLE1, s.screen.BLE2}) {
        t.prompt.answerPath(QString());
        button->click();
    }
    EXPECT_EQ(s.screen.LE0->text(), "/opt/firma/firmatore");
    EXPECT_EQ(s.screen.LE1->text(), "/dati/firma/da_firmare/");
    EXPECT_EQ(s.screen.LE2->text(), "/dati/firma/firmati/");

    // The dialogs start from the field's text.
    ASSERT_EQ(t.prompt.shown().size(), 7u);
    // The order is that of the presses: entry 0 is the folder for LE1, entry 2 the program file
    // for LE0.
    EXPECT_EQ(t.prompt.shown()[0].kind, testing_support::ScriptedPrompt::Kind::FolderDialog);
    EXPECT_EQ(t.prompt.shown()[2].kind, testing_support::ScriptedPrompt::Kind::FileDialog);

    // A folder typed by hand is stored as typed.
    retype(s.screen.LE2, QStringLiteral("/a/mano"));
    s.screen.BCONFClick();
    const ConfigRecord r = readSettings(signingFile(t));
    EXPECT_EQ(field(r.ST1250[0]), "/opt/firma/firmatore");
    EXPECT_EQ(field(r.ST1250[1]), "/dati/firma/da_firmare/");
    EXPECT_EQ(field(r.ST1250[2]), "/a/mano");
    // Chosen while method 2 was active and saved under method 0, when its field is hidden.
    EXPECT_EQ(field(r.ST1250[3]), "/certificati/firma digitale.pfx");
}

TEST(SigningSettingsScreen, ThePinIsStoredProtectedAndShownMasked)
{
    TestContext t;
    installModule(t);
    const QString pin = QStringLiteral("Pìn-12345678901234567890123456"); // 30 characters, one accented
    // Guards the test itself: were the accented letter read in the wrong source encoding, it could
    // become two characters and the limit of 30 would be tested with a wrong text.
    ASSERT_EQ(pin.size(), 30);
    {
        Shown<settings::TFPERCORSI> s(t);
        EXPECT_EQ(s.screen.LE4->echoMode(), QLineEdit::Password);
        s.screen.INTERI0Items[1]->click();
        retype(s.screen.LE4, pin + QStringLiteral("X")); // the 31st character is refused
        EXPECT_EQ(s.screen.LE4->text(), pin);
        s.screen.BCONFClick();
    }
    const std::string raw = readBytes(signingFile(t));
    // Searches for the digits alone, so that the way the accented letter is encoded cannot hide a
    // PIN stored in clear.
    EXPECT_EQ(raw.find("123456789012"), std::string::npos);
    const ConfigRecord r = readSettings(signingFile(t));
    // 250 is the size of the ST1250 field; the protected form has to fit it, and it is checked
    // against that size.
    EXPECT_TRUE(IsProtectedSecret(r.ST1250[4].view(), 250));
    EXPECT_EQ(store::RevealSigningPin(t.ctx, t.ctx.ApplCfg), pin);

    // Shown again: the clear PIN in the masked field; saved again unchanged, the same bytes.
    Shown<settings::TFPERCORSI> s(t);
    EXPECT_EQ(s.screen.LE4->text(), pin);
    s.screen.BCONFClick();
    EXPECT_EQ(readBytes(signingFile(t)), raw);
}

TEST(SigningSettingsScreen, APinFromAnOlderFileOrAnotherInstallation)
{
    SecretKey other = SecretKey::FromBytes({});
    struct Case {
        const char* name;
        std::string stored;
        QString shown;
    };
    const Case cases[] = {
        {"clear, as older releases kept it", "4711", QStringLiteral("4711")},
        {"protected with another key", ProtectSecret(other, "segreto", 250).value(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        installModule(t);
        writeSettings(signingFile(t), [&](ConfigRecord& r) {
            r.INTERI[0] = 1;
            r.ST1250[4] = c.stored;
        });
        Shown<settings::TFPERCORSI> s(t);
        // A clear PIN is shown as it is, while one protected with another key cannot be opened and
        // leaves the field empty instead of showing the stored characters.
        EXPECT_EQ(s.screen.LE4->text(), c.shown);
        s.screen.BCONFClick();
        const ConfigRecord r = readSettings(signingFile(t));
        if (c.shown.isEmpty()) {
            // Nothing typed: the value this installation cannot open is kept, not wiped.
            EXPECT_EQ(r.ST1250[4].str(), c.stored);
        } else {
            // Confirming moves the old clear value to the protected form: the file no longer holds
            // 4711 as plain text, yet revealing it gives 4711 again.
            EXPECT_TRUE(IsProtectedSecret(r.ST1250[4].view(), 250));
            EXPECT_EQ(store::RevealSigningPin(t.ctx, r), c.shown);
        }
    }
}

TEST(SigningSettingsScreen, TheExpiryDateIsShownAndAnythingButADateKeepsTheScreenOpen)
{
    TestContext t;
    const double expiry = EncodeDate(2025, 6, 30).value();
    writeSettings(signingFile(t), [&](ConfigRecord& r) {
        r.INTERI[0] = 1; // no module installed: a save would download it
        r.REALI1[0] = expiry;
    });
    const std::string before = readBytes(signingFile(t));
    Shown<settings::TFPERCORSI> s(t);
    EXPECT_EQ(s.screen.REALI10->text(), "30/06/2025");

    // A day that does not exist, a month 13 and an unfinished date. All three must be refused
    // before anything is written.
    for (const char* typed : {"31/02/2025", "12/13/2025", "01/07"}) {
        SCOPED_TRACE(typed);
        s.screen.REALI10->setText(QString::fromLatin1(typed));
        // The focus is put elsewhere on purpose, so that finding it on REALI10 afterwards shows
        // that the refusal moved it there.
        s.screen.LE5->setFocus();
        s.screen.BCONFClick();
        EXPECT_TRUE(s.screen.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), s.screen.REALI10);
        // The whole file is compared, so a partial save of the other fields would be noticed as
        // well.
        EXPECT_EQ(readBytes(signingFile(t)), before);
        EXPECT_TRUE(t.prompt.shown().empty()); // not even the download ran
    }

    // The valid date lets the confirm go through to saving, and with method 1 that needs the
    // module in place to avoid a download.
    installModule(t);
    s.screen.REALI10->setText(QStringLiteral("01/07/2026"));
    s.screen.BCONFClick();
    EXPECT_FALSE(s.screen.isVisible());
    EXPECT_EQ(readSettings(signingFile(t)).REALI1[0], EncodeDate(2026, 7, 1).value());
}

TEST(SigningSettingsScreen, WithoutAnExpiryDateTheFieldIsEmptyAndSavingItKeepsNoDate)
{
    TestContext t;
    installModule(t);
    {
        // A new installation: no settings file on this machine yet.
        Shown<settings::TFPERCORSI> s(t);
        EXPECT_EQ(kit::DateFieldText(s.screen.REALI10), QString());
        // Method 2 is chosen so that the stored record differs from a freshly created one;
        // INTERI[0] being 2 then shows that the confirm did save.
        s.screen.INTERI0Items[2]->click();
        s.screen.BCONFClick();
        EXPECT_FALSE(s.screen.isVisible());
    }
    // A stored 0.0 means no date. The field must show it as empty and not as the calendar day that
    // the number 0 would stand for.
    EXPECT_EQ(readSettings(signingFile(t)).REALI1[0], 0.0);
    EXPECT_EQ(readSettings(signingFile(t)).INTERI[0], 2);

    // A date once set and then emptied by the user is no date again.
    writeSettings(signingFile(t), [](ConfigRecord& r) { r.REALI1[0] = EncodeDate(2027, 3, 31).value(); });
    Shown<settings::TFPERCORSI> s(t);
    EXPECT_EQ(s.screen.REALI10->text(), "31/03/2027");
    // Emptying the field is accepted, unlike the unfinished "01/07" of the test above: no date is
    // a valid answer, half a date is not.
    s.screen.REALI10->clear();
    s.screen.BCONFClick();
    EXPECT_FALSE(s.screen.isVisible());
    EXPECT_EQ(readSettings(signingFile(t)).REALI1[0], 0.0);
}

TEST(SigningSettingsScreen, AMissingFileIsCreatedClearedAndDatiGenIsNeverWritten)
{
    TestContext t;
    installModule(t);
    Shown<settings::TFPERCORSI> s(t);
    // Created by showing the screen, with a cleared record, which is why the method is 0.
    ASSERT_EQ(ConfigFile(signingFile(t)).count(), 1);
    EXPECT_EQ(s.screen.methodIndex(), 0);
    s.screen.BCONFClick();
    // The signing settings belong to TempFolder. A file of the same name in the data folder would
    // be a second copy, so even a confirm must not make one.
    EXPECT_FALSE(fs::exists(t.data("APPL.CFG")));
}

// ---------------------------------------------------------------------------------------------
// Roundings

TEST(RoundingsScreen, ACreatedFileRoundsTheLitresOnly)
{
    TestContext t;
    {
        Shown<settings::TFARROTONDAMENTI> s(t);
        EXPECT_EQ(s.screen.INTERI1->text(), "S");
        EXPECT_EQ(s.screen.INTERI2->text(), "N");
    }
    // Read after the screen has gone and without a confirm, so these are the values written at
    // creation: S is stored as 1 and N as 0.
    const ConfigRecord r = readSettings(t.data("ARROTONDAMENTI.TAB"));
    EXPECT_EQ(r.INTERI[1], 1);
    EXPECT_EQ(r.INTERI[2], 0);
}

TEST(RoundingsScreen, OnlyAnAnswerBeginningWithSOrNLeavesAField)
{
    struct Case {
        const char* typed;
        const char* shown; // the field's text after typing
        bool accepted;
    };
    // Letters are turned to capitals while typing, also the refused "x". The empty answer is
    // refused too, so a field cannot be left blank.
    const Case cases[] = {
        {"s", "S", true}, {"n", "N", true}, {"", "", false}, {"x", "X", false}, {"1", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TestContext t;
        Shown<settings::TFARROTONDAMENTI> s(t);
        for (QLineEdit* answer : {s.screen.INTERI1, s.screen.INTERI2}) {
            t.prompt.clear();
            answer->setFocus();
            retype(answer, QString::fromLatin1(c.typed));
            EXPECT_EQ(answer->text(), QString::fromLatin1(c.shown));
            // The abandon button is the target on purpose: leaving a field is checked even on the
            // way to the button that saves nothing.
            s.screen.BABBANDONA->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(t.prompt.messages(), c.accepted ? QStringList() : QStringList{kYesNo});
            // A refused answer takes the focus back. The cast gives both branches the type
            // QWidget*, since a button and a line edit have no direct conversion between them.
            EXPECT_EQ(QApplication::focusWidget(), c.accepted ? static_cast<QWidget*>(s.screen.BABBANDONA) : answer);
            if (!c.accepted) {
                // A valid answer is put in so that the focus can move on; otherwise the first
                // field would hold it and the second could not be tested.
                answer->setText(QStringLiteral("S"));
                s.screen.BABBANDONA->setFocus(Qt::TabFocusReason);
            }
        }
    }
}

TEST(RoundingsScreen, ConfirmingChecksBothAnswersAndStoresSAsOne)
{
    TestContext t;
    const fs::path file = t.data("ARROTONDAMENTI.TAB");
    Shown<settings::TFARROTONDAMENTI> s(t);
    // The file as created on showing, kept to prove that the refused confirms below write nothing.
    const std::string created = readBytes(file);

    // A wrong answer left for the confirm button with the mouse: told once, nothing saved.
    s.screen.INTERI2->setFocus();
    retype(s.screen.INTERI2, QStringLiteral("?"));
    // A real press moves the focus before the click takes effect, so the check on leaving INTERI2
    // runs first. The click itself must then neither repeat the message nor save.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), s.screen.BCONF->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), s.screen.BCONF->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(s.screen.BCONF, &press);
    QApplication::sendEvent(s.screen.BCONF, &release);
    EXPECT_EQ(t.prompt.messages(), QStringList{kYesNo});
    EXPECT_TRUE(s.screen.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), s.screen.INTERI2);
    EXPECT_EQ(readBytes(file), created);

    // Called directly, the check still runs and tells; the first wrong answer is the one reported.
    t.prompt.clear();
    // INTERI2 still holds "?", so both answers are wrong now. One message with the focus on
    // INTERI1 shows that the check stops at the first.
    s.screen.INTERI1->setText(QString());
    s.screen.BCONFClick();
    EXPECT_EQ(t.prompt.messages(), QStringList{kYesNo});
    EXPECT_EQ(QApplication::focusWidget(), s.screen.INTERI1);
    EXPECT_EQ(readBytes(file), created);

    // "n" becomes "N": nothing rounded.
    s.screen.INTERI1->setFocus();
    retype(s.screen.INTERI1, QStringLiteral("n"));
    s.screen.INTERI2->setFocus();
    retype(s.screen.INTERI2, QStringLiteral("n"));
    s.screen.BCONFClick();
    EXPECT_FALSE(s.screen.isVisible());
    ConfigRecord r = readSettings(file);
    EXPECT_EQ(r.INTERI[1], 0);
    EXPECT_EQ(r.INTERI[2], 0);

    // Both rounded, and shown so at the next showing.
    s.screen.show();
    QApplication::processEvents();
    // Showing the same screen again reads the file anew, hence the N just saved. The answers are
    // then set without typing, which is enough because BCONFClick makes its own check.
    EXPECT_EQ(s.screen.INTERI1->text(), "N");
    s.screen.INTERI1->setText(QStringLiteral("S"));
    s.screen.INTERI2->setText(QStringLiteral("S"));
    s.screen.BCONFClick();
    r = readSettings(file);
    EXPECT_EQ(r.INTERI[1], 1);
    EXPECT_EQ(r.INTERI[2], 1);
}

// ---------------------------------------------------------------------------------------------
// Printer

TEST(PrinterScreen, TheStoredPrinterIsSelectedOnlyWhileItIsInstalled)
{
    struct Case {
        const char* name;
        std::optional<std::string> file; // STAMPANTE.TXT as stored; none: missing
        int selected;                    // -1: no row
    };
    // The stored name is the first line alone, in a one-byte encoding where \xE8 is the accented
    // letter, and the line end may be missing. The match with the installed names is exact,
    // capitals included; anything else leaves the list without a selection.
    const Case cases[] = {
        {"installed", std::string("Ufficio \xE8 PDF\r\nresto ignorato\r\n"), 1},
        {"installed, no line end", std::string("Magazzino"), 2},
        {"no longer installed", std::string("Vecchia laser\r\n"), -1},
        {"a name differing in case", std::string("magazzino\r\n"), -1},
        {"empty file", std::string(), -1},
        {"missing file", std::nullopt, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        t.printers.installed = {QStringLiteral("Laser ufficio"), QStringLiteral("Ufficio è PDF"),
                                QStringLiteral("Magazzino")};
        const fs::path file = t.data("STAMPANTE.TXT");
        if (c.file)
            writeBytes(file, *c.file);
        Shown<settings::TFIMPOSTALASTAMPANTE> s(t);
        ASSERT_EQ(s.screen.LISTA->count(), 3);
        EXPECT_EQ(s.screen.LISTA->item(0)->text(), "Laser ufficio");
        const QList<QListWidgetItem*> selected = s.screen.LISTA->selectedItems();
        // A row of -1 stands for no selection, which keeps the cases without a match in the same
        // comparison.
        EXPECT_EQ(selected.isEmpty() ? -1 : s.screen.LISTA->row(selected.front()), c.selected);

        // Confirming without a selection keeps the file byte for byte (or missing); with one,
        // the file is that one line.
        s.screen.BCONFClick();
        EXPECT_FALSE(s.screen.isVisible());
        // The expected file is the text up to the first \r plus one line end, so "resto ignorato"
        // is dropped. "Magazzino" has no \r: find gives npos, substr takes the whole name, and the
        // file gains the line end it lacked.
        if (c.selected >= 0)
            EXPECT_EQ(readBytes(file), c.file->substr(0, c.file->find('\r')) + "\r\n");
        else if (c.file)
            EXPECT_EQ(readBytes(file), *c.file);
        else
            EXPECT_FALSE(fs::exists(file));
    }
}

TEST(PrinterScreen, TheChosenPrinterIsWrittenAsOneLine)
{
    TestContext t;
    t.printers.installed = {QStringLiteral("Laser ufficio"), QStringLiteral("Ufficio è PDF")};
    writeBytes(t.data("STAMPANTE.TXT"), "Laser ufficio\r\n");
    Shown<settings::TFIMPOSTALASTAMPANTE> s(t);
    s.screen.LISTA->setCurrentRow(1);
    s.screen.BCONFClick();
    // The accented letter is written back as the single byte E8. In this literal the space after
    // it also ends the hex escape, which would otherwise take in any hex digits that followed.
    EXPECT_EQ(readBytes(t.data("STAMPANTE.TXT")), "Ufficio \xE8 PDF\r\n");

    // Abandoning writes nothing.
    s.screen.show();
    QApplication::processEvents();
    // The screen reads the file again on showing and selects the new printer. The other row is
    // then chosen and abandoned, to show that a selection alone changes nothing on disk.
    EXPECT_EQ(s.screen.LISTA->currentRow(), 1);
    s.screen.LISTA->setCurrentRow(0);
    s.screen.BABBANDONA->click();
    EXPECT_EQ(readBytes(t.data("STAMPANTE.TXT")), "Ufficio \xE8 PDF\r\n");
}

// ---------------------------------------------------------------------------------------------
// About box

namespace {

// Builds the file content for a date: the 8 bytes of the double, lowest byte first whatever the
// machine's own byte order. For 1.0, whose bits are 3FF0000000000000, this gives six zero bytes,
// then F0 and 3F.
std::string dateBytes(double date)
{
    const auto bits = std::bit_cast<std::uint64_t>(date);
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(bits >> (8 * i));
    return bytes;
}

} // namespace

TEST(AboutBox, TheReleaseLineComesFromTheVersionFileWhenItHoldsADate)
{
    TestContext t;
    // Built without Shown, so that the line's designed text can be read before the first showing
    // has a chance to change it.
    settings::TFINFO box(t.ctx);
    const QString designed = box.LVERSIONE->text();
    EXPECT_EQ(designed, "ultimo aggiornamento: ");

    // No version file, or one without a date: the line stays, and no file is made.
    box.show();
    EXPECT_EQ(box.LVERSIONE->text(), designed);
    EXPECT_FALSE(fs::exists(t.data("VERS_QUERNALDO.DAT")));
    // show() on a window already visible does nothing, so the box is hidden before each new try to
    // have the file read again.
    box.hide();
    // Three bytes are fewer than the eight a date needs.
    writeBytes(t.data("VERS_QUERNALDO.DAT"), "abc");
    box.show();
    EXPECT_EQ(box.LVERSIONE->text(), designed);
    box.hide();

    writeBytes(t.data("VERS_QUERNALDO.DAT"), dateBytes(EncodeDate(2024, 2, 9).value()));
    box.show();
    EXPECT_EQ(box.LVERSIONE->text(), "ultimo aggiornamento: 09/02/2024");
    EXPECT_EQ(box.windowTitle(), "INFORMAZIONI");
}

TEST(AboutBox, ShowsTheMakersTextsAndItsLinksOpenTheSiteAndANewMail)
{
    TestContext t;
    t.ctx.Installation.MakerWebSite = QStringLiteral("https://www.example.it/quernaldo");
    t.ctx.Installation.MakerSupportMail = QStringLiteral("assistenza@example.it");
    t.ctx.Installation.MakerLogoText = QStringLiteral("Esempio S.r.l.");
    t.ctx.Installation.MakerContactLines = {QStringLiteral("Via Roma 1"), QStringLiteral("Tel. 06 000000")};
    // The ampersand and the percent sign both have a meaning in an address. Unless they are
    // encoded, the body would be cut at the "&" or decoded wrongly at the "%".
    t.ctx.Installation.MakerMailBody = QStringLiteral("Quernaldo & registri: accise 100%");
    Shown<settings::TFINFO> s(t);
    EXPECT_EQ(s.screen.LTITOLO->text(), "Quernaldo");
    EXPECT_EQ(s.screen.LLOGO->text(), "Esempio S.r.l.");
    EXPECT_EQ(s.screen.LCONTATTI->text(), "Via Roma 1\nTel. 06 000000");
    EXPECT_EQ(s.screen.LSITO->text(), "Sito");

    const QPoint inside = s.screen.LSITO->rect().center();
    // The site comes first and the mail second, and the opened addresses are checked in that order
    // below.
    for (QLabel* link : {s.screen.LSITO, s.screen.LMAIL}) {
        QMouseEvent press(QEvent::MouseButtonPress, inside, link->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, inside, link->mapToGlobal(inside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(link, &press);
        QApplication::sendEvent(link, &release);
        EXPECT_TRUE(s.screen.isVisible()); // a link does not close the box
    }
    const std::vector<QUrl> opened = t.launcher.urls();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://www.example.it/quernaldo")));
    EXPECT_EQ(opened[1].scheme(), "mailto");
    EXPECT_EQ(opened[1].path(), "assistenza@example.it");
    const QUrlQuery query(opened[1]);
    // FullyDecoded is asked for because the default form leaves some characters percent-encoded,
    // and the comparison is with the plain text.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), "Richiesta Informazioni - Assistenza");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), "Quernaldo & registri: accise 100%");
    // Two items, subject and body: an unencoded "&" in the body would have made a third.
    EXPECT_EQ(query.queryItems().size(), 2);
}

TEST(AboutBox, WithoutAddressesTheLinksDoNothing)
{
    TestContext t;
    Shown<settings::TFINFO> s(t);
    // The handlers are called directly, with no address set for the maker. Neither may start
    // anything, since there would be no place to go.
    s.screen.LSITOClick();
    s.screen.LMAILClick();
    EXPECT_TRUE(t.launcher.calls().empty());
}

TEST(AboutBox, AClickOnThePictureOrEscapeClosesIt)
{
    TestContext t;
    Shown<settings::TFINFO> s(t);
    // Tried on the window itself and on the title label, because a press on a child widget reaches
    // the label first. The press alone must close the box, so no release is sent.
    for (QWidget* target : {static_cast<QWidget*>(&s.screen), static_cast<QWidget*>(s.screen.LTITOLO)}) {
        s.screen.show();
        QApplication::processEvents();
        const QPointF at(3, 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        EXPECT_FALSE(s.screen.isVisible());
    }
    // The last press closed the box, so it has to be shown again for Escape to have something to
    // close.
    s.screen.show();
    QApplication::processEvents();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&s.screen, &escape);
    EXPECT_FALSE(s.screen.isVisible());
}

// ---------------------------------------------------------------------------------------------
// Files without a screen

TEST(SettingsFiles, FoldersGetOneFinalSeparator)
{
    // The platform's own separator is used, so the expectations hold where it is not a slash. A
    // folder that already ends with it is left alone, and so is the root "/", which must not
    // become "//".
    const QString sep = QDir::separator();
    EXPECT_EQ(store::FolderWithSeparator(QStringLiteral("/dati/firma")), "/dati/firma" + sep);
    EXPECT_EQ(store::FolderWithSeparator(QStringLiteral("/dati/firma") + sep), "/dati/firma" + sep);
    EXPECT_EQ(store::FolderWithSeparator(QStringLiteral("/")), "/");
}
