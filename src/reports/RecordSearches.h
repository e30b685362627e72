#pragma once

// Three searches over a date range: the guarantee movements of the packaged-product register with
// the guarantee available after each, the advance communications of brews, and the check that the
// brewhouse meter goes on from each wort-register movement to the next.

#include "prints/ReportCanvas.h"
#include "reports/SearchCommon.h"

#include <QString>

#include <filesystem>

namespace reports {

// ---- Guarantees ------------------------------------------------------------------------------

// The guarantee movements of the range with the guarantee available after each, carried from every
// guarantee movement since 2018 (years without a register skipped): deposits ("G") add, e-AD
// commitments ("E") subtract, receipt notes ("e", stored negative) give back. Totals of the three
// kinds follow. CSV copy to `csv`. Throws store::IoError.
void PrintGuaranteeSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                          const DateRange& range, const QString& title, const std::filesystem::path& csv);

// ---- Advance communications ------------------------------------------------------------------

// The advance communications whose planned production date lies in the range, year by year in
// yearly-number order (missing years created empty), with the date and time each was sent by
// certified mail. CSV copy to `csv`. Throws store::IoError.
void PrintAdvanceSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                        const DateRange& range, const QString& title, const std::filesystem::path& csv);

// ---- Meter continuity ------------------------------------------------------------------------

// One line for every wort-register movement of the range whose start reading differs from the end
// reading of the movement examined before it (missing years created empty). The first movement of
// the range, and one that follows a movement ending at 0, are not compared. Throws store::IoError.
void PrintMeterContinuity(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                          const DateRange& range);

// The title of the continuity report for the range.
QString MeterContinuityTitle(const DateRange& range);

} // namespace reports
