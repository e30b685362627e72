#pragma once

// What every search of the registers shares without a window: the check of its two dates, the
// reading of the yearly register files the range spans, the date comparisons, the names of the
// container types and the list of the lots brewed up to a date.

#include "store/Records.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace store {
class Context;
}

namespace reports {

// ---- Dates ---------------------------------------------------------------------------------

// Which date field the focus goes back to when a check fails.
enum class DateField { None, From, To };

// A checked date range: day numbers and their years.
struct DateRange {
    double from = 0;
    double to = 0;
    int fromYear = 0;
    int toYear = 0;
};

// The years a search's dates may fall in, and the field a to-date before the from-date sends the
// focus to (the to-date for most searches, the from-date for the raw-material search).
struct DateRules {
    int firstYear = 2000;
    int lastYear = 2100;
    DateField endBeforeStart = DateField::To;
};

struct DateCheck {
    DateField fault = DateField::None;
    DateRange range; // meaningful when fault is None

    bool ok() const { return fault == DateField::None; }
};

// The checks of a search's dates, silent: the from-date must be a date in the rules' years, then
// the to-date, then the to-date not before the from-date.
DateCheck CheckSearchDates(const QString& fromText, const QString& toText, const DateRules& rules = {});

// The check of a single date (the totals screen's "Alla data").
std::optional<double> CheckSingleDate(const QString& text, int firstYear, int lastYear);

// Dates of movements compare with a tolerance of 0.1 day where a search says so: "up to a date"
// means not later than the date + tolerance, "from a date" not earlier than the date - tolerance.
inline bool NotBefore(double day, double from, double tolerance = 0) { return day >= from - tolerance; }
inline bool NotAfter(double day, double to, double tolerance = 0) { return day <= to + tolerance; }

// The text of a date field put in the two search dates' proposal: today and 1 January of this year.
QString FirstOfYearText(double today);

// ---- Reading the registers -------------------------------------------------------------------

// What a search does with a year whose register file is missing.
enum class MissingYear { Create, Skip };

// Reads REGISTRI/<year>.<ext> for every year from `firstYear` to `lastYear` in ascending order,
// each file once and whole, and hands every record, trimmed, to `visit` in file order. After the
// records of a year `yearDone` runs, when given (also for a year without records). Throws
// store::IoError.
void ScanRegisterYears(const std::filesystem::path& registersFolder, const QString& extension, int firstYear,
                       int lastYear, MissingYear missing,
                       const std::function<void(const store::MovementRecord&, int year)>& visit,
                       const std::function<void(int year)>& yearDone = {});

// ---- Containers ------------------------------------------------------------------------------

// The container type of a printed row, plural: "Bottiglie", "Lattine", "Fusto", "Botte", "Tank",
// "Altro" for the types 0 to 5; an empty text for any other number (never an index out of bounds).
QString ContainerName(int type);

// ---- The list of the lots brewed -------------------------------------------------------------

// The lots brewed up to `to` (+ 0.1 day), from the wort registers of 2019 up to its year (missing
// years skipped): one row per lot in the order first met, `Number` 1, 2, 3 ..., `LMOSTO` and
// `TBIRRA` of its first brew, `MECUBI` the hectolitre-degrees brewed, `ELITRI` the litres. Neither
// the opening wort stock nor the packaging is counted. Throws store::IoError.
std::vector<store::MovementRecord> BuildBrewedLots(const std::filesystem::path& registersFolder, double to);

// MOSTO.DAT of the work folder for the lot chooser in mode "5", rebuilt for a to-date unless the
// last build of the same showing was for a to-date within 0.1 day of it.
class BrewedLotList {
public:
    // True when the file was built again. Throws store::IoError.
    bool build(const store::Context& ctx, double to);
    // When the screen is shown.
    void reset() { lastTo_ = -1; }

private:
    double lastTo_ = -1;
};

// The lot of the row numbered `number` of MOSTO.DAT, trimmed; nothing when there is none.
std::optional<QString> BrewedLotNumbered(const store::Context& ctx, int number);

} // namespace reports
