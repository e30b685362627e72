#pragma once

#include "movements/LotEntryScreen.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace movements {

// The final waste of a wort lot: the wort that will not be packaged leaves the lot's balance as
// one "Z" record of the packaged-product register. The screen proposes what the lot still holds;
// the user may change the litres and say whether excise is due. A modification replaces the
// chosen record.
class TFSCARTO final : public LotEntryScreen {
    Q_OBJECT

public:
    explicit TFSCARTO(store::Context& ctx, QWidget* parent = nullptr);
    ~TFSCARTO() override;

    void FormShow() override;
    bool DATMOVExit();
    void NUMDOCEnter();
    bool ELITRIExit();
    void NUMCTTClick();
    void BCONFClick();

    // lastCheckCode(): 1 date, 2 operation number, 3 lot, 4 computation refused.

    QLineEdit* ELITRI = nullptr;
    QLabel* LMAXELITRI = nullptr;
    QLineEdit* LITRII = nullptr;
    QLabel* LMAXHLG = nullptr;
    QGroupBox* NUMCTT = nullptr;
    QRadioButton* NUMCTTNonDovuta = nullptr;
    QRadioButton* NUMCTTDaPagare = nullptr;
    QLineEdit* KIWATT = nullptr;
    QLineEdit* ANNOTA = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool checkDate();
    bool lotDate() override;
    bool buildLots() override;
    void dateStep();
    void showLotRow() override;
    bool compute(bool forSave);
    void fillFromChosen() override;
    void clearEntry() override;
    void focusMoved(QWidget* now);

    double rate_ = 0;
    double hlgLeft_ = 0;
    bool modifying_ = false;
    QWidget* enteredByUser_ = nullptr;
};

} // namespace movements
