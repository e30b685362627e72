#pragma once

#include "customs/FlowOutcome.h"

#include <QDialog>
#include <QString>

#include <chrono>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
class UntouchedFlag;
} // namespace kit

namespace customs {

class SignedFileWait;
class SigningAdapter;

// The flow from end to end in one confirmation, with the program's own signing: the unsent records
// E and R of a year are listed, the ticked ones written into a flow file under XFIRMA/<yyyy>,
// signed, sent to the customs service as soon as the signed copy is there, the outcome fetched and
// shown and, when it is positive, the records stamped as sent. Created afresh for each use.
class TFCREAFIRMAINVIACHILKAT final : public QDialog {
    Q_OBJECT

public:
    explicit TFCREAFIRMAINVIACHILKAT(store::Context& ctx, QWidget* parent = nullptr);
    ~TFCREAFIRMAINVIACHILKAT() override;

    void FormShow();
    void LANNOExit();
    void DATFLUExit();
    void BTUTTIClick();
    void BNESSUNOClick();
    void BCONFClick();
    void BSTAMPAClick();
    void BEDIClick();
    void BPSWClick();
    void BABBANDONAClick();

    // Whether the screen is waiting for the signed file.
    bool waiting() const;

    // The pause between failed attempts at the outcome.
    std::chrono::milliseconds outcomePause{kOutcomePause};

    QLineEdit* LANNO = nullptr;
    QLineEdit* DATFLU = nullptr;
    QLineEdit* NUMFLU = nullptr;
    QListWidget* CELENCO = nullptr;
    QPushButton* BTUTTI = nullptr;
    QPushButton* BNESSUNO = nullptr;
    QPushButton* BCONF = nullptr;
    QPlainTextEdit* RICHED = nullptr;
    QPushButton* BSTAMPA = nullptr;
    QPushButton* BEDI = nullptr;
    QPushButton* BPSW = nullptr;
    QPushButton* BABBANDONA = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadList();
    bool recomputeNumber();
    void signedFileFound();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    kit::UntouchedFlag* untouched_ = nullptr;
    SignedFileWait* wait_ = nullptr;
    std::unique_ptr<SigningAdapter> signer_;
    QString listYear_; // the register the list was built from
    bool januaryFallback_ = false;
};

} // namespace customs
