#include "updater/TFAGGIORNA.h"
#include "updater/UpdaterShell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("AGGIORNAMENTO"));
    QApplication::setApplicationDisplayName(QStringLiteral("Procedura di aggiornamento"));

    // The main program starts the updater from its own folder: that is where the update goes.
    std::error_code error;
    const std::filesystem::path programFolder = std::filesystem::current_path(error);
    updater::DesktopShell shell;
    updater::TFAGGIORNA window(programFolder, shell);
    shell.setParent(&window);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.exec(); // the window closes after one attempt or on Abbandona, and the program ends
    return 0;
}
