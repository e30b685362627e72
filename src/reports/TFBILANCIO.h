#pragma once

// The year-end declaration: the six figures at a balance date, editable before the letter is
// written to BILANCI/<yyyy_mm_dd>.PDF and handed to the certified mail.

#include "prints/ReportDocument.h"
#include "reports/YearEndDeclaration.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
class UntouchedFlag;
} // namespace kit

namespace reports {

class TFBILANCIO final : public QDialog {
    Q_OBJECT

public:
    explicit TFBILANCIO(store::Context& ctx, QWidget* parent = nullptr);
    ~TFBILANCIO() override;

    void FormShow();
    // Reads the date field and sets the captions; the date when it is one.
    std::optional<BalanceDate> ReadBalanceDateField();
    // Computes the figures unless they are those of the date already (within 0.1 day); an
    // invalid date sends the focus back to the date field and keeps the figures.
    void Recompute();
    void DATMOVExit();
    void BCONFEnter();
    void BCONFClick();
    void BABBANDONAClick();

    QLineEdit* DATMOV = nullptr;
    QLineEdit* ANNOTA = nullptr;
    QLineEdit* RESPRE = nullptr;
    QLineEdit* ELITRI = nullptr;
    QLineEdit* LITRII = nullptr;
    QLineEdit* GRAREA = nullptr;
    QLineEdit* KILOGR = nullptr;
    QLineEdit* MECUBI = nullptr;
    QLabel* LDATMOV = nullptr;
    QLabel* LANNOTA = nullptr;
    QLabel* LRESPRE = nullptr;
    QLabel* LELITRI = nullptr;
    QLabel* LLITRII = nullptr;
    QLabel* LGRAREA = nullptr;
    QLabel* LKILOGR = nullptr;
    QLabel* LMECUBI = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

    const prints::TextMeasurer* measurer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool isFigureOrNotes(QWidget* w) const;
    void focusDate();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    double lastComputedDate_ = -1;
    bool figuresUnread_ = false; // the last computation ended on a read error
    bool closing_ = false;
    bool divertedOnEntry_ = false;
};

} // namespace reports
