/*
 * Translates period codes between number, two-digit text and Italian name, and works out the days
 * a period covers. The text overload of PeriodName goes through PeriodCodeValue, so "3" and "03"
 * give the same name. Only PeriodDaysInYear checks a code with IsPeriodCode; the other conversions
 * take numbers that are no period.
 */
#include "customs/Periods.h"

#include "store/Dates.h"

#include <algorithm>

namespace customs {

namespace {

// Months 1 to 12, then the two halves of December under their own codes.
QString NameOf(int code)
{
    switch (code) {
    case 1: return QStringLiteral("Gennaio");
    case 2: return QStringLiteral("Febbraio");
    case 3: return QStringLiteral("Marzo");
    case 4: return QStringLiteral("Aprile");
    case 5: return QStringLiteral("Maggio");
    case 6: return QStringLiteral("Giugno");
    case 7: return QStringLiteral("Luglio");
    case 8: return QStringLiteral("Agosto");
    case 9: return QStringLiteral("Settembre");
    case 10: return QStringLiteral("Ottobre");
    case 11: return QStringLiteral("Novembre");
    case 12: return QStringLiteral("Dicembre");
    case kFirstHalfOfDecember: return QStringLiteral("1^ quindicina di dicembre");
    case kSecondHalfOfDecember: return QStringLiteral("2^ quindicina di dicembre");
    default: return {};
    }
}

} // namespace

bool IsPeriodCode(int code)
{
    return std::ranges::find(kPeriodCodes, code) != kPeriodCodes.end();
}

std::optional<int> PeriodCodeValue(QStringView text)
{
    const QStringView digits = text.trimmed();
    // Two digits at most keep the value between 0 and 99, so the sum below cannot overflow.
    if (digits.isEmpty() || digits.size() > 2)
        return std::nullopt;
    int value = 0;
    for (const QChar c : digits) {
        // Only ASCII digits count; a sign or a digit of another script makes the whole text
        // invalid.
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString PeriodCodeText(int code)
{
    // The width is a minimum: 3 becomes "03", while a number of three digits is not cut.
    return QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
}

QString PeriodName(int code)
{
    return NameOf(code);
}

QString PeriodName(QStringView code)
{
    const std::optional<int> value = PeriodCodeValue(code);
    return value ? NameOf(*value) : QString();
}

std::optional<PeriodDays> PeriodDaysInYear(int code, int year)
{
    // This check also keeps 12 out, so in the month branch code + 1 is at most 12 and never asks
    // for a month 13.
    if (!IsPeriodCode(code))
        return std::nullopt;
    std::optional<double> first;
    std::optional<double> last;
    if (code == kFirstHalfOfDecember) {
        first = store::EncodeDate(year, 12, 1);
        last = store::EncodeDate(year, 12, 15);
    } else if (code == kSecondHalfOfDecember) {
        first = store::EncodeDate(year, 12, 16);
        last = store::EncodeDate(year, 12, 31);
    } else {
        // The day before the first of the next month, so that February follows the leap years.
        first = store::EncodeDate(year, code, 1);
        // Day numbers grow by one a day: for code 2 in 2028 this is 1 March, and one less is 29
        // February.
        const std::optional<double> next = store::EncodeDate(year, code + 1, 1);
        if (next)
            last = *next - 1;
    }
    // A year that EncodeDate does not accept leaves one of the two days empty and ends here.
    if (!first || !last)
        return std::nullopt;
    return PeriodDays{*first, *last};
}

} // namespace customs
