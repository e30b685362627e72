#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
} // namespace store

namespace kit {
class FieldExits;
class UntouchedFlag;
} // namespace kit

namespace movements {

// One movement of the raw-materials register: a load ("C", goods received with their document)
// or an unload ("S", checked against the material's stock at the movement date). A new movement
// leaves the screen open for the next one; a modification replaces the chosen record and closes.
class TFCARSCAMP final : public QDialog {
    Q_OBJECT

public:
    explicit TFCARSCAMP(store::Context& ctx, QWidget* parent = nullptr);
    ~TFCARSCAMP() override;

    void FormShow();
    bool TIPMOVExit();
    bool DATMOVExit();
    bool TBIRRAExit();
    bool DATPREExit();
    bool NUMDOCExit();
    bool LMOSTOExit();
    bool LITRIIExit();
    bool BCONFEnter();
    void BCONFClick();
    void BPRODDOClick();
    void BNPRODDOClick();
    void BTIPDOCClick();
    void BNTIPDOCClick();
    void BABBANDONAClick();

    QLabel* LTITOLO = nullptr;
    QLabel* LMOVIMENTO = nullptr;
    QLineEdit* TIPMOV = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* DATMOV = nullptr;
    QLineEdit* TBIRRA = nullptr;
    QPushButton* BPRODDO = nullptr;
    QPushButton* BNPRODDO = nullptr;
    QLineEdit* DATPRE = nullptr;
    QLineEdit* NUMDOC = nullptr;
    QLineEdit* LMOSTO = nullptr;
    QLineEdit* DLMOSTO = nullptr;
    QPushButton* BTIPDOC = nullptr;
    QPushButton* BNTIPDOC = nullptr;
    QLineEdit* LITRII = nullptr;
    QLabel* LMAX = nullptr;
    QLineEdit* ANNOTA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusMoved(QWidget* old, QWidget* now);
    void clearEntry();
    void setLook(QChar type);
    QChar typeLetter() const;
    bool adjustDocumentDate();
    bool materialKnown();
    void lookUpDocumentType();
    bool checkStock();
    bool fieldChecks();
    bool confirmChecks();
    void buildRecord();
    void missingOpeningStock();
    bool guarded(const std::function<bool()>& step, QWidget* back);

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    bool showing_ = false;        // the screen is being filled for its showing
    bool refusedOnEntry_ = false; // the confirm button refused the focus: that press saves nothing
    bool checkedOnEntry_ = false; // the confirm button took the focus after passing the checks
    bool closing_ = false;
};

} // namespace movements
