/*
 * Checks the validation rules and the two dialogs that edit the one-record company file: one for
 * company data, one for changing the stored password. A dialog test builds its own TestContext,
 * which carries the data folder, secret key, current date and recorders for messages, opened
 * screens and launched addresses. It writes the file, shows the dialog, and then calls the exit,
 * enter and click handlers directly or sends real keys and focus changes. Results are read from
 * the returned flag, the recorded messages, the focused widget and the file itself. The confirm
 * button works as a pair: BCONFEnter checks when focus arrives, and BCONFClick takes account of
 * that result before saving.
 */
#include "tables/CompanyChecks.h"
#include "tables/TFCAMBIAPSW.h"
#include "tables/TFDATIAZIENDA.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/SecretBox.h"
#include "store/UserFile.h"
#include "support/Keys.h"
#include "support/RealMessageBoxes.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace store;
using tables::TFCAMBIAPSW;
using tables::TFDATIAZIENDA;
using testing_support::readBytes;
using testing_support::TestContext;

namespace {

// A password-change page address of the full 117 characters: 100 in `DENOM2`, 17 in the tail.
const QString kPageHead = QStringLiteral("https://telematico.example.it/TelematicoFunzioniDiAccessoWEB/"
                                         "FunzioniDiAccessoAutServlet?UC=1&P=BIR&");
const QString kPageTail = QStringLiteral("SC=1&ST=1&LANG=IT");

// The baseline record that the tests start from and change one field at a time. Several field
// names say little about their use: CITTA2 holds the password, C_A_P2 the date it was registered,
// INDIR2 the user name, CAUESO the kind of meter and TIPOIN the duty regime. Other tests compare
// against these exact values, so a change here must be carried through to them.
UserRecord company()
{
    UserRecord u;
    InitUserRecord(u);
    u.CACCI1 = "IT00MIA00123Z";
    u.DENOM1 = "Birrificio della Quercia";
    u.DENOM2.setQString(kPageHead);
    u.DENOM2Tail.setQString(kPageTail);
    u.PARIVA = "12345678903";
    u.CODFIS = "12345678903";
    u.INDIR1 = "Via dei Mulini 4";
    u.INDIR2 = "RSSMRA85T10A562S-001";
    u.C_A_P1 = "20100";
    u.C_A_P2 = "01/02/2024";
    u.CITTA1 = "MILANO";
    u.CITTA2 = "Luppolo#2024";
    u.CODUTE = "QX12";
    u.UFFDO1 = "IT271000";
    u.CAUESO = "C";
    u.TIPOIN = "A";
    return u;
}

std::filesystem::path companyFile(const TestContext& t)
{
    return t.data("UTENTE.001");
}

// Seals the password with the context's own key, the same one storedCompany uses, so what a test
// writes here can be read back there and by the dialog.
void writeCompany(TestContext& t, const UserRecord& u)
{
    WriteUserFile(companyFile(t), u, t.ctx.secretKey());
}

// Reads the file from disk again instead of asking the dialog, so a test sees what was really
// saved. It also expects the password to open with the context's key, which makes it unsuitable
// for a file sealed with another key.
UserRecord storedCompany(TestContext& t)
{
    std::optional<LoadedUserRecord> loaded = ReadUserFile(companyFile(t), t.ctx.secretKey());
    EXPECT_TRUE(loaded.has_value());
    EXPECT_FALSE(loaded->passwordUnreadable);
    // Trimmed so that the fields compare equal to plain literals, without the blanks that fill or
    // end a stored text.
    TrimUserRecord(loaded->record);
    return loaded->record;
}

// The customs-office table: its structure (the code is the key) and two offices.
void writeOffices(TestContext& t)
{
    // The table needs two files: TA03.STR describes the columns and TA03.TAB holds the rows. Both
    // must exist before a screen looks up an office.
    ConfigRecord structure;
    InitConfigRecord(structure);
    structure.Number = 1;
    structure.ST1250[0] = "Codice";
    structure.ST1250[1] = "Descrizione";
    structure.INTERI[0] = 8;
    structure.INTERI[1] = 60;
    structure.ST2250[0] = "TA03";
    structure.ST2250[1] = "Uffici doganali";
    structure.ST2250[2] = "Codice;Descrizione";
    // Padding comes after the fields are filled, because it works on the values already in the
    // record.
    PadConfigRecord(structure);
    ConfigFile(t.data("TA03.STR")).writeAll({structure});

    std::vector<ConfigRecord> offices;
    for (const auto& [number, code, description] :
         {std::tuple{1, "IT271000", "UFFICIO DELLE DOGANE DI MILANO 2"}, std::tuple{2, "IT301000", "UFFICIO DELLE DOGANE DI VENEZIA"}}) {
        ConfigRecord entry;
        InitConfigRecord(entry);
        // The numbers matter to the pick list tests: a ListChoice of 2 must lead to the Venezia
        // row.
        entry.Number = number;
        entry.ST1250[0] = code;
        entry.ST1250[1] = description;
        PadConfigRecord(entry);
        offices.push_back(entry);
    }
    ConfigFile(t.data("TA03.TAB")).writeAll(offices);
}

// The company screen shown over a stored company and the office table.
struct CompanyScreen {
    // Both files are written before the dialog is created and shown, since showing it without a
    // company file closes it at once. The dialog works on the context of t, so a test declares t
    // first and the dialog is destroyed before it.
    explicit CompanyScreen(TestContext& t, const UserRecord& stored = company())
    {
        writeOffices(t);
        writeCompany(t, stored);
        screen = std::make_unique<TFDATIAZIENDA>(t.ctx);
        screen->show();
    }
    // Lets a test write s->FIELD as if it held the dialog. Pointers to members do not go through
    // this operator, which is why the table-driven tests use (*s.screen).*field.
    TFDATIAZIENDA* operator->() const { return screen.get(); }
    std::unique_ptr<TFDATIAZIENDA> screen;
};

QString daysAgo(const TestContext& t, int days)
{
    // Counts back from the context's date, not the machine's, so results do not change from day to
    // day. With today at 15/03/2024, 85 days ago gives 21/12/2023.
    return FormatItalianDate(t.ctx.today() - days);
}

} // namespace

// ---- Check digits and field rules ---------------------------------------------------------

