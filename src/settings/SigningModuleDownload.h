#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace store {
class Context;
}

namespace settings {

// The signing module is code that this program loads, so a copy from the update server is
// installed only when it arrived over verified HTTPS together with a detached signature
// (the module's address followed by ".sig": the raw signature bytes) that the maker's public key
// of the installation settings confirms. Anything less leaves the installed file as it was.

struct ModuleDownload {
    bool ok = false;
    QString error; // why nothing was installed ("" when ok)
};

// Fetches UpdateServer + "/Chilkat/" + the module's file name and its signature, checks it and
// replaces the file in the program folder atomically. Says nothing to the user.
ModuleDownload DownloadSigningModule(store::Context& ctx);

// The download as the settings screen runs it: the user is told "La DLL è stata aggiornata" or
// "ERRORE: " followed by the reason. True when the module was replaced.
bool UpdateSigningModule(store::Context& ctx);

// Checks `signature` over `data` with a PEM public key: SHA-256 with an RSA key (2048 bits at
// least), or Ed25519. Nothing when it is good, otherwise the reason.
std::optional<QString> CheckSignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem);

// An error's text as the user is shown it: "ERRORE: " and the text without the characters of
// code 13 or below.
QString DownloadErrorMessage(const QString& error);

} // namespace settings
