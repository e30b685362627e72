#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace customs {

// The tax periods of a year for the excise summaries: one per month from January to November
// and two halves of December. The files keep a period as two digits ("01".."11", "21", "22").
inline constexpr std::array<int, 13> kPeriodCodes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 22};

inline constexpr int kFirstHalfOfDecember = 21;  // 1 to 15 December
inline constexpr int kSecondHalfOfDecember = 22; // 16 to 31 December

bool IsPeriodCode(int code);

// The numeric value of a period code as stored or typed ("03", "3", blanks around it allowed);
// nothing when the text is not a number of one or two digits. The value is not checked against
// the periods.
std::optional<int> PeriodCodeValue(QStringView text);

// The code as the files keep it, two digits with a leading zero ("03", "21").
QString PeriodCodeText(int code);

// The name shown to the user, e.g. "Marzo", "1^ quindicina di dicembre". 12 gives "Dicembre",
// which no period uses; any other number outside the table gives an empty text.
QString PeriodName(int code);
QString PeriodName(QStringView code);

// First and last day of a period of a year as day numbers, both days included.
struct PeriodDays {
    double first = 0;
    double last = 0;
};

// Nothing when the code is not a period or the year is not a calendar year.
std::optional<PeriodDays> PeriodDaysInYear(int code, int year);

} // namespace customs