TEST(CompanyChecks, PartitaIvaCheckDigit)
{
    // 1 2 3 4 5 6 7 8 9 0: odd places 1+3+5+7+9 = 25; even places doubled 4, 8, 12 -> 3, 16 -> 7,
    // 0 give 22; 47 leaves 3. 0 1 2 3 4 5 6 7 8 9: 20 + (2 + 6 + 1 + 5 + 9) = 43 leaves 7.
    const std::pair<const char*, bool> cases[] = {
        {"12345678903", true},  {"01234567897", true},   {"00000000000", true},
        {"12345678901", false}, {"01234567890", false},  {"1234567890", false},
        {"123456789031", false}, {"1234567890A", false}, {" 2345678903", false},
        {"", false},
    };
    // Eleven zeros pass because their sum is 0 and the check digit is 0 too. The number must be
    // exactly 11 digits as given: 10 or 12 digits, a letter or a leading blank are refused, and
    // nothing is trimmed first.
    for (const auto& [vat, valid] : cases)
        EXPECT_EQ(tables::IsValidPartitaIva(QString::fromLatin1(vat)), valid) << vat;
}

// The sixteenth character is computed from the first fifteen. For RSSMRA85T10A562 the odd places
// give 8 + 12 + 8 + 19 + 14 + 1 + 13 + 5 = 80 and the even places 18 + 12 + 0 + 5 + 1 + 0 + 6 =
// 42; 122 modulo 26 leaves 18, which is S counting from A = 0.
TEST(CompanyChecks, CodiceFiscaleCheckCharacter)
{
    const std::pair<const char*, bool> cases[] = {
        {"RSSMRA85T10A562S", true},
        {"BNCLRA80A41F205G", true},
        {"RSSMRA85T10A562T", false}, // another check character
        {"BNCLRA80A41F205H", false},
        {"RSSMRA85T10A562Z", false},
        {"rssmra85t10a562s", false}, // small letters are not a fiscal code
        {"RSSMRA85T10A562s", false},
        {"RSSMRA85T10A56-S", false},
        {"RSSMRA85T10A562", false},  // a text of another length is no valid code
        {"12345678903", false},
    };
    for (const auto& [code, valid] : cases)
        EXPECT_EQ(tables::IsValidCodiceFiscale(QString::fromLatin1(code)), valid) << code;
}

TEST(CompanyChecks, NamesAndAddressesTakeATrailingBlankAndACapital)
{
    // Blanks at both ends go, the first letter is raised and a single blank is added at the end. A
    // text of blanks therefore becomes one blank, not an empty text, and a leading digit stays as
    // it is. The name rule then looks only at the first character, so an empty name fails.
    EXPECT_EQ(tables::CapitalisedText(QStringLiteral("  via dei mulini 4 ")), QStringLiteral("Via dei mulini 4 "));
    EXPECT_EQ(tables::CapitalisedText(QStringLiteral("3 fontane")), QStringLiteral("3 fontane "));
    EXPECT_EQ(tables::CapitalisedText(QStringLiteral("   ")), QStringLiteral(" "));
    EXPECT_FALSE(tables::BeginsWithDigitOrCapital(tables::CapitalisedText(QString())));
}

// ---- The company screen -------------------------------------------------------------------

TEST(CompanyScreen, ShowsTheStoredDataWithTheOfficeDescription)
{
    TestContext t;
    CompanyScreen s(t);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Dati dell'Azienda"));
    EXPECT_EQ(s->objectName(), QStringLiteral("FDATIAZIENDA"));
    EXPECT_EQ(s->DENOM1->text(), QStringLiteral("Birrificio della Quercia"));
    EXPECT_EQ(s->DUFFDOG->text(), QStringLiteral("UFFICIO DELLE DOGANE DI MILANO 2"));
    EXPECT_EQ(s->CITTA2->echoMode(), QLineEdit::Password);
    // Showing the dialog puts the focus on the first code without running a rule that speaks,
    // hence no message below.
    EXPECT_EQ(s->focusWidget(), s->CACCI1);
    EXPECT_TRUE(t.prompt.shown().empty());
    EXPECT_TRUE(t.screens.shown.isEmpty()); // no pick list on showing
}

TEST(CompanyScreen, ExciseCodeIsCheckedOnlyWhenItBeginsWithI)
{
    const QString message = QStringLiteral("ATTENZIONE CODICE D'ACCISA ERRATO");
    const std::pair<const char*, bool> cases[] = {
        {"IT00MIA00123Z", true},  {"IT00MIX00123Z", true},  {"IT00MIB00123Z", false}, {"IT01MIA00123Z", false},
        {"IT00MIA0012Z", false},  {"IT00MIA0012-Z", false}, {"IT00MIa00123Z", false}, {"I", false},
        {"XT00MIB00123Z", true},  {"12345", true},           {"", true},
    };
    for (const auto& [code, passes] : cases) {
        SCOPED_TRACE(code);
        TestContext t;
        CompanyScreen s(t);
        // The focus is put elsewhere first, so that finding it on CACCI1 afterwards proves that
        // the refused exit brought it back.
        s->PARIVA->setFocus();
        s->CACCI1->setText(QString::fromLatin1(code));
        EXPECT_EQ(s->CACCI1Exit(), passes);
        EXPECT_EQ(t.prompt.messages(), passes ? QStringList() : QStringList{message});
        EXPECT_EQ(s->focusWidget(), passes ? static_cast<QWidget*>(s->PARIVA) : s->CACCI1);
    }
}

