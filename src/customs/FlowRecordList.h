#pragma once

#include <QString>
#include <QStringList>

namespace store {
class Context;
} // namespace store

namespace customs {

// The entries of the excise records E and R of one flow in REGISTRI/<year>.DER, in file order:
// those with the flow's number whose flow date is the given one (within a tenth of a day when
// `dateTolerance` is 0.1; exactly when it is 0). Entries are numbered from 2, as the check screen
// has always shown them. A number of 0 or less lists nothing. Throws IoError.
QStringList ListFlowRecords(const store::Context& ctx, const QString& year, double date, int number,
                            double dateTolerance);

} // namespace customs
