#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
} // namespace store

namespace kit {
class FieldExits;
class UntouchedFlag;
} // namespace kit

namespace customs {

// The statement of the excise due for a period within one year: the sums of the registers over
// the period, written as a letter into a PDF in the work folder, previewed, and handed to the
// certified mail when asked.
class TFPEC_ACCISA final : public QDialog {
    Q_OBJECT

public:
    explicit TFPEC_ACCISA(store::Context& ctx, QWidget* parent = nullptr);
    ~TFPEC_ACCISA() override;

    void FormShow();
    bool ALLAExit();
    bool BCONFEnter();
    void BCONFClick();
    void BABBANDONAClick();

    QLineEdit* DALLA = nullptr;
    QLineEdit* ALLA = nullptr;
    QLineEdit* ANNOTA = nullptr;
    QCheckBox* CINVIA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusMoved(QWidget* old, QWidget* now);
    // The two dates into `MovChosen`; false (focus on the from-date) when they are not a period
    // of one year.
    bool periodCheck();
    void confirm();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    bool refusedOnEntry_ = false; // the confirm button refused the focus: that press does nothing
    bool checkedOnEntry_ = false; // the confirm button took the focus after passing the check
    bool closing_ = false;
};

} // namespace customs
