#pragma once

// The searches of the wort register: the brews (or the brews and the sanitisations together)
// with their announced and real figures and the litres brewed, and the sanitisations with the
// water used, year by year.

#include "prints/ReportCanvas.h"
#include "reports/SearchCommon.h"

#include <QString>

#include <filesystem>

namespace reports {

struct BrewFilters {
    bool withSanitisations = false; // mode "T"; mode "P" lists only the brews
    QString lot = {};               // blank: every lot
    QString beer = {};              // blank: every beer type
};

// The brews (mode "P") or the whole register (mode "T") of the range, with the total of the
// litres brewed; CSV copy to `csv`. Throws store::IoError.
void PrintBrewSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                     const BrewFilters& filters, const DateRange& range, const QString& title,
                     const std::filesystem::path& csv);

// The sanitisations of the range, with the water used after each year's rows (running over the
// years); CSV copy to `csv`. Throws store::IoError.
void PrintSanitisationSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                             const DateRange& range, const QString& title, const std::filesystem::path& csv);

// The title of both: the caption, " dal ", the from-date, " al ", the to-date.
QString RangeTitle(const QString& caption, const DateRange& range);

} // namespace reports