TEST(CompanyScreen, FieldRulesWhenEachFieldIsLeft)
{
    struct Case {
        const char* name;
        // Points to the member that holds the edit, not to an edit, so one row can be applied to
        // the new dialog built for its case.
        QLineEdit* TFDATIAZIENDA::*field;
        // The exit handler's answer: true lets the user leave the field, false means the handler
        // has also taken the focus back.
        bool (TFDATIAZIENDA::*exit)();
        QString typed;
        bool passes;
        // Empty when no message is expected. A message does not imply a refusal, so it is listed
        // apart from passes.
        QString message;
        QString shown; // the field's text afterwards (empty: as typed)
    };
    const QString name = QStringLiteral("DIGITARE ALMENO UN CARATTERE");
    const QString vat = QStringLiteral("ATTENZIONE PARTITA I.V.A. ERRATA");
    const QString meter = QStringLiteral("DIGITA: C per Contalitri, E per misuratore Energetico");
    const QString regime = QStringLiteral("DIGITA: A per Assolta, S per Sospesa");
    // The rules differ in strength. A wrong PARIVA warns but lets the user go on, so its rows pair
    // a message with true, while the name, the meter kind and the regime refuse and hold the
    // focus. An empty PARIVA is accepted silently, but an empty meter kind or regime is refused.
    // "(birra)" fails because its first character is neither a digit nor a letter that can be
    // raised.
    const Case cases[] = {
        {"name", &TFDATIAZIENDA::DENOM1, &TFDATIAZIENDA::DENOM1Exit, QStringLiteral("  birrificio nuovo "), true, {},
         QStringLiteral("Birrificio nuovo ")},
        {"empty name", &TFDATIAZIENDA::DENOM1, &TFDATIAZIENDA::DENOM1Exit, QStringLiteral("   "), false, name, {}},
        {"name of signs", &TFDATIAZIENDA::DENOM1, &TFDATIAZIENDA::DENOM1Exit, QStringLiteral("(birra)"), false, name, {}},
        {"valid vat", &TFDATIAZIENDA::PARIVA, &TFDATIAZIENDA::PARIVAExit, QStringLiteral("01234567897"), true, {}, {}},
        {"vat of 10 digits", &TFDATIAZIENDA::PARIVA, &TFDATIAZIENDA::PARIVAExit, QStringLiteral("1234567890"), true, vat, {}},
        {"vat with a letter", &TFDATIAZIENDA::PARIVA, &TFDATIAZIENDA::PARIVAExit, QStringLiteral("1234567890A"), true, vat, {}},
        {"vat wrong digit", &TFDATIAZIENDA::PARIVA, &TFDATIAZIENDA::PARIVAExit, QStringLiteral("12345678904"), true, vat, {}},
        {"no vat", &TFDATIAZIENDA::PARIVA, &TFDATIAZIENDA::PARIVAExit, QString(), true, {}, {}},
        {"counter", &TFDATIAZIENDA::CAUESO, &TFDATIAZIENDA::CAUESOExit, QStringLiteral("C"), true, {}, {}},
        {"energy", &TFDATIAZIENDA::CAUESO, &TFDATIAZIENDA::CAUESOExit, QStringLiteral("E"), true, {}, {}},
        {"other meter", &TFDATIAZIENDA::CAUESO, &TFDATIAZIENDA::CAUESOExit, QStringLiteral("A"), false, meter, {}},
        {"no meter", &TFDATIAZIENDA::CAUESO, &TFDATIAZIENDA::CAUESOExit, QString(), false, meter, {}},
        {"paid", &TFDATIAZIENDA::TIPOIN, &TFDATIAZIENDA::TIPOINExit, QStringLiteral("A"), true, {}, {}},
        {"suspended", &TFDATIAZIENDA::TIPOIN, &TFDATIAZIENDA::TIPOINExit, QStringLiteral("S"), true, {}, {}},
        {"other regime", &TFDATIAZIENDA::TIPOIN, &TFDATIAZIENDA::TIPOINExit, QStringLiteral("C"), false, regime, {}},
        {"no regime", &TFDATIAZIENDA::TIPOIN, &TFDATIAZIENDA::TIPOINExit, QString(), false, regime, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        CompanyScreen s(t);
        QLineEdit* field = (*s.screen).*c.field;
        // CODUTE is not among the fields in the table, so it shows clearly whether the focus
        // stayed or was pulled back.
        s->CODUTE->setFocus();
        field->setText(c.typed);
        EXPECT_EQ(((*s.screen).*c.exit)(), c.passes);
        EXPECT_EQ(t.prompt.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(s->focusWidget(), c.passes ? static_cast<QWidget*>(s->CODUTE) : field);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(field->text(), c.shown);
        }
    }
}

TEST(CompanyScreen, TheUserCodeIsFourCapitalLettersOrDigitsOrNoneYet)
{
    const QString refused =
        QStringLiteral("CODICE UTENTE DEL SERVIZIO TELEMATICO ERRATO: DEVONO ESSERE 4 LETTERE MAIUSCOLE O CIFRE");
    const std::pair<const char*, bool> cases[] = {
        {"QX12", true}, {"ABCD", true}, {"0000", true}, {"", true}, // none assigned yet
        {"ABC", false}, {"AB D", false}, {"AB-D", false}, {"abcd", false}, {"ÀBCD", false},
    };
    for (const auto& [code, passes] : cases) {
        SCOPED_TRACE(code);
        TestContext t;
        CompanyScreen s(t);
        // Taken once the dialog is open, so that a later difference can only come from the exit or
        // the confirmation.
        const std::string before = readBytes(companyFile(t));
        s->INDIR2->setFocus();
        // Decoded as UTF-8 because one case begins with an accented capital, which must be refused
        // although it is a letter.
        s->CODUTE->setText(QString::fromUtf8(code));
        EXPECT_EQ(s->CODUTEExit(), passes);
        EXPECT_EQ(t.prompt.messages(), passes ? QStringList() : QStringList{refused});
        EXPECT_EQ(s->focusWidget(), passes ? static_cast<QWidget*>(s->INDIR2) : s->CODUTE);

        // Nor can the confirmation store it.
        t.prompt.clear();
        // The click is called without BCONFEnter before it, so it must run the checks by itself.
        s->BCONFClick();
        if (!passes) {
            EXPECT_EQ(t.prompt.messages(), QStringList{refused});
        } else {
            EXPECT_FALSE(t.prompt.messages().contains(refused)); // the precondition check may speak
        }
        EXPECT_EQ(s->isVisible(), !passes);
        if (passes) {
            EXPECT_EQ(storedCompany(t).CODUTE.toQString().trimmed(), QString::fromUtf8(code));
        } else {
            // Comparing the whole file also catches a change in a field that this test does not
            // look at.
            EXPECT_EQ(readBytes(companyFile(t)), before);
        }
    }
}

// Three characters typed and the field left with Enter: the message is a real modal box shown from
// the focus change, and the user is back in the field with nothing saved.
TEST(CompanyScreen, AThreeCharacterUserCodeIsRefusedWhereItIsTyped)
{
    TestContext t;
    CompanyScreen s(t);
    const std::string before = readBytes(companyFile(t));
    // Key events and QApplication::focusWidget() depend on an active window, so the dialog must be
    // made active before anything is typed.
    testing_support::ShowActive(s.screen.get());
    // From here on a message opens a true modal box, which is closed for the test and counted, so
    // the nested event loop and its focus changes take part.
    testing_support::RealMessageBoxes boxes(t.prompt);
    ASSERT_TRUE(testing_support::TypeOver(s->CODUTE, QStringLiteral("ab1")));
    // The field raises letters as they are typed, so the refusal that follows is about the length
    // of three and not about small letters.
    EXPECT_EQ(s->CODUTE->text(), QStringLiteral("AB1"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes through Qt instead of a direct call to CODUTEExit, so the check runs from the
    // focus change that Enter causes.
    QApplication::sendEvent(s->CODUTE, &enter);
    testing_support::RealMessageBoxes::settle();
    // Exactly one box: giving the focus back while the first message is up must not start the
    // check a second time.
    EXPECT_EQ(boxes.closed(), 1);
    EXPECT_EQ(t.prompt.messages(),
              QStringList{QStringLiteral("CODICE UTENTE DEL SERVIZIO TELEMATICO ERRATO: DEVONO ESSERE 4 LETTERE MAIUSCOLE O CIFRE")});
    EXPECT_EQ(QApplication::focusWidget(), s->CODUTE);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(readBytes(companyFile(t)), before);
}

TEST(CompanyScreen, AValidPersonalFiscalCodeGivesTheUserNameWhenThereIsNone)
{
    struct Case {
        const char* code;
        const char* userName;
        const char* userNameAfter;
        bool message;
    };
    // Only a text of 16 characters is judged as a personal code. When it is valid and the user
    // name is empty, the name becomes the code followed by -001. The codes of 11 characters pass
    // without a message and fill in nothing.
    const Case cases[] = {
        {"RSSMRA85T10A562S", "", "RSSMRA85T10A562S-001", false},
        {"RSSMRA85T10A562S", "UTENTE7", "UTENTE7", false},     // a name already there stays
        {"RSSMRA85T10A562T", "", "", true},                     // wrong check character
        {"12345678903", "", "", false},                         // a company's code: not judged
        {"RSSMRA85T10", "", "", false},
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TestContext t;
        CompanyScreen s(t);
        s->CODFIS->setText(QString::fromLatin1(c.code));
        // The stored record already has a user name, so it must be overwritten here, with an empty
        // text in the rows that expect a new name or none.
        s->INDIR2->setText(QString::fromLatin1(c.userName));
        // True for the wrong check character as well: this rule warns but does not hold the user
        // in the field.
        EXPECT_TRUE(s->CODFISExit());
        EXPECT_EQ(s->INDIR2->text(), QString::fromLatin1(c.userNameAfter));
        EXPECT_EQ(t.prompt.messages(),
                  c.message ? QStringList{QStringLiteral("ATTENZIONE CODICE FISCALE ERRATO")} : QStringList());
    }
}

TEST(CompanyScreen, AnUnknownOfficeOpensThePickList)
{
    // 2 is the number of the second office; -1 stands for a list closed without a choice.
    for (const int pick : {2, -1}) {
        SCOPED_TRACE(pick);
        TestContext t;
        CompanyScreen s(t);
        // The action runs in place of the list screen. The handler must have set TableName before
        // opening it and reads ListChoice after it closes, which is how the two screens exchange
        // data.
        t.screens.actions["TFLISTVIEW"] = [&t, pick] {
            EXPECT_EQ(t.ctx.TableName, QStringLiteral("TA03"));
            t.ctx.ListChoice = pick;
        };
        s->CODUTE->setFocus();
        s->UFFDO1->setText(QStringLiteral("IT999999"));
        // False even when an office was picked: the user returns to the field with the new code in
        // it, and leaving it again confirms the code.
        EXPECT_FALSE(s->UFFDO1Exit());
        EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFLISTVIEW")});
        EXPECT_EQ(s->focusWidget(), s->UFFDO1);
        if (pick > 0) {
            EXPECT_EQ(s->UFFDO1->text(), QStringLiteral("IT301000"));
        } else {
            // Without a choice the typed code is kept so it can be corrected, and the description
            // says that it is not valid.
            EXPECT_EQ(s->UFFDO1->text(), QStringLiteral("IT999999"));
            EXPECT_EQ(s->DUFFDOG->text(), QStringLiteral("CODICE NON VALIDO"));
        }
        // Left again, the office is looked up.
        if (pick > 0) {
            EXPECT_TRUE(s->UFFDO1Exit());
            EXPECT_EQ(s->DUFFDOG->text(), QStringLiteral("UFFICIO DELLE DOGANE DI VENEZIA"));
        }
        // An unknown office is answered with the list and the description, not with a message.
        EXPECT_TRUE(t.prompt.shown().empty());
    }
}

TEST(CompanyScreen, AKnownOfficeShowsItsDescription)
{
    TestContext t;
    CompanyScreen s(t);
    s->UFFDO1->setText(QStringLiteral("IT301000"));
    EXPECT_TRUE(s->UFFDO1Exit());
    EXPECT_EQ(s->DUFFDOG->text(), QStringLiteral("UFFICIO DELLE DOGANE DI VENEZIA"));
    EXPECT_TRUE(t.screens.shown.isEmpty());
}

TEST(CompanyScreen, TheDotButtonsPickOrCreateAnOffice)
{
    TestContext t;
    CompanyScreen s(t);
    t.screens.actions["TFLISTVIEW"] = [&t] { t.ctx.ListChoice = 2; };
    // Unlike leaving the field, the button fills in the code and its description in one step.
    s->BUFFDOG->click();
    EXPECT_EQ(s->UFFDO1->text(), QStringLiteral("IT301000"));
    EXPECT_EQ(s->DUFFDOG->text(), QStringLiteral("UFFICIO DELLE DOGANE DI VENEZIA"));

    // The editor in pick mode leaves what it saved in `EditTableRecord`.
    t.screens.actions["TFCODICI"] = [&t] {
        EXPECT_TRUE(t.ctx.PickMode);
        EXPECT_EQ(t.ctx.TableName, QStringLiteral("TA03"));
        // Given with trailing blanks, as in a padded record, to check that the field receives the
        // code without them.
        t.ctx.EditTableRecord.ST1250[0] = "IT999000  ";
        t.ctx.EditTableRecord.ST1250[1] = "UFFICIO NUOVO";
    };
    s->BNUFFDOG->click();
    EXPECT_EQ(s->UFFDO1->text(), QStringLiteral("IT999000"));
    EXPECT_EQ(s->DUFFDOG->text(), QStringLiteral("UFFICIO NUOVO"));
    // PickMode is on only while the editor is open. It belongs to the shared context, so the
    // handler has to switch it off again.
    EXPECT_FALSE(t.ctx.PickMode);

    // An editor closed without saving leaves the office as it was, whatever an earlier use left.
    t.screens.actions["TFCODICI"] = [] {};
    s->BNUFFDOG->click();
    EXPECT_EQ(s->UFFDO1->text(), QStringLiteral("IT999000"));
    EXPECT_EQ(t.screens.shown,
              (QStringList{QStringLiteral("TFLISTVIEW"), QStringLiteral("TFCODICI"), QStringLiteral("TFCODICI")}));
}

// An office not yet in the table: Enter opens the (empty) list, Esc there brings the clerk back, and
// Tab from the office reaches the two "..." buttons without opening the list again; Enter on the
// second adds the office, which fills the field. Enter from the office passes over the buttons.
TEST(CompanyScreen, TheButtonThatAddsAnOfficeIsReachedByTab)
{
    TestContext t;
    CompanyScreen s(t);
    // Tab order and key presses only work on an active window, so this test cannot use the plain
    // show() of the helper alone.
    testing_support::ShowActive(s.screen.get());
    t.screens.actions["TFCODICI"] = [&t] {
        t.ctx.EditTableRecord.ST1250[0] = "IT999000  ";
        t.ctx.EditTableRecord.ST1250[1] = "UFFICIO NUOVO";
    };
    s->UFFDO1->setFocus(Qt::OtherFocusReason);
    // The \r acts as Enter. No action is set for the list, so it opens and closes with nothing
    // chosen.
    ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("it999000\r")));
    EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFLISTVIEW")});
    ASSERT_EQ(QApplication::focusWidget(), s->UFFDO1);
    // The code in the field is still unknown here, yet Tab must get past the office rule;
    // otherwise the list would open each time and the buttons could not be reached from the
    // keyboard.
    ASSERT_TRUE(testing_support::PressKey(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), s->BUFFDOG);
    ASSERT_TRUE(testing_support::PressKey(Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), s->BNUFFDOG);
    EXPECT_EQ(t.screens.shown, QStringList{QStringLiteral("TFLISTVIEW")});
    ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("\r")));
    EXPECT_EQ(t.screens.shown, (QStringList{QStringLiteral("TFLISTVIEW"), QStringLiteral("TFCODICI")}));
    EXPECT_EQ(s->UFFDO1->text(), QStringLiteral("IT999000"));
    EXPECT_EQ(s->DUFFDOG->text(), QStringLiteral("UFFICIO NUOVO"));
    // After the editor closes the focus is back on the office field, so the next Enter is judged
    // by the office rule.
    ASSERT_EQ(QApplication::focusWidget(), s->UFFDO1);
    // A known office: Enter goes on to the meter kind.
    s->UFFDO1->setText(QStringLiteral("IT301000"));
    ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("\r")));
    EXPECT_EQ(QApplication::focusWidget(), s->CAUESO);
}

