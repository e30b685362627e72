#include "store/LockFile.h"

#include "platform/Prompt.h"
#include "store/ChangeJournal.h"
#include "store/FileIo.h"
#include "store/IoError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <optional>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <unistd.h>
#endif

namespace store {

namespace {

constexpr int kWaitsBeforeOverride = 10;

[[noreturn]] void failLock(const QString& lock, const QString& reason)
{
    throw IoError(QStringLiteral("Impossibile creare il file di blocco %1: %2").arg(lock, reason));
}

// Who holds a lock, written into the lock file. Other PCs (and the brewery's earlier program)
// only test whether the file exists; the content lets this machine tell a lock left by one of
// its own programs that died from a lock in use.
struct Holder {
    QString host;
    QString machine;  // the system's machine id
    QString boot;     // the id of the system's current run: a restart changes it
    QString pidSpace; // the space the process number belongs to (a container has its own)
    qint64 pid = 0;
};

const char kHeader[] = "QUERNALDO";

QString processSpace()
{
#ifdef Q_OS_LINUX
    char target[256] = {};
    const ssize_t length = ::readlink("/proc/self/ns/pid", target, sizeof target - 1);
    return length > 0 ? QString::fromLatin1(target, length) : QString();
#else
    return {};
#endif
}

const Holder& thisProcess()
{
    static const Holder me{QSysInfo::machineHostName(), QString::fromLatin1(QSysInfo::machineUniqueId()),
                           QString::fromLatin1(QSysInfo::bootUniqueId()), processSpace(),
                           QCoreApplication::applicationPid()};
    return me;
}

QByteArray lockContent()
{
    const Holder& me = thisProcess();
    const QString text = QString::fromLatin1(kHeader) + QStringLiteral("\r\nHOST=") + me.host
        + QStringLiteral("\r\nMACHINE=") + me.machine + QStringLiteral("\r\nBOOT=") + me.boot
        + QStringLiteral("\r\nPIDNS=") + me.pidSpace + QStringLiteral("\r\nPID=") + QString::number(me.pid)
        + QStringLiteral("\r\n");
    return text.toUtf8();
}

// Nothing when the file was not written by this program (empty, another program's, half written).
std::optional<Holder> parseHolder(const QByteArray& content)
{
    const QStringList lines = QString::fromUtf8(content).split(QStringLiteral("\r\n"));
    if (lines.size() != 7 || lines[0] != QLatin1String(kHeader) || !lines[6].isEmpty())
        return std::nullopt;
    const char* keys[] = {"HOST=", "MACHINE=", "BOOT=", "PIDNS=", "PID="};
    QStringList values;
    for (int i = 0; i < 5; ++i) {
        if (!lines[i + 1].startsWith(QLatin1String(keys[i])))
            return std::nullopt;
        values.append(lines[i + 1].sliced(qsizetype(std::strlen(keys[i]))));
    }
    bool number = false;
    const qint64 pid = values[4].toLongLong(&number);
    if (!number || pid <= 0)
        return std::nullopt;
    return Holder{values[0], values[1], values[2], values[3], pid};
}

// Whether a process of this machine still runs (a zombie does not).
bool isRunning(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close >= 0 && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X'))
            return false;
    }
#endif
    return true;
#else
    Q_UNUSED(pid);
    return true; // cannot tell: the user decides
#endif
}

// True only when the lock surely belongs to a program of this machine that no longer runs. A
// lock of another machine, of a running process, or not written by this program is in use.
bool isLeftByGoneProcess(const QString& lock)
{
    QByteArray content;
    try {
        content = ReadFileBytes(PathFromText(lock));
    } catch (const IoError&) {
        return false;
    }
    const std::optional<Holder> holder = parseHolder(content);
    const Holder& me = thisProcess();
    if (!holder || me.boot.isEmpty() || holder->boot.isEmpty())
        return false; // a system that cannot tell
    if (holder->boot == me.boot) // this machine, since its last start
        return holder->pidSpace == me.pidSpace && holder->pid != me.pid && !isRunning(holder->pid);
    // This machine before a restart, which ended every program it ran.
    return !me.machine.isEmpty() && holder->machine == me.machine && holder->host == me.host;
}

// Takes over a lock left by a program of this machine that died. A guard file beside the lock
// lets one process of this machine at a time do so: two that found the same dead lock must not
// both remove it and each create a lock of its own. A guard left behind (a program killed in that
// instant) only sends the users back to the wait and the question.
bool takeOverFromGoneProcess(const QString& lock)
{
    if (!isLeftByGoneProcess(lock))
        return false;
    const std::filesystem::path guard = LockPath(PathFromText(lock));
    if (!CreateNewFile(guard, lockContent()))
        return false;
    const auto dropGuard = qScopeGuard([&] { QFile::remove(PathText(guard)); });
    if (!isLeftByGoneProcess(lock)) // taken over by another process meanwhile
        return false;
    if (!QFile::remove(lock) && QFile::exists(lock))
        failLock(lock, QStringLiteral("il blocco lasciato da un programma terminato non può essere rimosso"));
    return CreateNewFile(PathFromText(lock), lockContent());
}

void acquired(const std::filesystem::path& path)
{
    // No other rewrite of the file runs now: what a killed one left beside it can go.
    RemoveLeftoverWorkFiles(path);
}

void waitForLock(platform::Prompt& prompt, const std::filesystem::path& path)
{
    const std::filesystem::path lockPath = LockPath(path);
    const QString lock = PathText(lockPath);
    const QString shown = QDir::toNativeSeparators(PathText(path));
    int waits = 0;
    for (;;) {
        if (CreateNewFile(lockPath, lockContent()) || takeOverFromGoneProcess(lock))
            return acquired(path);
        ++waits;
        prompt.showMessage(QStringLiteral("ATTENDERE! IL FILE: ") + shown
                           + QStringLiteral(" E` APERTO DA UN ALTRO UTENTE \r\r PREMI OK PER RIPROVARE "));
        if (waits > kWaitsBeforeOverride
            && prompt.askYesNo(QStringLiteral("ATTENZIONE! ACCERTARSI CHE IL FILE: ") + shown
                               + QStringLiteral(" NON SIA APERTO DA UN ALTRO UTENTE\r\r PREMI \"YES\" SE NESSUN "
                                                "UTENTE STA UTILIZZANDO IL FILE"))) {
            WriteFileAtomically(lockPath, lockContent()); // over the old one
            QFile::remove(PathText(LockPath(lockPath))); // a takeover guard left behind goes too
            return acquired(path);
        }
    }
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
    waitForLock(prompt, path);
    try {
        RecoverLockedFile(prompt, path);
    } catch (const IoError&) {
        try {
            UnlockFile(path);
        } catch (const IoError&) {
            // The lock stays behind; the next user may override it.
        }
        throw;
    }
}

void LockFileForRecovery(platform::Prompt& prompt, const std::filesystem::path& path)
{
    waitForLock(prompt, path);
}

bool TryLockFile(const std::filesystem::path& path)
{
    const std::filesystem::path lockPath = LockPath(path);
    if (!CreateNewFile(lockPath, lockContent()) && !takeOverFromGoneProcess(PathText(lockPath)))
        return false;
    acquired(path);
    return true;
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
