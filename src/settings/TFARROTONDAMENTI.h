#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
} // namespace kit

namespace settings {


// The roundings that packagings apply (DATI_GEN/ARROTONDAMENTI.TAB): litres and hectolitre-degrees
// of each packaging to whole numbers or not, each answered S or N.
class TFARROTONDAMENTI final : public QDialog {
    Q_OBJECT

public:
    explicit TFARROTONDAMENTI(store::Context& ctx, QWidget* parent = nullptr);
    ~TFARROTONDAMENTI() override;

    void FormShow();
    // Leaving a field that does not begin with S or N: the user is told and the focus stays.
    void INTERI1Exit();
    void INTERI2Exit();
    void BCONFClick();
    void BABBANDONAClick();

    QLabel* LINTERI1 = nullptr;
    QLineEdit* INTERI1 = nullptr;
    QLabel* LINTERI2 = nullptr;
    QLineEdit* INTERI2 = nullptr;
    QLabel* LNOTA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // False (after telling the user, unless that was just done for the same text) when the field's
    // text is no S/N answer; the focus goes back to it.
    bool checkAnswer(QLineEdit* field);

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    // The field whose wrong answer was just reported on leaving it: the click that left it for
    // "CONFERMA" does not report it again.
    QLineEdit* reported_ = nullptr;
};

} // namespace settings
