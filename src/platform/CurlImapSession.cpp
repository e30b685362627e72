/*
 * Drives one IMAP session on a single libcurl handle: login() opens it, select() chooses a
 * mailbox, and the remaining calls read messages or change their flags. Most of them build a
 * command line, send it through command() and hand the raw answer to one of the parsers at the
 * end. message() instead names the mailbox in the URL and lets libcurl fetch, which is why
 * select() remembers the name. perform() sits under both paths, choosing the time limits and
 * setting the error text.
 */
#include "platform/CurlImapSession.h"

#include "platform/CurlSupport.h"
#include "platform/MailAddress.h"

#include <QRegularExpression>
#include <QUrl>

namespace platform {

namespace {

using namespace curl_support;

// A mailbox name as an IMAP quoted string; nothing when it cannot be one.
std::optional<QByteArray> Quoted(const QString& name)
{
    // Quotes and backslashes are escaped, so a"b becomes "a\"b". Control characters and bytes from
    // 128 up are refused, so a name with accented letters must come in the ASCII form the server
    // uses.
    const QByteArray bytes = name.toUtf8();
    QByteArray out("\"");
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || u >= 128)
            return std::nullopt;
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

} // namespace

CurlImapSession::CurlImapSession(ImapServer server)
    : server_(std::move(server)),
      session_(std::make_unique<Session>(server_.host, server_.port, server_.user, server_.password, server_.caFile))
{
}

CurlImapSession::~CurlImapSession() = default;

bool CurlImapSession::perform(const QByteArray& urlPath, QByteArray* response, Answer answer)
{
    // On port 143 the STARTTLS upgrade is required, never skipped when the server does not offer it.
    const bool implicitTls = server_.security == ImapServer::Security::ImplicitTls;
    const QByteArray url = (implicitTls ? QByteArrayLiteral("imaps://") : QByteArrayLiteral("imap://"))
        + server_.host.toLatin1() + ':' + QByteArray::number(server_.port) + urlPath;
    const ImapServer defaults;
    // The fallback is applied here because the total below is computed from these values: with
    // 15000 ms to connect and 30000 ms to read, a login may take 45000 ms and a later command
    // 30000 ms.
    const int readMs = server_.readTimeoutMs > 0 ? server_.readTimeoutMs : defaults.readTimeoutMs;
    const int connectMs = server_.connectTimeoutMs > 0 ? server_.connectTimeoutMs : defaults.connectTimeoutMs;
    // The answer to a command comes in one piece, so the read time-out bounds all of it (after the
    // connection's own time at the login); only a whole message may take longer while it keeps
    // coming. (libcurl says goodbye to a server that missed a command's answer and waits once more
    // for that, unless the overall time ran out.)
    const int totalMs = answer == Answer::Message ? server_.totalTimeoutMs
        : answer == Answer::Login                 ? connectMs + readMs
                                                  : readMs;
    BoundedSink sink;
    sink.bytes = response;
    const std::optional<QString> failed = session_->perform(
        url, implicitTls ? "imaps" : "imap", true,
        TransferLimits{server_.connectTimeoutMs, totalMs, readMs, server_.maxTransferBytes},
        TransferLimits{defaults.connectTimeoutMs, defaults.totalTimeoutMs, defaults.readTimeoutMs,
                       defaults.maxTransferBytes},
        &sink);
    if (failed)
        response->clear(); // a part of an answer is never read as a whole one
    // A success empties the text; callers that then cannot parse the answer set their own.
    error_ = failed.value_or(QString());
    return !failed;
}

// Sends one line as it stands and returns the server's raw answer. The text is not checked here,
// so a caller must check or quote whatever it inserts.
std::optional<QByteArray> CurlImapSession::command(const QByteArray& line, Answer answer)
{
    if (!session_->isOpen()) {
        error_ = QStringLiteral("non connesso");
        return std::nullopt;
    }
    curl_easy_reset(session_->handle());
    request_ = line;
    curl_easy_setopt(session_->handle(), CURLOPT_CUSTOMREQUEST, request_.constData());
    QByteArray response;
    // The bare "/" names no mailbox, so libcurl does not select one itself and the choice made by
    // select() stays in force.
    if (!perform("/", &response, answer))
        return std::nullopt;
    return response;
}

bool CurlImapSession::login()
{
    if (!IsHostName(server_.host) || server_.port < 1 || server_.port > 65535) {
        error_ = QStringLiteral("server non valido: %1").arg(server_.host);
        return false;
    }
    // A NUL would cut the text short where it is handled as a C string.
    if (server_.user.contains(QChar(0)) || server_.password.contains(QChar(0))) {
        error_ = QStringLiteral("credenziali non valide");
        return false;
    }
    // A new session starts with no mailbox selected, so message() is refused until select()
    // succeeds again.
    selected_.clear();
    if (!session_->open()) {
        error_ = QStringLiteral("impossibile avviare la connessione");
        return false;
    }
    // NOOP changes nothing on the server; it is sent to make libcurl connect, start TLS and log
    // in, so wrong credentials show up here.
    return command("NOOP", Answer::Login).has_value();
}

std::optional<QStringList> CurlImapSession::listMailboxes()
{
    const std::optional<QByteArray> answer = command("LIST \"\" \"*\"");
    if (!answer)
        return std::nullopt;
    QStringList names;
    for (QByteArray line : answer->split('\n')) {
        line = line.trimmed();
        if (!line.startsWith("* LIST "))
            continue;
        // Skips the attributes in parentheses: from * LIST () "/" "Sent Mail" the rest is "/"
        // "Sent Mail", and the name ends up as Sent Mail without its quotes.
        const qsizetype close = line.indexOf(')');
        QByteArray rest = line.mid(close + 1).trimmed();
        // The delimiter (quoted or NIL), then the name.
        const qsizetype space = rest.startsWith('"') ? rest.indexOf(' ', rest.indexOf('"', 1)) : rest.indexOf(' ');
        QByteArray name = space < 0 ? QByteArray() : rest.mid(space + 1).trimmed();
        // The length test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
            name = name.mid(1, name.size() - 2);
        names << QString::fromUtf8(name);
    }
    return names;
}

std::optional<int> CurlImapSession::select(const QString& mailbox)
{
    const std::optional<QByteArray> name = Quoted(mailbox);
    if (!name) {
        error_ = QStringLiteral("nome della cartella non valido");
        return std::nullopt;
    }
    const std::optional<QByteArray> answer = command("SELECT " + *name);
    if (!answer)
        return std::nullopt;
    // The EXISTS line carries the message count. An empty mailbox gives 0, which is a valid result
    // and differs from no value.
    const std::optional<int> count = ParseExists(*answer);
    if (!count) {
        error_ = QStringLiteral("risposta del server non valida");
        return std::nullopt;
    }
    // Kept for message(), which has to put the mailbox into its URL.
    selected_ = mailbox;
    return count;
}

// Turns a position in the selected mailbox into a UID. Positions shift when messages are removed
// while UIDs stay, so the other calls take UIDs.
std::optional<qint64> CurlImapSession::uidOf(int number)
{
    const std::optional<QByteArray> answer = command("FETCH " + QByteArray::number(number) + " (UID)");
    if (!answer)
        return std::nullopt;
    const std::optional<qint64> uid = ParseFetchedUid(*answer);
    if (!uid)
        error_ = QStringLiteral("messaggio %1 non trovato").arg(number);
    return uid;
}

std::optional<QStringList> CurlImapSession::flags(qint64 uid)
{
    const std::optional<QByteArray> answer = command("UID FETCH " + QByteArray::number(uid) + " (FLAGS)");
    if (!answer)
        return std::nullopt;
    // A server may answer OK with no FETCH line for an unknown UID, so a missing line means no
    // such message; a message without flags gives an empty list instead.
    const std::optional<QStringList> flags = ParseFetchedFlags(*answer);
    if (!flags)
        error_ = QStringLiteral("messaggio %1 non trovato").arg(uid);
    return flags;
}

std::optional<QByteArray> CurlImapSession::message(qint64 uid)
{
    if (!session_->isOpen() || selected_.isEmpty()) {
        error_ = QStringLiteral("nessuna cartella selezionata");
        return std::nullopt;
    }
    // libcurl's own fetch reads the message literal; it selects the mailbox of the URL itself.
    curl_easy_reset(session_->handle());
    QByteArray response;
    // INBOX and UID 42 give "/INBOX/;UID=42"; encoding turns a slash within the mailbox name into
    // %2F, so it is not read as part of the URL's structure. libcurl fetches BODY[], which in IMAP
    // also marks the message as \Seen.
    const QByteArray path = '/' + QUrl::toPercentEncoding(selected_) + "/;UID=" + QByteArray::number(uid);
    if (!perform(path, &response, Answer::Message))
        return std::nullopt;
    return response;
}

// Lets a caller tell a message over the size limit from other failures after message() has
// returned nothing.
bool CurlImapSession::tooLarge() const
{
    return session_->overflowed();
}

bool CurlImapSession::setFlags(qint64 uid, const QStringList& flags)
{
    // The flags are joined inside parentheses, where a space or a bracket in one would change the
    // command, so a single bad flag stops the call before anything is sent.
    for (const QString& flag : flags)
        if (!IsFlagAtom(flag)) {
            error_ = QStringLiteral("flag non valido: %1").arg(flag);
            return false;
        }
    // FLAGS replaces the message's whole set rather than adding to it, so an empty list clears it;
    // SILENT asks the server not to send the new flags back.
    return command("UID STORE " + QByteArray::number(uid) + " FLAGS.SILENT (" + flags.join(u' ').toLatin1() + ')')
        .has_value();
}

std::optional<int> ParseExists(const QByteArray& answer)
{
    // Multiline mode finds the line anywhere in the answer, and \s* takes up the carriage return:
    // "* 17 EXISTS" gives 17.
    static const QRegularExpression exists(QStringLiteral("^\\* (\\d+) EXISTS\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = exists.match(QString::fromLatin1(answer));
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    // A count too large for int gives no value rather than a wrong number.
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<qint64> ParseFetchedUid(const QByteArray& answer)
{
    // The UID may stand anywhere among the items: "* 3 FETCH (FLAGS () UID 812)" gives 812, not
    // the position 3.
    static const QRegularExpression uid(QStringLiteral("^\\* \\d+ FETCH \\(.*\\bUID (\\d+)"),
                                        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = uid.match(QString::fromLatin1(answer));
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    // IMAP UIDs start at 1, so 0 is rejected along with numbers that overflow.
    return ok && n > 0 ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<QStringList> ParseFetchedFlags(const QByteArray& answer)
{
    // Captures what lies between the inner parentheses: "* 3 FETCH (UID 812 FLAGS (\Seen $Done))"
    // gives \Seen and $Done, while "FLAGS ()" matches and gives an empty list.
    static const QRegularExpression flags(QStringLiteral("^\\* \\d+ FETCH \\(.*\\bFLAGS \\(([^)]*)\\)"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = flags.match(QString::fromLatin1(answer));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).split(u' ', Qt::SkipEmptyParts);
}

bool IsFlagAtom(const QString& flag)
{
    // Allows one leading backslash, as in system flags like \Seen, then at least one letter, digit
    // or listed sign; an empty flag or a lone backslash fails.
    static const QRegularExpression atom(QStringLiteral("^\\\\?[A-Za-z0-9$_.\\-]+$"));
    return atom.match(flag).hasMatch();
}

} // namespace platform
