/*
 * Runs the FTP server script as a child process from construction to destruction, with its folder,
 * certificate and key inside a temporary directory.
 */
#include "support/LocalFtpServer.h"

#include "support/ServerProcess.h"
#include "store/IoError.h"

namespace testing_support {

LocalFtpServer::LocalFtpServer(Options options)
{
    // Created before the script starts, because it is handed this folder to serve.
    std::filesystem::create_directories(root());
    QStringList arguments{QStringLiteral(TEST_SUPPORT_DIR "/ftp_server.py"), store::PathText(root()), options.user,
                          options.password};
    if (options.tls) {
        caFile_ = store::PathText(dir_ / "cert.pem");
        const QString key = store::PathText(dir_ / "key.pem");
        // Both names are included so that a client may connect by address or as localhost.
        MakeTestCertificate({QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost")}, caFile_, key);
        arguments << QStringLiteral("--tls") << caFile_ << key;
    }
    port_ = StartServerScript(process_, arguments, QStringLiteral("FTP server"));
}

LocalFtpServer::~LocalFtpServer()
{
    // Closing the script's input lets it end by itself. It is stopped only if it still runs after
    // 3 seconds.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000))
        StopServerScript(process_);
}

} // namespace testing_support
