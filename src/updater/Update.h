#pragma once

#include <QString>

#include <filesystem>

namespace updater {

// The installed files, in the program folder (the updater's current directory).
inline constexpr const char* kDataFolder = "DATI_GEN";
inline constexpr const char* kVersionFile = "VERS_QUERNALDO.DAT"; // in DATI_GEN
inline constexpr const char* kNotesFile = "AGGIORNAMENTI_QUERNALDO.doc";
// The main program's file: "QUERNALDO.exe" on Windows, "QUERNALDO" elsewhere.
QString ProgramFileName();
// The copy of the program that a replacement keeps: "QUERNALDO_PRECEDENTE(.exe)".
QString BackupFileName();

struct UpdateOutcome {
    bool ok = false;
    QString error; // what went wrong, for "ERRORE: "; "" when ok
};

// Installs the release that the update server offers into `programFolder`:
//
// 1. The change notes there are emptied first, whatever follows.
// 2. The signed description of the release is fetched over verified HTTPS and checked with the
//    maker's public key of the installation settings; the release must be newer than the
//    version file's date.
// 3. The program, the version file and the change notes are fetched whole into memory; each must
//    have the size and SHA-256 the description gives, and the version file must hold the
//    release's date. Any fault here installs nothing, except that a server answering "not
//    found" for the change notes only leaves them out: the release installs and the outcome is
//    still a failure, the notes empty.
// 4. Nothing is replaced while the main program runs from the program file (ProgramFileClaim).
// 5. Each file is written beside its place under a temporary name and flushed to disk; then the
//    old program is kept as BackupFileName(), and the files are renamed into place: the program,
//    the change notes and the version file last, so a failure on the way never leaves a
//    program that claims a release it does not have. Temporary files never stay behind.
UpdateOutcome RunUpdate(const std::filesystem::path& programFolder);

// A failure as the user is shown it: "ERRORE: " and the text without the characters of code 13
// or below, so line breaks do not split it.
QString ErrorMessage(const QString& error);

} // namespace updater
