#include "store/FlowNames.h"

#include "store/Dates.h"

namespace store {

QString FlowFileSuffix(int number, double date)
{
    const std::optional<store::CivilDate> day = store::DecodeDate(date);
    const QString monthDay = day ? QStringLiteral("%1%2").arg(day->month, 2, 10, QChar(u'0')).arg(day->day, 2, 10, QChar(u'0'))
                                 : QStringLiteral("0000");
    return monthDay + QStringLiteral(".C") + QStringLiteral("%1").arg(number, 2, 10, QChar(u'0'));
}

} // namespace store
