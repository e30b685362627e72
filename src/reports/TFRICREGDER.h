#pragma once

// "Ricerca record E/R": the excise records of one year for a range of tax periods.

#include "prints/ReportFrame.h"
#include "reports/ExciseSearch.h"

#include <QDialog>

#include <filesystem>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Context;
}

namespace reports {

class TFRICREGDER final : public QDialog {
    Q_OBJECT

public:
    explicit TFRICREGDER(store::Context& ctx, QWidget* parent = nullptr);

    // A new showing: this year, periods 01 to 22, the label emptied.
    void FormShow();
    // The checks of CONFERMA entered: a failure sends the focus to the faulty field silently; on
    // success the year goes into `ChosenYear` and the label names the CSV copy.
    std::optional<ExciseQuery> BCONFEnter();
    void BCONFClick();
    void BAPRIClick();
    void BABBANDONAClick();

    QGroupBox* RREGISTRI = nullptr;
    QButtonGroup* rregistriGroup = nullptr;
    QLineEdit* LANNO = nullptr;
    QLineEdit* MDADA = nullptr;
    QLineEdit* MDAAL = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;
    QPushButton* BAPRI = nullptr;
    QLabel* lfile = nullptr;

    // Measures the report's texts (tests use exact metrics); the real fonts when null.
    const prints::TextMeasurer* measurer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString title() const;

    store::Context& ctx_;
    std::filesystem::path csvPath_;
};

// The captions of the two kinds of record: item 0 the records E, item 1 the records R.
QStringList ExciseRegisterCaptions();

} // namespace reports
