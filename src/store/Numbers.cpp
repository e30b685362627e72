#include "store/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <system_error>

namespace store {

namespace {

// Typed fields are short: the loose parsers look at this many characters and ignore the rest.
constexpr qsizetype kLooseParseLength = 20;

// The display format works on this many characters of the fixed decimal text.
constexpr std::size_t kDisplayTextLength = 20;

// Digits of the integer part that get thousands separators; longer parts keep the excess in the
// first group.
constexpr std::size_t kGroupedIntegerDigits = 15;

// The automatic decimals of the display format stop at this many.
constexpr int kMaxAutomaticDecimals = 5;

// Decimal places beyond which no double has a significant digit: the smallest subnormal is about
// 4.9e-324 and the text keeps 18 significant digits, so everything past ~342 places is a zero.
// The display format only needs the first 20 characters, so it never asks for more than this
// and a silly `decimals` cannot make it build a huge text.
constexpr int kMaxMeaningfulDecimals = 400;

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Reads a plain number text ("-", digits, ".") as the C++ runtime does, whatever the locale.
// Only the longest prefix that forms a number counts; no number gives 0.
double ReadNumberPrefix(const std::string& text)
{
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                           std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Only reachable with texts of hundreds of digits: too many integer digits overflow,
        // otherwise the value is too small for a double.
        const bool negative = !text.empty() && text.front() == '-';
        const std::string_view number(text.data(), static_cast<std::size_t>(ptr - text.data()));
        const std::size_t firstDigit = number.find_first_of("123456789");
        const std::size_t point = std::min(number.find('.'), number.size());
        const double magnitude = firstDigit < point ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
    if (ec != std::errc()) {
        return 0.0;
    }
    return value;
}

// Adds one to a string of decimal digits, carrying as far as needed ("999" becomes "1000").
void IncrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// How many decimals the display format shows for a value typed with "as many as it needs".
int AutomaticDecimals(double value)
{
    const double magnitude = std::fabs(value);
    double fraction = magnitude - std::trunc(magnitude);
    RoundDecimals(fraction, kMaxAutomaticDecimals);
    if (!(fraction > 0.0 && fraction < 1.0)) {
        return 0;
    }
    const std::string text = FixedDecimalText(fraction, kMaxAutomaticDecimals);
    const std::size_t point = text.find('.');
    const std::size_t lastNonZero = text.find_last_not_of('0');
    if (point == std::string::npos || lastNonZero == std::string::npos || lastNonZero <= point) {
        return 0;
    }
    return static_cast<int>(lastNonZero - point);
}

} // namespace

std::string FixedDecimalText(double x, int decimals)
{
    const int d = std::max(decimals, 0);
    if (std::isnan(x)) {
        return "NaN";
    }
    if (std::isinf(x)) {
        return x < 0 ? "-Inf" : "Inf";
    }
    // A negative zero is zero: it carries no sign.
    const bool negative = x < 0;

    // `units` is the rounded magnitude counted in units of the last kept decimal.
    std::string units = "0";
    if (x != 0) {
        // 18 significant digits, correctly rounded: "d.ddddddddddddddddde+XXX".
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x),
                                          std::chars_format::scientific, 17);
        const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
        const std::size_t e = scientific.find('e');
        std::string digits;
        digits.reserve(18);
        for (std::size_t i = 0; i < e; ++i) {
            if (scientific[i] != '.') {
                digits.push_back(scientific[i]);
            }
        }
        std::size_t exponentStart = e + 1;
        if (scientific[exponentStart] == '+') {
            ++exponentStart;
        }
        int exponent = 0;
        std::from_chars(scientific.data() + exponentStart, scientific.data() + scientific.size(),
                        exponent);

        // The first digit has weight 10^exponent; keep the digits down to weight 10^-d.
        const long long kept = static_cast<long long>(exponent) + d + 1;
        const auto digitCount = static_cast<long long>(digits.size());
        if (kept >= digitCount) {
            units = digits;
            units.append(static_cast<std::size_t>(kept - digitCount), '0');
        } else if (kept >= 0) {
            const bool roundUp = digits[static_cast<std::size_t>(kept)] >= '5';
            units = kept == 0 ? std::string("0") : digits.substr(0, static_cast<std::size_t>(kept));
            if (roundUp) {
                IncrementDigits(units);
            }
        }
        // kept < 0: the value is below half a unit of the last decimal, so it rounds to 0.
    }

    const auto decimalCount = static_cast<std::size_t>(d);
    if (units.size() <= decimalCount) {
        units.insert(units.begin(), decimalCount + 1 - units.size(), '0');
    }
    const std::size_t integerLength = units.size() - decimalCount;

    std::string text;
    text.reserve(units.size() + 2);
    if (negative) {
        text.push_back('-');
    }
    text.append(units, 0, integerLength);
    if (d > 0) {
        text.push_back('.');
        text.append(units, integerLength, std::string::npos);
    }
    return text;
}

std::int32_t ParseIntLoose(QStringView text)
{
    const QStringView head = text.left(kLooseParseLength);
    // Saturation bound: one past INT32_MAX in magnitude is exactly INT32_MIN for negatives.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    bool negative = false;
    std::int64_t magnitude = 0;
    for (const QChar c : head) {
        if (c == u'-') {
            negative = true;
        } else if (IsAsciiDigit(c)) {
            magnitude = std::min(magnitude * 10 + (c.unicode() - u'0'), kLimit);
        }
    }
    if (negative) {
        return static_cast<std::int32_t>(-magnitude);
    }
    return static_cast<std::int32_t>(std::min(magnitude, kLimit - 1));
}

