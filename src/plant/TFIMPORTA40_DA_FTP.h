#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace store {
class Context;
}

namespace plant {

// The import of the bottling line's ("I") or the labeller's ("E") data from their FTP server, by
// `ModeLetter`; each mode keeps its own account.
class TFIMPORTA40_DA_FTP final : public QDialog {
    Q_OBJECT

public:
    explicit TFIMPORTA40_DA_FTP(store::Context& ctx, QWidget* parent = nullptr);
    ~TFIMPORTA40_DA_FTP() override;

    void FormShow();
    // Saves the account and runs the import, once per showing of the screen.
    void BCONFClick();
    void SpeedButton1Click();

    QLineEdit* ST0 = nullptr;
    QLineEdit* ST1 = nullptr;
    QLineEdit* ST2 = nullptr;
    QLineEdit* ST3 = nullptr;
    QCheckBox* FTPSEMPLICE = nullptr; // the server speaks plain FTP only
    QPushButton* BCONF = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPlainTextEdit* RISULTATO = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    store::Context& ctx_;
    QString mode_;
    bool imported_ = false;
};

} // namespace plant
