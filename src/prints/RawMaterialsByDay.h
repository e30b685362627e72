#pragma once

// The raw-materials register by day: for every day of the period, one block per material that
// moved that day (each on its own page, closed by the material's day totals, the totals brought
// from the day before, the totals to carry forward and the stock at the date), or one block per
// day with the movements of all materials.

#include "prints/RawMaterialsRegister.h"

#include <optional>

namespace prints {

// What a material (or, with all materials together, the whole register) brings into the period:
// the loads since the first register year less the unloads of the earlier years, the unloads of
// the period's year before the period, and the number of its movements of that year before it.
struct RawBalance {
    QString name;
    double loads = 0;
    double unloads = 0;
    int line = 0;
};

// The carry-over into the period from..to of the last year in `years`: one balance per name of
// `materials` in their order, or a single balance of all movements when `materials` is not given.
// Movements of a material missing from `materials` are left out. Also the position, in the last
// year, of its first movement in the period; none when the period has no movement.
struct RawCarryOver {
    std::vector<RawBalance> balances;
    std::optional<std::size_t> periodStart;
};
RawCarryOver ComputeRawCarryOver(const std::vector<RegisterYear>& years,
                                 const std::optional<std::vector<QString>>& materials, double from, double to);

// Prints the register by day for one job: the stamping pages of modes 2 and 3 (with the test page
// that follows mode 3, cut after its first block), or the blocks of the job's period. Every
// register file from the first register year is read once. Throws store::IoError.
void PrintRawMaterialsByDay(ReportCanvas& canvas, store::Context& ctx, RegisterJob job, int actionMode);

} // namespace prints
