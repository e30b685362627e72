#pragma once

#include "store/Records.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
} // namespace store

namespace kit {
class FieldExits;
class UntouchedFlag;
} // namespace kit

namespace movements {

// What the deposit screen and the receipt-note screen share: a date, an operation number, an
// amount and a note, checked alike and saved into the packaged-product register. A record chosen
// for modification (`MovChosen`.`Number` above 0) is shown instead of a new entry and replaced on
// save.
class GuaranteeScreen : public QDialog {
    Q_OBJECT

public:
    ~GuaranteeScreen() override;

    void FormShow();
    bool DATMOVExit();
    bool NUMDOCExit();
    void NUMDOCEnter();
    bool BCONFEnter();
    void BCONFClick();
    void BABBANDONAClick();

    QLabel* LMOVIMENTO = nullptr;
    QLineEdit* DATMOV = nullptr;
    QLineEdit* NUMDOC = nullptr;
    QLineEdit* DATPRE = nullptr;
    QLineEdit* ANNOTA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    struct Labels {
        const char* date;
        const char* number;
        const char* amount;
        const char* note;
    };
    GuaranteeScreen(store::Context& ctx, const char* objectName, const char* caption, const Labels& labels,
                    QWidget* parent);

    // Fills the fields for a new entry (after the date, already today) or from the record being
    // modified (trimmed).
    virtual void showNew() = 0;
    virtual void showExisting(const store::MovementRecord& record) = 0;
    // Whether confirming needs an operation number typed.
    virtual bool numberRequired() const = 0;
    // Builds the record from the fields into `record`.
    virtual void makeRecord(store::MovementRecord& record, double date) const = 0;
    // After a new entry is saved: true keeps the screen open for the next one.
    virtual bool staysForNext() const = 0;

    bool modification() const;

    store::Context& ctx_;

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void focusMoved(QWidget* old, QWidget* now);
    bool confirmChecks();

    QString caption_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    bool refusedOnEntry_ = false;
    bool checkedOnEntry_ = false;
    bool closing_ = false;
};

} // namespace movements
