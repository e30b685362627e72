#pragma once

#include "movements/LotBalances.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace store {
class Context;
} // namespace store

namespace kit {
class FieldExits;
class UntouchedFlag;
} // namespace kit

namespace movements {

// The final waste of a wort lot: the wort that will not be packaged leaves the lot's balance as
// one "Z" record of the packaged-product register. The screen proposes what the lot still holds;
// the user may change the litres and say whether excise is due. A modification replaces the
// chosen record.
class TFSCARTO final : public QDialog {
    Q_OBJECT

public:
    explicit TFSCARTO(store::Context& ctx, QWidget* parent = nullptr);
    ~TFSCARTO() override;

    void FormShow();
    bool DATMOVExit();
    void NUMDOCEnter();
    bool NUMDOCExit();
    void LMOSTOExit();
    void BLMOSTOClick();
    bool ELITRIExit();
    void NUMCTTClick();
    void BCONFClick();
    void BABBANDONAClick();

    // The code of the last refused confirm: 1 date, 2 operation number, 3 lot, 4 computation
    // refused; 0 when it passed.
    int lastCheckCode() const { return lastCode_; }

    QLabel* LOPERAZIONE = nullptr;
    QLineEdit* DATMOV = nullptr;
    QLineEdit* NUMDOC = nullptr;
    QLineEdit* LMOSTO = nullptr;
    QPushButton* BLMOSTO = nullptr;
    QLineEdit* TBIRRA = nullptr;
    QLabel* LCARICO = nullptr;
    QLineEdit* MECUBI = nullptr;
    QLabel* LSCARICO = nullptr;
    QLineEdit* KILOGR = nullptr;
    QLineEdit* ELITRI = nullptr;
    QLabel* LMAXELITRI = nullptr;
    QLineEdit* LITRII = nullptr;
    QLabel* LMAXHLG = nullptr;
    QGroupBox* NUMCTT = nullptr;
    QRadioButton* NUMCTTNonDovuta = nullptr;
    QRadioButton* NUMCTTDaPagare = nullptr;
    QLineEdit* KIWATT = nullptr;
    QLineEdit* ANNOTA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool checkDate();
    void buildLots();
    void dateStep();
    void showLotRow();
    bool compute(bool forSave);
    void fillFromChosen();
    void clearEntry();
    void focusMoved(QWidget* now);

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    LotBuilder builder_{LotBuildKind::FinalWasteWort};
    double rate_ = 0;
    double date_ = 0;
    double hlgLeft_ = 0;
    int lastCode_ = 0;
    bool modifying_ = false;
    bool closing_ = false;
    QWidget* enteredByUser_ = nullptr;
};

} // namespace movements
