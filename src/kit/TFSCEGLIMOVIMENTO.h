#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace store {
class Context;
}

namespace kit {

class FeedList;

// The movement chooser: lists the records of a register (or of a lot work file) for the mode in
// `ModeLetter` and the year typed, newest first; picking one sets `ChosenRecordNo` (its number)
// and `ChosenYear`; leaving sets `ChosenRecordNo` to -1.
class TFSCEGLIMOVIMENTO final : public QDialog {
    Q_OBJECT

public:
    explicit TFSCEGLIMOVIMENTO(store::Context& ctx, QWidget* parent = nullptr);

    void FormShow();
    void LANNOExit();
    void BuildList();
    void LISTAPick(std::int32_t number);
    void BABBANDONAClick();

    QLineEdit* LANNO = nullptr;
    FeedList* LISTA = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    store::Context& ctx_;
};

} // namespace kit