TEST(CompanyScreen, SavingKeepsWhatOtherScreensOwnAndProtectsThePassword)
{
    TestContext t;
    CompanyScreen s(t);
    s->DENOM1->setText(QStringLiteral("birrificio del Ponte"));
    s->INDIR1->setText(QStringLiteral("  piazza Grande 1"));
    s->CAUESO->setText(QStringLiteral("E"));
    s->TIPOIN->setText(QStringLiteral("S"));
    // No exit handler was called for the edited fields, so the confirmation itself must raise the
    // first letters and drop the leading blanks of the address.
    s->BCONFClick();

    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->result(), QDialog::Accepted);
    const UserRecord stored = storedCompany(t);
    // The saved name may end with the blank that CapitalisedText adds; storedCompany has trimmed
    // it.
    EXPECT_EQ(stored.DENOM1, "Birrificio del Ponte");
    EXPECT_EQ(stored.INDIR1, "Piazza Grande 1");
    EXPECT_EQ(stored.CAUESO, "E");
    EXPECT_EQ(stored.TIPOIN, "S");
    // The password, its date, the page address and the user name were not touched, so they must
    // come back from the save exactly as company() set them.
    EXPECT_EQ(stored.CITTA2, "Luppolo#2024");
    EXPECT_EQ(stored.C_A_P2, "01/02/2024");
    EXPECT_EQ(stored.DENOM2.toQString() + stored.DENOM2Tail.toQString(), kPageHead + kPageTail);
    // The two sizes guard the check above: only a head of exactly 100 characters fills DENOM2 and
    // makes the 17 that follow depend on DENOM2Tail.
    ASSERT_EQ(kPageHead.size(), 100);
    ASSERT_EQ(kPageTail.size(), 17);
    EXPECT_EQ(stored.INDIR2, "RSSMRA85T10A562S-001");
    EXPECT_EQ(stored.UFFDO1, "IT271000");

    const std::string bytes = readBytes(companyFile(t));
    // The record has a fixed size, so a save must neither lengthen nor shorten the file.
    EXPECT_EQ(bytes.size(), UserRecord::size);
    // Searches the raw bytes, because reading through ReadUserFile would open the password and
    // hide a copy stored in clear.
    EXPECT_EQ(bytes.find("Luppolo#2024"), std::string::npos);

    // The precondition check ran on the new data.
    EXPECT_EQ(t.ctx.CompanyData.DENOM1, "Birrificio del Ponte");
    // The stored record had C for the meter; the save above changed it to E, and the shared
    // context must follow without a restart.
    EXPECT_TRUE(t.ctx.EnergyMeter);
}

