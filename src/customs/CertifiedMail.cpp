/*
 * Turns the chosen record into a certified mail with its PDF attached, sends it and records the
 * sending. The context's ModeLetter and MovChosen select the letter; they must be set before it is
 * prepared, and the fields of MovChosen carry different things depending on the mode. The letter
 * then goes through checks, message building and sending, where a failure is shown to the user and
 * returned as false. An advance communication that went out is stamped in its yearly register
 * under a file lock. The optional copy to the sender is a second message of its own and does not
 * affect the result.
 */
#include "customs/CertifiedMail.h"

#include "customs/MimeMessage.h"
#include "customs/RtfTemplates.h"
#include "kit/EntryKit.h"
#include "platform/Clock.h"
#include "platform/MailAddress.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/LockFile.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/InstallationSettings.h"

#include <QRandomGenerator>

namespace customs {

namespace {

const QString kCopyPrefix = QStringLiteral("copia PEC inviata con oggetto: ");

template <std::size_t N>
QString field(const store::FixedString<N>& f)
{
    return f.toQString().trimmed();
}

// A file name handed over by another screen names a file in one folder, nothing more.
bool isPlainFileName(const QString& name)
{
    // A separator or ".." could lead out of the folder, and a colon can name a drive on Windows.
    // "report.pdf" passes, "a/report.pdf" does not.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(u':');
}

std::filesystem::path inFolder(const std::filesystem::path& folder, const QString& name)
{
    return folder / store::PathFromText(name);
}

// Four random 32-bit words, each padded with zeros to 8 hex digits, so the token always has 32
// characters.
QString messageIdToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    for (const quint32 w : words)
        token += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return token;
}

// One message sent; false after the error was shown.
bool sendOne(store::Context& ctx, const PecAccount& account, const LetterMail& letter, const QString& subject,
             const QString& body, const QStringList& recipients)
{
    // Shows the error and returns false, so a check below can report and leave in one statement.
    const auto fail = [&ctx](const QString& error) {
        ctx.prompt().showMessage(QStringLiteral("ERRORE: ") + OneLineError(error));
        return false;
    };
    const platform::MailServer server = MailServerFor(ctx, account);
    // MailServerFor fills in the user only for an encrypted account with authentication; without
    // one, an unreadable password does not matter and the sending goes on.
    if (!server.user.isEmpty() && account.passwordUnreadable)
        return fail(QStringLiteral("la password della casella PEC non si può leggere con la chiave di questa "
                                   "installazione: impostarla di nuovo nell'account della PEC"));
    // With an error code the call answers false for a missing or unreachable path and does not
    // throw.
    std::error_code missing;
    if (!std::filesystem::is_regular_file(letter.attachment, missing))
        return fail(QStringLiteral("allegato non trovato: ") + store::PathText(letter.attachment));

    MailContent content;
    content.from = account.address;
    content.to = recipients;
    content.subject = subject;
    content.body = body;
    content.attachmentName = store::PathText(letter.attachment.filename());
    content.date = ctx.clock().now();
    // Drawn anew on each call, so the copy to the sender has a different message id from the
    // original.
    content.messageIdToken = messageIdToken();
    try {
        content.attachment = store::ReadFileBytes(letter.attachment);
    } catch (const store::IoError& error) {
        return fail(error.text());
    }
    const BuiltMessage built = BuildMimeMessage(content);
    if (!built.error.isEmpty())
        return fail(built.error);

    kit::WaitCursor wait;
    const platform::MailResult result = ctx.mail().send(server, {account.address, recipients, built.text});
    // The cursor is put back before a failure message can open.
    wait.restore();
    if (!result.ok)
        return fail(result.error);
    return true;
}

} // namespace

// Drops the characters with codes 0 to 13, among them tab, line feed and carriage return, and puts
// nothing in their place: "550" and "no" on two lines become "550no".
QString OneLineError(const QString& error)
{
    QString out;
    for (const QChar c : error)
        if (c.unicode() > 13)
            out += c;
    return out;
}

