/*
 * Implements the prompt interface with Qt's dialogs, each run modally so that a call returns only
 * once the user has answered.
 */
#pragma once

#include "platform/Prompt.h"

class QWidget;

namespace platform {

// Modal message boxes over the active window.
class QtPrompt final : public Prompt {
public:
    explicit QtPrompt(QString caption);

    void showMessage(const QString& text) override;
    bool askYesNo(const QString& text, PromptIcon icon) override;
    bool askYesNoDefaultNo(const QString& text, PromptIcon icon) override;
    bool askNoOk(const QString& text, PromptIcon icon) override;
    bool askNoOkDefaultNo(const QString& text, PromptIcon icon) override;
    bool choosePrinter(QPrinter& printer) override;
    QString chooseOpenFile(const QString& caption, const QString& startFolder, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& startFolder) override;

private:
    // Title of the message boxes only; the file and folder dialogs take theirs from the caller.
    QString caption_;
};

} // namespace platform
