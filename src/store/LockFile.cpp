#include "store/LockFile.h"

#include "platform/Prompt.h"
#include "store/IoError.h"

#include <QDir>
#include <QFile>

namespace store {

namespace {

constexpr int kWaitsBeforeOverride = 10;

[[noreturn]] void failLock(const QString& lock, const QString& reason)
{
    throw IoError(QStringLiteral("Impossibile creare il file di blocco %1: %2").arg(lock, reason));
}

// Creates the lock file only when it does not exist yet (one atomic step). False when another
// user holds it; throws when the lock cannot be created for another reason.
bool createExclusively(const QString& lock)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        QFile file(lock);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (QFile::exists(lock))
            return false;
        // Not there, yet not created: released meanwhile (try again), or a folder that cannot take it.
        if (attempt == 1)
            failLock(lock, file.errorString());
    }
    return false;
}

} // namespace

std::filesystem::path LockPath(const std::filesystem::path& path)
{
    std::filesystem::path lock = path;
    lock += "$";
    return lock;
}

void LockFile(platform::Prompt& prompt, const std::filesystem::path& path)
{
    const QString lock = PathText(LockPath(path));
    const QString shown = QDir::toNativeSeparators(PathText(path));
    int waits = 0;
    for (;;) {
        if (createExclusively(lock))
            return;
        ++waits;
        prompt.showMessage(QStringLiteral("ATTENDERE! IL FILE: ") + shown
                           + QStringLiteral(" E` APERTO DA UN ALTRO UTENTE \r\r PREMI OK PER RIPROVARE "));
        if (waits > kWaitsBeforeOverride
            && prompt.askYesNo(QStringLiteral("ATTENZIONE! ACCERTARSI CHE IL FILE: ") + shown
                               + QStringLiteral(" NON SIA APERTO DA UN ALTRO UTENTE\r\r PREMI \"YES\" SE NESSUN "
                                                "UTENTE STA UTILIZZANDO IL FILE"))) {
            QFile stale(lock);
            if (!stale.open(QIODevice::WriteOnly | QIODevice::Truncate))
                failLock(lock, stale.errorString());
            return;
        }
    }
}

void UnlockFile(const std::filesystem::path& path)
{
    const QString lock = PathText(LockPath(path));
    if (!QFile::remove(lock) && QFile::exists(lock))
        throw IoError(QStringLiteral("Impossibile rimuovere il file di blocco %1").arg(lock));
}

FileLock::FileLock(platform::Prompt& prompt, std::filesystem::path path) : path_(std::move(path))
{
    LockFile(prompt, path_);
    held_ = true;
}

FileLock::~FileLock()
{
    if (!held_)
        return;
    try {
        UnlockFile(path_);
    } catch (const IoError&) {
        // A lock that cannot be removed stays behind; the next user may override it.
    }
}

void FileLock::release()
{
    if (held_) {
        held_ = false;
        UnlockFile(path_);
    }
}

} // namespace store
