#pragma once

// The register summaries: where the raw-materials register and the wort register stand at a date,
// read from every register year since the first. Each prints on one page, continued on further
// pages with the same heading and frame when the rows do not fit.

#include "prints/RawMaterialsRegister.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace prints {

// One raw material at a date: the first movement of the material (over all the years read) and
// its kilograms: the stock brought from the earlier years, the loads and the unloads of the date's
// year up to the date.
struct RawMaterialTotal {
    store::MovementRecord first;
    double opening = 0;
    double loads = 0;
    double unloads = 0;

    QString name() const { return first.TBIRRA.toQString().trimmed(); }
    double stock() const { return opening + loads - unloads; }
};

// The totals per raw material at `date`, in the order in which the materials first appear (year
// by year, record by record); movements after the date are left out. `years` run up to the
// date's year. The one computation of a material's position, for the summary and the searches.
std::vector<RawMaterialTotal> ComputeRawMaterialTotals(const std::vector<RegisterYear>& years, double date);

// Rewrites TempFolder/TOTALI.MP: one record per material, its first movement carrying the opening
// stock, the loads and the unloads in MECUBI, KILOGR and ELITRI. Throws store::IoError.
void WriteRawMaterialTotalsFile(const store::Context& ctx, const std::vector<RawMaterialTotal>& totals);

// The wort at a date, in litres and hectolitre-degrees.
struct WortSummary {
    double openingLitres = 0, openingHecto = 0;
    double producedLitres = 0, producedHecto = 0;
    double packagedLitres = 0, packagedHecto = 0;
    double wasteLitres = 0, wasteHecto = 0;

    double stockLitres() const { return openingLitres + producedLitres - packagedLitres - wasteLitres; }
    double stockHecto() const { return openingHecto + producedHecto - packagedHecto - wasteHecto; }
};

// Brews (CTT) and packagings and final waste (CND) from the first register year to the date's
// year, up to the date; missing files are skipped. Throws store::IoError.
WortSummary ComputeWortSummary(const store::Context& ctx, double date);

// The printed summaries; `blankSheets` adds the register's heading and the company box.
void PrintRawMaterialsSummary(ReportCanvas& canvas, const std::vector<RawMaterialTotal>& totals, double date,
                              bool blankSheets, const store::UserRecord& company);
void PrintWortSummary(ReportCanvas& canvas, const WortSummary& summary, double date, bool blankSheets,
                      const store::UserRecord& company);

// The screen of a summary: the date, the kind of sheet, CONFERMA and Abbandona.
class SummaryScreen : public QDialog {
    Q_OBJECT

public:
    ~SummaryScreen() override;

    // A new showing: today's date, pre-stamped sheets.
    void FormShow();
    // The date is a date of a register year; else the focus goes back to it.
    bool checkDate();
    void BCONFClick();
    void BABBANDONAClick();

    QLineEdit* ALLADATA = nullptr;
    QGroupBox* RTIPO = nullptr;
    QButtonGroup* rtipoGroup = nullptr;
    QRadioButton* RTIPO0 = nullptr;
    QRadioButton* RTIPO1 = nullptr;
    QPushButton* BCONF = nullptr;
    QPushButton* BABBANDONA = nullptr;

    // Measures the report's texts (tests use exact metrics); the real fonts when null.
    const TextMeasurer* measurer = nullptr;

protected:
    SummaryScreen(store::Context& ctx, const QString& objectName, const QString& caption, QWidget* parent);
    // Reads the registers and prints the summary at the date.
    virtual void print(double date, bool blankSheets) = 0;
    void showEvent(QShowEvent* event) override;

    store::Context& ctx_;
};

class TFSTAREGTOTALIMP final : public SummaryScreen {
    Q_OBJECT

public:
    explicit TFSTAREGTOTALIMP(store::Context& ctx, QWidget* parent = nullptr);

protected:
    void print(double date, bool blankSheets) override;
};

class TFSTAREGTOTALIMOSTO final : public SummaryScreen {
    Q_OBJECT

public:
    explicit TFSTAREGTOTALIMOSTO(store::Context& ctx, QWidget* parent = nullptr);

protected:
    void print(double date, bool blankSheets) override;
};

} // namespace prints
