/*
 * Tests the conversions between calendar dates, typed and shown dd/mm/yyyy text, Qt dates and day
 * numbers, which are doubles counting days from 30/12/1899 with the time of day as the fraction. A
 * shared table of known pairs drives the encode, decode and Qt tests, while the text tests bring
 * their own cases. The whole part of a number is cut toward zero, so before day 0 the time is
 * subtracted. Dates outside 01/01/0001 to 31/12/9999 must come out as nothing, an empty text, NaN
 * or an invalid QDate, depending on the function.
 */
#include "store/Dates.h"
#include "store/Numbers.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Day numbers of the first and last dates a register can hold.
constexpr double kFirstDay = -693593.0; // 01/01/0001
constexpr double kLastDay = 2958465.0;  // 31/12/9999

QStringView View(std::u16string_view text)
{
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

// Turns a missing value into the word "nothing", so a failed comparison prints readable text and
// an empty result can be tested with the same string comparison.
std::string Describe(const std::optional<double>& value)
{
    return value ? std::to_string(*value) : std::string("nothing");
}

std::string Describe(const std::optional<store::CivilDate>& date)
{
    if (!date) {
        return "nothing";
    }
    return std::to_string(date->day) + "/" + std::to_string(date->month) + "/"
           + std::to_string(date->year);
}

// Calendar dates and day numbers that other programs (spreadsheets, the old registers) agree on.
struct KnownDay {
    int year;
    int month;
    int day;
    double number;
};

// Day 0 is 30/12/1899, so 01/01/1900 is 2, 1 February is 2 + 31 = 33 and 28 February is 33 + 27 =
// 60.
constexpr KnownDay kKnownDays[] = {
    {1899, 12, 30, 0.0},
    {1899, 12, 31, 1.0},
    {1899, 12, 29, -1.0},
    {1900, 1, 1, 2.0},
    {1900, 2, 28, 60.0},
    {1900, 3, 1, 61.0}, // 1900 is not a leap year
    {1970, 1, 1, 25569.0},
    {2000, 1, 1, 36526.0},
    {2000, 2, 29, 36585.0},
    {2024, 2, 29, 45351.0},
    {2024, 3, 1, 45352.0},
    {1, 1, 1, kFirstDay},
    {9999, 12, 31, kLastDay},
};

TEST(EncodeDateTest, GivesTheKnownDayNumbers)
{
    for (const KnownDay& k : kKnownDays) {
        SCOPED_TRACE(testing::Message() << k.day << "/" << k.month << "/" << k.year);
        EXPECT_EQ(store::EncodeDate(k.year, k.month, k.day), k.number);
    }
}

TEST(EncodeDateTest, RefusesDatesThatDoNotExist)
{
    // Century years are leap only when divisible by 400, so 1900 and 2100 have no 29 February. The
    // years 0, -1 and 10000 fall just outside the calendar, and a zero, negative or too large
    // month must be refused rather than carried into a neighbouring year.
    const struct {
        int year;
        int month;
        int day;
    } cases[] = {
        {1900, 2, 29}, {2023, 2, 29}, {2100, 2, 29}, {2024, 2, 30}, {2024, 4, 31},
        {2024, 0, 1},  {2024, 13, 1}, {2024, 1, 0},  {2024, 1, 32}, {2024, -1, 1},
        {0, 1, 1},     {-1, 12, 31},  {10000, 1, 1}, {0, 12, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month << "/" << c.year);
        EXPECT_EQ(store::EncodeDate(c.year, c.month, c.day), std::nullopt);
    }
    // The other side of the leap rule: 2000 and 1600 divide by 400, and 4 is the first leap year
    // of the calendar.
    for (const auto& c : {std::array{2000, 2, 29}, std::array{1600, 2, 29}, std::array{4, 2, 29}}) {
        SCOPED_TRACE(testing::Message() << "29/02/" << c[0]);
        EXPECT_TRUE(store::EncodeDate(c[0], c[1], c[2]).has_value());
    }
}

TEST(DecodeDateTest, TakesTheWholeDayTowardZero)
{
    for (const KnownDay& k : kKnownDays) {
        SCOPED_TRACE(k.number);
        const store::CivilDate expected{k.year, k.month, k.day};
        EXPECT_EQ(Describe(store::DecodeDate(k.number)), Describe(expected));
    }
    // Cutting toward zero makes day 0 cover everything between -1 and 1: both -0.5 and 0.999 are
    // 30/12/1899, where rounding down would put -0.5 on the 29th. For the same reason a number
    // slightly below kFirstDay is still 01/01/0001, -693593.9 being cut to -693593.
    const struct {
        double number;
        store::CivilDate expected;
    } cases[] = {
        {45351.75, {2024, 2, 29}},
        {45351.999999, {2024, 2, 29}},
        {-1.25, {1899, 12, 29}}, // 29/12/1899 at 06:00
        {-0.5, {1899, 12, 30}},
        {0.999, {1899, 12, 30}},
        {kFirstDay - 0.9, {1, 1, 1}},
        {kLastDay + 0.99, {9999, 12, 31}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Describe(store::DecodeDate(c.number)), Describe(c.expected));
    }
}

TEST(DecodeDateTest, GivesNothingOutsideTheCalendar)
{
    // A whole day past either end is refused, while a fraction past it is accepted above. NaN
    // fails every ordered comparison, so a test for too small or too large alone would let it
    // through, and 1e20 exceeds a 64-bit integer, so the range has to be checked before converting
    // to a whole number.
    for (const double number :
         {kNaN, kInf, -kInf, kFirstDay - 1.0, kLastDay + 1.0, 1e300, -1e300, 1e20}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Describe(store::DecodeDate(number)), "nothing");
    }
}

