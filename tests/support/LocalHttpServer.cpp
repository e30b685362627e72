#include "support/LocalHttpServer.h"

#include <QDeadlineTimer>

#include <stdexcept>

namespace testing_support {

namespace {

QString fromPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error("local HTTP server: " + what.toStdString());
}

} // namespace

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
    if (tls_) {
        const QString cert = fromPath(keys_ / "cert.pem");
        const QString key = fromPath(keys_ / "key.pem");
        makeCertificate(options.certificateNames, cert, key);
        arguments << QStringLiteral("--tls") << cert << key;
        caFile_ = cert;
    }

    // stderr goes to the test's own output; stdin stays open, and the script stops when it closes,
    // so even a crashed test leaves no server behind.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process_.waitForStarted(10000))
        fail(QStringLiteral("cannot start python3: ") + process_.errorString());

    const QDeadlineTimer deadline(10000);
    while (!process_.canReadLine()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !process_.waitForReadyRead(static_cast<int>(left)))
            fail(QStringLiteral("no port announced"));
    }
    const QByteArray line = process_.readLine().trimmed();
    bool ok = false;
    const uint port = line.toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        fail(QStringLiteral("unexpected first line: ") + QString::fromLatin1(line));
    port_ = static_cast<quint16>(port);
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
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=QUERNALDO test server"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + names.join(QLatin1Char(',')),
                   QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        fail(QStringLiteral("openssl could not make a certificate: ") + QString::fromLocal8Bit(openssl.readAll())
             + openssl.errorString());
}

} // namespace testing_support
