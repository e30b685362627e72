#pragma once

#include "store/Records.h"

#include <QDialog>
#include <QString>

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


// How old the telematic password is: it lives 90 days from the date it was registered.
enum class PasswordAgeLabel {
    InTime,  // up to 80 days old: the days left, calmly
    Near,    // 81 to 90 days old: the days left, as a warning
    Expired, // older, or registered on a text that is not a date
};
struct PasswordAge {
    PasswordAgeLabel label = PasswordAgeLabel::Expired;
    long long daysLeft = 0; // when not expired
};
PasswordAge PasswordAgeOn(const QString& registeredOn, double today);
// "La password scadrà tra N giorni".
QString PasswordDaysLeftText(long long daysLeft);

// A password shorter than 8 characters is stored all the same, after a warning.
bool IsShortPassword(const QString& password);

// The record to store: the record as it was before, with the new password (trimmed), the date it
// was registered and the password-change page address (characters 1-100 and 101-117).
store::UserRecord BuildPasswordRecord(const store::UserRecord& before, const QString& pageAddress,
                                      const QString& newPassword, const QString& registeredOn);

// Records a telematic password changed on the customs agency's site, with its date.
class TFCAMBIAPSW final : public QDialog {
    Q_OBJECT

public:
    explicit TFCAMBIAPSW(store::Context& ctx, QWidget* parent = nullptr);
    ~TFCAMBIAPSW() override;

    // A new showing: the stored data, the password's age, today as the date of the new one (the
    // screen closes when UTENTE.001 is missing).
    void FormShow();
    // False when the date is not a date: the focus stays.
    bool C_A_P2Exit();
    // Opens the password-change page (only an http, https or mailto address).
    void BWEBClick();
    // The confirm button reached: builds the record to store in `CompanyEdit`, warning about a
    // short password. False when the date is not a date (the focus goes back to it).
    bool BCONFEnter();
    void BCONFClick();
    void BABBANDONAClick();

    QLabel* LISTRUZIONI = nullptr;
    QLabel* LRICORDA = nullptr;
    QLabel* LDENOM2 = nullptr;
    QLineEdit* DENOM2 = nullptr;
    QPushButton* BWEB = nullptr;
    QLabel* LINDIR2 = nullptr;
    QLineEdit* INDIR2 = nullptr;
    QLabel* LOLDCITTA2 = nullptr;
    QLineEdit* OLDCITTA2 = nullptr;
    QLineEdit* OLDC_A_P2 = nullptr;
    QLabel* LTEMPO = nullptr;
    QLabel* LQUASI = nullptr;
    QLabel* LSCADUTA = nullptr;
    QLabel* LCITTA2 = nullptr;
    QLineEdit* CITTA2 = nullptr;
    QLabel* LC_A_P2 = nullptr;
    QLineEdit* C_A_P2 = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showAge(const PasswordAge& age);
    QString missingHostText() const;

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    bool warned_ = false;             // the short-password warning was given for the password typed
    bool stopped_ = false;            // the last check sent the user back to a field
};

} // namespace tables
