#pragma once

#include <QDialog>

#include <array>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace store {
class Context;
}

namespace settings {

// This machine's signing settings (the work folder's APPL.CFG): the signing method, the
// certificate's expiry date, PIN and serial number or file, the outside signing program and the
// folders of the files to sign and signed. Only the fields of the chosen method are shown; the
// hidden ones keep their values and are saved with the rest.
class TFPERCORSI final : public QDialog {
    Q_OBJECT

public:
    explicit TFPERCORSI(store::Context& ctx, QWidget* parent = nullptr);
    ~TFPERCORSI() override;

    void FormShow();
    // A method chosen: the fields follow it.
    void INTERI0Click();
    // File buttons: the chosen file's full path.
    void BLE0Click();
    void BLE3Click();
    // Folder buttons: the chosen folder, ending with a separator.
    void BLE1Click();
    void BLE2Click();
    void BDLLClick();
    // Saves (a date that is not a date keeps the screen open); with integrated signing and no
    // signing module, downloads it first and saves whatever the outcome.
    void BCONFClick();
    void BABBANDONAClick();

    // The chosen method: 0, 1 or 2.
    int methodIndex() const;
    void setMethodIndex(int method);

    QGroupBox* INTERI0 = nullptr;
    std::array<QRadioButton*, 3> INTERI0Items{};
    QLabel* LREALI10 = nullptr;
    QLineEdit* REALI10 = nullptr;
    QLabel* LLE4 = nullptr;
    QLineEdit* LE4 = nullptr;
    QLabel* LLE5 = nullptr;
    QLineEdit* LE5 = nullptr;
    QLabel* LLE3 = nullptr;
    QLineEdit* LE3 = nullptr;
    QPushButton* BLE3 = nullptr;
    QLabel* LLE0 = nullptr;
    QLineEdit* LE0 = nullptr;
    QPushButton* BLE0 = nullptr;
    QLabel* LLE1 = nullptr;
    QLineEdit* LE1 = nullptr;
    QPushButton* BLE1 = nullptr;
    QLabel* LLE2 = nullptr;
    QLineEdit* LE2 = nullptr;
    QPushButton* BLE2 = nullptr;
    QPushButton* BDLL = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showMethodFields();
    void chooseFile(QLineEdit* field, const QLabel* label);
    void chooseFolder(QLineEdit* field, const QLabel* label);
    void downloadModule();

    store::Context& ctx_;
    QButtonGroup* methods_ = nullptr;
    bool pinUnreadable_ = false;
};

} // namespace settings
