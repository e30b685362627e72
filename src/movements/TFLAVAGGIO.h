#pragma once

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
} // namespace app

namespace movements {

// A washing or sanitisation of the brewhouse: one wort-register record with the meter readings
// before and after and the litres of water. The start reading continues the last record of the
// wort register; with a litre counter the water litres are the readings' difference.
class TFLAVAGGIO final : public QDialog {
    Q_OBJECT

public:
    explicit TFLAVAGGIO(store::Context& ctx, QWidget* parent = nullptr);
    ~TFLAVAGGIO() override;

    void FormShow();
    bool DATMOVExit();
    bool FINALEExit();
    bool BCONFEnter();
    void BCONFClick();
    void BABBANDONAClick();

    QLabel* LMOVIMENTO = nullptr;
    QLineEdit* DATMOV = nullptr;
    QLabel* LINTER1 = nullptr;
    QLineEdit* INIZIO = nullptr;
    QLineEdit* FINALE = nullptr;
    QLineEdit* MTOTALE = nullptr;
    QLabel* LLITRII = nullptr;
    QLineEdit* LITRII = nullptr;
    QLineEdit* ANNOTA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusMoved(QWidget* old, QWidget* now);
    void propose(double day);
    bool readings();
    bool confirmChecks();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    double proposalDate_ = 0;
    bool refusedOnEntry_ = false;
    bool checkedOnEntry_ = false;
    bool closing_ = false;
};

} // namespace movements
