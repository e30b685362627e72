#pragma once

#include <QDialog>

class QLabel;

namespace store {
class Context;
}

namespace settings {

// The about box: the product's name, the maker's texts from the installation settings, the
// installed release's date and two links, the maker's site ("Sito") and a mail to the support
// address. A click anywhere else or Escape closes it.
class TFINFO final : public QDialog {
    Q_OBJECT

public:
    explicit TFINFO(store::Context& ctx, QWidget* parent = nullptr);
    ~TFINFO() override;

    // The maker's texts, and the release line when the version file holds a date (left as it was
    // otherwise; the file is never created here).
    void FormShow();
    void FormClick();
    void LSITOClick();
    void LMAILClick();

    QLabel* LTITOLO = nullptr;
    QLabel* LLOGO = nullptr;
    QLabel* LCONTATTI = nullptr;
    QLabel* LVERSIONE = nullptr;
    QLabel* LSITO = nullptr;
    QLabel* LMAIL = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    store::Context& ctx_;
};

} // namespace settings
