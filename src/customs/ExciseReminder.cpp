#include "customs/ExciseReminder.h"

#include "customs/ExciseRecords.h"
#include "customs/Periods.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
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
    int endMonth = 0;
    int endDay = 0;
    if (today.month() == 1) {
        year -= 1;
        period = kSecondHalfOfDecember;
        endMonth = 12;
        endDay = 31;
    } else if (today.month() == 12 && today.day() > 15) {
        // The activity check runs to the 16th, one day past the half's end: a brew of the 16th
        // alone already calls for the first half's summary.
        period = kFirstHalfOfDecember;
        endMonth = 12;
        endDay = 16;
    } else {
        // Unlike the period table, the activity check counts February as 28 days in every year:
        // a brew of 29 February alone does not call for February's summary.
        static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        period = today.month() - 1;
        endMonth = period;
        endDay = kMonthDays[endMonth - 1];
    }
    const std::optional<double> end = store::EncodeDate(year, endMonth, endDay);
    if (!end)
        return;

    const std::vector<store::MovementRecord> excise = ReadYearRegister(ctx, QString::number(year), u"DER");
    if (HasSummaryOfPeriod(excise, PeriodCodeText(period).toStdString()))
        return;
    // Until the first summary of a year is made, only a year with brews calls for one.
    if (excise.empty() && !HasActivityUpTo(ctx, year, *end) && !HasActivityUpTo(ctx, year - 1, *end))
        return;

    ctx.prompt().showMessage(QStringLiteral("Ricorda di inviare il riepilogo dei tributi: ") + PeriodName(period)
                             + QLatin1Char(' ') + QString::number(year));
}

} // namespace customs
