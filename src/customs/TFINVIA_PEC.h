#pragma once

#include "customs/CertifiedMail.h"
#include "customs/PecAccount.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace store {
class Context;
}

namespace customs {

// The message prepared for the document a letter screen handed over (`ModeLetter`, `MovChosen`):
// the user views the attachment, edits subject and text, and sends it by certified mail.
class TFINVIA_PEC final : public QDialog {
    Q_OBJECT

public:
    explicit TFINVIA_PEC(store::Context& ctx, QWidget* parent = nullptr);
    ~TFINVIA_PEC() override;

    // Sets the screen up for the document; with no account yet, the account screen comes first,
    // and leaving that without saving closes this screen with nothing sent.
    void FormShow();
    void BMOSTRAALLEGATOClick();
    // Saves the body as the next proposal, sends (with the copy when asked) and closes.
    void BCONFClick();
    void BABBANDONAClick();

    QLineEdit* OGGETTO = nullptr;
    QTextEdit* TESTO = nullptr;
    QLabel* LDEST = nullptr;
    QPushButton* BMOSTRAALLEGATO = nullptr;
    QLabel* LBILANCIO = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // False when the screen must close (nothing to send).
    bool setUp();
    void closeLater();

    store::Context& ctx_;
    std::optional<LetterMail> letter_;
    std::optional<PecAccount> account_;
};

} // namespace customs
