#include "support/LocalHttpServer.h"

#include <QDeadlineTimer>

#include <stdexcept>

namespace testing_support {

namespace {

QString fromPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

quint16 StartServerScript(QProcess& process, const QStringList& arguments, const QString& what)
{
    const auto fail = [&what](const QString& why) { throw std::runtime_error((what + QStringLiteral(": ") + why).toStdString()); };
    // stderr goes to the test's own output; stdin stays open, and the script stops when it closes,
    // so even a crashed test leaves no server behind.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process.waitForStarted(10000))
        fail(QStringLiteral("cannot start python3: ") + process.errorString());

    const QDeadlineTimer deadline(10000);
    while (!process.canReadLine()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !process.waitForReadyRead(static_cast<int>(left)))
            fail(QStringLiteral("no port announced"));
    }
    const QByteArray line = process.readLine().trimmed();
    bool ok = false;
    const uint port = line.toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        fail(QStringLiteral("unexpected first line: ") + QString::fromLatin1(line));
    return static_cast<quint16>(port);
}

void RunOpenssl(const QStringList& arguments, const QString& what)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        throw std::runtime_error((what + QStringLiteral(": openssl failed: ") + QString::fromLocal8Bit(openssl.readAll())
                                  + openssl.errorString())
                                     .toStdString());
}

LocalHttpServer::LocalHttpServer(const std::filesystem::path& servedDir) : LocalHttpServer(servedDir, Options{})
{
}

LocalHttpServer::LocalHttpServer(const std::filesystem::path& servedDir, Options options) : tls_(options.tls)
{
    QStringList arguments{QStringLiteral(TEST_SUPPORT_DIR "/http_server.py"), QStringLiteral("--dir"), fromPath(servedDir)};
    if (options.delaySeconds > 0)
        arguments << QStringLiteral("--delay") << QString::number(options.delaySeconds);
    if (options.forcedStatus != 0)
        arguments << QStringLiteral("--status") << QString::number(options.forcedStatus);
    if (!options.truncatedPath.isEmpty())
        arguments << QStringLiteral("--truncate") << options.truncatedPath;
    if (tls_) {
        const QString cert = fromPath(keys_ / "cert.pem");
        const QString key = fromPath(keys_ / "key.pem");
        makeCertificate(options.certificateNames, cert, key);
        arguments << QStringLiteral("--tls") << cert << key;
        caFile_ = cert;
    }

    port_ = StartServerScript(process_, arguments, QStringLiteral("local HTTP server"));
}

LocalHttpServer::~LocalHttpServer()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString LocalHttpServer::baseUrl() const
{
    return (tls_ ? QStringLiteral("https://localhost:") : QStringLiteral("http://127.0.0.1:")) + QString::number(port_);
}

void LocalHttpServer::makeCertificate(const QStringList& names, const QString& certFile, const QString& keyFile)
{
    RunOpenssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=QUERNALDO test server"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + names.join(QLatin1Char(',')),
                QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile},
               QStringLiteral("local HTTP server: no certificate"));
}

} // namespace testing_support
