#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing_support {

// What the local servers of the network tests share: a python script run by /usr/bin/python3
// (Debian's modules), which prints its port alone on the first line and stops when its stdin
// closes, and a fresh self-signed certificate made with the `openssl` command.

// Starts the script with its arguments and returns the port it announced. Throws
// std::runtime_error naming `what` when it cannot be started.
quint16 StartServerScript(QProcess& process, const QStringList& scriptAndArguments, const QString& what);

// Runs the `openssl` command with these arguments; throws std::runtime_error naming `what` when it
// fails.
void RunOpenssl(const QStringList& arguments, const QString& what);

// Kills the script when it still runs.
void StopServerScript(QProcess& process);

// A certificate and its key (PEM) valid for the subjectAltName entries `names`
// ("DNS:localhost", "IP:127.0.0.1"). Throws std::runtime_error.
void MakeTestCertificate(const QStringList& names, const QString& certFile, const QString& keyFile);

} // namespace testing_support
