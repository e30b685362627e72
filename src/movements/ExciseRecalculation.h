#pragma once

#include <QString>

namespace store {
class Context;
} // namespace store

namespace movements {

// After the rate table is corrected, the excise of the packaged-product movements of a period is
// recomputed with the rate in force at each movement's date. Which movements carry the excise
// depends on the company's regime (`CompanyData`.`TIPOIN`): "A" (paid at packaging) the
// packagings, "S" (suspended until sale) the sales and returns; only movements whose excise is
// due (`NUMCTT` 1) are touched, and of each only `GRAPRE` (the rate) and `KIWATT` (the excise)
// change, to the byte. A movement without a rate in force at its date is left as it is.
//
// The pass runs over REGISTRI/<year>.CND from `from` (a movement up to 0.1 day before it counts)
// to `to` included, under the register's lock for the whole pass, and the file is replaced
// atomically: another workstation's insert waits for it and is neither overwritten nor lost.
// Nothing happens when the register is missing. Returns how many movements were rewritten.
// Throws IoError; the register is then as it was.
int RecalculateExcise(store::Context& ctx, double from, double to, const QString& year);

} // namespace movements
