#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace updater {

// A release on the update server is described by a manifest that the maker signs:
//
//   RILASCIO QUERNALDO
//   DATA 18/12/2026
//   FILE QUERNALDO.exe 8392704 <SHA-256 of the file, 64 hex digits>
//   FILE VERS_QUERNALDO.DAT 8 <SHA-256>
//   FILE AGGIORNAMENTI_QUERNALDO.doc 24576 <SHA-256>
//
// ASCII lines ended by LF or CR LF, blank lines ignored, the first line as shown, one DATA line
// (the release date, which the version file must hold) and one FILE line for each of the three
// files, with its size in bytes; nothing else. The manifest lies on the server at
// kManifestPath and its detached signature (the raw signature bytes) at kManifestPath + ".sig":
// SHA-256 with an RSA key of 2048 bits at least, or Ed25519.

inline constexpr const char* kManifestPath = "/aggiornamenti/RILASCIO_QUERNALDO.TXT";
inline constexpr const char* kServerFolder = "/aggiornamenti/";
// The files of a release by their names on the server.
inline constexpr const char* kProgramOnServer = "QUERNALDO.exe";
inline constexpr const char* kVersionOnServer = "VERS_QUERNALDO.DAT";
inline constexpr const char* kNotesOnServer = "AGGIORNAMENTI_QUERNALDO.doc";

inline constexpr qint64 kMaxManifestBytes = 64 * 1024;
inline constexpr qint64 kMaxSignatureBytes = 16 * 1024;

struct ReleaseFile {
    QString name;      // its name on the server
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
};

struct Release {
    double date = 0; // day number (days since 30/12/1899)
    std::vector<ReleaseFile> files;

    const ReleaseFile* file(const QString& name) const;
};

struct ParsedRelease {
    std::optional<Release> release;
    QString error; // why the manifest is not taken ("" when it is)
};

ParsedRelease ParseRelease(const QByteArray& manifest);

// Checks `signature` over `data` with a PEM public key: SHA-256 with an RSA key (2048 bits at
// least), or Ed25519. Nothing when it is good, otherwise the reason.
std::optional<QString> CheckSignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem);

// Nothing when `content` has the size and SHA-256 the manifest gives for `file`, otherwise the reason.
std::optional<QString> CheckFile(const ReleaseFile& file, const QByteArray& content);

// The version file holds one 8-byte little-endian real, the release date; anything shorter, or a
// value that is not a number, reads as 0.
double VersionFromBytes(const QByteArray& bytes);

} // namespace updater
