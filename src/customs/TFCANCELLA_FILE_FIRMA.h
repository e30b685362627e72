#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace store {
class Context;
}

namespace customs {

// Cleanup of the outside signing program's folders: shows the to-sign and the signed folder of the
// signing settings and, on "CONFERMA", deletes the user's files from both and tells how many.
class TFCANCELLA_FILE_FIRMA final : public QDialog {
    Q_OBJECT

public:
    explicit TFCANCELLA_FILE_FIRMA(store::Context& ctx, QWidget* parent = nullptr);

    void FormShow();
    void BCONFClick();
    void BABBANDONAClick();

    QLabel* LDAFIRMARE = nullptr;
    QLabel* LFIRMATI = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    store::Context& ctx_;
};

} // namespace customs
