#pragma once

// The statement of the excise due for a period within one year: the wort produced, the
// packaging, the final waste and, when the excise is paid on release for consumption (regime
// "S"), the sales and the returns, summed from the year's wort and packaged-product registers,
// rendered as a letter to the customs office.

#include "customs/LetterRenderer.h"

#include <QString>

#include <filesystem>

namespace customs {

inline const QString kPeriodAcrossYears = QStringLiteral("Il periodo deve appartenere allo stesso anno");

// One row of the statement: litres, hectolitre-degrees and excise in euro.
struct StatementRow {
    double litres = 0;
    double hectolitreDegrees = 0;
    double excise = 0;
};

struct StatementSums {
    StatementRow wort;      // brews of the wort register (no excise)
    StatementRow packaging; // packaging ("C") of the packaged-product register
    StatementRow waste;     // final waste ("Z")
    StatementRow sales;     // sales ("S"), regime "S" only
    StatementRow returns;   // returns ("R", negative excise), regime "S" only
    bool suspendedRegime = false;

    // Sales and returns count only under the regime that lists them.
    double totalExcise() const
    {
        return packaging.excise + waste.excise + (suspendedRegime ? sales.excise + returns.excise : 0);
    }
};

// The period's sums from REGISTRI/<year of `from`>.CTT and .CND (created empty when missing). A
// record counts when dated from `from` to `to` with a tenth of a day's tolerance either side.
// Throws store::IoError.
StatementSums SumExciseStatement(const std::filesystem::path& registersFolder, double from, double to,
                                 bool suspendedRegime);

// The PDF's name: the letters and digits of the excise code, "_", the digits of the from-date,
// "_", the digits of the to-date, ".pdf" (ABC123_01032025_31032025.pdf). Nothing else of the code
// reaches the name, so it is always a plain file name.
QString StatementFileName(const QString& exciseCode, double from, double to);

// The statement letter on a letter page.
void DrawExciseStatement(prints::ReportCanvas& canvas, const store::UserRecord& company, const QImage& signature,
                         double from, double to, const StatementSums& sums, const QString& note);

} // namespace customs
