#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
} // namespace kit

namespace tables {


// The excise rates of ACCISE, keyed by the date from which each applies and kept in date order.
// Typing the date of an existing rate takes that rate in hand for modification or deletion. A
// saved rate is followed by the list of the rates, and the screen closes.
class TFTABACCISE final : public QDialog {
    Q_OBJECT

public:
    explicit TFTABACCISE(store::Context& ctx, QWidget* parent = nullptr);

    // A new showing: today's date, no rate, no entry in hand; without the table's structure file
    // the screen says so and closes.
    void FormShow();
    // The date left: it must be a date; with no entry in hand the rate of that day is taken in hand.
    void R10Exit();
    // The rate left: read with 5 decimals into the record being edited.
    void R11Exit();
    void BCONFClick();
    void BELENCAClick();
    void BCANCELLAClick();
    void BSVUOTAClick();
    void BABBANDONAClick();

    std::int32_t heldNumber() const { return held_; }

    QLabel* LR10 = nullptr;
    QLineEdit* R10 = nullptr;
    QLabel* LR11 = nullptr;
    QLineEdit* R11 = nullptr;
    QLabel* LMODCANC = nullptr;
    QPushButton* BELENCA = nullptr;
    QPushButton* BCANCELLA = nullptr;
    QPushButton* BSVUOTA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clear();
    void regroupRate();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    std::int32_t held_;
    double heldDate_ = 0;
    bool regrouping_ = false;
};

} // namespace tables
