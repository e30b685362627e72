#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

namespace curl_support {
class Session;
}

// An IMAP server as the program reaches it. TLS always: from the first byte (imaps, port 993) or,
// on a plain connection, STARTTLS required before the login (port 143); the certificate and host
// name verified, TLS 1.2 or later.
struct ImapServer {
    enum class Security { StartTls, ImplicitTls };

    QString host; // a host name or an IPv4 address, nothing else
    int port = 993;
    Security security = Security::ImplicitTls;
    QString user;
    QString password;
    int connectTimeoutMs = 10000;
    int readTimeoutMs = 10000;  // the server silent this long, or a command's answer not whole by then: it fails
    int totalTimeoutMs = 60000; // for a whole message, however steadily the server sends
    // What one answer may bring (a whole message among them): far above any mail of the labeller,
    // so that a server announcing or sending a message without end is stopped.
    qint64 maxTransferBytes = 16 * 1024 * 1024;
    QString caFile;             // extra trusted CA certificates (PEM); empty = the system's
};

// One IMAP session on libcurl: the first call connects and logs in, every later call reuses that
// connection, and the destruction of the object logs out. Each call returns nothing (or false)
// when it fails; error() tells why, in the program's words, naming the server.
class CurlImapSession {
public:
    explicit CurlImapSession(ImapServer server);
    ~CurlImapSession();
    CurlImapSession(const CurlImapSession&) = delete;
    CurlImapSession& operator=(const CurlImapSession&) = delete;

    bool login();
    // The names of the mailboxes.
    std::optional<QStringList> listMailboxes();
    // Selects a mailbox for reading and writing; its number of messages.
    std::optional<int> select(const QString& mailbox);
    // In the selected mailbox.
    std::optional<qint64> uidOf(int number);
    std::optional<QStringList> flags(qint64 uid);
    std::optional<QByteArray> message(qint64 uid);
    bool setFlags(qint64 uid, const QStringList& flags);

    const QString& error() const { return error_; }
    // Whether the last call failed because the server sent more than its limit.
    bool tooLarge() const;

private:
    enum class Answer { Login, Command, Message };
    std::optional<QByteArray> command(const QByteArray& line, Answer answer = Answer::Command);
    bool perform(const QByteArray& urlPath, QByteArray* response, Answer answer);

    ImapServer server_;
    std::unique_ptr<curl_support::Session> session_;
    QString selected_;
    QByteArray request_; // libcurl keeps a pointer to it during the transfer
    QString error_;
};

// The parts of untagged IMAP answers the session reads, exposed for their tests.
std::optional<int> ParseExists(const QByteArray& answer);
std::optional<qint64> ParseFetchedUid(const QByteArray& answer);
std::optional<QStringList> ParseFetchedFlags(const QByteArray& answer);
// A flag the session may send back: a system flag (\Seen) or a keyword atom.
bool IsFlagAtom(const QString& flag);

} // namespace platform
