/*
 * Replaces an installed program with a newer signed release, in one pass through RunUpdate() that
 * stops at a failure, with one exception for the change notes. The settings lead to a manifest and
 * its signature, and those to three downloads held in memory; until they have passed their checks,
 * the emptied notes file is the one change on disk. Staging then writes temporary files beside
 * their targets and later renames them, with keepBackup() preserving the old program in between.
 * Helpers report a fault as an optional text, which failed() turns into an UpdateOutcome.
 */
#include "updater/Update.h"

#include "updater/HttpsDownload.h"
#include "updater/ProgramInUse.h"
#include "updater/Release.h"
#include "updater/UpdaterSettings.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <cmath>
#include <optional>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace updater {

namespace {

namespace fs = std::filesystem;

constexpr int kProgramTimeoutMs = 15 * 60 * 1000;
constexpr int kSmallFileTimeoutMs = 2 * 60 * 1000;
constexpr const char* kTemporarySuffix = ".nuovo";

QString pathText(const fs::path& path)
{
#ifdef _WIN32
    return QDir::toNativeSeparators(QString::fromStdWString(path.wstring()));
#else
    return QString::fromStdString(path.string());
#endif
}

fs::path textPath(const QString& text)
{
#ifdef _WIN32
    return fs::path(text.toStdWString());
#else
    return fs::path(text.toStdString());
#endif
}

// Day numbers count from 30 December 1899, with the time of day as a fraction. Both 45000 and
// 45000.75 give 15/03/2023, since floor() drops the fraction.
QString dateText(double day)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(day))).toString(QStringLiteral("dd/MM/yyyy"));
}

UpdateOutcome failed(const QString& error)
{
    return {false, error};
}

