#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace store {
class Context;
}

namespace kit {
class FieldExits;
} // namespace kit

namespace tables {


// The structure editor: writes DATI_GEN/<NAME>.STR, the description that every code table needs
// (title, pick-list column titles, number of key fields, width and label of each field), and
// fills a table from DATI_GEN/<NAME>.CSV. Opened only by a hidden menu entry.
class TFSTRUTAB final : public QDialog {
    Q_OBJECT

public:
    explicit TFSTRUTAB(store::Context& ctx, QWidget* parent = nullptr);

    // Every field and cell emptied, the focus on the table name.
    void FormShow();
    // The table name left: an empty name keeps the focus; an existing structure fills the screen.
    void E02250Exit();
    void BCONFClick();
    void BIMPORTClick();
    void BABBANDONAClick();

    QLabel* L02250 = nullptr;
    QLineEdit* E02250 = nullptr;
    QLabel* L12250 = nullptr;
    QLineEdit* E12250 = nullptr;
    QLabel* L22250 = nullptr;
    QLineEdit* E22250 = nullptr;
    QLabel* LICHIAVE = nullptr;
    QLineEdit* ICHIAVE = nullptr;
    QTableWidget* GRIGLIA = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BIMPORT = nullptr;
    QPushButton* BABBANDONA = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void emptyAll();
    void emptyDetails();
    // The typed table name, or nothing (the focus back on it) when there is none.
    QString requiredName();

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;
};

} // namespace tables
