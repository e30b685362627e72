/*
 * Stateless helpers that check a user code and build the rest of a flow file's name.
 */
#include "store/FlowNames.h"

#include "store/Dates.h"

#include <algorithm>

namespace store {

bool IsValidUserCode(QStringView code)
{
    if (code.size() != 4)
        return false;
    return std::ranges::all_of(code, [](QChar c) {
        // QChar's isUpper() and isDigit() would also accept accented capitals and non-Latin
        // digits.
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

QString FlowFileSuffix(int number, double date)
{
    const std::optional<store::CivilDate> day = store::DecodeDate(date);
    const QString monthDay = day ? QStringLiteral("%1%2").arg(day->month, 2, 10, QChar(u'0')).arg(day->day, 2, 10, QChar(u'0'))
                                 : QStringLiteral("0000");
    // Two digits is a minimum width: 7 gives "07", 123 stays "123".
    return monthDay + QStringLiteral(".C") + QStringLiteral("%1").arg(number, 2, 10, QChar(u'0'));
}

} // namespace store
