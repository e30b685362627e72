#pragma once

namespace store {
class Context;
}

namespace customs {

// Reminds the user, from the 5th day of a month, to send the excise summary (record E) of the
// tax period just ended, when the excise records of its year hold no uncancelled insert record
// E of that period, sent or not. A year whose excise records are still empty is reminded only
// when brews or sanitisations show activity up to the period's end, this year or last.
// Shows the reminder each time it is called and the conditions hold; the caller decides how
// often to call. The register files it reads are created empty when missing. Throws
// store::IoError when one of them cannot be read or created.
void RemindExciseSummary(store::Context& ctx);

} // namespace customs
