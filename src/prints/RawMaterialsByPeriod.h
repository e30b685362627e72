#pragma once

// The raw-materials register for a period as one continuous list: the movements of one material,
// opened by the stock brought forward ("RIPORTI") and closed by the period's totals and the
// remaining stock, or the movements of all materials without them.

#include "prints/RawMaterialsRegister.h"

namespace prints {

// Prints the register by period for one job: the stamping pages of modes 2 and 3 (with the test
// page of the whole period that follows mode 3), or the list of the job's period for `material`
// (ignored with all materials). Every register file from the first register year is read once.
// Throws store::IoError.
void PrintRawMaterialsByPeriod(ReportCanvas& canvas, store::Context& ctx, RegisterJob job, int actionMode,
                               const QString& material);

} // namespace prints
