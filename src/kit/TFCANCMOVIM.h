#pragma once

#include "kit/DeletionByPeriod.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace store {
class Context;
}

namespace kit {

// Deletion by period: the movements of one register (by `ModeLetter`) dated in a period of one
// year are listed with a tick box each; the ticked ones are deleted when "SI" is typed in the
// confirmation field and the field is left. The confirmation reads "NO" at every showing, and
// leaving it for "Abbandona" deletes nothing.
class TFCANCMOVIM final : public QDialog {
    Q_OBJECT

public:
    explicit TFCANCMOVIM(store::Context& ctx, QWidget* parent = nullptr);
    ~TFCANCMOVIM() override;

    // A new showing: caption by mode, the period from 1 January to today, "NO" to confirm, the list.
    void FormShow();
    // The end date left after a key was typed in a date: the period is checked again.
    void MDAALExit();
    void BTUTTIClick();
    void BNESSUNOClick();
    // The confirmation left for `next` (the widget taking the focus): "SI" deletes the ticked
    // lines and closes, unless the focus goes to "Abbandona"; any other text sends the user back
    // to the list.
    void ECONFExit(QWidget* next);
    void BABBANDONAClick();

    // The lines ticked in the list, in list order.
    std::vector<int> tickedLines() const;

    QLabel* LDADA = nullptr;
    QLineEdit* MDADA = nullptr;
    QLabel* LDAAL = nullptr;
    QLineEdit* MDAAL = nullptr;
    QListWidget* ELENCO = nullptr;
    QPushButton* BTUTTI = nullptr;
    QPushButton* BNESSUNO = nullptr;
    QLabel* LCONF = nullptr;
    QLineEdit* ECONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkPeriod();
    void fillList();
    void setAllTicks(bool ticked);
    void deleteTicked();

    store::Context& ctx_;
    DeletionByPeriod deletion_;
    bool dateTyped_ = false; // a key was typed in a date since the last check
    bool busy_ = false;      // a handler runs: focus moves it causes start nothing more
};

} // namespace kit
