#pragma once

#include <QString>

#include <filesystem>

namespace updater {

// What the updater takes from the installation settings DATI_GEN/QUERNALDO.INI, the file the main
// program reads too, with the same sections and keys:
//
//   [Indirizzi]  UpdateServer        "http(s)://host[:port][/path]" (the updater downloads over https only)
//   [Sicurezza]  MakerPublicKeyFile  the maker's PEM public key that signs releases
//                CaFile              extra CA certificates (PEM) trusted for TLS; empty = the system's
//
// The two files are plain names in DATI_GEN or absolute paths. Sections and keys are matched
// without regard to case, ";" and "#" start comment lines, a value may be quoted, a later
// duplicate replaces an earlier one. The file is UTF-8 (a BOM is skipped) or, when it is not,
// the Windows code page an older Notepad saves in.
struct UpdaterSettings {
    QString UpdateServer;       // without a trailing "/"; empty when not set or not valid
    QString MakerPublicKeyFile; // resolved: an absolute path, or empty
    QString CaFile;             // resolved: an absolute path, or empty
    QString problem;            // the first value that is not valid, as "KEY = value" ("" when none)
};

inline constexpr const char* kSettingsFile = "QUERNALDO.INI";

// Reads the settings of the installation whose data folder is `dataFolder`. A missing file means
// nothing is set; a file that exists but cannot be read is a problem.
UpdaterSettings ReadUpdaterSettings(const std::filesystem::path& dataFolder);

} // namespace updater
