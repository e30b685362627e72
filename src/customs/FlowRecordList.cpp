/*
 * Reads a year's register once, from start to end, and turns the records bearing a given flow
 * number and date into display lines.
 */
#include "customs/FlowRecordList.h"

#include "store/Context.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <cmath>

namespace customs {

QStringList ListFlowRecords(const store::Context& ctx, const QString& year, double date, int number, double dateTolerance)
{
    QStringList entries;
    // Unsent records carry flow number 0, so without this test a 0 would list them as if they were
    // a flow.
    if (number <= 0)
        return entries;
    const store::MovementFile file(store::RegisterPath(ctx.RegistersFolder, year, u"DER"));
    int counter = 1;
    for (store::MovementRecord m : file.readAll()) {
        // The comparison is strict: with a tolerance of 0.1, a difference of 0.05 matches and one
        // of 0.2 does not.
        const bool sameDate = dateTolerance > 0 ? std::abs(m.FlowDate - date) < dateTolerance : m.FlowDate == date;
        if (m.FlowNumber != number || !sameDate)
            continue;
        // Counts matches, not file positions: the first match is 2 wherever it lies.
        ++counter;
        store::TrimMovement(m);
        const auto amount = [](double value) { return store::FormatItalianNumber(0, 2, value); };
        QString entry = QString::number(counter) + QStringLiteral(" | ") + m.LMOSTO.toQString() + u' ' + m.CODPAE.toQString()
            + u' ' + m.FlowOp.toQString();
        // KIWATT changes meaning with the kind: interest here, beside the penalty in LITRII, and
        // the excise amount otherwise.
        if (m.RecKind == "R") {
            entry += QStringLiteral(" Ravvedimento ") + QStringLiteral("| Importo sanzione ") + amount(m.LITRII)
                + QStringLiteral("| Importo interessi ") + amount(m.KIWATT) + QStringLiteral(" | ") + m.ANNOTA.toQString();
        } else {
            entry += QStringLiteral(" Riepilogo accisa ") + QStringLiteral("| Importo ") + amount(m.KIWATT);
        }
        entries.append(entry);
    }
    return entries;
}

} // namespace customs
