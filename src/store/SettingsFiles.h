#pragma once

#include "store/Records.h"

#include <QString>
#include <QStringView>

#include <filesystem>
#include <functional>
#include <optional>

namespace store {
class Context;
struct InstallationSettings;
} // namespace store

namespace store {

// The installation's small settings files and what the settings screens keep in them. Each file
// but STAMPANTE.TXT holds one settings record; a screen changes only its own fields and writes the
// whole record back in one atomic rewrite, so that fields other parts of the program keep in the
// same record survive. Every function throws IoError on a failing read or write.

std::filesystem::path WebAddressesFile(const store::Context& ctx);   // DATI_GEN/WEB.CFG
std::filesystem::path SigningSettingsFile(const store::Context& ctx); // the work folder's APPL.CFG
std::filesystem::path RoundingsFile(const store::Context& ctx);       // DATI_GEN/ARROTONDAMENTI.TAB
std::filesystem::path ReportPrinterFile(const store::Context& ctx);   // DATI_GEN/STAMPANTE.TXT
std::filesystem::path VersionFile(const store::Context& ctx);         // DATI_GEN/VERS_QUERNALDO.DAT

// The record of a settings file, trimmed. A missing file is first created holding `initial`
// (a cleared record unless told otherwise).
store::ConfigRecord LoadSettingsRecord(const std::filesystem::path& file,
                                       const std::function<void(store::ConfigRecord&)>& initial = {});
// Reads the record as it is now, lets `change` set its own fields and rewrites the file with the
// padded record; other records of the file, if any, are kept. Returns the record written, trimmed.
store::ConfigRecord UpdateSettingsRecord(const std::filesystem::path& file,
                                         const std::function<void(store::ConfigRecord&)>& change);

// The customs web addresses.
struct WebAddresses {
    QString production; // the telematic service's production page
    QString test;       // its test environment
    QString home;       // the customs agency's home page
};
WebAddresses LoadWebAddresses(const store::Context& ctx);
// Also updates `WebCfg`.
void SaveWebAddresses(store::Context& ctx, const WebAddresses& addresses);

// How documents are signed on this machine. The PIN (or the certificate file's password) is clear
// here and kept in the file only in protected form.
struct SigningSettings {
    int method = 0;           // 0 an outside program, 1 smartcard or token, 2 certificate file
    double expiry = 0;        // the certificate's expiry date (day number)
    QString program;          // the outside signing program
    QString toSignFolder;     // folder of the files to sign, ending with a separator
    QString signedFolder;     // folder of the signed files, ending with a separator
    QString certificateFile;  // the certificate file (method 2)
    QString pin;              // PIN or certificate password, at most kPinLength characters
    QString serialNumber;     // serial number of the smartcard's certificate (method 1)
    // The stored PIN is protected with another installation's key: `pin` is empty, and saving it
    // empty keeps the stored form rather than losing it.
    bool pinUnreadable = false;
};
inline constexpr int kPinLength = 30;

SigningSettings LoadSigningSettings(store::Context& ctx);
// Also updates `ApplCfg`. DATI_GEN's master copy is not written.
void SaveSigningSettings(store::Context& ctx, const SigningSettings& settings);
// The clear PIN of a signing settings record as read from the file (`ApplCfg`); nothing when its
// protected form does not open with this installation's key.
std::optional<QString> RevealSigningPin(store::Context& ctx, const store::ConfigRecord& record);

// Whether packagings round their litres and their hectolitre-degrees to whole numbers. A file
// created here rounds the litres only.
struct Roundings {
    bool litres = true;
    bool hectolitreDegrees = false;
};
Roundings LoadRoundings(const store::Context& ctx);
void SaveRoundings(const store::Context& ctx, const Roundings& roundings);
// The answer of a S/N field: it must begin with "S" or "N".
bool IsYesNoAnswer(QStringView text);

// The printer for reports: the first line of STAMPANTE.TXT; nothing when the file is missing,
// cannot be read or has no first line. Never throws.
std::optional<QString> ReadReportPrinter(const store::Context& ctx);
// Rewrites the file with one line (code page 1252, CR LF).
void SaveReportPrinter(const store::Context& ctx, const QString& printer);

// The installed release date; nothing when the version file is missing, unreadable or holds no
// date. Never creates the file, never throws.
std::optional<double> ReadInstalledRelease(const store::Context& ctx);

// A folder chosen in a dialog as the settings keep it: native separators, ending with one.
QString FolderWithSeparator(const QString& folder);

// The address the about box's mail link opens: a new mail to the support address with the fixed
// subject and the installation's one-line description as body; empty without a support address.
QString SupportMailAddress(const store::InstallationSettings& installation);

} // namespace store