TEST(DatesTest, EveryDayOfTheCalendarMatchesQtAndRoundTrips)
{
    // QDate counts the same proleptic Gregorian calendar independently of our arithmetic.
    const QDate dayZero(1899, 12, 30);
    // Five mismatches end the walk over 3,652,059 days, since one arithmetic slip could otherwise
    // report a failure for nearly every day.
    int mismatches = 0;
    for (double number = kFirstDay; number <= kLastDay && mismatches < 5; number += 1.0) {
        const QDate expected = dayZero.addDays(static_cast<qint64>(number));
        const std::optional<store::CivilDate> decoded = store::DecodeDate(number);
        const store::CivilDate wanted{expected.year(), expected.month(), expected.day()};
        // An empty optional compares unequal to any date or number, so a refused day counts as a
        // mismatch here without being dereferenced.
        if (decoded != wanted
            || store::EncodeDate(wanted.year, wanted.month, wanted.day) != number) {
            ADD_FAILURE() << "day " << number << " should be "
                          << expected.toString(u"dd/MM/yyyy").toStdString();
            ++mismatches;
        }
    }
}

TEST(DatesTest, TextRoundTripsAcrossLeapDaysAndTheBorders)
{
    // Windows of days around leap days, century years and the ends of the calendar.
    const struct {
        int year;
        int month;
        int day;
    } centres[] = {
        {1, 1, 1},     {1, 3, 1},    {4, 2, 29},   {100, 3, 1},  {400, 2, 29},
        {1600, 2, 29}, {1700, 3, 1}, {1899, 12, 30}, {1900, 3, 1}, {2000, 2, 29},
        {2024, 2, 29}, {2100, 3, 1}, {9996, 2, 29}, {9999, 12, 31},
    };
    for (const auto& c : centres) {
        const double centre = *store::EncodeDate(c.year, c.month, c.day);
        for (double number = centre - 40; number <= centre + 40; number += 1.0) {
            if (number < kFirstDay || number > kLastDay) {
                continue;
            }
            const QString text = store::FormatItalianDate(number);
            SCOPED_TRACE(testing::Message() << number << " " << text.toStdString());
            // Day, month and year are zero-filled to a fixed 10 characters, which is why the last
            // four are the year. ASSERT leaves the test at the first wrong length.
            ASSERT_EQ(text.size(), 10);
            EXPECT_EQ(store::ParseItalianDate(text), number);
            EXPECT_EQ(store::YearText(number), text.right(4));
            // A time of day does not change the date shown.
            const double evening = number < 0 ? number - 0.75 : number + 0.75;
            // For -1 the evening is -1.75, which is cut back to -1; adding 0.75 instead would give
            // -0.25, which is day 0.
            EXPECT_EQ(store::FormatItalianDate(evening), text);
        }
    }
}

// --- Typed dates --------------------------------------------------------------------------------

