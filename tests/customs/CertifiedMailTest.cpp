/*
 * Checks the certified-mail code below the screens, from a stored account and a chosen movement to
 * the message a server receives. PrepareLetterMail works out attachment, subject and body template
 * from the letter kind, the company and the movement; SendLetterMail sends the message, reports
 * through the prompt and stamps the register for an advance communication. Message building, RTF
 * templates, the account file and the letter are first checked on their own, then the whole path
 * runs against a local SMTP server, or a recorder where nothing may go out. The context has to be
 * filled before PrepareLetterMail is called, because the letter is worked out from it then.
 */
#include "customs/CertifiedMail.h"
#include "customs/MimeMessage.h"
#include "customs/PecAccount.h"
#include "customs/RtfTemplates.h"
#include "platform/CurlSmtpSender.h"
#include "platform/ReceivedMail.h"
#include "store/Dates.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/LocalSmtpServer.h"
#include "support/TestContext.h"
#include "MailTestSupport.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <filesystem>

using namespace customs;
using namespace mail_test;
using testing_support::day;
using testing_support::LocalSmtpServer;
using testing_support::movement;
using testing_support::readBytes;
using testing_support::readRegister;
using testing_support::TestContext;
using testing_support::writeBytes;
using testing_support::writeRegister;
namespace fs = std::filesystem;

namespace {

// The excise code and the regime are parameters because the wording of the subject depends on
// both.
void setCompany(TestContext& t, const char* exciseCode, const char* regime = "A")
{
    store::InitUserRecord(t.ctx.CompanyData);
    t.ctx.CompanyData.DENOM1 = "BIRRIFICIO DEL COLLE";
    t.ctx.CompanyData.CACCI1 = exciseCode;
    t.ctx.CompanyData.TIPOIN = regime;
}

// An advance communication handed over for sending, with its letter in place.
QByteArray handOverAdvance(TestContext& t, int number, int yearlyNumber, const char* date)
{
    // Starts from an initialised movement, so that nothing of an earlier letter stays in the
    // fields not set here.
    store::InitMovement(t.ctx.MovChosen);
    t.ctx.MovChosen.Number = number;
    t.ctx.MovChosen.NUMCTT = yearlyNumber;
    t.ctx.MovChosen.DATMOV = day(date);
    t.ctx.ModeLetter = QStringLiteral("P");
    // The content holds each byte value from 0 to 255, including zero, CR, LF and values above
    // 127. A transfer that alters one of them then shows when the received attachment is compared
    // with the returned bytes.
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 256; ++i)
        pdf.append(static_cast<char>(i));
    pdf.append("\n%%EOF\n");
    // Takes the year from a date written dd/mm/yyyy: four characters from position 6, so
    // 05/03/2025 gives 2025. A date in another form would put the PDF in the wrong folder.
    const fs::path folder = t.ctx.ProgramFolder / "PREVENTIVE" / std::string(date + 6, 4);
    fs::create_directories(folder);
    writeBytes(folder / (std::to_string(yearlyNumber) + ".PDF"), pdf.toStdString());
    return pdf;
}

// Gives an empty list when the value is missing or is not an array, so a comparison with the
// expected list fails instead of crashing.
QStringList strings(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}

