#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace store {
class Context;
} // namespace store

namespace kit {
class FieldExits;
class UntouchedFlag;
} // namespace kit

namespace customs {

// The check of a flow sent earlier: the user gives the year, the flow's date and number, sees the
// excise records of that flow and asks the customs service for its outcome (production endpoint).
// The check only reports: nothing is stamped.
class TFVERIFICA_FLUSSO final : public QDialog {
    Q_OBJECT

public:
    explicit TFVERIFICA_FLUSSO(store::Context& ctx, QWidget* parent = nullptr);
    ~TFVERIFICA_FLUSSO() override;

    void FormShow();
    bool LANNOExit();
    bool MDARIExit();
    bool INUCOExit();
    void BCONFClick();
    void BABBANDONAClick();

    QLineEdit* LANNO = nullptr;
    QLineEdit* MDARI = nullptr;
    QLineEdit* INUCO = nullptr;
    QListWidget* MOVIMENTI = nullptr;
    QPlainTextEdit* ESITO = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusMoved(QWidget* old, QWidget* now);
    bool readDate();
    void rebuildList();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    double date_ = 0;
};

} // namespace customs
