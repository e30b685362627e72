#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace store {
class Context;
}

namespace settings {

// The printer for reports (DATI_GEN/STAMPANTE.TXT), chosen among the printers installed on this
// machine. A printer the file names that is no longer installed leaves no row selected, and
// confirming without a selection leaves the file as it is.
class TFIMPOSTALASTAMPANTE final : public QDialog {
    Q_OBJECT

public:
    explicit TFIMPOSTALASTAMPANTE(store::Context& ctx, QWidget* parent = nullptr);
    ~TFIMPOSTALASTAMPANTE() override;

    void FormShow();
    void BCONFClick();
    void BABBANDONAClick();

    QListWidget* LISTA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    store::Context& ctx_;
};

} // namespace settings