TEST(CompanyScreen, ConfirmingStopsAtAWrongCodeNameOrOffice)
{
    struct Case {
        const char* name;
        QLineEdit* TFDATIAZIENDA::*field;
        QString typed;
        QStringList messages;
    };
    // The office row expects no message: at confirmation the focus on the office field is the only
    // sign of the refusal.
    const Case cases[] = {
        {"excise code", &TFDATIAZIENDA::CACCI1, QStringLiteral("IT00MIB00123Z"),
         {QStringLiteral("ATTENZIONE CODICE D'ACCISA ERRATO")}},
        {"name", &TFDATIAZIENDA::DENOM1, QString(), {QStringLiteral("DIGITARE ALMENO UN CARATTERE")}},
        {"office", &TFDATIAZIENDA::UFFDO1, QStringLiteral("IT000000"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        CompanyScreen s(t);
        const std::string before = readBytes(companyFile(t));
        QLineEdit* field = (*s.screen).*c.field;
        field->setText(c.typed);

        // Reaching the button sends the user back; the click Qt delivers after it does nothing.
        EXPECT_FALSE(s->BCONFEnter());
        EXPECT_EQ(s->focusWidget(), field);
        // The refused BCONFEnter cancels just this one click, so the user sees one message and not
        // two for the same action.
        s->BCONFClick();
        EXPECT_EQ(t.prompt.messages(), c.messages);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(readBytes(companyFile(t)), before);

        // A click on its own runs the same checks.
        t.prompt.clear();
        // That cancellation is used up, so this click runs the checks anew and gives the message
        // again.
        s->BCONFClick();
        EXPECT_EQ(t.prompt.messages(), c.messages);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(readBytes(companyFile(t)), before);
        // An unknown office opens the pick list when its field is left, but the confirmation must
        // not open it.
        EXPECT_TRUE(t.screens.shown.isEmpty());
    }
}

TEST(CompanyScreen, APasswordSealedWithAnotherKeyIsKeptUnlessANewOneIsTyped)
{
    std::array<unsigned char, SecretKey::kLength> otherBytes{};
    // Any bytes that differ from the context's key would do; the test needs only two keys that
    // cannot open each other's password.
    otherBytes.fill(0x5a);
    const SecretKey otherKey = SecretKey::FromBytes(otherBytes);

    for (const QString& typed : {QString(), QStringLiteral("NuovaChiave9")}) {
        SCOPED_TRACE(typed.toStdString());
        TestContext t;
        writeOffices(t);
        // Written directly because writeCompany would seal the password with the context's key.
        // For the same reason the CompanyScreen helper is not used here.
        WriteUserFile(companyFile(t), company(), otherKey);
        // The 51 bytes from offset 502 are the place of the sealed password in the record. They
        // are kept so that the save can be compared with them byte for byte.
        const std::string sealed = readBytes(companyFile(t)).substr(502, 51);

        TFDATIAZIENDA screen(t.ctx);
        screen.show();
        // A password that cannot be opened is shown as empty. On confirming, an empty field must
        // therefore mean keep the sealed bytes, not store an empty password.
        EXPECT_TRUE(screen.CITTA2->text().isEmpty());
        screen.DENOM1->setText(QStringLiteral("Birrificio Nuovo"));
        screen.CITTA2->setText(typed);
        screen.BCONFClick();
        ASSERT_FALSE(screen.isVisible());

        const std::string bytes = readBytes(companyFile(t));
        std::optional<LoadedUserRecord> mine = ReadUserFile(companyFile(t), t.ctx.secretKey());
        ASSERT_TRUE(mine.has_value());
        TrimUserRecord(mine->record);
        // Only the password depends on the key; the other fields can be read and saved with either
        // one.
        EXPECT_EQ(mine->record.DENOM1, "Birrificio Nuovo");
        if (typed.isEmpty()) {
            EXPECT_EQ(bytes.substr(502, 51), sealed);
            // The kept bytes must also still open with the key that sealed them, which shows that
            // the password has not been lost.
            std::optional<LoadedUserRecord> theirs = ReadUserFile(companyFile(t), otherKey);
            ASSERT_TRUE(theirs.has_value());
            EXPECT_EQ(theirs->record.CITTA2, "Luppolo#2024");
        } else {
            // Typing a new password seals it with the context's key, so from then on the file can
            // be read in full.
            EXPECT_FALSE(mine->passwordUnreadable);
            EXPECT_EQ(mine->record.CITTA2, "NuovaChiave9");
            EXPECT_EQ(bytes.find("NuovaChiave9"), std::string::npos);
        }
    }
}

TEST(CompanyScreens, AMissingCompanyFileClosesEitherScreenAtOnce)
{
    TestContext t;
    // Created without the helper, which would write the company file whose absence is tested here.
    TFDATIAZIENDA company(t.ctx);
    TFCAMBIAPSW password(t.ctx);
    for (QDialog* screen : {static_cast<QDialog*>(&company), static_cast<QDialog*>(&password)}) {
        SCOPED_TRACE(screen->objectName().toStdString());
        screen->show();
        // Runs the pending events before looking, so that a close queued while the dialog was
        // being shown has taken place.
        QApplication::processEvents();
        EXPECT_FALSE(screen->isVisible());
        EXPECT_EQ(screen->result(), QDialog::Rejected);
    }
    // Closing must not leave behind a new, empty company file.
    EXPECT_FALSE(std::filesystem::exists(companyFile(t)));
    EXPECT_TRUE(t.prompt.shown().empty());
}

// ---- The password screen ------------------------------------------------------------------

TEST(PasswordAge, NinetyDaysWithAWarningInTheLastTen)
{
    TestContext t;
    struct Case {
        QString registered;
        tables::PasswordAgeLabel label;
        long long daysLeft;
    };
    using L = tables::PasswordAgeLabel;
    // Days left are 90 minus the age. An age of 80 leaves 10 and is still InTime, 81 leaves 9 and
    // becomes Near, and 90 leaves 0 but is not yet Expired; that starts at 91. A date that does
    // not exist, or a text that is no date, counts as Expired.
    const Case cases[] = {
        {daysAgo(t, 0), L::InTime, 90},  {daysAgo(t, 10), L::InTime, 80}, {daysAgo(t, 80), L::InTime, 10},
        {daysAgo(t, 81), L::Near, 9},    {daysAgo(t, 85), L::Near, 5},     {daysAgo(t, 90), L::Near, 0},
        {daysAgo(t, 91), L::Expired, 0}, {daysAgo(t, 400), L::Expired, 0},
        {QStringLiteral("31/02/2024"), L::Expired, 0}, {QStringLiteral("mai"), L::Expired, 0}, {QString(), L::Expired, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registered.toStdString());
        const tables::PasswordAge age = tables::PasswordAgeOn(c.registered, t.ctx.today());
        EXPECT_EQ(age.label, c.label);
        // For an expired password the number of days has no use, so the 0 in those rows is not
        // compared.
        if (c.label != L::Expired) {
            EXPECT_EQ(age.daysLeft, c.daysLeft);
        }
    }
}

TEST(PasswordScreen, ShowsTheStoredPasswordAgeAndTodayForTheNewOne)
{
    struct Case {
        int daysAgo; // -1: not a date
        QLabel* TFCAMBIAPSW::*label;
        QString text;
    };
    const Case cases[] = {
        {85, &TFCAMBIAPSW::LQUASI, QStringLiteral("La password scadrà tra 5 giorni")},
        {10, &TFCAMBIAPSW::LTEMPO, QStringLiteral("La password scadrà tra 80 giorni")},
        {91, &TFCAMBIAPSW::LSCADUTA, QStringLiteral("La Password è SCADUTA")},
        {-1, &TFCAMBIAPSW::LSCADUTA, QStringLiteral("La Password è SCADUTA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daysAgo);
        TestContext t;
        UserRecord u = company();
        // The stored date is set before the file is written, because the dialog works out the age
        // from the file when it is shown.
        u.C_A_P2.setQString(c.daysAgo < 0 ? QStringLiteral("--/--/----") : daysAgo(t, c.daysAgo));
        writeCompany(t, u);
        TFCAMBIAPSW screen(t.ctx);
        screen.show();

        QLabel* shown = screen.*c.label;
        // One label of the three must be visible, so the other two are checked as well. isHidden()
        // tells whether a label itself was hidden, apart from the state of its window.
        for (QLabel* label : {screen.LTEMPO, screen.LQUASI, screen.LSCADUTA})
            EXPECT_EQ(label->isHidden(), label != shown) << label->objectName().toStdString();
        EXPECT_EQ(shown->text(), c.text);
        // The address is kept in two fields of the record but edited as one text, so the dialog
        // must join them.
        EXPECT_EQ(screen.DENOM2->text(), kPageHead + kPageTail);
        EXPECT_EQ(screen.INDIR2->text(), QStringLiteral("RSSMRA85T10A562S-001"));
        EXPECT_EQ(screen.OLDC_A_P2->text(), u.C_A_P2.toQString());
        EXPECT_EQ(screen.OLDCITTA2->echoMode(), QLineEdit::Password);
        EXPECT_EQ(screen.CITTA2->echoMode(), QLineEdit::Password);
        // The new password starts empty while its date is already filled with today, so a normal
        // change needs only the password.
        EXPECT_TRUE(screen.CITTA2->text().isEmpty());
        EXPECT_EQ(screen.C_A_P2->text(), QStringLiteral("15/03/2024"));
        EXPECT_EQ(screen.focusWidget(), screen.CITTA2);
    }
}

TEST(PasswordScreen, ANewPasswordIsStoredProtectedWithItsDateAndTheAddress)
{
    const QString shortWarning = QStringLiteral("Attenzione: la nuova password ha meno di 8 caratteri");
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("Abc1234"), true},       // 7 characters: a warning, stored all the same
        {QStringLiteral(" Abc12345 "), false},   // 8 once trimmed
    };
    for (const auto& [typed, warned] : cases) {
        SCOPED_TRACE(typed.toStdString());
        TestContext t;
        writeCompany(t, company());
        TFCAMBIAPSW screen(t.ctx);
        screen.show();
        // Changes the hundredth character, the last one that fits in DENOM2: 99 + 1 + 17 is still
        // 117. A split one place off would show in the two stored parts.
        const QString address = kPageHead.left(99) + QStringLiteral("X") + kPageTail; // still 117
        screen.DENOM2->setText(address);
        screen.CITTA2->setText(typed);
        // One day before the date filled in on showing, so the stored value must come from the
        // field and not from the clock.
        screen.C_A_P2->setText(QStringLiteral("14/03/2024"));

        // Reaching the button warns; the click that follows saves without warning again.
        EXPECT_TRUE(screen.BCONFEnter());
        screen.BCONFClick();
        EXPECT_EQ(t.prompt.messages(), warned ? QStringList{shortWarning} : QStringList());
        EXPECT_FALSE(screen.isVisible());

        const UserRecord stored = storedCompany(t);
        EXPECT_EQ(stored.CITTA2.toQString(), typed.trimmed());
        EXPECT_EQ(stored.C_A_P2, "14/03/2024");
        EXPECT_EQ(stored.DENOM2.toQString(), address.left(100));
        EXPECT_EQ(stored.DENOM2Tail.toQString(), kPageTail);
        EXPECT_EQ(stored.DENOM1, "Birrificio della Quercia");
        EXPECT_EQ(stored.UFFDO1, "IT271000");
        // The search uses the trimmed text, since that is the form in which the password is
        // stored.
        EXPECT_EQ(readBytes(companyFile(t)).find(typed.trimmed().toStdString()), std::string::npos);
    }
}

TEST(PasswordScreen, ADateThatIsNotADateKeepsTheFocusAndSavesNothing)
{
    TestContext t;
    writeCompany(t, company());
    const std::string before = readBytes(companyFile(t));
    TFCAMBIAPSW screen(t.ctx);
    screen.show();
    // With a good new password in place, only the date can stop the confirmation.
    screen.CITTA2->setText(QStringLiteral("Segreta#77"));
    // The first has the right shape but names a day that February does not have; the second is
    // what an unfilled date mask leaves.
    for (const QString& typed : {QStringLiteral("31/02/2024"), QStringLiteral("  /  /    ")}) {
        SCOPED_TRACE(typed.toStdString());
        screen.BWEB->setFocus();
        screen.C_A_P2->setText(typed);
        EXPECT_FALSE(screen.C_A_P2Exit());
        EXPECT_EQ(screen.focusWidget(), screen.C_A_P2);
        // Called after a refused exit, the click must check the date again and leave the file
        // alone.
        screen.BCONFClick();
        EXPECT_TRUE(screen.isVisible());
        EXPECT_EQ(readBytes(companyFile(t)), before);
    }
    screen.C_A_P2->setText(QStringLiteral("01/03/2024"));
    EXPECT_TRUE(screen.C_A_P2Exit());
    // A wrong date is answered by the focus alone, so no message is expected at any step.
    EXPECT_TRUE(t.prompt.shown().empty());
}

TEST(PasswordScreen, TheSiteButtonOpensOnlyAWebAddress)
{
    // Only http and https addresses reach the launcher, after blanks around them are removed.
    // Other schemes, a path with a drive letter and an empty text must open nothing, because the
    // address is free text that the user can edit.
    const std::pair<QString, bool> cases[] = {
        {kPageHead + kPageTail, true},
        {QStringLiteral("  http://dogane.example/cambio  "), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("C:\\Windows\\System32\\cmd.exe"), false},
        {QString(), false},
    };
    for (const auto& [address, opened] : cases) {
        SCOPED_TRACE(address.toStdString());
        TestContext t;
        writeCompany(t, company());
        TFCAMBIAPSW screen(t.ctx);
        screen.show();
        screen.DENOM2->setText(address);
        screen.BWEB->click();
        // Stops this test on a wrong count, because the next check takes the first element of the
        // list.
        ASSERT_EQ(t.launcher.urls().size(), opened ? 1U : 0U);
        if (opened) {
            EXPECT_EQ(t.launcher.urls()[0].toString(), address.trimmed());
        }
        // An address that is not a web page must not be run as a program either.
        EXPECT_TRUE(t.launcher.programs().empty());
    }
}

TEST(PasswordScreen, ConfirmingWithoutANewPasswordKeepsTheStoredOneAndItsDate)
{
    const QString refused = QStringLiteral("Digitare la nuova password: quella memorizzata resta invariata");
    for (const QString& typed : {QString(), QStringLiteral("    ")}) {
        SCOPED_TRACE(typed.toStdString());
        TestContext t;
        writeCompany(t, company());
        const std::string before = readBytes(companyFile(t));
        TFCAMBIAPSW screen(t.ctx);
        screen.show();
        screen.CITTA2->setText(typed);
        EXPECT_FALSE(screen.BCONFEnter());
        EXPECT_EQ(screen.focusWidget(), screen.CITTA2);
        // BCONFEnter gave the first message and this click is the one it cancels, so it adds
        // nothing. The next click checks again and gives the second, which makes the two messages
        // expected below.
        screen.BCONFClick(); // the click that follows the refused check
        screen.BCONFClick(); // and one more, as from the keyboard
        EXPECT_TRUE(screen.isVisible());
        EXPECT_EQ(readBytes(companyFile(t)), before);
        EXPECT_EQ(t.prompt.messages(), QStringList(2, refused));
        EXPECT_EQ(storedCompany(t).CITTA2, "Luppolo#2024");
        EXPECT_EQ(storedCompany(t).C_A_P2, "01/02/2024");
    }
}

TEST(PasswordScreen, ReachingConfirmWithoutANewPasswordShowsARealMessageAndReturnsToThePassword)
{
    TestContext t;
    writeCompany(t, company());
    const std::string before = readBytes(companyFile(t));
    TFCAMBIAPSW screen(t.ctx);
    screen.show();
    screen.activateWindow();
    QApplication::setActiveWindow(&screen);
    testing_support::RealMessageBoxes boxes(t.prompt);
    // Gives the focus a starting point whose own rule passes: the date was filled with today on
    // showing, so the only message can come from the button.
    screen.C_A_P2->setFocus();
    // Moving the focus here runs the check through Qt, the way a user tabbing to the button would
    // trigger it.
    screen.BCONF->setFocus();
    testing_support::RealMessageBoxes::settle();
    // One box only, although the message and the return to CITTA2 both move the focus while the
    // check is running.
    EXPECT_EQ(boxes.closed(), 1);
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), screen.CITTA2);
    EXPECT_EQ(readBytes(companyFile(t)), before);
}

