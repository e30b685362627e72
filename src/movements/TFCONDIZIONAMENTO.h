#pragma once

#include "kit/EntryKit.h"
#include "movements/LotBalances.h"
#include "movements/PackagedEntryParts.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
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
} // namespace app

namespace movements {

// One movement of the packaged-product register: the packaging of a wort lot (ActionMode 1), a
// sale (2), a return (3) or a transfer under suspended excise with e-AD (4). The movement is
// checked against what its lot still holds and inserted in date order; a modification replaces
// the chosen record. An imported row arrives in MovChosen numbered -100; EntryConfirmed tells the
// importer whether it was saved.
class TFCONDIZIONAMENTO final : public QDialog {
    Q_OBJECT

public:
    explicit TFCONDIZIONAMENTO(store::Context& ctx, QWidget* parent = nullptr);
    ~TFCONDIZIONAMENTO() override;

    void FormShow();
    bool DATMOVExit();
    void NUMDOCEnter();
    bool NUMDOCExit();
    void LMOSTOEnter();
    void LMOSTOExit();
    void BLMOSTOClick();
    bool GRAREAExit();
    bool INIZIOExit();
    bool FINALEExit();
    bool LITPREExit();
    void INIZIOClick();
    void NUMCTTClick();
    void BGPLOClick();
    void BCONFClick();
    void BABBANDONAClick();

    // The code of the last failed confirm (0 when it passed).
    int lastCheckCode() const { return lastCode_; }
    double rate() const { return rate_; }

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
    QLabel* LMAXHLG = nullptr;
    QLineEdit* GRAREA = nullptr;
    QPushButton* BGPLO = nullptr;
    QLabel* LMAXLITRI = nullptr;
    QGroupBox* INIZIO = nullptr;
    QButtonGroup* INIZIOGroup = nullptr;
    QLineEdit* FINALE = nullptr;
    QLabel* LMAXCONT = nullptr;
    QLineEdit* LITPRE = nullptr;
    QLineEdit* RESPRE = nullptr;
    QLineEdit* LITRII = nullptr;
    QGroupBox* NUMCTT = nullptr;
    QRadioButton* NUMCTTSospesa = nullptr;
    QRadioButton* NUMCTTAssolta = nullptr;
    QLineEdit* KIWATT = nullptr;
    QLabel* LRESA = nullptr;
    QLineEdit* RESA = nullptr;
    QLabel* LANNOTA = nullptr;
    QLineEdit* ANNOTA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int mode() const;
    LotBuildKind kind() const;
    bool checkDate();
    bool buildLots();
    void raiseCounter();
    void showLotRow();
    bool findLot();
    LotSteps lotSteps();
    kit::LotLookUp lookUpLot();
    // The lot list opened and the picked lot shown; false when nothing was picked. A step that
    // could not run (a wrong date, a failed read) moved the focus itself and counts as done.
    bool openLotList();
    bool checkPlato();
    bool checkContainers(bool warnOver);
    int containerType() const;
    bool compute(bool forSave);
    void fillFromChosen();
    void clearForNext();
    void missingOpeningStock();
    void setExciseCaption();
    void focusMoved(QWidget* now);

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    LotBuilder builder_{LotBuildKind::PackagingWort};
    double rate_ = 0;
    double date_ = 0;
    double hlgLeft_ = 0;
    double containersLeft_ = 0;
    QString averagePlato_;
    std::int32_t counter_ = 0;
    int lastCode_ = 0;
    bool closing_ = false;
    bool showing_ = false; // the screen is being filled for its showing
    QWidget* enteredByUser_ = nullptr;
};

} // namespace movements
