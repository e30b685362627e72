#pragma once

#include "movements/SalesImport.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
} // namespace store

namespace kit {
class FieldExits;
} // namespace kit

namespace movements {

// What both sales imports show and check: where to read from, the period, and the confirm that
// collects the period's rows into MOVIMENTI.DAT and hands them to the packaging screen one by one.
class SalesImportScreen : public QDialog {
    Q_OBJECT

public:
    void FormShow();
    void BSFOGLIAClick();
    void BCONFClick();
    void BABBANClick();

    QLineEdit* ECARICA = nullptr;
    QPushButton* BSFOGLIA = nullptr;
    QLineEdit* MDADA = nullptr;
    QLineEdit* MDAAL = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBAN = nullptr;

protected:
    struct Texts {
        const char* objectName;
        const char* caption;
        const char* sourceLabel;
        const char* note; // may be null
    };
    SalesImportScreen(store::Context& ctx, const Texts& texts, QWidget* parent);

    void showEvent(QShowEvent* event) override;

    // The source proposed when the screen is shown.
    virtual QString proposedSource() = 0;
    // The file dialog of BSFOGLIA; the text it puts into ECARICA, or nothing when cancelled.
    virtual std::optional<QString> browse() = 0;
    // The checks after the dates'; false when one failed (it has moved the focus itself).
    virtual bool checkSource(const ImportPeriod& period) = 0;
    // The rows of the period, read from the source. Throws IoError.
    virtual std::vector<store::MovementRecord> collect(const ImportPeriod& period) = 0;
    // The degrees proposed for every imported row, when the source has none of its own.
    virtual std::optional<double> proposedPlato() const { return std::nullopt; }

    QString sourceText() const;

    store::Context& ctx_;
    kit::FieldExits* exits_ = nullptr;

private:
    std::optional<ImportPeriod> checks();
};

} // namespace movements
