/*
 * Checks a program path or an address and hands it to Qt, returning false for whatever is refused.
 */
#include "platform/DesktopLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace platform {

bool DesktopLauncher::startProgram(const QString& absolutePath, const QStringList& arguments)
{
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath))
        return false;
    const QFileInfo program(absolutePath);
    // Directories can carry the execute permission too, so both tests are needed.
    if (!program.isFile() || !program.isExecutable())
        return false;
    return QProcess::startDetached(absolutePath, arguments);
}

bool DesktopLauncher::openUrl(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform
