#pragma once

// The yearly balances of the brewhouse: raw material and energy per recipe, the yields of the
// lots packaged completely in their year, and the monthly production beside the previous year's.
// Each is computed from the year's register files, each file read once, and printed as a table.

#include "prints/ReportCanvas.h"

#include <QString>

#include <array>
#include <filesystem>
#include <vector>

namespace reports {

// ---- Raw material per recipe -----------------------------------------------------------------

struct MaterialBalanceRow {
    QString recipe; // the recipe text stored in the brews, trimmed
    int brews = 0;
    double litres = 0;
    double degrees = 0;   // hectolitre-degrees
    double kilograms = 0; // raw materials unloaded for those brews
};

// One row per recipe of the year's brews, in the order of each recipe's first brew; the
// kilograms are the year's raw-material unloads linked to the brews. Missing register files of
// the year are created empty. Throws store::IoError.
std::vector<MaterialBalanceRow> ComputeMaterialBalance(const std::filesystem::path& registersFolder, int year);

void PrintMaterialBalance(prints::ReportCanvas& canvas, const QString& yearText,
                          const std::vector<MaterialBalanceRow>& rows);

// ---- Yields of fully packaged lots -----------------------------------------------------------

// A lot counts when its wort, less its waste and its packaging, differs from nothing by less
// than this many litres.
inline constexpr double kFullyPackagedTolerance = 5;

struct YieldRow {
    QString recipe;
    int lots = 0;
    double wort = 0;     // litres brewed for the counted lots
    double packaged = 0; // litres packaged from them
};

// The lots brewed in the year and packaged completely in it, grouped by the recipe of their
// first brew, in the order the lots were first brewed. Missing register files of the year are
// created empty. Throws store::IoError.
std::vector<YieldRow> ComputeYields(const std::filesystem::path& registersFolder, int year);

void PrintYields(prints::ReportCanvas& canvas, const QString& yearText, const std::vector<YieldRow>& rows);

// ---- Energy per recipe -----------------------------------------------------------------------

struct EnergyRow {
    QString recipe;
    int brews = 0;
    double litres = 0;
    double degrees = 0;
    double kilowattHours = 0;
    double kilograms = 0;   // fuel
    double cubicMetres = 0; // fuel
    double fuelLitres = 0;
};

// One row per recipe of the year's brews (sanitisations are not counted), in the order of each
// recipe's first brew. A missing wort register of the year is created empty. Throws
// store::IoError.
std::vector<EnergyRow> ComputeEnergyBalance(const std::filesystem::path& registersFolder, int year);

void PrintEnergyBalance(prints::ReportCanvas& canvas, const QString& yearText, const std::vector<EnergyRow>& rows);

// ---- Monthly production ----------------------------------------------------------------------

struct MonthProduction {
    double wort = 0, wortBefore = 0;         // litres brewed in the month, this year and the year before
    double packaged = 0, packagedBefore = 0; // litres packaged
    double sold = 0, soldBefore = 0;         // litres sold (e-AD transfers are not sales here)
};
using ProductionSummary = std::array<MonthProduction, 12>;

// The year's and the previous year's wort and packaged-product registers, month by month;
// missing files count as empty. Throws store::IoError.
ProductionSummary ComputeProductionSummary(const std::filesystem::path& registersFolder, int year);

// The landscape table and its CSV copy at `csv`. Throws store::IoError.
void PrintProductionSummary(prints::ReportCanvas& canvas, int year, const ProductionSummary& months,
                            const std::filesystem::path& csv);

} // namespace reports
