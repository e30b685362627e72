#pragma once

// The raw-materials register: the search of the loads and unloads of one material (or all) with
// the carry-over from 2018 and the resulting balance, and the totals of every material at a date.

#include "prints/ReportCanvas.h"
#include "reports/SearchCommon.h"
#include "store/Records.h"

#include <QString>

#include <filesystem>
#include <vector>

namespace reports {

// ---- Totals ------------------------------------------------------------------------------------

// One raw material's figures at a date: the carry-over (loads minus unloads of the years before
// the date's year), the loads and the unloads of the date's year up to the date.
struct MaterialTotals {
    store::MovementRecord first; // the first record met for the material (its `TBIRRA` names it), trimmed
    double carryOver = 0;
    double loads = 0;
    double unloads = 0;

    QString material() const { return first.TBIRRA.toQString(); }
    double stock() const { return carryOver + loads - unloads; }
    // A material with nothing to show: its three sums all 0.
    bool empty() const;
};

// The totals of every raw material at `date`, in the order each material is first met, from the
// raw-materials registers of 2019 up to the date's year (missing years created empty). The one
// computation of the raw-material totals: the totals screen and the register summary both use it.
// Throws store::IoError.
std::vector<MaterialTotals> ComputeRawMaterialTotals(const std::filesystem::path& registersFolder, double date);

// TOTALI.MP of the work folder: one record per material, a copy of its first record with
// `MECUBI` the carry-over, `KILOGR` the loads and `ELITRI` the unloads. Throws store::IoError.
void WriteTotalsFile(const std::filesystem::path& file, const std::vector<MaterialTotals>& totals);

// The report "Totali delle materie prime al" the date, and its CSV copy. Throws store::IoError.
void PrintRawMaterialTotals(prints::ReportCanvas& canvas, const std::vector<MaterialTotals>& totals, double date,
                            const std::filesystem::path& csv);

// ---- The search --------------------------------------------------------------------------------

// Every material.
inline const QString kAllMaterials = QStringLiteral("TUTTE");

// The loads and unloads of `material` (or of every one for "TUTTE") in the range, with the
// carry-over of everything before it since 2018 (missing years skipped). Throws store::IoError.
void PrintRawMaterialSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                            const QString& material, const DateRange& range, const QString& title,
                            const std::filesystem::path& csv);

} // namespace reports
