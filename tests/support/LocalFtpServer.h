#pragma once

#include "support/TempDir.h"

#include <QProcess>
#include <QString>

#include <filesystem>

namespace testing_support {

// A real FTP server on 127.0.0.1 for the FTP tests: tests/support/ftp_server.py (pyftpdlib) run by
// /usr/bin/python3 on a port the OS picks, serving root() to one user. With TLS it speaks explicit
// FTPS only (TLS required on control and data), with a fresh certificate for 127.0.0.1 that
// caFile() names. Construction throws std::runtime_error when the server cannot be started.
class LocalFtpServer {
public:
    struct Options {
        bool tls = true;
        QString user = QStringLiteral("linea");
        QString password = QStringLiteral("segreta");
    };

    explicit LocalFtpServer(Options options);
    ~LocalFtpServer();
    LocalFtpServer(const LocalFtpServer&) = delete;
    LocalFtpServer& operator=(const LocalFtpServer&) = delete;

    quint16 port() const { return port_; }
    QString caFile() const { return caFile_; }
    // The folder the user sees as "/".
    std::filesystem::path root() const { return dir_ / "root"; }

private:
    TempDir dir_;
    QString caFile_;
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace testing_support
