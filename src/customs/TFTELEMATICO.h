#pragma once

#include "customs/FlowOutcome.h"

#include <QDialog>
#include <QString>

#include <chrono>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace store {
class Context;
}

namespace customs {

class SignedFileWait;

// The send screen of the flow signed by an outside program: it waits for the signed copy of the
// flow just written (`FlowName`, `SignedFlowPath`) and sends it to the test or the production
// environment of the customs service, or leaves the sending to the user on the customs web site.
class TFTELEMATICO final : public QDialog {
    Q_OBJECT

public:
    explicit TFTELEMATICO(store::Context& ctx, QWidget* parent = nullptr);
    ~TFTELEMATICO() override;

    void FormShow();
    void BFIRMAClick();
    void BCONFClick();
    void BSTAMPAClick();
    void BEDIClick();
    void BPSWClick();
    void BABBANDONAClick();

    bool waiting() const;
    bool signedFileFound() const { return found_; }

    // The pause between failed attempts at the outcome.
    std::chrono::milliseconds outcomePause{kOutcomePause};

    QLabel* LFIRMATO = nullptr;     // "File Firmato da Inviare: "
    QLabel* LNOMEFLUSSO = nullptr;  // the flow's name
    QLabel* LATTESA = nullptr;      // "Attesa del file firmato: "
    QLabel* LPROGRESSO = nullptr;   // the signed file looked for and the round
    QPushButton* BFIRMA = nullptr;
    QGroupBox* GAMBIENTE = nullptr;
    QRadioButton* RPROVA = nullptr;
    QRadioButton* RREALE = nullptr;
    QRadioButton* RSITO = nullptr;
    QPlainTextEdit* RICHED = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BSTAMPA = nullptr;
    QPushButton* BPSW = nullptr;
    QPushButton* BEDI = nullptr;
    QPushButton* BABBANDONA = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fileFound();
    void untickChoices();
    void sendToTest();
    void sendToProduction();

    store::Context& ctx_;
    SignedFileWait* wait_ = nullptr;
    QString stampYear_; // the register the flow's list was built from
    bool found_ = false;
    bool sentToProduction_ = false;
};

} // namespace customs
