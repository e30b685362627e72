/*
 * Takes the shared file lock at construction, gives it up at destruction, and turns a lock refused
 * by an exclusive holder into a message that stops the start.
 */
#include "app/ProgramInUse.h"

#include "platform/Prompt.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace app {

ProgramInUse::ProgramInUse([[maybe_unused]] const QString& programFile)
{
#ifndef Q_OS_WIN
    // Read access is enough for flock, and Linux refuses to open a running program's file for
    // writing.
    fd_ = ::open(QFile::encodeName(programFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    int rc = 0;
    while ((rc = ::flock(fd_, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        // Only an exclusive holder makes a shared lock wait: the updater at work.
        updating_ = errno == EWOULDBLOCK;
        ::close(fd_);
        // Keeps held() false and the destructor from closing the descriptor twice.
        fd_ = -1;
    }
#endif
}

ProgramInUse::~ProgramInUse()
{
#ifndef Q_OS_WIN
    if (fd_ >= 0)
        ::close(fd_);
#endif
}

bool MayStart(const ProgramInUse& inUse, platform::Prompt& prompt)
{
    if (!inUse.updating())
        return true;
    prompt.showMessage(QStringLiteral(
        "Aggiornamento di QUERNALDO.exe in corso: l'applicazione QUERNALDO non deve essere in esecuzione"));
    return false;
}

} // namespace app
