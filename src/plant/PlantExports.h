#pragma once

// What the registers allow the plant to do, rebuilt from this year's registers after every save
// that changes it: LOG/LOTTI.CSV, the wort lots that still have litres to package, for the
// packaging line, and LOG/PREVENTIVE.CSV, the brews announced to the customs office and not brewed
// yet, for the brewhouse. Each file is written whole beside its name and renamed into place, so a
// plant program never reads half a list.

#include "store/Records.h"

#include <vector>

namespace store {
class Context;
}

namespace plant {

// Rewrites LOG/PREVENTIVE.CSV: one line "<number>;<beer type>;<DD/MM/YYYY>;" per advance
// communication of this year (REGISTRI/<yyyy>.PRV, in file order) that no brew of this year's wort
// register carries as its document number; empty without communications. Throws store::IoError.
void ExportPendingPreventive(store::Context& ctx);

// The lots of this year with the litres left (`ELITRI`), in the order first met: the opening wort
// stock (already net of everything packaged before) and the brews add, the packagings and final
// wastes of the packaged register take off. Throws store::IoError.
std::vector<store::MovementRecord> LotAvailability(const store::Context& ctx);

// Rewrites the work folder's LOTTI.DAT with those rows and LOG/LOTTI.CSV with a line
// "<lot>;<beer type>; Max litri <litres>" per lot with more than 0.1 litres left. Throws
// store::IoError.
void BuildLotAvailability(store::Context& ctx);

} // namespace plant
