#pragma once

#include "prints/RegisterOptions.h"

#include <QDialog>

class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
}

namespace prints {

// The wort register's print screen: the shared register options, per day (ActionMode 1) or per
// period (ActionMode 2) as the menu chose.
class TFSTAREGCARSCA final : public QDialog {
    Q_OBJECT

public:
    explicit TFSTAREGCARSCA(store::Context& ctx, QWidget* parent = nullptr);
    ~TFSTAREGCARSCA() override;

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
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    store::Context& ctx_;
    RegisterKind kind_;
    BusyFlag busy_;
    kit::FieldExits* exits_ = nullptr;
};

} // namespace prints