// A missing key reads as an empty string, so a check that expects an empty text also passes when
// the server did not report the key.
QString text(const QJsonObject& o, const char* key)
{
    return o.value(QString::fromLatin1(key)).toString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The message

TEST(MimeMessage, ValuesThatCouldAddHeaderLinesAreRefused)
{
    struct Case {
        const char* name;
        // Changes one value of a message that is otherwise good.
        std::function<void(MailContent&)> spoil;
    };
    const Case cases[] = {
        {"subject with a line break", [](MailContent& c) { c.subject = QStringLiteral("prova\r\nBcc: altro@pec.it"); }},
        {"subject with a tab", [](MailContent& c) { c.subject = QStringLiteral("prova\tuno"); }},
        {"sender that is not an address", [](MailContent& c) { c.from = QStringLiteral("birrificio"); }},
        {"recipient with a header", [](MailContent& c) { c.to = {QStringLiteral("a@b.it\r\nBcc: x@y.it")}; }},
        {"no recipient", [](MailContent& c) { c.to.clear(); }},
        {"file name with a line break", [](MailContent& c) { c.attachmentName = QStringLiteral("a\r\n.pdf"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each row, since spoil changes it in place.
        MailContent content{kOwn, {kCustoms}, QStringLiteral("prova"), QStringLiteral("testo"), QStringLiteral("1.PDF"),
                            QByteArray("pdf"), QDateTime(QDate(2025, 3, 10), QTime(9, 15)), QStringLiteral("abc123")};
        // The untouched message has to be accepted first; only then does the refusal below prove
        // that the spoiled value caused it.
        ASSERT_TRUE(BuildMimeMessage(content).error.isEmpty());
        c.spoil(content);
        const BuiltMessage built = BuildMimeMessage(content);
        EXPECT_FALSE(built.error.isEmpty());
        // A refused message gives no text at all, so a caller cannot send a half-built one.
        EXPECT_TRUE(built.text.isEmpty());
    }
}

// A certified mail's date is part of what it proves: a mail reader must read back the instant it was
// written at, whatever the offset of the office's clock.
TEST(MimeMessage, TheDateHeaderReadsBackAsTheSameInstant)
{
    // The hour on the clock stays 06:06 and only the offset in seconds changes. The last row is 3
    // hours 30 minutes behind: 12600 seconds, written -0330, which shows that minutes are not lost
    // and the sign covers both parts.
    const std::pair<int, const char*> cases[] = {
        {0, "Fri, 18 Dec 2026 06:06:00 +0000"},
        {3600, "Fri, 18 Dec 2026 06:06:00 +0100"},
        {7200, "Fri, 18 Dec 2026 06:06:00 +0200"},
        {-5 * 3600, "Fri, 18 Dec 2026 06:06:00 -0500"},
        {-(3 * 3600 + 30 * 60), "Fri, 18 Dec 2026 06:06:00 -0330"},
    };
    for (const auto& [offset, header] : cases) {
        SCOPED_TRACE(header);
        const QDateTime written(QDate(2026, 12, 18), QTime(6, 6), QTimeZone(offset));
        const MailContent content{kOwn, {kCustoms}, QStringLiteral("prova"), QStringLiteral("testo"),
                                  QStringLiteral("1.PDF"), QByteArray("pdf"), written, QStringLiteral("abc123")};
        const BuiltMessage built = BuildMimeMessage(content);
        ASSERT_TRUE(built.error.isEmpty());
        // The date has to be the first header of the message, since the comparison starts at the
        // first byte.
        EXPECT_TRUE(built.text.startsWith("Date: " + QByteArray(header) + "\r\n")) << built.text.first(60).toStdString();
        const QDateTime read = platform::ParseReceivedMail(built.text).date;
        ASSERT_TRUE(read.isValid());
        // Compares instants and not the written hour, so a reader that ignored the offset would
        // fail on the rows other than +0000. Whole seconds are enough, as the header holds nothing
        // finer.
        EXPECT_EQ(read.toSecsSinceEpoch(), written.toSecsSinceEpoch());
    }
}

// Long subjects with accents fold into encoded words that keep every line within the limit.
TEST(MimeMessage, EncodedHeaderLinesStayShort)
{
    // Mixes accents, a dash, currency signs, Polish letters and an emoji, so characters of one to
    // four UTF-8 bytes fall near the folds.
    const QString subject = QStringLiteral("Comunicazione preventiva n. 12/2025 riferita alla produzione di birra già "
                                           "annunciata: perché l'accisa è dovuta dal 01/03/2025 — ¤ € ŁÓDŹ 😀 fine");
    // The 9 is the width of "Subject: ", which already stands on the first line and leaves less
    // room there than on the lines that follow.
    const QByteArray encoded = EncodeHeaderWords(subject, 9);
    const QList<QByteArray> lines = ("Subject: " + encoded).split('\n');
    // Without a fold the length check would look at one line only.
    ASSERT_GT(lines.size(), 1);
    // Splitting at LF leaves a CR at the end of a line, and a folded line starts with a blank;
    // trimmed() takes off both before measuring.
    for (const QByteArray& line : lines)
        EXPECT_LE(line.trimmed().size(), 76) << line.toStdString();
    // Plain ASCII that fits is returned as it is, with no encoded words.
    EXPECT_EQ(EncodeHeaderWords(QStringLiteral("solo ASCII"), 9), QByteArray("solo ASCII"));
}

// ---------------------------------------------------------------------------------------------
// Body templates

TEST(RtfTemplates, TheTextOfAWordProcessorsFileIsRead)
{
    // Font table, colour table and the groups marked with a star must leave no text behind. The
    // sample also has hexadecimal escapes, a Unicode escape with its substitute character, escaped
    // braces and a field of which only the result is visible.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1040{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}"
        "{\\f1\\fswiss Arial;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\f0\\fs20 Spett.le Ufficio delle Dogane,\\par\r\n"
        "\\par\r\n"
        "si trasmette in allegato la comunicazione \\b preventiva\\b0  n\\'b0 12: l'accisa \\'e8 gi\\'e0 "
        "calcolata (\\u8364?10).\\par\r\n"
        "Graffe \\{ e \\} e barra \\\\.\\tab Fine\\line riga\\par\r\n"
        "{\\*\\bkmkstart segno}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt collegamento}}\\par\r\n"
        "}\r\n";
    // The code 8364 becomes the euro sign and the question mark after it is dropped, because uc1
    // announces one substitute character. Line breaks in the source are not text; par and line
    // make the line feeds. The par that closes the last paragraph adds none, so the text ends at
    // "collegamento".
    EXPECT_EQ(RtfToPlainText(rtf),
              QStringLiteral("Spett.le Ufficio delle Dogane,\n\nsi trasmette in allegato la comunicazione preventiva n° 12: "
                             "l'accisa è già calcolata (€10).\nGraffe { e } e barra \\.\tFine\nriga\ncollegamento"));
}

TEST(RtfTemplates, AWrittenTemplateReadsBackAsTyped)
{
    // The second text has RTF's own special characters, a tab and characters outside the ANSI code
    // page. The third is empty and the last has blank lines at both ends, which must come back in
    // the same number.
    const QString texts[] = {
        QStringLiteral("Buongiorno,\n\nin allegato la comunicazione.\nCordiali saluti"),
        QStringLiteral("Caratteri {speciali} \\ e\ttab, accenti àèìòù, euro €, fuori codifica ŁÓDŹ e 😀"),
        QString(),
        QStringLiteral("\n\nrighe vuote prima e dopo\n\n"),
    };
    for (const QString& typed : texts) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(RtfToPlainText(PlainTextToRtf(typed)), typed);
    }
}

// ---------------------------------------------------------------------------------------------
// The account

TEST(PecAccountFile, ThePasswordIsKeptProtectedAndEveryOtherFieldIsCleared)
{
    TestContext t;
    // Leaves an older file of two records with values in fields the account does not use. Saving
    // must replace the whole file, not just overwrite the first record.
    store::ConfigRecord old;
    store::InitConfigRecord(old);
    old.ST1250[5] = "VECCHIO";
    old.INTERI[6] = 9;
    // Padded before writing and trimmed after reading, so that the comparisons below see the bare
    // values.
    store::PadConfigRecord(old);
    store::ConfigFile(PecAccountFile(t.ctx)).writeAll({old, old});

    // Port choice 2 without encryption, and the other two boxes against their starting values, so
    // a field left at its default would show.
    PecAccount saved = account(2, false);
    saved.authenticate = false;
    saved.copyToSelf = true;
    SavePecAccount(t.ctx, saved);

    // Searches the raw bytes of the file, because reading it through LoadPecAccount would give the
    // clear password back and prove nothing.
    EXPECT_EQ(readBytes(PecAccountFile(t.ctx)).find(kPassword.toStdString()), std::string::npos);
    ASSERT_EQ(store::ConfigFile(PecAccountFile(t.ctx)).count(), 1);
    store::ConfigRecord r = store::ConfigFile(PecAccountFile(t.ctx)).read(0).value();
    store::TrimConfigRecord(r);
    EXPECT_TRUE(r.ST1250[5].empty());
    EXPECT_EQ(r.INTERI[6], 0);
    EXPECT_EQ(r.ST1250[0], "localhost");
    EXPECT_EQ(r.ST1250[3], kCustoms.toStdString());
    // The order is port choice, encryption, login, copy to the own address. A swap between them
    // would still load back correctly, so the stored numbers are checked directly.
    EXPECT_EQ((std::array<int, 4>{r.INTERI[0], r.INTERI[1], r.INTERI[2], r.INTERI[3]}), (std::array<int, 4>{2, 0, 0, 1}));

    const std::optional<PecAccount> loaded = LoadPecAccount(t.ctx);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->password, kPassword);
    // Tells a password that was read from one that could not be, which would otherwise both be
    // plain strings to the caller.
    EXPECT_FALSE(loaded->passwordUnreadable);
    EXPECT_EQ(loaded->address, kOwn);
    EXPECT_EQ(loaded->port, 2);
    EXPECT_FALSE(loaded->encrypted);
    EXPECT_FALSE(loaded->authenticate);
    EXPECT_TRUE(loaded->copyToSelf);
}

// Files holding the password as plain text must go on loading, so the reader has to tell both
// forms apart. A missing file gives no account at all, which is different from an account with
// empty fields.
TEST(PecAccountFile, APasswordWrittenInClearByAnEarlierReleaseIsRead)
{
    TestContext t;
    store::ConfigRecord r;
    store::InitConfigRecord(r);
    r.ST1250[1] = kOwn.toStdString();
    r.ST1250[2] = "inchiaro";
    store::PadConfigRecord(r);
    store::ConfigFile(PecAccountFile(t.ctx)).writeAll({r});
    EXPECT_EQ(LoadPecAccount(t.ctx).value().password, QStringLiteral("inchiaro"));
    fs::remove(PecAccountFile(t.ctx));
    EXPECT_FALSE(LoadPecAccount(t.ctx));
}

// ---------------------------------------------------------------------------------------------
// The letter of each kind

TEST(LetterMail, EachKindNamesItsAttachmentSubjectAndTemplate)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* exciseCode;
        const char* regime;
        // Fills the movement as the letter's kind expects it; the same fields mean different
        // things from kind to kind.
        std::function<void(store::MovementRecord&)> chosen;
        fs::path attachment; // below the program folder
        QString caption;
        QString subject;
        const char* bodyTemplate;
        QString defaultBody;
        // True for the year-end declaration only; the mail screen keeps its send button disabled
        // until such an attachment has been opened.
        bool mustView;
    };
    // Shared by the three advance rows, which differ in the excise code alone, so a difference in
    // their subjects can only come from the code.
    const auto advance = [](store::MovementRecord& m) {
        m.NUMCTT = 12;
        m.DATMOV = day("05/03/2025");
    };
    // Codes with TV or BL take the subject that starts with BIRRA and names the company; the other
    // code takes the short one. For statements, regime S gives the wording for release and A the
    // one for packaging. The A in the kind column is unrelated to the A in the regime column.
    const Case cases[] = {
        {"advance, code with TV", "P", "IT00TVB00012A", "A", advance, fs::path("PREVENTIVE") / "2025" / "12.PDF",
         QStringLiteral("Mostra l'allegato: 12.pdf"),
         QStringLiteral("BIRRA BIRRIFICIO DEL COLLE IT00TVB00012A - comunicazione preventiva n. 12/2025 riferita alla "
                        "produzione del 05/03/2025"),
         "TESTOPEC.RTF", QString(), false},
        {"advance, code with BL", "P", "IT00BLB00012A", "A", advance, fs::path("PREVENTIVE") / "2025" / "12.PDF",
         QStringLiteral("Mostra l'allegato: 12.pdf"),
         QStringLiteral("BIRRA BIRRIFICIO DEL COLLE IT00BLB00012A - comunicazione preventiva n. 12/2025 riferita alla "
                        "produzione del 05/03/2025"),
         "TESTOPEC.RTF", QString(), false},
        {"advance, other code", "P", "IT00PDB00012A", "A", advance, fs::path("PREVENTIVE") / "2025" / "12.PDF",
         QStringLiteral("Mostra l'allegato: 12.pdf"),
         QStringLiteral("IT00PDB00012A- Comunicazione preventiva n. 12/2025 riferita alla produzione di birra del 05/03/2025"),
         "TESTOPEC.RTF", QString(), false},
        {"year-end declaration", "B", "IT00PDB00012A", "A",
         [](store::MovementRecord& m) {
             // Here TBIRRA has no extension and .PDF is added to it.
             m.TBIRRA = "2024_12_31";
             m.NUMDOC = "2024";
         },
         fs::path("BILANCI") / "2024_12_31.PDF", QStringLiteral("Mostra l'allegato: 2024_12_31.pdf"),
         QStringLiteral("BIRRA - BIRRIFICIO DEL COLLE IT00PDB00012A - BILANCIO ANNUALE 2024 di MATERIA ed ENERGETICO"),
         "TESTOBIL.RTF", QStringLiteral("In allegato il bilancio di cui in oggetto."), true},
        {"statement, paid on release", "A", "IT00PDB00012A", "S",
         [](store::MovementRecord& m) {
             // For a statement TBIRRA is the complete file name, and DATMOV and DATPRE are the
             // first and last day of the period. In an advance communication DATPRE is instead the
             // day of sending.
             m.TBIRRA = "IT00PDB00012A_01032025_31032025.pdf";
             m.DATMOV = day("01/03/2025");
             m.DATPRE = day("31/03/2025");
         },
         fs::path("TEMP_QUERNALDO") / "IT00PDB00012A_01032025_31032025.pdf",
         QStringLiteral("Mostra l'allegato: IT00PDB00012A_01032025_31032025.pdf"),
         QStringLiteral("IT00PDB00012A- Dichiarazione imposta dovuta dal 01/03/2025 al 31/03/2025 per accisa assolta "
                        "all'immissione in consumo"),
         "TESTOPECACCISA.RTF", QString(), false},
        {"statement, paid at packaging", "A", "IT00PDB00012A", "A",
         [](store::MovementRecord& m) {
             // The same dates as in the row above, so only the regime changes the end of the
             // subject.
             m.TBIRRA = "X.pdf";
             m.DATMOV = day("01/03/2025");
             m.DATPRE = day("31/03/2025");
         },
         fs::path("TEMP_QUERNALDO") / "X.pdf", QStringLiteral("Mostra l'allegato: X.pdf"),
         QStringLiteral("IT00PDB00012A- Dichiarazione imposta dovuta dal 01/03/2025 al 31/03/2025 per accisa assolta al "
                        "condizionamento"),
         "TESTOPECACCISA.RTF", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        setCompany(t, c.exciseCode, c.regime);
        store::InitMovement(t.ctx.MovChosen);
        c.chosen(t.ctx.MovChosen);
        // The fields go through PadMovement first, so file name and subject must come out right
        // from padded text too.
        store::PadMovement(t.ctx.MovChosen);
        t.ctx.ModeLetter = QString::fromLatin1(c.kind);
        const std::optional<LetterMail> letter = PrepareLetterMail(t.ctx);
        ASSERT_TRUE(letter);
        // The file itself is not created: the letter is worked out from the records, and whether
        // the PDF exists matters only on sending.
        EXPECT_EQ(letter->attachment, t.ctx.ProgramFolder / c.attachment);
        EXPECT_EQ(letter->attachmentCaption, c.caption);
        EXPECT_EQ(letter->subject, c.subject);
        EXPECT_EQ(letter->bodyTemplate, t.ctx.DataFolder / c.bodyTemplate);
        // No template is stored yet, so the proposal is the kind's own default, which is empty
        // except for the year-end declaration. Once a text is saved under the same path it takes
        // precedence over that default.
        EXPECT_EQ(ProposedBody(*letter), c.defaultBody);
        EXPECT_EQ(letter->mustViewAttachment, c.mustView);
        WriteBodyTemplate(letter->bodyTemplate, QStringLiteral("testo salvato"));
        EXPECT_EQ(ProposedBody(*letter), QStringLiteral("testo salvato"));
    }
}

TEST(LetterMail, AnUnknownKindOrAFileNameWithAFolderGivesNoLetter)
{
    TestContext t;
    setCompany(t, "IT00PDB00012A");
    t.ctx.ModeLetter = QStringLiteral("I");
    EXPECT_FALSE(PrepareLetterMail(t.ctx));
    // The names are a path upwards with slashes, one with a backslash, an empty name and a drive
    // prefix without a separator. Each would make the attachment something other than a file in
    // the letter's own folder, so no letter may be made of it.
    for (const char* name : {"../../DATI_GEN/UTENTE.001", "..\\segreto.pdf", "", "C:x.pdf"}) {
        t.ctx.MovChosen.TBIRRA = name;
        // Only these two kinds take the file name from TBIRRA; an advance communication derives it
        // from its yearly number.
        for (const char* kind : {"A", "B"}) {
            t.ctx.ModeLetter = QString::fromLatin1(kind);
            EXPECT_FALSE(PrepareLetterMail(t.ctx)) << name << " " << kind;
        }
    }
}

TEST(LetterMail, AnErrorSpreadOverSeveralLinesIsShownOnOne)
{
    // Line breaks and tabs are removed, not replaced by blanks, so the words on either side join:
    // "denied" and "535" become "denied535".
    EXPECT_EQ(OneLineError(QStringLiteral("Login denied\r\n535 5.7.8 Authentication\tfailed\n")),
              QStringLiteral("Login denied535 5.7.8 Authenticationfailed"));
}

// ---------------------------------------------------------------------------------------------
// Sending to a real server

// The settings' port and encryption box against a server that offers what those ports usually
// do: TLS from the start on 465, STARTTLS on 587 (or not), nothing on 25. With the box unticked
// nothing is encrypted and no login is made, even where the server would take one in clear.
TEST(CertifiedMailSending, PortAndEncryptionChooseHowTheServerIsReached)
{
    using Mode = LocalSmtpServer::Mode;
    struct Case {
        const char* name;
        // An index, not a port: 0 is 25, 1 is 465 and 2 is 587, as the array in the port check
        // below spells out.
        int portChoice;
        bool encrypted;
        Mode serverMode;
        bool sent;
        // What the sender asked of the transport, whether or not the server could provide it.
        platform::MailSecurity security;
        // Whether the message really travelled encrypted; false as well where nothing was sent.
        bool tls;
    };
    // In the third row the user wants encryption and the server has none to offer: the send must
    // fail, not fall back to clear text. In the last two rows the box is unticked and the same
    // ports are used without any protection.
    const Case cases[] = {
        {"465 encrypted", 1, true, Mode::ImplicitTls, true, platform::MailSecurity::ImplicitTls, true},
        {"587 encrypted, STARTTLS offered", 2, true, Mode::StartTls, true, platform::MailSecurity::StartTls, true},
        {"587 encrypted, STARTTLS not offered", 2, true, Mode::Plain, false, platform::MailSecurity::StartTls, false},
        {"25 encrypted, STARTTLS offered", 0, true, Mode::StartTls, true, platform::MailSecurity::StartTls, true},
        {"465 unticked", 1, false, Mode::Plain, true, platform::MailSecurity::None, false},
        {"587 unticked", 2, false, Mode::Plain, true, platform::MailSecurity::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        setCompany(t, "IT00PDB00012A");
        LocalSmtpServer::Options options = MailRig::options(c.serverMode);
        if (!c.encrypted) {
            // A server that offers a login in clear and does not insist on it.
            options.user.clear();
            options.authWithoutTls = true;
        } else if (c.serverMode == Mode::Plain) {
            // This server would also take a login in clear, so the empty login list below shows
            // that the sender held the password back by itself.
            options.authWithoutTls = true;
        }
        MailRig rig(t, options);
        LocalSmtpServer& server = rig.server;
        ToTestServer& transport = rig.transport;
        handOverAdvance(t, 3, 12, "05/03/2025");
        const LetterMail letter = PrepareLetterMail(t.ctx).value();

        EXPECT_EQ(SendLetterMail(t.ctx, account(c.portChoice, c.encrypted), letter, letter.subject, QStringLiteral("Testo")), c.sent);
        ASSERT_EQ(transport.asked.size(), 1u);
        EXPECT_EQ(transport.asked[0].security, c.security);
        // The transport records the port asked for before the connection goes to the local server,
        // so the usual port numbers can be checked without listening on them.
        EXPECT_EQ(transport.asked[0].port, (std::array<int, 3>{25, 465, 587})[c.portChoice]);
        // Without TLS there must be no login whatever. The loop below adds that each login made
        // came over an encrypted connection.
        EXPECT_TRUE(server.logins().empty() || c.tls);
        for (const QJsonObject& login : server.logins())
            EXPECT_TRUE(login.value(QStringLiteral("tls")).toBool());
        const auto messages = server.messages();
        ASSERT_EQ(messages.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(messages[0].value(QStringLiteral("tls")).toBool(), c.tls);
            EXPECT_EQ(text(messages[0], "authenticated_as"), c.tls ? kOwn : QString());
            // The 22 characters are the fixed start of the message; the time after it is left out.
            EXPECT_EQ(t.prompt.messages().last().left(22), QStringLiteral("PEC inviata alle ore: "));
        } else {
            // A failure gives two messages, first the cause and then the outcome, in this order.
            ASSERT_EQ(t.prompt.messages().size(), 2);
            EXPECT_TRUE(t.prompt.messages()[0].startsWith(QStringLiteral("ERRORE: ")));
            EXPECT_EQ(t.prompt.messages()[1], QStringLiteral("Invio PEC non riuscito"));
        }
    }
}

// A port written with the server ("host:port") is the port connected to; the port choice still says
// which protection.
TEST(CertifiedMailSending, APortWrittenWithTheServerIsTaken)
{
    // With no port written, choice 1 gives 465. With 8025 written, that port wins and the choice
    // still sets the protection, ImplicitTls for 1 and StartTls for 2. Blanks around the entry in
    // the last row must not end up in the host.
    const struct {
        const char* server;
        int portChoice;
        const char* host;
        int port;
        platform::MailSecurity security;
    } cases[] = {
        {"smtps.pec.prova.test", 1, "smtps.pec.prova.test", 465, platform::MailSecurity::ImplicitTls},
        {"127.0.0.1:8025", 1, "127.0.0.1", 8025, platform::MailSecurity::ImplicitTls},
        {" 127.0.0.1:8025 ", 2, "127.0.0.1", 8025, platform::MailSecurity::StartTls},
    };
    TestContext t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        PecAccount a = account(c.portChoice);
        a.server = QString::fromLatin1(c.server);
        const platform::MailServer server = MailServerFor(t.ctx, a);
        EXPECT_EQ(server.host, QString::fromLatin1(c.host));
        EXPECT_EQ(server.port, c.port);
        EXPECT_EQ(server.security, c.security);
    }
}

// What the customs office receives, read back by the server's own mail parser.
TEST(CertifiedMailSending, TheOfficeGetsSubjectBodyAndPdfAsSentToEveryRecipient)
{
    TestContext t;
    setCompany(t, "IT00TVB00012A");
    MailRig rig(t, MailRig::options(LocalSmtpServer::Mode::ImplicitTls));
    const LocalSmtpServer& server = rig.server;
    const QByteArray pdf = handOverAdvance(t, 3, 12, "05/03/2025");
    const LetterMail letter = PrepareLetterMail(t.ctx).value();
    PecAccount settings = account();
    // The blanks around the comma and at the start have to be taken off before the addresses go to
    // the server.
    settings.recipients = QStringLiteral(" dogana@pec.prova.test ,ufficio.accise@pec.prova.test");
    // Blanks at both ends are dropped on sending, while the accents and the dash have to survive
    // the header encoding.
    const QString subject = QStringLiteral("  Comunicazione già inviata: perché è dovuta — 12/2025  ");
    const QString body = QStringLiteral("Spett.le Ufficio,\nin allegato la comunicazione n° 12.\n\nCordiali saluti\nBirrificio");

    ASSERT_TRUE(SendLetterMail(t.ctx, settings, letter, subject, body));

    const auto messages = server.messages();
    // One message with two recipients, not one message for each.
    ASSERT_EQ(messages.size(), 1u);
    const QJsonObject& m = messages[0];
    EXPECT_EQ(strings(m.value(QStringLiteral("rcpt_tos"))),
              QStringList({QStringLiteral("dogana@pec.prova.test"), QStringLiteral("ufficio.accise@pec.prova.test")}));
    EXPECT_EQ(text(m, "mail_from"), kOwn);
    EXPECT_EQ(text(m, "subject"), subject.trimmed());
    // The line feeds typed become CRLF and the body gets one more at its end; the empty line in
    // the middle is kept.
    EXPECT_EQ(text(m, "body"), QString(body).replace(u'\n', QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_TRUE(m.value(QStringLiteral("defects")).toArray().isEmpty());
    // The accents and the dash of the subject must reach the server in encoded form, with nothing
    // but ASCII in the headers.
    EXPECT_TRUE(m.value(QStringLiteral("headers_7bit")).toBool());
    EXPECT_FALSE(text(m, "date").isEmpty());
    EXPECT_TRUE(text(m, "message_id").endsWith(QStringLiteral("@pec.prova.test>")));
    const QJsonArray attachments = m.value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(text(attachments[0].toObject(), "filename"), QStringLiteral("12.PDF"));
    EXPECT_EQ(text(attachments[0].toObject(), "content_type"), QStringLiteral("application/pdf"));
    // Compares the whole content, so each of the 256 byte values has to survive the encoding of
    // the attachment.
    EXPECT_EQ(LocalSmtpServer::attachmentData(attachments[0].toObject()), pdf);
}

// The copy tells the brewery that a certified mail went out, so it follows only a message that did.
TEST(CertifiedMailSending, TheCopyToTheOwnAddressFollowsOnlyASentMessage)
{
    for (const bool messageFails : {false, true}) {
        SCOPED_TRACE(messageFails ? "message refused" : "message sent");
        TestContext t;
        setCompany(t, "IT00PDB00012A");
        // The second argument lists the recipients the server turns away. Refusing the office
        // makes the main message fail while the own address would still be accepted.
        MailRig rig(t, MailRig::options(LocalSmtpServer::Mode::ImplicitTls, messageFails ? QStringList{kCustoms} : QStringList{}));
        const LocalSmtpServer& server = rig.server;
        t.ctx.MovChosen.TBIRRA = "DICH.pdf";
        t.ctx.MovChosen.DATMOV = day("01/03/2025");
        t.ctx.MovChosen.DATPRE = day("31/03/2025");
        t.ctx.ModeLetter = QStringLiteral("A");
        // A statement's PDF lies in the temporary folder, not in a folder by year.
        writeBytes(t.ctx.TempFolder / "DICH.pdf", "%PDF-1.4\n%%EOF\n");
        PecAccount settings = account();
        settings.copyToSelf = true;
        const LetterMail letter = PrepareLetterMail(t.ctx).value();

        EXPECT_EQ(SendLetterMail(t.ctx, settings, letter, QStringLiteral("Dichiarazione"), QStringLiteral("Testo")), !messageFails);

        const auto messages = server.messages();
        if (messageFails) {
            EXPECT_TRUE(messages.empty());
            ASSERT_EQ(t.prompt.messages().size(), 2);
            EXPECT_TRUE(t.prompt.messages()[0].startsWith(QStringLiteral("ERRORE: ")));
            EXPECT_EQ(t.prompt.messages()[1], QStringLiteral("Invio PEC non riuscito"));
            // Just one delivery was attempted: the copy was not even tried after the failure.
            EXPECT_EQ(rig.transport.asked.size(), 1u);
            continue;
        }
        ASSERT_EQ(messages.size(), 2u);
        // The office comes first and the copy second. The copy is a message of its own with its
        // own subject, so the office does not see the brewery's address among the recipients.
        EXPECT_EQ(strings(messages[0].value(QStringLiteral("rcpt_tos"))), QStringList{kCustoms});
        EXPECT_EQ(text(messages[0], "subject"), QStringLiteral("Dichiarazione"));
        EXPECT_EQ(strings(messages[1].value(QStringLiteral("rcpt_tos"))), QStringList{kOwn});
        EXPECT_EQ(text(messages[1], "subject"), QStringLiteral("copia PEC inviata con oggetto: Dichiarazione"));
        EXPECT_EQ(messages[1].value(QStringLiteral("attachments")).toArray().size(), 1);
        // A statement is reported without the hour, unlike an advance communication, which is also
        // stamped in the register.
        EXPECT_EQ(t.prompt.messages(),
                  QStringList({QStringLiteral("PEC INVIATA"), QStringLiteral("copia della PEC inviata al proprio indirizzo")}));
    }
}

// The result tells whether the letter reached the office, so it stays true when only the copy
// fails. A caller that took it for both would send the letter twice.
TEST(CertifiedMailSending, AFailedCopyIsReportedAfterTheSentMessage)
{
    TestContext t;
    setCompany(t, "IT00PDB00012A");
    // Only the own address is refused, so the first message passes and the second does not.
    MailRig rig(t, MailRig::options(LocalSmtpServer::Mode::ImplicitTls, {kOwn}));
    t.ctx.MovChosen.TBIRRA = "2024_12_31";
    t.ctx.MovChosen.NUMDOC = "2024";
    t.ctx.ModeLetter = QStringLiteral("B");
    fs::create_directories(t.ctx.ProgramFolder / "BILANCI");
    writeBytes(t.ctx.ProgramFolder / "BILANCI" / "2024_12_31.PDF", "%PDF-1.4\n%%EOF\n");
    PecAccount settings = account();
    settings.copyToSelf = true;
    EXPECT_TRUE(SendLetterMail(t.ctx, settings, PrepareLetterMail(t.ctx).value(), QStringLiteral("Bilancio"), QString()));
    // The success message comes before the error, so the user can tell that the error is about the
    // copy.
    ASSERT_EQ(t.prompt.messages().size(), 3);
    EXPECT_EQ(t.prompt.messages()[0], QStringLiteral("PEC INVIATA"));
    EXPECT_TRUE(t.prompt.messages()[1].startsWith(QStringLiteral("ERRORE: ")));
    EXPECT_EQ(t.prompt.messages()[2], QStringLiteral("Invio copia della PEC al proprio indirizzo non riuscito"));
    EXPECT_EQ(rig.server.messages().size(), 1u);
}

// Only a sent advance communication is stamped, each send with its own time; the other
// communications of the year keep what they had.
TEST(CertifiedMailSending, AnAdvanceCommunicationIsStampedOnlyWhenSent)
{
    TestContext t;
    setCompany(t, "IT00PDB00012A");
    // Only this address is refused, so the same server first fails a send and later accepts two.
    MailRig rig(t, MailRig::options(LocalSmtpServer::Mode::ImplicitTls, {QStringLiteral("chiusa@pec.prova.test")}));
    const auto advance = [](int number, int yearly, const char* date) {
        return movement(number, date, " ", [yearly](store::MovementRecord& m) { m.NUMCTT = yearly; });
    };
    // The row to stamp stands in the middle, and the numbers 1, 3, 2 differ from the positions. A
    // stamp placed by position or on the first or last row would be noticed.
    writeRegister(t.ctx, "2025", "PRV", {advance(1, 11, "04/03/2025"), advance(3, 12, "05/03/2025"), advance(2, 13, "06/03/2025")});
    handOverAdvance(t, 3, 12, "05/03/2025");
    const LetterMail letter = PrepareLetterMail(t.ctx).value();

    PecAccount refused = account();
    refused.recipients = QStringLiteral("chiusa@pec.prova.test");
    EXPECT_FALSE(SendLetterMail(t.ctx, refused, letter, letter.subject, QString()));
    // After the failed send no row may be stamped: DATPRE stays below 10000 and LMOSTO empty in
    // all three.
    for (const store::MovementRecord& r : readRegister(t.ctx, "2025", "PRV")) {
        EXPECT_LT(r.DATPRE, 10000);
        EXPECT_TRUE(r.LMOSTO.empty());
    }

    // The 40 seconds are cut off, not rounded: the message and the register say 09:05.
    t.clock.set(QDateTime(QDate(2025, 3, 4), QTime(9, 5, 40)));
    EXPECT_TRUE(SendLetterMail(t.ctx, account(), letter, letter.subject, QString()));
    EXPECT_EQ(t.prompt.messages().last(), QStringLiteral("PEC inviata alle ore: 09:05 in data 04/03/2025"));
    // The same letter is sent again later that day, and the second time must replace the first.
    t.clock.set(QDateTime(QDate(2025, 3, 4), QTime(16, 45)));
    EXPECT_TRUE(SendLetterMail(t.ctx, account(), letter, letter.subject, QString()));
    EXPECT_EQ(t.prompt.messages().last(), QStringLiteral("PEC inviata alle ore: 16:45 in data 04/03/2025"));

    const std::vector<store::MovementRecord> records = readRegister(t.ctx, "2025", "PRV");
    ASSERT_EQ(records.size(), 3u);
    // The rows keep the order in which they were written, so number 3 is still at index 1.
    EXPECT_EQ(records[1].Number, 3);
    EXPECT_EQ(records[1].DATPRE, day("04/03/2025"));
    EXPECT_EQ(records[1].LMOSTO, "16:45");
    for (const std::size_t other : {0u, 2u}) {
        EXPECT_LT(records[other].DATPRE, 10000);
        EXPECT_TRUE(records[other].LMOSTO.empty());
    }
    // No file with this ending may be left beside the register once the sends are done.
    EXPECT_FALSE(fs::exists(t.registers("2025.PRV$")));
}

TEST(CertifiedMailSending, AMissingAttachmentOrUnreadablePasswordSendsNothing)
{
    struct Case {
        const char* name;
        bool attachmentThere;
        bool passwordUnreadable;
    };
    const Case cases[] = {{"letter not written", false, false}, {"password of another installation", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        setCompany(t, "IT00PDB00012A");
        // Records what it is given and sends nothing, so an empty list proves that the sender
        // stopped before reaching the transport.
        RecordingMail mail;
        t.ctx.attach(mail);
        handOverAdvance(t, 3, 12, "05/03/2025");
        if (!c.attachmentThere)
            fs::remove(t.ctx.ProgramFolder / "PREVENTIVE" / "2025" / "12.PDF");
        PecAccount settings = account();
        if (c.passwordUnreadable) {
            // Sets the state by hand: an empty password together with the flag that says it could
            // not be read.
            settings.password.clear();
            settings.passwordUnreadable = true;
        }
        // PrepareLetterMail still gives a letter when the PDF is gone; the missing file is noticed
        // only here, on sending.
        EXPECT_FALSE(SendLetterMail(t.ctx, settings, PrepareLetterMail(t.ctx).value(), QStringLiteral("Oggetto"), QString()));
        EXPECT_TRUE(mail.sent.empty());
        // Both cases are reported like a failure of the server, with the cause first and the
        // outcome after it.
        ASSERT_EQ(t.prompt.messages().size(), 2);
        EXPECT_TRUE(t.prompt.messages()[0].startsWith(QStringLiteral("ERRORE: ")));
        EXPECT_EQ(t.prompt.messages()[1], QStringLiteral("Invio PEC non riuscito"));
    }
}