// Gives nothing for an unknown mode, or when the file name carried in TBIRRA is not a plain one.
std::optional<LetterMail> PrepareLetterMail(const store::Context& ctx)
{
    const store::MovementRecord& chosen = ctx.MovChosen;
    const store::UserRecord& company = ctx.CompanyData;
    const QString name = field(company.DENOM1);
    const QString code = field(company.CACCI1);
    const QString fromDate = store::FormatItalianDate(chosen.DATMOV);
    // Counts on day and month taking the first six characters: "05/03/2024" gives "2024".
    const QString year = fromDate.mid(6, 4);
    const QString document = field(chosen.TBIRRA);

    LetterMail letter;
    if (ctx.ModeLetter == QLatin1String("P")) {
        // A number formatted here cannot contain a separator, so this branch needs no file name
        // check, unlike the two that take the name from a text field.
        const QString number = QString::number(chosen.NUMCTT);
        letter.kind = u'P';
        letter.attachment = ctx.ProgramFolder / "PREVENTIVE" / store::PathFromText(year) / store::PathFromText(number + QStringLiteral(".PDF"));
        letter.attachmentCaption = QStringLiteral("Mostra l'allegato: ") + number + QStringLiteral(".pdf");
        // The two letters may stand anywhere in the code. Such codes get a subject that begins
        // with "BIRRA" and the company name; the others begin with the code itself.
        if (code.contains(QLatin1String("TV")) || code.contains(QLatin1String("BL")))
            letter.subject = QStringLiteral("BIRRA ") + name + u' ' + code + QStringLiteral(" - comunicazione preventiva n. ") + number
                + u'/' + year + QStringLiteral(" riferita alla produzione del ") + fromDate;
        else
            letter.subject = code + QStringLiteral("- Comunicazione preventiva n. ") + number + u'/' + year
                + QStringLiteral(" riferita alla produzione di birra del ") + fromDate;
        letter.bodyTemplate = ctx.DataFolder / "TESTOPEC.RTF";
    } else if (ctx.ModeLetter == QLatin1String("B")) {
        // In this mode TBIRRA carries the document's name without extension, and NUMDOC a text for
        // the subject.
        if (!isPlainFileName(document))
            return std::nullopt;
        letter.kind = u'B';
        letter.attachment = inFolder(ctx.ProgramFolder / "BILANCI", document + QStringLiteral(".PDF"));
        letter.attachmentCaption = QStringLiteral("Mostra l'allegato: ") + document + QStringLiteral(".pdf");
        letter.subject = QStringLiteral("BIRRA - ") + name + u' ' + code + QStringLiteral(" - BILANCIO ANNUALE ")
            + field(chosen.NUMDOC) + QStringLiteral(" di MATERIA ed ENERGETICO");
        letter.bodyTemplate = ctx.DataFolder / "TESTOBIL.RTF";
        letter.defaultBody = QStringLiteral("In allegato il bilancio di cui in oggetto.");
        letter.mustViewAttachment = true;
    } else if (ctx.ModeLetter == QLatin1String("A")) {
        // Here TBIRRA is the complete file name, extension included, of a document in the
        // temporary folder.
        if (!isPlainFileName(document))
            return std::nullopt;
        letter.kind = u'A';
        letter.attachment = inFolder(ctx.TempFolder, document);
        letter.attachmentCaption = QStringLiteral("Mostra l'allegato: ") + document;
        // DATMOV and DATPRE are the first and last day of the declared period in this mode; DATPRE
        // is not a sending date here.
        letter.subject = code + QStringLiteral("- Dichiarazione imposta dovuta dal ") + fromDate + QStringLiteral(" al ")
            + store::FormatItalianDate(chosen.DATPRE)
            + (company.TIPOIN == "S" ? QStringLiteral(" per accisa assolta all'immissione in consumo")
                                     : QStringLiteral(" per accisa assolta al condizionamento"));
        letter.bodyTemplate = ctx.DataFolder / "TESTOPECACCISA.RTF";
    } else {
        return std::nullopt;
    }
    return letter;
}

// The default body serves when the template gives no value. Kind B is the one that sets a default.
QString ProposedBody(const LetterMail& letter)
{
    return ReadBodyTemplate(letter.bodyTemplate).value_or(letter.defaultBody);
}

