#pragma once

#include <QDialog>

#include <cstdint>

class QPushButton;

namespace store {
class Context;
}

namespace kit {

class FeedList;

// The pick list: lists the entries of the code table named in `TableName`, sorts them by any
// column and prints them. Picking an entry sets `ListChoice` to its number; leaving sets it to -1.
class TFLISTVIEW final : public QDialog {
    Q_OBJECT

public:
    explicit TFLISTVIEW(store::Context& ctx, QWidget* parent = nullptr);

    void FormShow();
    void BOKClick();
    void BSTAMPAClick();
    void BABBANDONAClick();
    void LISTAPick(std::int32_t number);

    FeedList* LISTA = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BSTAMPA = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    store::Context& ctx_;
};

} // namespace kit
