#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace platform {
class Prompt;
} // namespace platform

namespace store {

enum class SalesImportKind { ManagementProgram, InvoicingProgram };

// What differs from one brewery's installation to the next. Read once at start, read-only afterwards;
// the defaults are the behaviour of an installation that sets nothing.
struct InstallationSettings {
    // Per-installation variants of behaviour.
    bool BrewhousePlc = false;
    bool PackagingPlc = false;
    std::int32_t PackagingLine = 0; // 1 canning line, 0 bottling line
    bool LabellerPlc = false;
    bool FermenterTemperatures = false;
    bool MachineDataByFtp = false;
    SalesImportKind SalesImportSource = SalesImportKind::ManagementProgram;
    bool LetterTemperatureLines = false;
    bool LabellerCodeColumn = false;
    QString FlowRecordPrefix = QStringLiteral("ALCOMB"); // or "ALCODA"
    std::optional<double> CarryOverCutoff;                // day number; none by default

    // Addresses and programs that the program needs and no data file holds.
    QString UpdateServer;                 // "http(s)://host[:port][/path]" without a trailing "/"; empty = no update check
    QString CustomsTelematicHost;         // host[:port] of the customs telematic web pages (password-change page)
    QString CustomsServiceProductionHost; // host[:port] of the customs web service, production
    QString CustomsServiceTestHost;       // host[:port] of the customs web service, test
    // Plant programs: a plain file name is taken from the program folder, otherwise an absolute path.
    QString BrewhouseProgram = QStringLiteral("GARDULO.EXE");
    QString CanningProgram = QStringLiteral("VOLPENA.EXE");
    QString BottlingProgram = QStringLiteral("TRAMISCO.EXE");
    QString Pkcs11Module; // absolute path of the smartcard's PKCS#11 module (never a bare name: no search path)
    // Files of DATI_GEN when a plain name, otherwise an absolute path.
    QString MakerPublicKeyFile; // PEM public key that signs downloaded program files
    QString CaFile;             // extra CA certificates (PEM) trusted for TLS; empty = the system's

    // The maker of the program, as the about box presents it. An empty web site or mail address
    // leaves its link doing nothing.
    QString MakerWebSite;     // an http(s) address
    QString MakerSupportMail; // a plain mail address ("assistenza@example.it")
    QString MakerLogoText = QStringLiteral("Registri delle accise per il birrificio artigianale");
    QStringList MakerContactLines{QStringLiteral("Per assistenza rivolgersi al fornitore del programma")};
    QString MakerMailBody = QStringLiteral("Quernaldo - registri delle accise del birrificio");
};

// The file's name in DATI_GEN.
inline constexpr const char* kInstallationSettingsFile = "QUERNALDO.INI";

// Reads DATI_GEN/QUERNALDO.INI, an INI file written by hand by the installer:
//
//   [Installazione]  BrewhousePlc ... CarryOverCutoff (the member names above)
//   [Indirizzi]      UpdateServer, CustomsTelematicHost, CustomsServiceProductionHost, CustomsServiceTestHost
//   [Programmi]      BrewhouseProgram, CanningProgram, BottlingProgram, Pkcs11Module
//   [Sicurezza]      MakerPublicKeyFile, CaFile
//   [Produttore]     MakerWebSite, MakerSupportMail, MakerLogoText, MakerContactLines (lines separated
//                    by "|"), MakerMailBody
//
// A missing file, a missing key or an empty value gives the default. A value that is not valid for its
// key shows one message through the prompt naming the file, the key and the value, and the default is
// used; an unknown key or a key in the wrong section is ignored. Never throws for content; a file that
// exists but cannot be read: IoError.
InstallationSettings ReadInstallationSettings(const std::filesystem::path& dataFolder, platform::Prompt& prompt);

// A file named by a setting (CaFile, MakerPublicKeyFile): a plain name lies in DATI_GEN, an absolute
// path is taken as it is; empty stays empty.
QString InstallationFile(const std::filesystem::path& dataFolder, const QString& name);

} // namespace store
