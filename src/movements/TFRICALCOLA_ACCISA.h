#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace store {
class Context;
} // namespace store

namespace movements {

// Recomputes the excise of the packaged-product movements of a period within one year with the
// rates now in the table, then closes.
class TFRICALCOLA_ACCISA final : public QDialog {
    Q_OBJECT

public:
    explicit TFRICALCOLA_ACCISA(store::Context& ctx, QWidget* parent = nullptr);

    void FormShow();
    void BCONFClick();
    void BABBANDONAClick();

    QLineEdit* MDADA = nullptr;
    QLineEdit* MDAAL = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    store::Context& ctx_;
};

// The message of a period that spans two years.
inline const QString kPeriodOfOneYear = QStringLiteral("Il periodo deve appartenere allo stesso anno");

} // namespace movements
