#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace curl_support {
class Session;
struct BoundedSink;
}

// An FTP server as the program reaches it: explicit FTPS (AUTH TLS, then the control and the data
// connections both protected, the certificate and host name verified, TLS 1.2 or later) unless the
// account asks for plain FTP. Passive mode always.
struct FtpServer {
    QString host; // a host name or an IPv4 address, nothing else
    int port = 21;
    QString user;
    QString password;
    bool plain = false; // no TLS at all: the account must say so
    int connectTimeoutMs = 15000;
    int totalTimeoutMs = 120000; // for each command or transfer
    // What one listing or one download may bring: far above any folder or file of the machines,
    // so that a server sending without end is stopped.
    qint64 maxTransferBytes = 16 * 1024 * 1024;
    QString caFile;              // extra trusted CA certificates (PEM); empty = the system's
};

struct FtpEntry {
    QString name;
    bool isFile = false;
};

// One FTP session on libcurl: every call reuses the connection and the login of the first, so the
// server sees one session from connect() to the destruction of the object (which says QUIT).
// Remote paths are the server's own paths (relative to the login folder unless they start with
// "/"); a path holding a control character is refused before anything is sent. Each call returns
// whether it succeeded; error() tells why the last one failed, in the program's words, naming the
// server. A listing or a download longer than the server's limit fails.
class CurlFtpSession {
public:
    explicit CurlFtpSession(FtpServer server);
    ~CurlFtpSession();
    CurlFtpSession(const CurlFtpSession&) = delete;
    CurlFtpSession& operator=(const CurlFtpSession&) = delete;

    bool connect();
    bool makeFolder(const QString& path);
    // The entries of a folder with their kind (a machine-readable listing, MLSD); "." and ".."
    // are left out.
    std::optional<std::vector<FtpEntry>> list(const QString& folder);
    // Downloads into `localPath`, replacing it only once the whole file has arrived.
    bool download(const QString& remotePath, const QString& localPath);
    bool rename(const QString& from, const QString& to);

    const QString& error() const { return error_; }

private:
    bool perform(const QString& remotePath, bool directory, curl_support::BoundedSink* sink = nullptr);
    bool serverCommands(const QList<QByteArray>& lines, const QStringList& paths);

    FtpServer server_;
    std::unique_ptr<curl_support::Session> session_;
    QString error_;
};

// The entries of an MLSD listing (RFC 3659 facts, then a space and the name).
std::vector<FtpEntry> ParseMachineListing(const QByteArray& listing);

} // namespace platform
