#pragma once

#include "store/Records.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
} // namespace kit

namespace tables {


// What the company screen's fields hold when the data are confirmed.
struct CompanyFields {
    QString CACCI1;
    QString DENOM1;
    QString PARIVA;
    QString CODFIS;
    QString INDIR1;
    QString C_A_P1;
    QString CITTA1;
    QString UFFDO1;
    QString CAUESO;
    QString CODUTE;
    QString INDIR2;
    QString CITTA2;
    QString TIPOIN;
};

// The record to store: cleared, the fields' values, and what other screens own taken from the
// record as it was before editing (the password date and the password-change page address).
store::UserRecord BuildCompanyRecord(const CompanyFields& fields, const store::UserRecord& before);

// The brewery's data: company, customs office, meter kind, excise regime and the credentials of
// the customs telematic service, kept in DATI_GEN/UTENTE.001.
class TFDATIAZIENDA final : public QDialog {
    Q_OBJECT

public:
    explicit TFDATIAZIENDA(store::Context& ctx, QWidget* parent = nullptr);
    ~TFDATIAZIENDA() override;

    // A new showing: the stored data in the fields (the screen closes when UTENTE.001 is missing).
    void FormShow();

    // Field exits; each returns false when the focus has to stay (or go back) to the field.
    bool CACCI1Exit();
    bool DENOM1Exit();
    bool PARIVAExit();
    bool CODFISExit();
    bool UFFDO1Exit();
    bool CAUESOExit();
    bool TIPOINExit();
    bool CODUTEExit();

    void BUFFDOGClick();
    void BNUFFDOGClick();
    // The confirm button reached: checks again and builds the record to store in `CompanyEdit`.
    // False when a check sent the focus back to a field.
    bool BCONFEnter();
    // Saves, runs the precondition check and closes.
    void BCONFClick();
    void BABBANDONAClick();

    QLabel* LCACCI1 = nullptr;
    QLineEdit* CACCI1 = nullptr;
    QLabel* LDENOM1 = nullptr;
    QLineEdit* DENOM1 = nullptr;
    QLabel* LPARIVA = nullptr;
    QLineEdit* PARIVA = nullptr;
    QLabel* LCODFIS = nullptr;
    QLineEdit* CODFIS = nullptr;
    QLabel* LINDIR1 = nullptr;
    QLineEdit* INDIR1 = nullptr;
    QLabel* LC_A_P1 = nullptr;
    QLineEdit* C_A_P1 = nullptr;
    QLabel* LCITTA1 = nullptr;
    QLineEdit* CITTA1 = nullptr;
    QLabel* LUFFDO1 = nullptr;
    QLineEdit* UFFDO1 = nullptr;
    QPushButton* BUFFDOG = nullptr;
    QPushButton* BNUFFDOG = nullptr;
    QLineEdit* DUFFDOG = nullptr;
    QLabel* LCAUESO = nullptr;
    QLineEdit* CAUESO = nullptr;
    QLabel* LSPIEGA = nullptr;
    QLabel* LTIPOIN = nullptr;
    QLineEdit* TIPOIN = nullptr;
    QGroupBox* GCREDENZIALI = nullptr;
    QLabel* LCODUTE = nullptr;
    QLineEdit* CODUTE = nullptr;
    QLabel* LINDIR2 = nullptr;
    QLineEdit* INDIR2 = nullptr;
    QLabel* LCITTA2 = nullptr;
    QLineEdit* CITTA2 = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Looks the office up in table TA03 and shows its description; false when it is not there.
    bool lookUpOffice();
    // The pick list of TA03; a pick puts the entry's code in the office field, its description beside.
    void pickOffice();
    bool checkExciseCode();
    bool checkName();
    bool checkUserCode();
    CompanyFields fields() const;
    void fillFromRecord(const store::UserRecord& record);
    void clearFields();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    // The stored password could not be read with this installation's key: the field shows it
    // empty, and saving without a new one keeps it as stored.
    bool passwordUnreadable_ = false;
    // The last check stopped the user: a click on the confirm button that follows it (Qt
    // delivers it although the focus was sent elsewhere) does nothing.
    bool stopped_ = false;
};

} // namespace tables
