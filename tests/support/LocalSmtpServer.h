#pragma once

#include "support/TempDir.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

namespace testing_support {

// A real SMTP server on 127.0.0.1 for the mail tests: tests/support/smtp_server.py (aiosmtpd) run
// by /usr/bin/python3, on a port the OS picks. It records every login attempt and every message it
// accepts, the message parsed by Python's email package (subject decoded, plain body, attachments
// with their bytes), so a test reads back what a mail reader would see.
//
// With TLS (implicit or STARTTLS) it makes a fresh self-signed certificate for "localhost" and
// 127.0.0.1; caFile() is the PEM to trust. Construction throws std::runtime_error when the server
// cannot be started.
class LocalSmtpServer {
public:
    enum class Mode { Plain, ImplicitTls, StartTls };

    struct Options {
        Mode mode = Mode::ImplicitTls;
        QString user;                 // set: AUTH announced and required
        QString password;
        QStringList mechanisms = {QStringLiteral("LOGIN"), QStringLiteral("PLAIN")};
        bool authWithoutTls = false;  // AUTH announced also on a plain connection
        QStringList reject;           // recipients refused with 550
        QStringList certificateNames = {QStringLiteral("DNS:localhost"), QStringLiteral("IP:127.0.0.1")};
    };

    explicit LocalSmtpServer(Options options);
    ~LocalSmtpServer();
    LocalSmtpServer(const LocalSmtpServer&) = delete;
    LocalSmtpServer& operator=(const LocalSmtpServer&) = delete;

    quint16 port() const { return port_; }
    QString caFile() const { return caFile_; }

    // The events recorded so far, in order.
    std::vector<QJsonObject> logins() const;
    std::vector<QJsonObject> messages() const;
    // An attachment's bytes as the server decoded them.
    static QByteArray attachmentData(const QJsonObject& attachment);

private:
    std::vector<QJsonObject> events(const QString& kind) const;

    TempDir dir_;
    QString caFile_;
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace testing_support
