#pragma once

#include "plant/PackagingResults.h"

#include "store/Records.h"

#include <cstdint>
#include <vector>

namespace store {
class Context;
} // namespace store

namespace plant {

// The litre-counter check of a brewhouse row against the wort register of its year: the row's
// readings from `start` to `end` must not overlap the range of any brew or sanitisation there
// (ranges that only touch are fine); a row that neither continues from a movement of the year (or
// from last year's last one) nor is the year's first reading gets a warning.
struct CounterCheck {
    bool compatible = true;
    bool continuityWarning = false;
};
CounterCheck CheckCounter(const std::vector<store::MovementRecord>& wortRegister,
                          const std::vector<store::MovementRecord>& lastYearWortRegister, std::int32_t start,
                          std::int32_t end);

// Registers the brews and sanitisations of LOG/<year>.CTR that are not yet in the wort register:
// for each row a brew ("C", with the raw-material unloads of its recipe cut to the stock) when it
// has wort, and a sanitisation ("S") when it has washing water, into REGISTRI/<year of the row>.CTT,
// after the litre-counter check of the movements still missing. A row already registered by brew
// number and movement type adds nothing; a row whose counter readings clash stays pending. Runs the
// exports to the plant the installation has at the end. Throws IoError; what was registered stays.
void RegisterPlcBrews(store::Context& ctx, int year, const RegistrationLog& log);

} // namespace plant
