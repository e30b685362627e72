#pragma once

#include "platform/Launcher.h"

namespace platform {

// Launcher on the desktop: programs through QProcess (no shell), addresses and files through
// QDesktopServices. It refuses a program given by a relative path or one that is not an existing
// executable file, so nothing is ever picked up from the current folder or the PATH. Which
// addresses may be opened is for the callers to decide.
class DesktopLauncher final : public Launcher {
public:
    bool startProgram(const QString& absolutePath, const QStringList& arguments) override;
    bool openUrl(const QUrl& url) override;
};

} // namespace platform
