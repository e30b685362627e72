#pragma once

#include <QDialog>
#include <QImage>

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace store {
class Context;
}

namespace customs {

// The brewery's certified mailbox (DATI_GEN/ACCOUNT_PEC.DAT) and the scanned signature that the
// letters print (DATI_GEN/FIRMA.BMP). Opened from the menu and by the mail screen when the
// settings are missing or name no recipient.
class TFACCOUNT_PEC final : public QDialog {
    Q_OBJECT

public:
    explicit TFACCOUNT_PEC(store::Context& ctx, QWidget* parent = nullptr);
    ~TFACCOUNT_PEC() override;

    void FormShow();
    // The field that fails the checks, or nullptr when all pass; the focus goes to it.
    QWidget* CheckFields();
    // Saves the settings and then the signature picture, and closes.
    void BCONFClick();
    void BABBANDONAClick();
    // A provider chosen: its outgoing server goes into the server field.
    void RSMTPClick(int provider);
    // Chooses the signature picture (shown here, written only when the settings are saved).
    void BIMMAGINEClick();
    void INTERI_1Click();

    // The picture in the preview (null when there is none).
    const QImage& signature() const { return signature_; }

    QLineEdit* ST1250_0 = nullptr;
    QLineEdit* ST1250_1 = nullptr;
    QLineEdit* st1250_2 = nullptr;
    QLineEdit* ST1250_3 = nullptr;
    QGroupBox* INTERI_0 = nullptr;
    std::array<QRadioButton*, 3> INTERI_0Items{};
    QCheckBox* INTERI_1 = nullptr;
    QCheckBox* INTERI_2 = nullptr;
    QCheckBox* INTERI_3 = nullptr;
    QLabel* LSENZATLS = nullptr;
    QGroupBox* RSMTP = nullptr;
    std::array<QRadioButton*, 2> RSMTPItems{};
    QLabel* IMMAGINE = nullptr;
    QPushButton* BIMMAGINE = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSignature(const QImage& picture);

    store::Context& ctx_;
    QButtonGroup* ports_ = nullptr;
    QButtonGroup* providers_ = nullptr;
    QImage signature_;
};

// The outgoing certified-mail servers of the two providers most breweries use.
inline constexpr const char* kArubaSmtp = "smtps.pec.aruba.it";
inline constexpr const char* kLegalmailSmtp = "sendm.cert.legalmail.it";

} // namespace customs
