#pragma once

// The official wort register: every brew and sanitisation of the brewhouse of one year, in date
// order, with a running total of the litres of wort. Printed per day (one block per day, each on
// its own page, with the day's totals) or per period (one list, the total carried from page to
// page), within the stamping options shared by all registers.

#include "prints/RegisterOptions.h"
#include "store/Records.h"

#include <optional>
#include <vector>

namespace store {
class Context;
}

namespace prints {

inline constexpr int kWortPerDay = 1;
inline constexpr int kWortPerPeriod = 2;

// The register's page style, titles and stamping pages.
RegisterLayout WortRegisterLayout(const store::UserRecord& company);

// The litres of wort of the brews and the number of records (brews and sanitisations) of the
// year dated before `from`, leaving out those up to the installation's carry-over cut-off.
struct WortCarryOver {
    double litres = 0;
    int lines = 0;
};
WortCarryOver ComputeWortCarryOver(const std::vector<store::MovementRecord>& year, double from,
                                   std::optional<double> cutoff);

// Prints the register for one job: the stamping pages of modes 2 and 3 (with the test page that
// follows mode 3), or the rows of the job's period in modes 0 and 1. The year's register file is
// read once, at the start (created empty when missing). Throws store::IoError.
void PrintWortRegister(ReportCanvas& canvas, store::Context& ctx, RegisterJob job, int actionMode);

} // namespace prints
