#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// Starting other programs and handing documents and web addresses to the desktop.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts a program by its absolute path with an argument list (never through a shell) and
    // does not wait for it; false when it could not be started.
    virtual bool startProgram(const QString& absolutePath, const QStringList& arguments) = 0;
    // Opens a web address or a local file with the desktop's handler; false when that failed.
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace platform