TEST(ParseItalianDateTest, ReadsDayMonthAndFourDigitYear)
{
    // One-digit days and months and blanks around the text are accepted; the year needs all four
    // digits, so year 1 is typed 0001.
    const struct {
        std::u16string_view text;
        double expected;
    } cases[] = {
        {u"30/12/1899", 0.0},
        {u"01/01/1900", 2.0},
        {u"1/1/1900", 2.0},
        {u"01/1/1900", 2.0},
        {u"1/01/1900", 2.0},
        {u"29/02/2024", 45351.0},
        {u"29/2/2000", 36585.0},
        {u"  29/02/2024  ", 45351.0},
        {u" 1/3/2024", 45352.0},
        {u"01/01/0001", kFirstDay},
        {u"31/12/9999", kLastDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(View(c.text).toString().toStdString());
        EXPECT_EQ(store::ParseItalianDate(View(c.text)), c.expected);
    }
}

TEST(ParseItalianDateTest, GivesNothingForTextThatIsNotADate)
{
    // Blanks are dropped only around the whole text, so one inside, as in "01 /01/2024", is
    // refused. So are signs, which a general number parser would take in "+1", and digits of other
    // scripts, which Unicode digit tests accept.
    const std::u16string_view cases[] = {
        u"",
        u"   ",
        u"29/02/1900",
        u"29/02/2023",
        u"31/02/2024",
        u"31/04/2024",
        u"00/01/2024",
        u"01/00/2024",
        u"32/01/2024",
        u"01/13/2024",
        u"01/01/0000",
        u"01/01/24",
        u"01/01/024",
        u"01/01/20245",
        u"001/01/2024",
        u"01/001/2024",
        u"01-01-2024",
        u"01.01.2024",
        u"01012024",
        u"01/01/2024/",
        u"/01/2024",
        u"01//2024",
        u"01/01/",
        u"+1/01/2024",
        u"-1/01/2024",
        u"01/01/ 2024",
        u"01 /01/2024",
        u"1 2/01/2024",
        u"01/01/2024x",
        u"x01/01/2024",
        u"oggi",
        // The input mask's placeholders are not digits.
        u"__/__/____",
        u"1_/01/2024",
        u"01/01/202_",
        u"_1/01/2024",
        // Control characters are not blanks.
        u"\t01/01/2024",
        u"01/01/2024\n",
        u"01/01/2024\r\n",
        u"\u000101/01/2024",
        u"\u00a001/01/2024", // no-break space
        // Only ASCII digits.
        u"\uff10\uff11/\uff10\uff11/\uff12\uff10\uff12\uff14",
        u"\u0660\u0661/\u0660\u0661/\u0662\u0660\u0662\u0664",
        u"àèì€",
        u"01/01/2024€",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(View(text).toString().toStdString());
        EXPECT_EQ(Describe(store::ParseItalianDate(View(text))), "nothing");
    }
    // The explicit length 11 keeps the final NUL in the view; without it the text would end at the
    // tenth character and parse as a valid date.
    const std::u16string_view withNul(u"01/01/2024\0", 11);
    EXPECT_EQ(store::ParseItalianDate(View(withNul)), std::nullopt);
    EXPECT_EQ(store::ParseItalianDate(QString(10000, u'1')), std::nullopt);
    EXPECT_EQ(store::ParseItalianDate(QString(10000, u' ')), std::nullopt);
    // Length alone is no ground for refusal: 10,000 blanks around a valid date still leave 45292,
    // 59 days before 29/02/2024 (45351).
    const QString padded = QString(5000, u' ') + QStringLiteral("01/01/2024") + QString(5000, u' ');
    EXPECT_EQ(store::ParseItalianDate(padded), 45292.0);
    EXPECT_EQ(store::ParseItalianDate(QString(QChar(0xD800))), std::nullopt);
}

// --- Shown dates --------------------------------------------------------------------------------

TEST(FormatItalianDateTest, ShowsTheDayOrNothing)
{
    const struct {
        double number;
        const char* date;
        const char* year;
    } cases[] = {
        {0.0, "30/12/1899", "1899"},
        {2.0, "01/01/1900", "1900"},
        {45351.99, "29/02/2024", "2024"},
        {-1.25, "29/12/1899", "1899"},
        {kFirstDay, "01/01/0001", "0001"},
        {*store::EncodeDate(999, 7, 4), "04/07/0999", "0999"},
        {kLastDay, "31/12/9999", "9999"},
        {kNaN, "", ""},
        {kInf, "", ""},
        {-kInf, "", ""},
        {kFirstDay - 1.0, "", ""},
        {kLastDay + 1.0, "", ""},
        {1e300, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(store::FormatItalianDate(c.number).toStdString(), c.date);
        EXPECT_EQ(store::YearText(c.number).toStdString(), c.year);
    }
}

TEST(FormatItalianDateTest, ADateAtNoonRoundsToTheNextDay)
{
    // 28/02/2024 is 45350, so 11:59:59 gives just under 45350.5 and stays, while noon gives
    // exactly 45350.5 and goes up to 45351. Rounding halves to the even neighbour would keep noon
    // on the 28th.
    const struct {
        QTime time;
        const char* shown;
    } cases[] = {
        {QTime(0, 0), "28/02/2024"},
        {QTime(11, 59, 59), "28/02/2024"},
        {QTime(12, 0), "29/02/2024"},
        {QTime(23, 59, 59, 999), "29/02/2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.toString().toStdString());
        double number =
            store::DayNumberFromDateTime(QDateTime(QDate(2024, 2, 28), c.time, Qt::UTC));
        store::RoundDecimals(number, 0);
        EXPECT_EQ(store::FormatItalianDate(number).toStdString(), c.shown);
    }
}

// --- Qt conversions -----------------------------------------------------------------------------

TEST(QtConversionTest, DateTimeAddsTheTimeOfDayAsAFractionOfTheDay)
{
    const struct {
        QDate date;
        QTime time;
        double expected;
    } cases[] = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0},
        {QDate(2024, 2, 29), QTime(6, 0), 45351.25},
        {QDate(2024, 2, 29), QTime(12, 0), 45351.5},
        {QDate(2024, 2, 29), QTime(18, 0), 45351.75},
        {QDate(2024, 2, 29), QTime(0, 0, 1), 45351.0 + 1.0 / 86400.0},
        // Before day 0 the whole part counts toward zero, so the time is taken away.
        {QDate(1899, 12, 29), QTime(6, 0), -1.25},
        {QDate(1, 1, 1), QTime(12, 0), kFirstDay - 0.5},
        {QDate(9999, 12, 31), QTime(18, 0), kLastDay + 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(u"dd/MM/yyyy").toStdString());
        const double number = store::DayNumberFromDateTime(QDateTime(c.date, c.time, Qt::UTC));
        // A second is 1/86400 of a day, which binary cannot hold exactly, so the comparison allows
        // a few units in the last place.
        EXPECT_DOUBLE_EQ(number, c.expected);
        EXPECT_EQ(store::DateFromDayNumber(number), c.date);
    }
}

TEST(QtConversionTest, DatesOutsideTheCalendarAreNotDayNumbers)
{
    // NaN is unequal even to itself, hence isnan. QDate has no year 0, so 31/12 of year -1 is the
    // day right before 01/01/0001.
    EXPECT_TRUE(std::isnan(store::DayNumberFromDate(QDate())));
    EXPECT_TRUE(std::isnan(store::DayNumberFromDate(QDate(10000, 1, 1))));
    EXPECT_TRUE(std::isnan(store::DayNumberFromDate(QDate(-1, 12, 31))));
    EXPECT_TRUE(std::isnan(store::DayNumberFromDateTime(QDateTime())));
    EXPECT_TRUE(
        std::isnan(store::DayNumberFromDateTime(QDateTime(QDate(10000, 1, 1), QTime(12, 0)))));

    for (const double number : {kNaN, kInf, kFirstDay - 1.0, kLastDay + 1.0}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(store::DateFromDayNumber(number).isValid());
    }
}

TEST(QtConversionTest, DatesRoundTrip)
{
    for (const KnownDay& k : kKnownDays) {
        const QDate date(k.year, k.month, k.day);
        SCOPED_TRACE(date.toString(u"dd/MM/yyyy").toStdString());
        EXPECT_EQ(store::DayNumberFromDate(date), k.number);
        EXPECT_EQ(store::DateFromDayNumber(k.number), date);
    }
}

} // namespace
