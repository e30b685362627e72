#pragma once

#include "prints/RegisterOptions.h"

#include <QDialog>

class QBoxLayout;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
}

namespace prints {

// What every register print screen does around its register: the shared options block, the
// stamping settings read back at every showing and saved at every confirmation, the date checks
// when the period is left and when "CONFERMA" is reached, and the report in the preview with a
// busy flag against a second click. A register's screen gives its caption, its own checks and
// controls and the printing of its rows.
class RegisterScreen : public QDialog {
    Q_OBJECT

public:
    ~RegisterScreen() override;

    // A new showing: caption, proposed options, stamping settings read back.
    void FormShow();
    // The date checks; a failure puts the focus back on the faulty field. True when they pass.
    bool checkDates();
    // The checks run when "CONFERMA" is about to be pressed.
    bool checkForConfirm();
    // Leaving the sheet count: the text after the sheets' numbers.
    void MFOGLIExit();
    // Saves the stamping settings and prints the register.
    void BCONFClick();
    void BABBANDONAClick();

    RegisterOptionsBlock* options = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

    // Measures the report's texts (tests use exact metrics); the real fonts when null.
    const TextMeasurer* measurer = nullptr;

protected:
    RegisterScreen(store::Context& ctx, RegisterKind kind, const QString& objectName, QWidget* parent);

    // The caption for the menu's ActionMode.
    virtual QString caption() const = 0;
    // The register's rows for a checked job, within the running report.
    virtual void printRegister(ReportCanvas& canvas, const RegisterJob& job) = 0;
    // The screen's own checks after the date checks, when "CONFERMA" is reached or clicked; a
    // failure puts the focus on its field.
    virtual bool checkOwnFields() { return true; }
    // Shows the screen's own controls that the selected option uses.
    virtual void refreshOwnFields() {}
    // Empties the screen's own fields: at every showing and after each report.
    virtual void clearOwnFields() {}

    void showEvent(QShowEvent* event) override;

    // Where a screen adds its own controls, between the options and the buttons.
    QBoxLayout* ownFields = nullptr;
    bool busy() const { return busy_.busy(); }

    store::Context& ctx_;
    RegisterKind kind_;
    kit::FieldExits* exits_ = nullptr;

private:
    void applyVisibility();

    BusyFlag busy_;
};

} // namespace prints
