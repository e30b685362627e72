#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
} // namespace kit

namespace tables {


// Opening stocks: the stocks at 1 January of the year typed (raw materials, wort, packaged
// product) computed from the registers of the years before it, written as the year's opening
// stock files and shown in the memo. The computation runs once per showing.
class TFGIACENZE final : public QDialog {
    Q_OBJECT

public:
    explicit TFGIACENZE(store::Context& ctx, QWidget* parent = nullptr);
    ~TFGIACENZE() override;

    // A new showing: the current year, an empty memo, "CONFERMA" ready.
    void FormShow();
    // The year field left: a refused year takes the focus back. True when the year is allowed.
    bool LANNOExit();
    // Checks the year again, computes and shows the stocks, and hides itself.
    void BCONFClick();
    void BABBANDONAClick();

    QLabel* LABELANNO = nullptr;
    QLineEdit* LANNO = nullptr;
    QLabel* SPIEGAZIONE1 = nullptr;
    QLabel* SPIEGAZIONE2 = nullptr;
    QPlainTextEdit* RIPORTI = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int currentYear() const;

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
    // Leaving the year field for "CONFERMA" with the mouse shows the refusal and the click still
    // arrives: the click does not show it a second time. Cleared when the year is edited.
    bool refusalShown_ = false;
};

} // namespace tables
