#include "store/Dates.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace store {

namespace {

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;
constexpr double kMillisecondsPerDay = 86400000.0;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 01/03/0000 of the proleptic Gregorian calendar, counted in 400-year eras so the
// arithmetic needs no table and no library calendar (H. Hinnant's civil-days algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

CivilDate CivilFromDays(std::int64_t days)
{
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const auto month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const auto year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return CivilDate{year, month, day};
}

// Day 0 of the register dates.
constexpr std::int64_t kEpoch = DaysFromCivil(1899, 12, 30);
constexpr double kFirstDayNumber = static_cast<double>(DaysFromCivil(kMinYear, 1, 1) - kEpoch);
constexpr double kLastDayNumber = static_cast<double>(DaysFromCivil(kMaxYear, 12, 31) - kEpoch);

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Reads a field of `minDigits` to `maxDigits` ASCII digits from `pos`, leaving `pos` on the
// first character after them. Returns -1 when there are too few or too many digits.
int ReadDigitField(QStringView text, qsizetype& pos, qsizetype minDigits, qsizetype maxDigits)
{
    int value = 0;
    const qsizetype start = pos;
    while (pos < text.size() && IsAsciiDigit(text[pos])) {
        if (pos - start == maxDigits) {
            return -1;
        }
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
    }
    const qsizetype length = pos - start;
    return length >= minDigits ? value : -1;
}

QString TwoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

std::optional<double> EncodeDate(int year, int month, int day)
{
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1
        || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    return static_cast<double>(DaysFromCivil(year, month, day) - kEpoch);
}

std::optional<CivilDate> DecodeDate(double dayNumber)
{
    if (!std::isfinite(dayNumber)) {
        return std::nullopt;
    }
    // The whole-day part counts toward zero, so -1.25 (29/12/1899 at 06:00) is still day -1.
    const double whole = std::trunc(dayNumber);
    if (whole < kFirstDayNumber || whole > kLastDayNumber) {
        return std::nullopt;
    }
    return CivilFromDays(static_cast<std::int64_t>(whole) + kEpoch);
}

std::optional<double> ParseItalianDate(QStringView text)
{
    // Only blanks are trimmed: tabs, line breaks and other control characters are not a date.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ') {
        ++first;
    }
    while (last > first && text[last - 1] == u' ') {
        --last;
    }
    const QStringView date = text.sliced(first, last - first);
    if (date.size() > 10) {
        return std::nullopt;
    }

    qsizetype pos = 0;
    const int day = ReadDigitField(date, pos, 1, 2);
    if (day < 0 || pos >= date.size() || date[pos] != u'/') {
        return std::nullopt;
    }
    ++pos;
    const int month = ReadDigitField(date, pos, 1, 2);
    if (month < 0 || pos >= date.size() || date[pos] != u'/') {
        return std::nullopt;
    }
    ++pos;
    const int year = ReadDigitField(date, pos, 4, 4);
    if (year < 0 || pos != date.size()) {
        return std::nullopt;
    }
    return EncodeDate(year, month, day);
}

QString FormatItalianDate(double dayNumber)
{
    const std::optional<CivilDate> date = DecodeDate(dayNumber);
    if (!date) {
        return QString();
    }
    return TwoDigits(date->day) + u'/' + TwoDigits(date->month) + u'/'
           + QString::number(date->year).rightJustified(4, u'0');
}

QString YearText(double dayNumber)
{
    const std::optional<CivilDate> date = DecodeDate(dayNumber);
    if (!date) {
        return QString();
    }
    return QString::number(date->year).rightJustified(4, u'0');
}

double DayNumberFromDateTime(const QDateTime& dateTime)
{
    const double day = DayNumberFromDate(dateTime.date());
    if (std::isnan(day)) {
        return day;
    }
    const double fraction = dateTime.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
    // Before day 0 the time still counts forward from midnight while the whole part counts
    // toward zero: 29/12/1899 at 06:00 is -1.25, so the fraction is taken away.
    return day < 0 ? day - fraction : day + fraction;
}

double DayNumberFromDate(const QDate& date)
{
    if (!date.isValid()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return EncodeDate(date.year(), date.month(), date.day())
        .value_or(std::numeric_limits<double>::quiet_NaN());
}

QDate DateFromDayNumber(double dayNumber)
{
    const std::optional<CivilDate> date = DecodeDate(dayNumber);
    if (!date) {
        return QDate();
    }
    return QDate(date->year, date->month, date->day);
}

} // namespace store
