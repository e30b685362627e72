#pragma once

#include <QString>

class QPrinter;

namespace platform {

// The icon a question is shown with; the text and the buttons are what matter to the user.
enum class PromptIcon { Information, Warning, Error, Confirmation };

// Everything the program tells the user or asks of them goes through here, so that screens
// and routines can be driven by a script in tests.
class Prompt {
public:
    virtual ~Prompt() = default;

    // A plain modal message with an OK button.
    virtual void showMessage(const QString& text) = 0;

    // A question with the buttons Yes and No; true for Yes.
    virtual bool askYesNo(const QString& text, PromptIcon icon = PromptIcon::Confirmation) = 0;

    // The same question with No as the default button, for a Yes that destroys something: Enter
    // pressed without reading keeps it.
    virtual bool askYesNoDefaultNo(const QString& text, PromptIcon icon = PromptIcon::Warning)
    {
        return askYesNo(text, icon);
    }

    // A question with the buttons No and OK; true for OK.
    virtual bool askNoOk(const QString& text, PromptIcon icon = PromptIcon::Warning) = 0;

    // The same question with No as the default button, for an OK that ends what the user is doing:
    // an Enter typed ahead keeps the program as it is.
    virtual bool askNoOkDefaultNo(const QString& text, PromptIcon icon = PromptIcon::Warning)
    {
        return askNoOk(text, icon);
    }

    // The standard print dialog over `printer`; true when the user chose to print (the printer is
    // then set up as chosen). Without a dialog to show, nothing is printed.
    virtual bool choosePrinter(QPrinter& printer) { (void)printer; return false; }

    // The standard file and folder dialogs; an empty text when the user cancels. `filter` as Qt's
    // file dialogs take it ("Certificati (*.pfx *.p12)").
    virtual QString chooseOpenFile(const QString& caption, const QString& startFolder, const QString& filter)
    {
        (void)caption, (void)startFolder, (void)filter;
        return {};
    }
    virtual QString chooseFolder(const QString& caption, const QString& startFolder)
    {
        (void)caption, (void)startFolder;
        return {};
    }
};

} // namespace platform
