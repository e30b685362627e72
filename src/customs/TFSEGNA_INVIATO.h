#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
class UntouchedFlag;
} // namespace kit

namespace customs {

// Marking by hand: the unsent records of a year are listed, all ticked, and those left ticked get
// the date and number of a flow that was sent and acquired outside the program, so that no flow
// sends them again.
class TFSEGNA_INVIATO final : public QDialog {
    Q_OBJECT

public:
    explicit TFSEGNA_INVIATO(store::Context& ctx, QWidget* parent = nullptr);
    ~TFSEGNA_INVIATO() override;

    void FormShow();
    void LANNOExit();
    void DATFLUExit();
    void NUMFLUExit();
    void BTUTTIClick();
    void BNESSUNOClick();
    void BCONFClick();
    void BABBANDONAClick();

    QLineEdit* DATFLU = nullptr;
    QLineEdit* NUMFLU = nullptr;
    QLabel* LLANNO = nullptr;
    QLineEdit* LANNO = nullptr;
    QListWidget* CELENCO = nullptr;
    QPushButton* BTUTTI = nullptr;
    QPushButton* BNESSUNO = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildList();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    QString listYear_;        // the register the list was built from
    bool januaryFallback_ = false;
};

} // namespace customs
