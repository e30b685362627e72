#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>

namespace store {

// Numbers are typed and shown the Italian way (decimal comma, "." between thousands) and the
// whole program rounds with one rule. Every rule here decides what registers, prints and CSV
// files show: change nothing without a test that says why.

// The "fixed decimal text" of x with `decimals` decimals (negative counts as 0): an optional
// "-", the integer digits and, when decimals > 0, "." and exactly that many decimal digits.
// x is first written to 18 significant digits (rounded to nearest) and that digit string is
// rounded at the last kept decimal half away from zero.
std::string FixedDecimalText(double x, int decimals);

// Keeps the digits of the first 20 characters; a "-" anywhere among them makes the value negative.
std::int32_t ParseIntLoose(QStringView text);

// Reads a number typed with a decimal comma from the first 20 characters and rounds it to
// `decimals` decimals through its fixed decimal text.
double ParseDecimalLoose(QStringView text, int decimals);

// Display and print format: "." thousands, "," decimals, blanks in front up to `width` + 1
// characters for sign and integer part; 0 decimals means as many as the value needs, up to 5.
QString FormatItalianNumber(int width, int decimals, double value);

// CSV format: the fixed decimal text with a decimal comma and no thousands separators; a value
// that rounds to zero has no "-".
QString FloatToCommaString(int decimals, double value);

// 1 when n <= 0, otherwise x multiplied by itself n - 1 times.
double IntPower(int n, double x);

// The rounding rule of the whole system: halves away from zero, after a first rounding to
// 10 decimals that removes binary noise.
void RoundDecimals(double& value, int decimals);

// Whether two figures differ by strictly less than `limit`, their difference taken at 5 decimals:
// figures typed with decimals carry binary noise, and a difference that is exactly the limit must
// not slip under it (nor one a hair above it stay out).
bool DifferByLessThan(double a, double b, double limit);

} // namespace store
