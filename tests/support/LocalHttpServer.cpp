/*
 * Runs a Python HTTP server script as a child process for as long as the object lives. The
 * constructor turns the options into the script's arguments, makes a certificate first when TLS is
 * on, and keeps the port that the start helper returns. baseUrl() then builds on that port, and
 * the destructor hands the same process to the stop helper.
 */
#include "support/LocalHttpServer.h"

#include "support/ServerProcess.h"

namespace testing_support {

namespace {

QString fromPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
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
    // Zero, like an empty truncatedPath below, means not set, and the script gets no such
    // argument.
    if (options.forcedStatus != 0)
        arguments << QStringLiteral("--status") << QString::number(options.forcedStatus);
    if (!options.truncatedPath.isEmpty())
        arguments << QStringLiteral("--truncate") << options.truncatedPath;
    if (tls_) {
        const QString cert = fromPath(keys_ / "cert.pem");
        const QString key = fromPath(keys_ / "key.pem");
        MakeTestCertificate(options.certificateNames, cert, key);
        arguments << QStringLiteral("--tls") << cert << key;
        caFile_ = cert;
    }

    port_ = StartServerScript(process_, arguments, QStringLiteral("local HTTP server"));
}

LocalHttpServer::~LocalHttpServer()
{
    StopServerScript(process_);
}

QString LocalHttpServer::baseUrl() const
{
    return (tls_ ? QStringLiteral("https://localhost:") : QStringLiteral("http://127.0.0.1:")) + QString::number(port_);
}

} // namespace testing_support
