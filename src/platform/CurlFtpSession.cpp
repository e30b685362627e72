/*
 * Keeps one FTP login open on a single libcurl handle and runs folder creation, renaming, listing
 * and download over it. connect() must succeed first, since the other calls refuse to work on a
 * closed session. Each later call resets the handle, sets its own options and goes through
 * perform(), which adds the connection rules, builds the URL and stores the error text. Listings
 * come back as raw bytes and are turned into entries by ParseMachineListing().
 */
#include "platform/CurlFtpSession.h"

#include "platform/CurlSupport.h"
#include "platform/MailAddress.h"

#include <QSaveFile>
#include <QUrl>

namespace platform {

namespace {

using namespace curl_support;

// Covers codes 0 to 31 and 127. FTP commands are lines of text, so a line break inside a path or
// user name would end the command early and start another.
bool HasControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
}

// The URL path of a server path: each part percent-encoded, a leading "/" kept as the server's
// root ("%2F"), a trailing "/" for a folder.
QByteArray UrlPath(const QString& path, bool directory)
{
    // For example "/dati/a b.csv" as a file gives "/%2Fdati/a%20b.csv", "dati" as a folder gives
    // "/dati/", and an empty path gives "/", the login folder.
    QByteArray out("/");
    QString rest = path;
    if (rest.startsWith(u'/')) {
        out += "%2F";
        rest.remove(0, 1);
    }
    const QStringList parts = rest.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        // Encoded part by part, so that the slashes between parts stay separators while a "#", "?"
        // or "%" inside a name stays part of the name.
        out += QUrl::toPercentEncoding(parts[i]);
    }
    if (directory && !parts.isEmpty())
        out += '/';
    return out;
}

} // namespace

// session_ is built from server_, not from the moved-from parameter, so server_ must stay declared
// before it in the class.
CurlFtpSession::CurlFtpSession(FtpServer server)
    : server_(std::move(server)),
      session_(std::make_unique<Session>(server_.host, server_.port, server_.user, server_.password, server_.caFile))
{
}

// Defined here because the header only forward-declares Session, and unique_ptr needs the complete
// type to delete it.
CurlFtpSession::~CurlFtpSession() = default;

// Adds to the options already on the handle and does not reset them, so the caller must reset
// first and then set its own, such as the command or NOBODY.
bool CurlFtpSession::perform(const QString& remotePath, bool directory, BoundedSink* sink)
{
    CURL* curl = session_->handle();
    // Passive mode: no PORT, and the address of the PASV answer is not trusted (the control
    // connection's peer is used). With TLS, AUTH TLS comes before the login and the data
    // connections are protected too.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, nullptr);
    curl_easy_setopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    const FtpServer defaults;
    const QByteArray url = "ftp://" + server_.host.toLatin1() + ':' + QByteArray::number(server_.port)
        + UrlPath(remotePath, directory);
    const std::optional<QString> failed = session_->perform(
        url, "ftp", !server_.plain,
        TransferLimits{server_.connectTimeoutMs, server_.totalTimeoutMs, 0, server_.maxTransferBytes},
        TransferLimits{defaults.connectTimeoutMs, defaults.totalTimeoutMs, 0, defaults.maxTransferBytes}, sink);
    // A success empties the text, so an old error does not outlive the next transfer.
    error_ = failed.value_or(QString());
    return !failed;
}

bool CurlFtpSession::connect()
{
    // The host goes into the URL as it stands, without encoding, so it is checked before use.
    if (!IsHostName(server_.host) || server_.port < 1 || server_.port > 65535) {
        error_ = QStringLiteral("server non valido: %1").arg(server_.host);
        return false;
    }
    if (server_.user.contains(QChar(0)) || server_.password.contains(QChar(0)) || HasControl(server_.user)) {
        error_ = QStringLiteral("credenziali non valide");
        return false;
    }
    if (!session_->open()) {
        error_ = QStringLiteral("impossibile avviare la connessione");
        return false;
    }
    // With no body wanted, the transfer only connects, logs in and visits the login folder, which
    // is enough to prove the account works.
    curl_easy_setopt(session_->handle(), CURLOPT_NOBODY, 1L);
    return perform(QString(), true);
}

