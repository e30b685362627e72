#pragma once

#include "support/ServerProcess.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace testing_support {

// A real HTTP(S) server on 127.0.0.1 for the network tests (tests/support/http_server.py run by
// /usr/bin/python3), on a port the OS picks, serving the files of one folder. Besides the files
// it answers /echo-header/<name> with the value of that request header, /redirect-to/<path> with
// a 302 to /<path> and /stream/<n> with n bytes sent without a Content-Length.
//
// With TLS it makes a fresh self-signed certificate with the `openssl` command; caFile() is the
// PEM to trust for it. The server is killed when the object goes; construction throws
// std::runtime_error when it cannot be started.
class LocalHttpServer {
public:
    struct Options {
        bool tls = false;
        double delaySeconds = 0;   // waited before every answer
        int forcedStatus = 0;      // when set, every request gets this status
        QString truncatedPath;     // when set, this file's answer stops halfway through
        // Names the certificate is valid for, as subjectAltName entries.
        QStringList certificateNames = {QStringLiteral("DNS:localhost"), QStringLiteral("IP:127.0.0.1")};
    };

    explicit LocalHttpServer(const std::filesystem::path& servedDir);
    LocalHttpServer(const std::filesystem::path& servedDir, Options options);
    ~LocalHttpServer();

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    quint16 port() const { return port_; }
    // "http://127.0.0.1:PORT", or "https://localhost:PORT" with TLS (the name the certificate holds).
    QString baseUrl() const;
    // baseUrl() followed by path, which starts with '/'.
    QString url(const QString& path) const { return baseUrl() + path; }
    // The certificate to trust for this server (PEM); empty without TLS.
    QString caFile() const { return caFile_; }

private:
    TempDir keys_;   // certificate and key, apart from the served folder
    bool tls_ = false;
    QString caFile_;
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace testing_support