// Writes `content` as `file` and flushes it to the disk, so a rename after it never exposes a
// file whose data are still in the cache.
std::optional<QString> writeSynced(const fs::path& file, const QByteArray& content)
{
    QFile out(pathText(file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return pathText(file) + QStringLiteral(": ") + out.errorString();
    // The order matters: flush() hands Qt's buffer to the system, and the sync below then forces
    // the system's data to the disk. A short write counts as a failure.
    bool good = out.write(content) == content.size() && out.flush();
#ifdef _WIN32
    good = good && _commit(out.handle()) == 0;
#else
    good = good && ::fsync(out.handle()) == 0;
#endif
    if (!good) {
        // Taken before close(), which clears the error text. The file is closed before its removal
        // because Windows does not normally delete an open one.
        const QString why = out.errorString();
        out.close();
        QFile::remove(pathText(file));
        return pathText(file) + QStringLiteral(": scrittura non riuscita: ") + why;
    }
    out.close();
    return std::nullopt;
}

// A rename's metadata reach the disk only with their folder.
void syncFolder([[maybe_unused]] const fs::path& folder)
{
#ifndef _WIN32
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#endif
}

double installedVersion(const fs::path& versionFile)
{
    // A version file that cannot be opened counts as 0, so a first installation accepts a release
    // with a date above 0.
    QFile in(pathText(versionFile));
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    return VersionFromBytes(in.read(8));
}

// One file of the release, whole and checked against the manifest.
struct Fetched {
    QByteArray content;
    QString error;  // "" when fetched and checked
    bool notFound = false;
};

Fetched fetch(const QString& server, const QString& caFile, const ReleaseFile& file, int timeoutMs)
{
    DownloadRequest request;
    request.url = server + QLatin1String(kServerFolder) + file.name;
    request.caFile = caFile;
    // One byte more than announced, so that a longer file shows as the wrong size rather than
    // as a transfer cut off.
    request.maxBytes = file.size + 1;
    request.totalTimeoutMs = timeoutMs;
    DownloadResult answer = HttpsGet(request);
    // 404 and 410 are told apart from other failures because RunUpdate() tolerates them for the
    // change notes. A body that arrives but fails CheckFile() is never counted as not found.
    if (!answer.ok)
        return {{}, answer.error, answer.status == 404 || answer.status == 410};
    if (const std::optional<QString> fault = CheckFile(file, answer.body))
        return {{}, *fault, false};
    return {std::move(answer.body), {}, false};
}

// The temporary files of one installation, removed unless they were renamed into place.
class Staging {
public:
    ~Staging()
    {
        for (const fs::path& file : files_) {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
    }

    std::optional<QString> write(const fs::path& target, const QByteArray& content)
    {
        fs::path temporary = target;
        temporary += kTemporarySuffix;
        // Listed before it is written, so that the destructor also finds a file left half done.
        files_.push_back(temporary);
        return writeSynced(temporary, content);
    }

    // Renames the temporary file of `target` over it.
    std::optional<QString> place(const fs::path& target)
    {
        fs::path temporary = target;
        temporary += kTemporarySuffix;
        std::error_code error;
        // Both names lie in the same folder, so this stays within one file system and no copying
        // is needed. The name leaves the list only after success; otherwise the destructor still
        // deletes the temporary file.
        fs::rename(temporary, target, error);
        if (error)
            return pathText(target) + QStringLiteral(": sostituzione non riuscita: ") + QString::fromLocal8Bit(error.message());
        std::erase(files_, temporary);
        return std::nullopt;
    }

private:
    std::vector<fs::path> files_;
};

// The old program as BackupFileName(): a second name for the same file where the file system
// allows it (the program's name never goes missing), a copy otherwise.
std::optional<QString> keepBackup(const fs::path& program, const fs::path& backup)
{
    std::error_code error;
    if (!fs::exists(program, error))
        return std::nullopt;
    // A hard link cannot be created over an existing name, so an earlier backup goes first. A
    // missing backup is not an error here.
    fs::remove(backup, error);
    if (error)
        return pathText(backup) + QStringLiteral(": ") + QString::fromLocal8Bit(error.message());
    // Both names now refer to the same data. The backup keeps the old content because the new
    // program arrives by rename; writing into the program file in place would change both.
    fs::create_hard_link(program, backup, error);
    if (!error)
        return std::nullopt;
    error.clear();
    fs::copy_file(program, backup, fs::copy_options::overwrite_existing, error);
    if (error)
        return pathText(backup) + QStringLiteral(": copia del programma precedente non riuscita: ")
            + QString::fromLocal8Bit(error.message());
    return std::nullopt;
}

// The new program gets the old one's permissions (run rights included); a first one is made
// runnable by everyone and writable by its owner.
void givePermissions(const fs::path& temporary, const fs::path& program)
{
    std::error_code error;
    fs::perms perms = fs::status(program, error).permissions();
    // A missing program gives unknown permissions or an error, and both lead to the default, 0755
    // in octal.
    if (error || perms == fs::perms::unknown)
        perms = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
            | fs::perms::others_exec;
    fs::permissions(temporary, perms, error);
}

} // namespace

QString ProgramFileName()
{
#ifdef _WIN32
    return QStringLiteral("QUERNALDO.exe");
#else
    return QStringLiteral("QUERNALDO");
#endif
}

QString BackupFileName()
{
#ifdef _WIN32
    return QStringLiteral("QUERNALDO_PRECEDENTE.exe");
#else
    return QStringLiteral("QUERNALDO_PRECEDENTE");
#endif
}

UpdateOutcome RunUpdate(const fs::path& programFolder)
{
    const fs::path notesFile = programFolder / kNotesFile;
    const fs::path dataFolder = programFolder / kDataFolder;
    const fs::path versionFile = dataFolder / kVersionFile;
    const fs::path programFile = programFolder / textPath(ProgramFileName());

    {
        // The inner block closes the file before the later rename over it. This comes before the
        // settings are read, so old notes are gone even when the update then stops at a missing
        // server address.
        QFile notes(pathText(notesFile));
        if (!notes.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return failed(pathText(notesFile) + QStringLiteral(": ") + notes.errorString());
    }

    // Where to ask and whom to trust.
    const UpdaterSettings settings = ReadUpdaterSettings(dataFolder);
    // Tested before the empty server address, because a malformed address also leaves UpdateServer
    // empty and would otherwise be reported as not set.
    if (!settings.problem.isEmpty())
        return failed(QStringLiteral("impostazione non valida nel file ") + pathText(dataFolder / kSettingsFile)
                      + QStringLiteral(": ") + settings.problem);
    if (settings.UpdateServer.isEmpty())
        return failed(QStringLiteral("non è impostato il server degli aggiornamenti"));
    if (!settings.UpdateServer.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return failed(QStringLiteral("il server degli aggiornamenti non usa una connessione sicura (https): "
                                     "l'aggiornamento non viene scaricato"));
    if (settings.MakerPublicKeyFile.isEmpty())
        return failed(QStringLiteral("non è impostata la chiave pubblica del produttore per verificare l'aggiornamento"));
    QFile keyFile(settings.MakerPublicKeyFile);
    if (!keyFile.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("manca la chiave pubblica del produttore ")
                      + QDir::toNativeSeparators(settings.MakerPublicKeyFile));
    const QByteArray publicKey = keyFile.read(1024 * 1024);

    // What the release is, signed by the maker.
    DownloadRequest manifestRequest;
    manifestRequest.url = settings.UpdateServer + QLatin1String(kManifestPath);
    manifestRequest.caFile = settings.CaFile;
    manifestRequest.maxBytes = kMaxManifestBytes;
    manifestRequest.totalTimeoutMs = kSmallFileTimeoutMs;
    const DownloadResult manifest = HttpsGet(manifestRequest);
    if (!manifest.ok)
        return failed(manifest.error);
    DownloadRequest signatureRequest = manifestRequest;
    signatureRequest.url += QStringLiteral(".sig");
    signatureRequest.maxBytes = kMaxSignatureBytes;
    const DownloadResult signature = HttpsGet(signatureRequest);
    if (!signature.ok)
        return failed(QStringLiteral("firma del rilascio non disponibile: ") + signature.error);
    // The signature is checked over the manifest's raw bytes before ParseRelease() sees them, so
    // its dates, sizes and hashes are not used until the maker's key has confirmed them.
    if (const std::optional<QString> fault = CheckSignature(manifest.body, signature.body, publicKey))
        return failed(*fault);
    const ParsedRelease parsed = ParseRelease(manifest.body);
    if (!parsed.release)
        return failed(parsed.error);
    const Release& release = *parsed.release;

    const double installed = installedVersion(versionFile);
    // An equal date is refused as well: with 45000 installed, a release of 45000 or 44000 stops
    // here and 45010 goes on. A correctly signed but older release therefore cannot replace a
    // newer one.
    if (release.date <= installed)
        return failed(QStringLiteral("il rilascio del %1 non è più recente di quello installato (%2)")
                          .arg(dateText(release.date), dateText(installed)));

    // The files, each checked against the release.
    const QString server = settings.UpdateServer;
    const Fetched program = fetch(server, settings.CaFile, *release.file(QLatin1String(kProgramOnServer)), kProgramTimeoutMs);
    if (!program.error.isEmpty())
        return failed(program.error);
    const Fetched version = fetch(server, settings.CaFile, *release.file(QLatin1String(kVersionOnServer)), kSmallFileTimeoutMs);
    if (!version.error.isEmpty())
        return failed(version.error);
    // The next run compares against the number in this file, so it has to equal the release date
    // exactly; a different value would mislead later comparisons.
    if (VersionFromBytes(version.content) != release.date)
        return failed(QStringLiteral("il file di versione del rilascio non riporta la data %1").arg(dateText(release.date)));
    const Fetched notes = fetch(server, settings.CaFile, *release.file(QLatin1String(kNotesOnServer)), kSmallFileTimeoutMs);
    // Missing notes pass, but their error text stays set and steers the later steps: writing and
    // placing the notes are skipped, and the final outcome becomes a failure.
    if (!notes.error.isEmpty() && !notes.notFound)
        return failed(notes.error);

    // Nothing changes under a running program.
    const ProgramFileClaim claim(programFile);
    if (claim.inUse())
        return failed(QStringLiteral("l'applicazione QUERNALDO è in esecuzione: chiuderla e ripetere l'aggiornamento"));

    // The temporary files are all written before the first rename, so a full disk is met while the
    // old program and version file are still in place.
    Staging staging;
    if (const std::optional<QString> fault = staging.write(programFile, program.content))
        return failed(*fault);
    fs::path programTemporary = programFile;
    givePermissions(programTemporary += kTemporarySuffix, programFile);
    if (notes.error.isEmpty()) {
        if (const std::optional<QString> fault = staging.write(notesFile, notes.content))
            return failed(*fault);
    }
    if (const std::optional<QString> fault = staging.write(versionFile, version.content))
        return failed(*fault);

    if (const std::optional<QString> fault = keepBackup(programFile, programFolder / textPath(BackupFileName())))
        return failed(*fault);
    if (const std::optional<QString> fault = staging.place(programFile))
        return failed(*fault);
    if (notes.error.isEmpty()) {
        if (const std::optional<QString> fault = staging.place(notesFile))
            return failed(*fault);
    }
    // Outside Windows, this puts the program's rename on disk before the version file's, so a
    // power cut does not leave the new date beside the old program.
    syncFolder(programFolder);
    if (const std::optional<QString> fault = staging.place(versionFile))
        return failed(*fault);
    syncFolder(dataFolder);

    // Reached with the release already installed. A second run would stop at the date comparison,
    // since the version file now holds this release's date.
    if (!notes.error.isEmpty())
        return failed(notes.error);
    return {true, {}};
}

QString ErrorMessage(const QString& error)
{
    QString kept;
    kept.reserve(error.size());
    // Characters are dropped, not replaced by a space: "uno\r\ndue" becomes "ERRORE: unodue".
    // Tabs, code 9, go too.
    for (const QChar c : error) {
        if (c.unicode() > 13)
            kept.append(c);
    }
    return QStringLiteral("ERRORE: ") + kept;
}

} // namespace updater