double ParseDecimalLoose(QStringView text, int decimals)
{
    const QStringView head = text.left(kLooseParseLength);
    bool negative = false;
    bool afterComma = false;
    std::string number;
    number.reserve(static_cast<std::size_t>(head.size()));
    for (const QChar c : head) {
        if (c == u'-') {
            negative = true;
        } else if (IsAsciiDigit(c)) {
            number.push_back(static_cast<char>(c.unicode()));
        } else if (c == u',' && !afterComma) {
            afterComma = true;
            number.push_back('.');
        } else if (c == u'.' && afterComma) {
            // Kept: a second point ends the number when it is read back.
            number.push_back('.');
        }
        // Anything else, "." thousands separators before the comma included, is dropped.
    }
    double value = ReadNumberPrefix(number);
    if (negative) {
        value = -value;
    }
    return ReadNumberPrefix(FixedDecimalText(value, decimals));
}

QString FormatItalianNumber(int width, int decimals, double value)
{
    const int d = decimals <= 0 ? AutomaticDecimals(value) : decimals;

    std::string text = FixedDecimalText(value, std::min(d, kMaxMeaningfulDecimals));

    // Widths are computed in 64 bits so that no `width` can overflow.
    const auto padTo = [width](QString& head) {
        if (head.size() <= width) {
            const qint64 target = qint64{width} + 1;
            head.prepend(QString(static_cast<qsizetype>(target - head.size()), u' '));
        }
    };

    if (!std::isfinite(value)) {
        // "Inf", "-Inf" or "NaN": shown as they are, aligned like a number without decimals.
        QString head = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        padTo(head);
        return head;
    }

    text.resize(std::min(text.size(), kDisplayTextLength));
    const bool negative = !text.empty() && text.front() == '-';
    const std::size_t start = negative ? 1 : 0;
    const std::size_t point = text.find('.');
    const std::string integerDigits =
        text.substr(start, (point == std::string::npos ? text.size() : point) - start);
    const std::string decimalDigits =
        point == std::string::npos ? std::string() : text.substr(point + 1);

    QString integerPart;
    if (integerDigits.empty() || integerDigits.find_first_not_of('0') == std::string::npos) {
        integerPart = QStringLiteral("0");
    } else {
        const std::size_t length = integerDigits.size();
        const std::size_t firstGroup =
            length > kGroupedIntegerDigits ? length - kGroupedIntegerDigits + 3
                                           : (length % 3 == 0 ? 3 : length % 3);
        const std::size_t head = std::min(firstGroup, length);
        integerPart = QString::fromLatin1(integerDigits.data(), static_cast<qsizetype>(head));
        for (std::size_t i = head; i < length; i += 3) {
            integerPart.append(u'.');
            integerPart.append(
                QString::fromLatin1(integerDigits.data() + i, 3));
        }
    }

    // A value that rounds to zero shows no sign.
    const bool allZero = integerDigits.find_first_not_of('0') == std::string::npos
                         && decimalDigits.find_first_not_of('0') == std::string::npos;
    QString result = (negative && !allZero) ? QStringLiteral("-") + integerPart : integerPart;
    padTo(result);

    if (d > 0) {
        result.append(u',');
        result.append(QString::fromLatin1(decimalDigits.data(),
                                          static_cast<qsizetype>(decimalDigits.size())));
    }
    return result;
}

QString FloatToCommaString(int decimals, double value)
{
    std::string text = FixedDecimalText(value, decimals);
    // A value that rounds to zero is written as the prints show it, without a sign.
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    std::replace(text.begin(), text.end(), '.', ',');
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

double IntPower(int n, double x)
{
    if (n <= 0) {
        return 1.0;
    }
    double result = x;
    for (int i = 1; i < n; ++i) {
        if (result == 0.0 || !std::isfinite(result)) {
            // Further products cannot change the magnitude; only the sign may still alternate.
            if (x < 0 && (n - i) % 2 != 0) {
                result = -result;
            }
            break;
        }
        result *= x;
    }
    return result;
}

void RoundDecimals(double& value, int decimals)
{
    if (!std::isfinite(value)) {
        return;
    }
    // A whole number small enough to scale exactly comes back unchanged from the steps below;
    // register dates are whole days, and every scan of a register rounds each one.
    if (value == std::trunc(value) && decimals >= 0 && decimals <= 15
        && std::fabs(value) * IntPower(decimals, 10.0) < 9007199254740992.0) {
        return;
    }
    // Remove the binary noise below the tenth decimal first, so that 2.675 (stored as
    // 2.67499999...) is treated as the half it was typed as.
    value = ReadNumberPrefix(FixedDecimalText(value, 10));
    const double p = IntPower(decimals, 10.0);
    const double y = value * p;
    if (value >= 0) {
        value = std::trunc(y + 0.5) / p;
    } else {
        value = std::trunc(y - 0.5) / p;
    }
}

bool DifferByLessThan(double a, double b, double limit)
{
    double difference = std::fabs(a - b);
    RoundDecimals(difference, 5);
    return difference < limit;
}

} // namespace store