TEST(PasswordScreen, TheSiteButtonSaysWhenThereIsNoAddressToOpen)
{
    // Without the customs telematic host the address is never made: the empty field and the
    // button both name the setting that is missing.
    const QString notSet = QStringLiteral("L'indirizzo della pagina CAMBIO PASSWORD non è configurato");
    const QString noHost = QStringLiteral("manca l'impostazione CustomsTelematicHost della sezione [Indirizzi] in ");
    struct Case {
        QString address;
        const char* host;
        QString said; // the file's path follows a message about the host
    };
    // Blanks count as no address. The host is named only when it is missing and there is no
    // address; with the host set, the message stops at the address. A text that is present but not
    // a web address is reported as such even without a host, and a proper address opens with no
    // message.
    const Case cases[] = {
        {QString(), "", notSet + QStringLiteral(": ") + noHost},
        {QStringLiteral("   "), "", notSet + QStringLiteral(": ") + noHost},
        {QString(), "telematico.example", notSet},
        {QStringLiteral("file:///etc/passwd"), "", QStringLiteral("L'indirizzo della pagina CAMBIO PASSWORD non è un indirizzo web")},
        {kPageHead, "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + " / " + c.host);
        TestContext t;
        // Set before the dialog is created, because its placeholder already depends on the host.
        t.ctx.Installation.CustomsTelematicHost = QString::fromLatin1(c.host);
        UserRecord u = company();
        u.DENOM2.setQString(c.address);
        // The tail must be cleared too, or its 17 characters would be joined to the case's address
        // and an empty one would not be empty.
        u.DENOM2Tail.setQString(QString());
        writeCompany(t, u);
        TFCAMBIAPSW screen(t.ctx);
        screen.show();
        const QString file = store::PathText(t.data("QUERNALDO.INI"));
        // The placeholder depends on the host alone, so it is set even in the rows where an
        // address hides it from view.
        EXPECT_EQ(screen.DENOM2->placeholderText(), *c.host ? QString() : noHost + file);
        screen.BWEB->click();
        // The path of the settings file belongs to this case's own context, so it cannot stand in
        // the table and is added here to the texts that end by naming the setting.
        const QString said = c.said.endsWith(noHost) ? c.said + file : c.said;
        EXPECT_EQ(t.prompt.messages(), said.isEmpty() ? QStringList() : QStringList{said});
    }
}
