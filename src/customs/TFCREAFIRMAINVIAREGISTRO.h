#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
} // namespace kit

namespace customs {

// The flow with an outside signing program: the ticked records E and R of a year are written into
// a flow file in the to-sign folder of the signing settings, the signing program is started and the
// send screen TFTELEMATICO waits for the signed copy in the signed folder. Without signing the file
// is only written and its records marked as sent at once.
class TFCREAFIRMAINVIAREGISTRO final : public QDialog {
    Q_OBJECT

public:
    explicit TFCREAFIRMAINVIAREGISTRO(store::Context& ctx, QWidget* parent = nullptr);
    ~TFCREAFIRMAINVIAREGISTRO() override;

    void FormShow();
    void LANNOExit();
    void DATFLUExit();
    void BTUTTIClick();
    void BNESSUNOClick();
    void BCONFClick();
    void BABBANDONAClick();

    QLineEdit* LANNO = nullptr;
    QLineEdit* DATFLU = nullptr;
    QLineEdit* NUMFLU = nullptr;
    QListWidget* CELENCO = nullptr;
    QPushButton* BTUTTI = nullptr;
    QPushButton* BNESSUNO = nullptr;
    QCheckBox* CFIRMA = nullptr;
    QLabel* LFLUSSO = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadList();
    void proposeNumber(double date);

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    QString listYear_; // the register the list was built from
    bool januaryFallback_ = false;
};

} // namespace customs
