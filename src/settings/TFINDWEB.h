#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
}

namespace settings {

// The customs web addresses of DATI_GEN/WEB.CFG: the telematic service's production and test pages
// and the customs agency's home page. Nothing is validated; the precondition check reports the
// missing ones.
class TFINDWEB final : public QDialog {
    Q_OBJECT

public:
    explicit TFINDWEB(store::Context& ctx, QWidget* parent = nullptr);
    ~TFINDWEB() override;

    // Reads the file (created cleared when missing) into the fields.
    void FormShow();
    void BCONFClick();
    void BABBANDONAClick();

    QLabel* LREALE = nullptr;
    QLabel* LLE3 = nullptr;
    QLineEdit* LE3 = nullptr;
    QLabel* LPROVA = nullptr;
    QLabel* LLE5 = nullptr;
    QLineEdit* LE5 = nullptr;
    QLabel* LLE7 = nullptr;
    QLineEdit* LE7 = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    store::Context& ctx_;
};

} // namespace settings
