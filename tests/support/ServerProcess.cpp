/*
 * Runs helper processes for tests and turns a failed start or command into a std::runtime_error
 * that begins with the caller's description. A server script is started and its first output line
 * awaited and parsed as the port; the caller owns the QProcess and later passes it to
 * StopServerScript. The openssl helper instead runs one command to its end, and the certificate
 * helper builds on it.
 */
#include "support/ServerProcess.h"

#include <QDeadlineTimer>

#include <stdexcept>

namespace testing_support {

namespace {

[[noreturn]] void fail(const QString& what, const QString& why)
{
    throw std::runtime_error((what + QStringLiteral(": ") + why).toStdString());
}

} // namespace

quint16 StartServerScript(QProcess& process, const QStringList& scriptAndArguments, const QString& what)
{
    // stderr goes to the test's own output; stdin stays open, and the script stops when it closes,
    // so even a crashed test leaves no server behind.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/usr/bin/python3"), scriptAndArguments);
    if (!process.waitForStarted(10000))
        fail(what, QStringLiteral("cannot start python3: ") + process.errorString());

    // One deadline covers the whole wait: output can arrive in pieces without a newline, so each
    // pass waits only for what is left of the 10 seconds.
    const QDeadlineTimer deadline(10000);
    while (!process.canReadLine()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !process.waitForReadyRead(static_cast<int>(left)))
            fail(what, QStringLiteral("no port announced"));
    }
    const QByteArray line = process.readLine().trimmed();
    bool ok = false;
    const uint port = line.toUInt(&ok);
    // The range test keeps the 16-bit cast from wrapping: 65537 would otherwise become port 1.
    if (!ok || port == 0 || port > 65535)
        fail(what, QStringLiteral("unexpected first line: ") + QString::fromLatin1(line));
    return static_cast<quint16>(port);
}

void StopServerScript(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        // kill() returns at once; the wait lets the process end before the caller destroys the
        // QProcess.
        process.kill();
        process.waitForFinished(5000);
    }
}

void RunOpenssl(const QStringList& arguments, const QString& what)
{
    QProcess openssl;
    // Merging the channels brings what openssl writes to stderr into readAll(), and so into the
    // exception text.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A command that cannot start ends up here too, since waitForFinished() then returns false;
    // errorString() tells that case apart.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        fail(what, QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll()) + openssl.errorString());
}

void MakeTestCertificate(const QStringList& names, const QString& certFile, const QString& keyFile)
{
    // -nodes leaves the key unencrypted, so a server can load it without a passphrase. The names
    // "DNS:a" and "DNS:b" become "subjectAltName=DNS:a,DNS:b".
    RunOpenssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=QUERNALDO test server"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + names.join(QLatin1Char(',')),
                QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile},
               QStringLiteral("test certificate"));
}

} // namespace testing_support