bool CurlFtpSession::makeFolder(const QString& path)
{
    return serverCommands({"MKD " + path.toUtf8()}, {path});
}

bool CurlFtpSession::rename(const QString& from, const QString& to)
{
    // Both commands travel in one list because RNTO must directly follow RNFR; if the server
    // refuses the first, libcurl stops and the second is not sent.
    return serverCommands({"RNFR " + from.toUtf8(), "RNTO " + to.toUtf8()}, {from, to});
}

// The commands run after the session has gone back to the login folder (the URL's empty path),
// so a relative path means the same whatever folder the previous call visited.
bool CurlFtpSession::serverCommands(const QList<QByteArray>& lines, const QStringList& paths)
{
    if (!session_->isOpen()) {
        error_ = QStringLiteral("non connesso");
        return false;
    }
    for (const QString& path : paths)
        if (path.isEmpty() || HasControl(path)) {
            error_ = QStringLiteral("percorso non valido");
            return false;
        }
    Slist commands;
    for (const QByteArray& line : lines)
        if (!Append(commands, line)) {
            error_ = QStringLiteral("memoria esaurita");
            return false;
        }
    CURL* curl = session_->handle();
    // Drops the options of the previous call, such as a listing's MLSD, but keeps the open
    // connection.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands.get());
    const bool done = perform(QString(), true);
    // libcurl holds only a pointer to the list, which is freed on return while the handle lives
    // on.
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    return done;
}

std::optional<std::vector<FtpEntry>> CurlFtpSession::list(const QString& folder)
{
    if (!session_->isOpen() || HasControl(folder)) {
        error_ = session_->isOpen() ? QStringLiteral("percorso non valido") : QStringLiteral("non connesso");
        return std::nullopt;
    }
    CURL* curl = session_->handle();
    curl_easy_reset(curl);
    QByteArray listing;
    BoundedSink sink;
    sink.bytes = &listing;
    // Replaces libcurl's default LIST, whose layout differs between servers.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "MLSD");
    if (!perform(folder, true, &sink))
        return std::nullopt;
    return ParseMachineListing(listing);
}

bool CurlFtpSession::download(const QString& remotePath, const QString& localPath)
{
    // A trailing slash would make libcurl treat the path as a folder and list it.
    if (!session_->isOpen() || HasControl(remotePath) || remotePath.endsWith(u'/')) {
        error_ = session_->isOpen() ? QStringLiteral("percorso non valido") : QStringLiteral("non connesso");
        return false;
    }
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = file.errorString();
        return false;
    }
    curl_easy_reset(session_->handle());
    BoundedSink sink;
    sink.device = &file;
    if (!perform(remotePath, false, &sink)) {
        // The temporary file is dropped and an existing local file stays as it was.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error_ = file.errorString();
        return false;
    }
    return true;
}

std::vector<FtpEntry> ParseMachineListing(const QByteArray& listing)
{
    std::vector<FtpEntry> entries;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Only the first space divides facts from name, so names may hold spaces:
        // "type=file;size=12; a b.csv" gives "a b.csv" with isFile true. A line without a space is
        // skipped.
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QString name = QString::fromUtf8(line.mid(space + 1));
        QString type;
        for (const QByteArray& fact : line.left(space).split(';')) {
            const qsizetype equals = fact.indexOf('=');
            if (equals > 0 && fact.left(equals).toLower() == "type")
                type = QString::fromLatin1(fact.mid(equals + 1)).toLower();
        }
        if (name.isEmpty() || type == u"cdir" || type == u"pdir" || name == u"." || name == u"..")
            continue;
        // A folder, or an entry without a type fact, is kept with isFile false.
        entries.push_back(FtpEntry{name, type == u"file"});
    }
    return entries;
}

} // namespace platform
