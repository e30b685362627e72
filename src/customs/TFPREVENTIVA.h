#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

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

// The advance communication of a brew to the customs office: date and start time, yearly number
// (proposed from the year's communications), beer type and expected litres. Saving it keeps it
// in number order, writes its letter as a PDF and, when asked, hands it to the certified mail.
class TFPREVENTIVA final : public QDialog {
    Q_OBJECT

public:
    explicit TFPREVENTIVA(store::Context& ctx, QWidget* parent = nullptr);
    ~TFPREVENTIVA() override;

    void FormShow();
    bool DATMOVExit();
    bool NUMDOCExit();
    bool NUMCTTExit();
    bool TBIRRAExit();
    bool LITPREExit();
    void BPRODAZClick();
    void BNPRODAZClick();
    void BCONFClick();
    void BABBANDONAClick();

    QLineEdit* DATMOV = nullptr;
    QLineEdit* NUMDOC = nullptr;
    QLineEdit* NUMCTT = nullptr;
    QLineEdit* TBIRRA = nullptr;
    QPushButton* BPRODAZ = nullptr;
    QPushButton* BNPRODAZ = nullptr;
    QLineEdit* LITPRE = nullptr;
    QLineEdit* ANNOTA = nullptr;
    QCheckBox* CINVIA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The checks, each leaving its value in `MovEdit`; on failure the focus is on the field.
    bool checkDate();
    bool checkTime();
    bool checkNumber();
    bool checkBeer();
    bool checkLitres();
    // A field check run on leaving the field (nothing while untouched); a failure on the way to
    // the confirm button cancels the click that follows.
    void onExit(QWidget* next, bool (TFPREVENTIVA::*check)());
    void propose(double day);
    void confirm();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    std::optional<double> proposedFor_;       // the date a number was last proposed for
    std::optional<std::int32_t> checkedNumber_; // the number last checked for duplicates
    bool refusedOnExit_ = false;
    bool closing_ = false;
};

} // namespace customs
