#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

namespace store {
class Context;
} // namespace store

namespace kit {
class FeedList;
class FieldExits;
} // namespace kit

namespace movements {

// The raw-material chooser: lists a year's raw-material movements in register order with the
// last one selected; picking one sets `ChosenRecordNo` (its number) and `ChosenYear`; leaving
// sets `ChosenRecordNo` to -1.
class TFSCEGLICARSCAMP final : public QDialog {
    Q_OBJECT

public:
    explicit TFSCEGLICARSCAMP(store::Context& ctx, QWidget* parent = nullptr);

    void FormShow();
    bool LANNOExit();
    void BuildList();
    void LISTAPick(std::int32_t number);
    void BABBANDONAClick();

    QLineEdit* LANNO = nullptr;
    kit::FeedList* LISTA = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
};

} // namespace movements
