/*
 * Shows the updater's messages in modal boxes that block until closed, and hands documents to the
 * desktop without reporting whether they opened.
 */
#include "updater/UpdaterShell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace updater {

void DesktopShell::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent_);
    box.exec();
}

void DesktopShell::openDocument(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace updater
