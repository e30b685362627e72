#pragma once

#include "reports/SearchScreen.h"

class QLineEdit;
class QPushButton;

namespace reports {

// "Ricerca Movimenti" of the raw materials: the loads and unloads of one material, or of all,
// with the carry-over and the balance.
class TFRICCARSCAMP final : public SearchScreen {
    Q_OBJECT

public:
    explicit TFRICCARSCAMP(store::Context& ctx, QWidget* parent = nullptr);

    void BPRODDOClick();
    // A material that is not in the table becomes "TUTTE", every material.
    void TBIRRAExit();

    QLineEdit* TBIRRA = nullptr;
    QPushButton* BPRODDO = nullptr;

protected:
    QString caption() const override;
    QString csvFileName() const override;
    void resetFilters() override;
    bool extraChecks() override;
    void generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv) override;
    void afterReport() override;
};

// "Totali Materie Prime": every material's carry-over, loads, unloads and stock at a date.
class TFTOTALIMP final : public SearchScreen {
    Q_OBJECT

public:
    explicit TFTOTALIMP(store::Context& ctx, QWidget* parent = nullptr);

    QLineEdit* ALLADATA() const { return toField(); }

protected:
    QString caption() const override;
    QString csvFileName() const override;
    void generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv) override;
};

} // namespace reports
