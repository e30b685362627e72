/*
 * Checks the suffix built from a number and a date: month and day as four digits, then ".C" and
 * the number filled to at least two digits.
 */
#include "store/FlowNames.h"
#include "store/Dates.h"

#include <gtest/gtest.h>

#include <limits>

TEST(FlowFileSuffix, MonthDayAndTwoDigitNumber)
{
    const double march15 = *store::EncodeDate(2024, 3, 15);
    struct Case {
        int number;
        double date;
        const char* suffix;
    };
    // A date outside the calendar gives 0000 in place of month and day, and 123 is not cut to two
    // digits.
    const Case cases[] = {
        {7, march15, "0315.C07"},
        {12, march15 + 0.75, "0315.C12"}, // the time of day does not move the day
        {0, *store::EncodeDate(2023, 12, 31), "1231.C00"},
        {123, march15, "0315.C123"},
        {5, std::numeric_limits<double>::quiet_NaN(), "0000.C05"},
        {5, 1e12, "0000.C05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        EXPECT_EQ(store::FlowFileSuffix(c.number, c.date), QString::fromLatin1(c.suffix));
    }
}
