#pragma once

#include "support/TempDir.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace testing_support {

// A real IMAP server on 127.0.0.1 for the mailbox tests: Debian's dovecot with a private
// configuration in a temporary folder (no system service involved), one user whose INBOX holds
// the given messages in order (the first is message 1), and two free ports: one for plain
// connections upgraded with STARTTLS (standing in for 143) and one with TLS from the first byte
// (standing in for 993). The certificate is made fresh for 127.0.0.1; caFile() names it.
//
// The mailbox is a maildir the test reads back directly, so a message's flags are checked
// without the client under test. Construction throws std::runtime_error when dovecot cannot start.
class LocalImapServer {
public:
    struct Options {
        QString user = QStringLiteral("etichettatrice@birrificio.it");
        QString password = QStringLiteral("segreto");
        std::vector<QByteArray> messages;
        std::vector<QString> flags; // maildir flag letters of the first messages ("T": deleted)
        bool startTls = true; // false: the plain port offers no STARTTLS
    };

    explicit LocalImapServer(Options options);
    ~LocalImapServer();
    LocalImapServer(const LocalImapServer&) = delete;
    LocalImapServer& operator=(const LocalImapServer&) = delete;

    quint16 startTlsPort() const { return startTlsPort_; }
    quint16 tlsPort() const { return tlsPort_; } // 0 without TLS
    QString caFile() const { return caFile_; }

    // The maildir flag letters of message n (1-based): "S" seen, "T" deleted, ...
    QString flags(int n) const;

    // Freezes every dovecot process (SIGSTOP): connections stay open and nothing answers, as with
    // a server that hangs. resume() lets them go on; the destructor does it too.
    void pause();
    void resume();

private:
    std::filesystem::path mailbox() const;

    TempDir dir_;
    QString user_;
    QString caFile_;
    QProcess process_;
    quint16 startTlsPort_ = 0;
    quint16 tlsPort_ = 0;
    std::vector<int> paused_;
};

// A mail for the fixtures: dated `date`, with the attachments given (name, bytes, sent base64).
struct FixtureAttachment {
    QString name;
    QByteArray data;
};
QByteArray FixtureMail(const QString& date, const QString& subject, const std::vector<FixtureAttachment>& attachments);

} // namespace testing_support
