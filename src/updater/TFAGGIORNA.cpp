/*
 * Builds the update dialog and runs one update from its confirm button, on the thread that draws
 * the window. BCONFClick() hands the program folder to RunUpdate(), reports the outcome through
 * the shell and closes the dialog; BABBANDONAClick() closes it without touching the installation.
 * The shell is held by reference and has to outlive the dialog.
 */
#include "updater/TFAGGIORNA.h"

#include "updater/Update.h"
#include "updater/UpdaterShell.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace updater {

TFAGGIORNA::TFAGGIORNA(std::filesystem::path programFolder, UpdaterShell& shell, QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)), shell_(shell)
{
    setObjectName(QStringLiteral("FAGGIORNA"));
    setWindowTitle(QStringLiteral("Aggiornamento QUERNALDO"));

    auto* heading = new QLabel(QStringLiteral("Aggiornamento di QUERNALDO.exe"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    auto* warning = new QLabel(QStringLiteral("l'applicazione QUERNALDO non deve essere in esecuzione"), this);
    warning->setObjectName(QStringLiteral("Label2"));
    warning->setStyleSheet(QStringLiteral("font-weight: bold;"));

    BCONF = new QPushButton(QStringLiteral("&CONFERMA"), this);
    BCONF->setObjectName(QStringLiteral("BCONF"));
    BABBANDONA = new QPushButton(QStringLiteral("&Abbandona"), this);
    BABBANDONA->setObjectName(QStringLiteral("BABBANDONA"));
    // QDialog makes its buttons respond to Enter by default; turning that off means a stray Enter
    // does not start an update.
    BCONF->setAutoDefault(false);
    BABBANDONA->setAutoDefault(false);
    connect(BCONF, &QPushButton::clicked, this, &TFAGGIORNA::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFAGGIORNA::BABBANDONAClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BCONF);
    buttons->addStretch();
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(warning, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addLayout(buttons);
    resize(420, 170);
}

void TFAGGIORNA::BCONFClick()
{
    // Disabled first, so a second click cannot start another run.
    BCONF->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const UpdateOutcome outcome = RunUpdate(programFolder_);
    // Restored before the messages, so they do not appear under the wait cursor; it pairs with the
    // single override above.
    QApplication::restoreOverrideCursor();

    if (!outcome.ok) {
        shell_.showMessage(ErrorMessage(outcome.error));
        shell_.showMessage(QStringLiteral("Aggiornamento non riuscito"));
    } else {
        shell_.showMessage(QStringLiteral("Aggiornamento completato, nel file AGGIORNAMENTI_QUERNALDO.doc sono "
                                          "descritte le modifiche apportate"));
        const QFileInfo notes(QString::fromStdString((programFolder_ / kNotesFile).string()));
        // An empty notes file, such as the one RunUpdate() leaves at its start, is not opened.
        if (notes.isFile() && notes.size() > 0)
            shell_.openDocument(notes.absoluteFilePath());
    }
    // Also reached after a failure, so the dialog's result does not tell whether the update
    // worked.
    accept();
}

void TFAGGIORNA::BABBANDONAClick()
{
    reject();
}

} // namespace updater
