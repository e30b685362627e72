#pragma once

#include "kit/EntryKit.h"
#include "movements/LotBalances.h"
#include "movements/PackagedEntryParts.h"

#include <QDialog>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
struct MovementRecord;
} // namespace store

namespace kit {
class FieldExits;
class UntouchedFlag;
} // namespace kit

namespace movements {

// What the final-waste and transfer screens share: the head with the date, the operation
// number and the lot picked from a lot work file with what it holds, the confirm and abandon
// buttons, the date check and the checks-suspended flag.
class LotEntryScreen : public QDialog {
    Q_OBJECT

public:
    ~LotEntryScreen() override;

    virtual void FormShow() = 0;
    bool NUMDOCExit();
    // Leaving the lot field: the lot typed is looked up in the lots as they stand at the date and
    // its row shown; a lot that is not there opens the list.
    void LMOSTOExit();
    void BLMOSTOClick();
    void BABBANDONAClick();

    // The code of the last refused confirm (0 when it passed).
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
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    // `loads` and `unloads` caption what the lot row's MECUBI and KILOGR mean to the screen; the
    // lot list opens with `listLetter` as its mode.
    LotEntryScreen(store::Context& ctx, LotBuildKind kind, const char* listLetter, const char* objectName,
                   const char* loads, const char* unloads, QWidget* parent);

    void showEvent(QShowEvent* event) override;

    // Shows the screen for a new entry, or for the modification of the stored record in
    // `MovChosen`, which the screen fills itself from.
    void showForEntry(const QString& caption, const QString& operation);
    virtual void fillFromChosen() = 0;
    virtual void clearEntry() = 0;
    // The date typed, checked for the lots (false when it is wrong); the lots built for it (false
    // when the screen cannot go on); a lot row shown.
    virtual bool lotDate() = 0;
    virtual bool buildLots() = 0;
    virtual void showLotRow() = 0;

    // The head's controls laid out, and the buttons' row.
    QGridLayout* headLayout();
    QHBoxLayout* buttonsLayout();

    // The date typed: valid and not before 01/07/2019; it becomes the entry's date.
    bool readEntryDate();
    // The head's share of a lot row (lot, beer type, loads and unloads); the hectolitre-degrees left.
    double showLotHead(const store::MovementRecord& row);
    bool checksSuspended() const;
    LotSteps lotSteps();
    kit::LotLookUp lookUpLot();
    bool openLotList();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    LotBuilder builder_;
    const char* listLetter_;
    double date_ = 0;
    int lastCode_ = 0;
    bool closing_ = false;
};

// "max " and a figure, as the screens show what a lot still holds.
QString MaxText(double value);

} // namespace movements
