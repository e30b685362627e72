#include "store/Numbers.h"

#include <QString>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

QStringView View(std::u16string_view text)
{
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

// Texts that no screen should ever send but that must never crash a parser.
struct HostileText {
    const char* name;
    QString text;
};

std::vector<HostileText> HostileTexts()
{
    return {
        {"empty", QString()},
        {"10000 digits", QString(10000, u'9')},
        {"10000 letters", QString(10000, u'x')},
        {"10000 commas and minus signs", QString(5000, u',') + QString(5000, u'-')},
        {"control characters", QString::fromUtf16(u"\u0001\u0002\t\r\n\u007f\u0000x", 8)},
        {"accented letters and euro", QStringLiteral("àèì€")},
        {"lone surrogate", QString(QChar(0xD800))},
    };
}

// --- Fixed decimal text -------------------------------------------------------------------------

TEST(FixedDecimalTextTest, RoundsHalvesAwayFromZeroAfterEighteenSignificantDigits)
{
    const struct {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {0.0, 0, "0"},
        {0.0, 2, "0.00"},
        {-0.0, 2, "0.00"}, // negative zero has no sign
        {1234.5, 2, "1234.50"},
        {1234.5, -3, "1235"}, // negative decimals count as 0
        {0.5, 0, "1"},
        {-0.5, 0, "-1"},
        {0.4, 0, "0"},
        {2.5, 0, "3"}, // not banker's rounding
        {-2.5, 0, "-3"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {-0.001, 2, "-0.00"}, // a negative value keeps its sign even when it rounds to zero
        {0.04, 0, "0"},
        {0.0009, 2, "0.00"},
        {9.9996, 3, "10.000"},    // carry into a new integer digit
        {999.9996, 3, "1000.000"},
        // Stored as 2.67499999999999982...: the 18 digits keep it below the half.
        {2.675, 2, "2.67"},
        {1.115, 2, "1.11"},
        // Stored as 1000.00499999999999545...: to 18 digits that is exactly the half.
        {1000.005, 2, "1000.01"},
        // 0.1 is 0.1000000000000000055511...: only 18 significant digits survive, then zeros.
        {0.1, 20, "0.10000000000000000600"},
        // 1e23 is 99999999999999991611392 as a double.
        {1e23, 0, "99999999999999991600000"},
        {5e-324, 2, "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals << " decimals");
        EXPECT_EQ(store::FixedDecimalText(c.value, c.decimals), c.expected);
    }
}

TEST(FixedDecimalTextTest, WritesHugeValuesInFull)
{
    // 1e300 is 1.00000000000000005250...e300 as a double.
    const std::string digits = std::string("100000000000000005").append(283, '0');
    EXPECT_EQ(store::FixedDecimalText(1e300, 2), digits + ".00");
    EXPECT_EQ(store::FixedDecimalText(-1e300, 0), std::string(1, '-').append(digits));

    const std::string largest = store::FixedDecimalText(std::numeric_limits<double>::max(), 0);
    EXPECT_EQ(largest.size(), 309u);
    EXPECT_EQ(largest.substr(0, 18), "179769313486231571");
}

TEST(FixedDecimalTextTest, NamesValuesThatAreNotNumbers)
{
    EXPECT_EQ(store::FixedDecimalText(kInf, 2), "Inf");
    EXPECT_EQ(store::FixedDecimalText(-kInf, 2), "-Inf");
    EXPECT_EQ(store::FixedDecimalText(kNaN, 2), "NaN");
}

TEST(FixedDecimalTextTest, IgnoresAnItalianLocale)
{
    // Qt takes the C locale from the environment; an Italian one must not turn "." into ",".
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* italian = nullptr;
    for (const char* name : {"it_IT.UTF-8", "it_IT.utf8", "it_IT", "de_DE.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            italian = name;
            break;
        }
    }
    if (italian == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    EXPECT_EQ(store::FixedDecimalText(1234.5, 2), "1234.50");
    EXPECT_EQ(store::ParseDecimalLoose(u"1.234,56", 2), 1234.56);
    EXPECT_EQ(store::FormatItalianNumber(0, 2, 1234.5).toStdString(), "1.234,50");
    double value = 2.345;
    store::RoundDecimals(value, 2);
    EXPECT_EQ(value, 2.35);
    std::setlocale(LC_ALL, previous.c_str());
}

// --- Loose integer parser -----------------------------------------------------------------------

TEST(ParseIntLooseTest, KeepsTheDigitsOfTheFirstTwentyCharacters)
{
    const struct {
        std::u16string_view text;
        std::int32_t expected;
    } cases[] = {
        {u"", 0},
        {u"abc", 0},
        {u"123", 123},
        {u"  42  ", 42},
        {u"1,5", 15},
        {u"1.234", 1234},
        {u"1-2", -12},
        {u"5-", -5},
        {u"--5", -5},
        {u"-0", 0},
        {u"-", 0},
        {u"à1è2€", 12},
        {u"1\t2\n\u00013", 123},
        // Only ASCII digits count: Arabic-Indic and full-width digits are dropped.
        {u"\u0661\u0662\u0663", 0},
        {u"\uff11\uff12", 0},
        {u"4\uff15", 4},
        // Digits after the 20th character are ignored.
        {u"00000000000000000000123", 0},
        {u"0000000000000000012345", 123},
        {u"abcdefghijklmnopqrst7", 0},
        {u"abcdefghijklmnopqrs7", 7},
        {u"7abcdefghijklmnopqrs-", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(View(c.text).toString().toStdString());
        EXPECT_EQ(store::ParseIntLoose(View(c.text)), c.expected);
    }
}

TEST(ParseIntLooseTest, SaturatesOutsideThirtyTwoBits)
{
    const struct {
        std::u16string_view text;
        std::int32_t expected;
    } cases[] = {
        {u"2147483647", kIntMax},
        {u"2147483648", kIntMax},
        {u"-2147483648", kIntMin},
        {u"-2147483649", kIntMin},
        {u"99999999999999999999", kIntMax}, // twenty digits: more than 64 bits hold
        {u"-9999999999999999999", kIntMin},
        {u"1.000.000.000.000", kIntMax},
        // Leading zeros are not digits of the value.
        {u"0000000000002147483647", 21474836}, // cut at 20 characters
        {u"00000000002147483647", kIntMax},
        {u"-0000000002147483647", -kIntMax},
        {u"00000000000000000001", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(View(c.text).toString().toStdString());
        EXPECT_EQ(store::ParseIntLoose(View(c.text)), c.expected);
    }
}

TEST(ParseIntLooseTest, SurvivesHostileText)
{
    for (const auto& c : HostileTexts()) {
        SCOPED_TRACE(c.name);
        const std::int32_t value = store::ParseIntLoose(c.text);
        if (c.text.startsWith(u'9')) {
            EXPECT_EQ(value, kIntMax);
        } else {
            EXPECT_EQ(value, 0);
        }
    }
}

// --- Loose decimal parser -----------------------------------------------------------------------

TEST(ParseDecimalLooseTest, ReadsCommaDecimalsAndRoundsThroughTheFixedText)
{
    const struct {
        std::u16string_view text;
        int decimals;
        double expected;
    } cases[] = {
        {u"1.234,567", 2, 1234.57},
        {u"12,5", 2, 12.5},
        {u"1,2,3", 2, 1.23},
        {u"-0,5", 2, -0.5},
        {u"abc", 2, 0.0},
        {u"", 2, 0.0},
        {u",", 2, 0.0},
        {u"-", 2, 0.0},
        {u",5", 1, 0.5},
        {u"12,", 2, 12.0},
        {u"1 234,5", 1, 1234.5},
        {u"-1.000,00", 2, -1000.0},
        {u"1,5-", 2, -1.5},
        {u"1\t,\n5", 2, 1.5},
        {u"1,5", 0, 2.0},
        {u"-1,5", 0, -2.0},
        {u"-0,5", 0, -1.0},
        {u"1,5", -1, 2.0}, // negative decimals count as 0
        {u"1,23456789", 5, 1.23457},
        // A second "." after the comma ends the number.
        {u"1,2.3", 2, 1.2},
        {u"1,.5", 2, 1.0},
        // The typed value is a double first: 1,005 is stored below the half, 1000,005 is not
        // once written to 18 digits.
        {u"1,005", 2, 1.0},
        {u"1000,005", 2, 1000.01},
        {u"2,675", 2, 2.67},
        // Only the first 20 characters count.
        {u"1.000.000.000.000,999", 3, 1000000000000.99},
        {u"12345678901234567890123", 0, 12345678901234567890.0},
        // Only ASCII digits count.
        {u"\u0661,\u0665", 2, 0.0},
        {u"\uff11,5", 2, 0.5},
        {u"à1è,ì5€", 2, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << View(c.text).toString().toStdString() << " with "
                                        << c.decimals << " decimals");
        EXPECT_EQ(store::ParseDecimalLoose(View(c.text), c.decimals), c.expected);
    }
}

TEST(ParseDecimalLooseTest, SurvivesHostileText)
{
    for (const auto& c : HostileTexts()) {
        SCOPED_TRACE(c.name);
        const double value = store::ParseDecimalLoose(c.text, 2);
        if (c.text.startsWith(u'9')) {
            EXPECT_EQ(value, 99999999999999999999.0); // the first 20 nines
        } else {
            EXPECT_EQ(value, 0.0);
        }
    }
}

// --- Display format -----------------------------------------------------------------------------

TEST(FormatItalianNumberTest, GroupsThousandsAndUsesADecimalComma)
{
    const struct {
        int width;
        int decimals;
        double value;
        const char* expected;
    } cases[] = {
        {0, 2, 1234567.891, "1.234.567,89"},
        {0, 2, 0.0, "0,00"},
        {0, 2, 12.0, "12,00"},
        {0, 0, 3.0, "3"},
        {0, 3, 999.9996, "1.000,000"},
        {0, 0, 1234567890123.0, "1.234.567.890.123"},
        {0, 0, -1234.5, "-1.234,5"},
        {0, 0, 123.0, "123"},
        {0, 0, 123456.0, "123.456"},
        // Beyond 15 integer digits the excess stays in the first group.
        {0, 0, 1234567890123456.0, "1234.567.890.123.456"},
        // Only the first 20 characters of the fixed text are used.
        {0, 2, 123456789012345680.0, "123456.789.012.345.680,0"},
        {0, 0, -1e23, "-9999999.999.999.999.160"},
        {0, 0, 1e300, "10000000.000.000.000.500"},
        // No decimal digit survives the cut: the comma stays alone.
        {0, 2, 1e23, "99999999.999.999.991.600,"},
        // A negative value that rounds to zero shows no sign.
        {0, 2, -0.001, "0,00"},
        {0, 2, -0.0, "0,00"},
        {0, 0, -0.000004, "0"},
        {0, 2, -0.005, "-0,01"},
        // The display rounding is the fixed text's, not RoundDecimals'.
        {0, 2, 1.115, "1,11"},
        {0, 2, 2.675, "2,67"},
        {0, 2, 1000.005, "1.000,01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " width " << c.width << " decimals "
                                        << c.decimals);
        EXPECT_EQ(store::FormatItalianNumber(c.width, c.decimals, c.value).toStdString(),
                  c.expected);
    }
}

TEST(FormatItalianNumberTest, ZeroDecimalsShowsWhatTheValueNeedsUpToFive)
{
    const struct {
        int decimals;
        double value;
        const char* expected;
    } cases[] = {
        {0, 2.5, "2,5"},
        {0, -2.5, "-2,5"},
        {-1, 2.5, "2,5"},
        {-1, -2.5, "-2,5"},
        {0, 1.1, "1,1"},
        {0, 0.125, "0,125"},
        {0, 0.00001, "0,00001"},
        {0, 1.23456789, "1,23457"},
        {0, 0.999996, "1"},     // the fraction rounds to 1
        {0, 12.000004, "12"},   // the fraction rounds to 0
        {0, 0.000004, "0"},
        {0, 2.675, "2,675"},
        {0, -1234567.25, "-1.234.567,25"},
        {0, 1e23, "99999999.999.999.991.600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " decimals " << c.decimals);
        EXPECT_EQ(store::FormatItalianNumber(0, c.decimals, c.value).toStdString(), c.expected);
    }
}

TEST(FormatItalianNumberTest, PadsSignAndIntegerPartToWidthPlusOne)
{
    const struct {
        int width;
        int decimals;
        double value;
        const char* expected;
    } cases[] = {
        {8, 2, 12.3, "       12,30"}, // seven blanks
        {8, 2, -12.3, "      -12,30"},
        {8, 0, 0.0, "        0"},
        {8, 2, -0.001, "        0,00"},
        {8, 0, 123456.0, "  123.456"},
        {8, 0, -123456.0, " -123.456"},
        {8, 2, 12345678.9, "12.345.678,90"}, // longer than the width: no blanks
        {8, 2, -1234567.0, "-1.234.567,00"},
        {0, 2, 12.3, "12,30"},
        {-5, 2, 12.3, "12,30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " width " << c.width);
        EXPECT_EQ(store::FormatItalianNumber(c.width, c.decimals, c.value).toStdString(),
                  c.expected);
    }
}

TEST(FormatItalianNumberTest, ShowsValuesThatAreNotNumbersByName)
{
    EXPECT_EQ(store::FormatItalianNumber(0, 2, kInf).toStdString(), "Inf");
    EXPECT_EQ(store::FormatItalianNumber(0, 0, -kInf).toStdString(), "-Inf");
    EXPECT_EQ(store::FormatItalianNumber(0, 2, kNaN).toStdString(), "NaN");
    EXPECT_EQ(store::FormatItalianNumber(8, 2, kInf).toStdString(), "      Inf");
}

TEST(FormatItalianNumberTest, HugeDecimalCountsStayWithinTwentyCharacters)
{
    EXPECT_EQ(store::FormatItalianNumber(0, std::numeric_limits<int>::max(), 0.5).toStdString(),
              "0,500000000000000000");
    EXPECT_EQ(store::FormatItalianNumber(0, 100000, -1.5).toStdString(), "-1,50000000000000000");
}

// --- CSV format ---------------------------------------------------------------------------------

TEST(FloatToCommaStringTest, IsTheFixedTextWithACommaAndNoGrouping)
{
    const struct {
        int decimals;
        double value;
        const char* expected;
    } cases[] = {
        {2, 1234.5, "1234,50"},
        {2, 1234567.891, "1234567,89"},
        {0, 1234.5, "1235"},
        {-1, 2.5, "3"},
        {2, 0.0, "0,00"},
        {2, -0.001, "0,00"}, // rounding to zero drops the sign, as the display format does
        {2, -0.005, "-0,01"},
        {0, -0.4, "0"},
        {2, 2.675, "2,67"},
        {0, -1234.5, "-1235"},
        {3, -1000000.0005, "-1000000,000"}, // stored as -1000000.00049999997...
        {2, kInf, "Inf"},
        {2, kNaN, "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " decimals " << c.decimals);
        EXPECT_EQ(store::FloatToCommaString(c.decimals, c.value).toStdString(), c.expected);
    }
}

// --- Integer power ------------------------------------------------------------------------------

TEST(IntPowerTest, MultipliesTheBaseByItself)
{
    const struct {
        int n;
        double x;
        double expected;
    } cases[] = {
        {0, 10.0, 1.0},
        {-3, 10.0, 1.0},
        {0, 0.0, 1.0},
        {1, 10.0, 10.0},
        {2, 10.0, 100.0},
        {5, 10.0, 100000.0},
        {10, 10.0, 1e10},
        {3, -2.0, -8.0},
        {4, -2.0, 16.0},
        {2, 0.5, 0.25},
        {3, 0.0, 0.0},
        {400, 10.0, kInf},
        {401, -10.0, -kInf},
        {400, -10.0, kInf},
        {std::numeric_limits<int>::max(), 10.0, kInf},
        {std::numeric_limits<int>::max(), 0.5, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " ^ " << c.n);
        EXPECT_EQ(store::IntPower(c.n, c.x), c.expected);
    }
}

// --- Rounding -----------------------------------------------------------------------------------

TEST(RoundDecimalsTest, RoundsHalvesAwayFromZero)
{
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {2.345, 2, 2.35},
        {-2.345, 2, -2.35},
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {1.5, 0, 2.0},
        {0.0, 2, 0.0},
        {1.23456789, 5, 1.23457},
        {1234.5678, -1, 1235.0}, // negative decimals round to whole numbers
        {1000000000000000.5, 0, 1000000000000001.0},
        // The first rounding to 10 decimals removes binary noise.
        {1.115, 2, 1.12},
        {2.675, 2, 2.68},
        {0.1 + 0.2, 2, 0.3},
        {2.3449999999999, 2, 2.35}, // becomes 2.3450000000 first
        {-2.3449999999999, 2, -2.35},
        {2.344999999, 2, 2.34},     // nine decimals: nothing to remove
        // 1.005 x 100 is 100.49999999999999 as a double, so the rule rounds it down.
        {1.005, 2, 1.0},
        {0.99999999996, 2, 1.0},
        {0.00000000004, 10, 0.0},
        // A register date at 12:00 or later moves to the next day.
        {45000.5, 0, 45001.0},
        {45000.4999, 0, 45000.0},
        {45000.75, 0, 45001.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals << " decimals");
        double value = c.value;
        store::RoundDecimals(value, c.decimals);
        EXPECT_EQ(value, c.expected);
    }
}

TEST(RoundDecimalsTest, DiffersFromTheDisplayRoundingOnHalvesStoredBelowThemselves)
{
    // Intended: the arithmetic rounds the typed half up, the display and CSV show the stored
    // double's digits.
    const struct {
        double value;
        double rounded;
        const char* shown;
        const char* csv;
    } cases[] = {
        {1.115, 1.12, "1,11", "1,11"},
        {2.675, 2.68, "2,67", "2,67"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        double value = c.value;
        store::RoundDecimals(value, 2);
        EXPECT_EQ(value, c.rounded);
        EXPECT_EQ(store::FormatItalianNumber(0, 2, c.value).toStdString(), c.shown);
        EXPECT_EQ(store::FloatToCommaString(2, c.value).toStdString(), c.csv);
    }
}

TEST(RoundDecimalsTest, LeavesValuesThatAreNotNumbersAlone)
{
    double value = kInf;
    store::RoundDecimals(value, 2);
    EXPECT_EQ(value, kInf);
    value = -kInf;
    store::RoundDecimals(value, 2);
    EXPECT_EQ(value, -kInf);
    value = kNaN;
    store::RoundDecimals(value, 2);
    EXPECT_TRUE(std::isnan(value));
    value = 1e300;
    store::RoundDecimals(value, 2);
    EXPECT_EQ(value, 1e300);
}

} // namespace
