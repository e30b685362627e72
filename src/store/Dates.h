#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace store {

// Dates are 8-byte real day numbers counted from 30/12/1899 (day 0); the fraction is the time
// of day. Screens show and take them as "DD/MM/YYYY".

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// The day number of a calendar date; nothing when the date does not exist or the year is
// outside 1..9999.
std::optional<double> EncodeDate(int year, int month, int day);

// The calendar date of a day number (its whole-day part, the time of day ignored); nothing when
// the number is not finite or falls outside the years 1..9999.
std::optional<CivilDate> DecodeDate(double dayNumber);

// "DD/MM/YYYY" (blanks around it allowed, day and month of one or two digits) to a day number;
// nothing for a text that is not a date.
std::optional<double> ParseItalianDate(QStringView text);

// A day number as "DD/MM/YYYY"; an empty text when it is not a date.
QString FormatItalianDate(double dayNumber);

// The four-character year of a day number ("" when it is not a date).
QString YearText(double dayNumber);

// Conversions with Qt's types at the screen boundary.
double DayNumberFromDateTime(const QDateTime& dateTime); // with the time of day as fraction
double DayNumberFromDate(const QDate& date);
QDate DateFromDayNumber(double dayNumber); // invalid QDate when it is not a date

} // namespace store