platform::MailServer MailServerFor(const store::Context& ctx, const PecAccount& account)
{
    platform::MailServer server;
    server.host = account.server.trimmed();
    server.port = PortNumber(account.port);
    // Taken from the account's own port before the split below can change it: 465 in the account
    // with "host:2465" as server connects to 2465 and still uses implicit TLS.
    const bool implicitTls = server.port == 465;
    // The port may be given with the server ("host:port"): the choice still says which protection.
    if (const std::optional<platform::HostAndPort> address = platform::SplitHostPort(server.host, server.port)) {
        server.host = address->host;
        server.port = address->port;
    }
    if (!account.encrypted)
        server.security = platform::MailSecurity::None;
    else if (implicitTls)
        server.security = platform::MailSecurity::ImplicitTls;
    else
        server.security = platform::MailSecurity::StartTls;
    // Without encryption user and password stay empty, so the credentials are not handed over for
    // an unprotected connection.
    if (account.encrypted && account.authenticate) {
        server.user = account.address.trimmed();
        server.password = account.password;
    }
    server.caFile = store::InstallationFile(ctx.DataFolder, ctx.Installation.CaFile);
    return server;
}

bool SendLetterMail(store::Context& ctx, const PecAccount& account, const LetterMail& letter, const QString& subject,
                    const QString& body)
{
    const QString cleanSubject = subject.trimmed();
    const bool sent = sendOne(ctx, account, letter, cleanSubject, body, platform::SplitAddressList(account.recipients));
    if (!sent) {
        // sendOne has already shown the cause; this adds the outcome.
        ctx.prompt().showMessage(QStringLiteral("Invio PEC non riuscito"));
    } else if (letter.kind == u'P') {
        // One reading of the clock serves both the stamp and the message, so the two cannot
        // disagree by a minute.
        const QDateTime now = ctx.clock().now();
        try {
            StampAdvanceCommunication(ctx, now);
        } catch (const store::IoError& error) {
            // The mail has already gone out, so a failed stamp is reported but the sending still
            // counts as done, and the message with the time follows.
            ctx.prompt().showMessage(error.text());
        }
        ctx.prompt().showMessage(QStringLiteral("PEC inviata alle ore: ") + now.toString(QStringLiteral("HH:mm"))
                                 + QStringLiteral(" in data ") + store::FormatItalianDate(store::DayNumberFromDate(now.date())));
    } else {
        ctx.prompt().showMessage(QStringLiteral("PEC INVIATA"));
    }

    // The copy says a certified mail went out: it follows only a message that did.
    if (sent && account.copyToSelf) {
        // Goes to the account's own address alone. A failure here is shown, yet the function still
        // returns true because the letter itself was sent.
        const bool copied = sendOne(ctx, account, letter, kCopyPrefix + cleanSubject, body, {account.address.trimmed()});
        ctx.prompt().showMessage(copied ? QStringLiteral("copia della PEC inviata al proprio indirizzo")
                                        : QStringLiteral("Invio copia della PEC al proprio indirizzo non riuscito"));
    }
    return sent;
}

bool StampAdvanceCommunication(store::Context& ctx, const QDateTime& when)
{
    const std::filesystem::path file = store::RegisterPath(ctx.RegistersFolder, store::YearText(ctx.MovChosen.DATMOV), u"PRV");
    // Taken before the read and held until the return: the position found in the list is used for
    // the write and must still belong to the same record.
    const store::FileLock lock(ctx.prompt(), file);
    const store::MovementFile communications(file);
    // A missing register is not created here, unlike when a number is proposed.
    if (!communications.exists())
        return false;
    const std::vector<store::MovementRecord> records = communications.readAll();
    for (std::size_t k = 0; k < records.size(); ++k) {
        // Matches the record's Number within the file, not the yearly number NUMCTT.
        if (records[k].Number != ctx.MovChosen.Number)
            continue;
        store::MovementRecord stamped = records[k];
        // The date goes in as a day number and the time as "HH:mm" text in LMOSTO. The record is
        // padded again before it overwrites its own place; the others are not rewritten, and
        // MovChosen keeps its old values.
        stamped.DATPRE = store::DayNumberFromDate(when.date());
        stamped.LMOSTO.setQString(when.toString(QStringLiteral("HH:mm")));
        store::PadMovement(stamped);
        communications.writeAt(static_cast<std::int64_t>(k), stamped);
        return true;
    }
    return false;
}

void SendLetterByCertifiedMail(store::Context& ctx, QChar kind)
{
    // Set before the screen opens, since PrepareLetterMail reads the mode from the context.
    // MovChosen must already hold the record to send.
    ctx.ModeLetter = QString(kind);
    ctx.screens().show(QStringLiteral("TFINVIA_PEC"));
}

} // namespace customs
