#include "customs/ExciseReminder.h"

#include "customs/ExciseRecords.h"
#include "customs/Periods.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <QDate>

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace customs {

namespace {

bool HasSummaryOfPeriod(const std::vector<store::MovementRecord>& excise, std::string_view period)
{
    for (const store::MovementRecord& record : excise) {
        if (IsLiveInsert(record, kSummaryKind) && record.CODPAE == period)
            return true;
    }
    return false;
}

// A brew or sanitisation dated on or before `lastDay`; the time of day does not count.
bool HasActivityUpTo(const store::Context& ctx, int year, double lastDay)
{
    for (const store::MovementRecord& record : ReadYearRegister(ctx, QString::number(year), u"CTT")) {
        if (std::floor(record.DATMOV) <= lastDay)
            return true;
    }
    return false;
}

} // namespace

void RemindExciseSummary(store::Context& ctx)
{
    const QDate today = ctx.clock().now().date();
    if (today.day() < 5)
        return;

    int year = today.year();
    int period = 0;
    if (today.month() == 1) {
        year -= 1;
        period = kSecondHalfOfDecember;
    } else if (today.month() == 12 && today.day() > 15) {
        period = kFirstHalfOfDecember;
    } else {
        period = today.month() - 1;
    }
    // Activity is looked for up to the period's own last day: 15 December for the first half,
    // 29 February in a leap year.
    const std::optional<PeriodDays> days = PeriodDaysInYear(period, year);
    if (!days)
        return;

    const std::vector<store::MovementRecord> excise = ReadYearRegister(ctx, QString::number(year), u"DER");
    if (HasSummaryOfPeriod(excise, PeriodCodeText(period).toStdString()))
        return;
    // Until the first summary of a year is made, only a year with brews calls for one.
    if (excise.empty() && !HasActivityUpTo(ctx, year, days->last) && !HasActivityUpTo(ctx, year - 1, days->last))
        return;

    ctx.prompt().showMessage(QStringLiteral("Ricorda di inviare il riepilogo dei tributi: ") + PeriodName(period)
                             + QLatin1Char(' ') + QString::number(year));
}

} // namespace customs
