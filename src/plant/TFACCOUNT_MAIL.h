#pragma once

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace store {
class Context;
}

namespace plant {

// The settings of the mailbox where the labeller mails its reports (LOG/ACCOUNT.DAT). Opened from
// the menu and by the mailbox reader when there are none.
class TFACCOUNT_MAIL final : public QDialog {
    Q_OBJECT

public:
    explicit TFACCOUNT_MAIL(store::Context& ctx, QWidget* parent = nullptr);
    ~TFACCOUNT_MAIL() override;

    void FormShow();
    void BCONFClick();
    void SpeedButton3Click();

    QLineEdit* ST1250_0 = nullptr;
    QLineEdit* ST1250_1 = nullptr;
    QLineEdit* ST1250_2 = nullptr;
    QLineEdit* ST1250_3 = nullptr;
    QGroupBox* INTERI_0 = nullptr;
    std::array<QRadioButton*, 3> INTERI_0Items{};
    QGroupBox* INTERI_1 = nullptr;
    std::array<QRadioButton*, 2> INTERI_1Items{};
    QCheckBox* INTERI_2 = nullptr;
    QCheckBox* INTERI_3 = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* SpeedButton3 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    store::Context& ctx_;
    QButtonGroup* smtpPorts_ = nullptr;
    QButtonGroup* imapPorts_ = nullptr;
};

} // namespace plant
