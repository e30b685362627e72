/*
 * Runs a Python SMTP server script as a child process and reads back what it recorded. The
 * constructor translates the options into arguments and starts the script with the object's
 * temporary folder. Results come back through events.jsonl in that folder: logins() and messages()
 * each filter it by event kind through events(). The file is read anew on every call, so a later
 * call also sees later events.
 */
#include "support/LocalSmtpServer.h"

#include "support/ServerProcess.h"

#include <QFile>
#include <QJsonDocument>

namespace testing_support {

namespace {

QString fromPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

LocalSmtpServer::LocalSmtpServer(Options options)
{
    // Indexed by the value of Mode, so the order must match the enumerators: StartTls is 2 and
    // gives "starttls".
    static const char* const modes[] = {"plain", "implicit", "starttls"};
    QStringList arguments{QStringLiteral(TEST_SUPPORT_DIR "/smtp_server.py"), QStringLiteral("--dir"), fromPath(dir_.path()),
                          QStringLiteral("--mode"), QString::fromLatin1(modes[static_cast<int>(options.mode)])};
    if (options.mode != Mode::Plain) {
        const QString cert = fromPath(dir_ / "cert.pem");
        const QString key = fromPath(dir_ / "key.pem");
        MakeTestCertificate(options.certificateNames, cert, key);
        arguments << QStringLiteral("--cert") << cert << QStringLiteral("--key") << key;
        caFile_ = cert;
    }
    // Without a user, the password and mechanisms are ignored.
    if (!options.user.isEmpty())
        arguments << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password
                  << QStringLiteral("--mechanisms") << options.mechanisms.join(QLatin1Char(','));
    if (options.authWithoutTls)
        arguments << QStringLiteral("--auth-without-tls");
    for (const QString& address : options.reject)
        arguments << QStringLiteral("--reject") << address;
    port_ = StartServerScript(process_, arguments, QStringLiteral("local SMTP server"));
}

LocalSmtpServer::~LocalSmtpServer()
{
    StopServerScript(process_);
}

std::vector<QJsonObject> LocalSmtpServer::events(const QString& kind) const
{
    std::vector<QJsonObject> found;
    QFile file(fromPath(dir_ / "events.jsonl"));
    // A file that cannot be opened, such as one not yet created, counts as no events.
    if (!file.open(QIODevice::ReadOnly))
        return found;
    while (!file.atEnd()) {
        // A line that does not parse gives an empty object, whose missing kind matches neither
        // caller.
        const QJsonObject event = QJsonDocument::fromJson(file.readLine()).object();
        if (event.value(QStringLiteral("event")).toString() == kind)
            found.push_back(event);
    }
    return found;
}

std::vector<QJsonObject> LocalSmtpServer::logins() const
{
    return events(QStringLiteral("auth"));
}

std::vector<QJsonObject> LocalSmtpServer::messages() const
{
    return events(QStringLiteral("message"));
}

QByteArray LocalSmtpServer::attachmentData(const QJsonObject& attachment)
{
    return QByteArray::fromBase64(attachment.value(QStringLiteral("data_base64")).toString().toLatin1());
}

} // namespace testing_support
