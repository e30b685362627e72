#include "platform/QtPrompt.h"

#include "platform/ProgramLook.h"

#include <QApplication>
#include <QFileDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {

QMessageBox::Icon toIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The program's texts break lines with character 13, as the Windows message boxes of its first
// release did; Qt breaks them on "\n".
QString displayed(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

int runBox(const QString& caption, const QString& text, QMessageBox::Icon icon,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, displayed(text), buttons, QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    // A message box fixes its own size from its contents each time it lays itself out, leaving room
    // for its caption beside only a narrow title bar's buttons: a short message ("PEC INVIATA") came
    // out with its caption cut to "...". A row of buttons at least as wide as the caption keeps the
    // caption whole whenever the box sizes itself again, and leaves the text its own width.
    if (auto* row = box.findChild<QDialogButtonBox*>())
        row->setMinimumWidth(CaptionWidth(&box));
    return box.exec();
}

} // namespace

QtPrompt::QtPrompt(QString caption) : caption_(std::move(caption)) {}

void QtPrompt::showMessage(const QString& text)
{
    runBox(caption_, text, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtPrompt::askYesNo(const QString& text, PromptIcon icon)
{
    return runBox(caption_, text, toIcon(icon), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

bool QtPrompt::askYesNoDefaultNo(const QString& text, PromptIcon icon)
{
    return runBox(caption_, text, toIcon(icon), QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool QtPrompt::askNoOk(const QString& text, PromptIcon icon)
{
    return runBox(caption_, text, toIcon(icon), QMessageBox::No | QMessageBox::Ok, QMessageBox::Ok)
        == QMessageBox::Ok;
}

bool QtPrompt::askNoOkDefaultNo(const QString& text, PromptIcon icon)
{
    return runBox(caption_, text, toIcon(icon), QMessageBox::No | QMessageBox::Ok, QMessageBox::No)
        == QMessageBox::Ok;
}

bool QtPrompt::choosePrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

QString QtPrompt::chooseOpenFile(const QString& caption, const QString& startFolder, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, startFolder, filter);
}

QString QtPrompt::chooseFolder(const QString& caption, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, startFolder);
}

} // namespace platform
