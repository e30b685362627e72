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

// Re-activation of a flow's records: the records of the excise register stamped with a flow's
// date and number are listed; those ticked become unsent again when "SI" is typed and the field is
// left, so that they go out in a new flow. Meant for flows the customs system did not acquire.
class TFCANCFLUSSO final : public QDialog {
    Q_OBJECT

public:
    explicit TFCANCFLUSSO(store::Context& ctx, QWidget* parent = nullptr);
    ~TFCANCFLUSSO() override;

    void FormShow();
    void LANNOExit();
    void MDARIExit();
    void INUCOExit();
    void ECONFEnter();
    void ECONFExit(QWidget* next);
    void BTUTTIClick();
    void BNESSUNOClick();
    void BABBANDONAClick();

    QLabel* LLANNO = nullptr;
    QLineEdit* LANNO = nullptr;
    QLineEdit* MDARI = nullptr;
    QLineEdit* INUCO = nullptr;
    QListWidget* CELENCO = nullptr;
    QPushButton* BTUTTI = nullptr;
    QPushButton* BNESSUNO = nullptr;
    QLabel* LECONF = nullptr;
    QLineEdit* ECONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusMoved(QWidget* old, QWidget* now);
    void buildList();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    QString listYear_; // the register the list was built from
    bool closing_ = false;
};

} // namespace customs
