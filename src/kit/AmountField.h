#pragma once

class QLineEdit;

namespace kit {

// An amount in euro typed the Italian way, grouped while it is typed: "1234567,5" shows as
// "1.234.567,5". Enter moves to the next field; a typed "." becomes ","; the field takes digits,
// Backspace, one "," and a "-" only while it is empty, and beeps at any other key; the text is
// regrouped after every key (a "-" anywhere goes in front) and holds at most 30 characters.
// Read it back with store::ParseDecimalLoose, which passes over the grouping points.
void MakeAmountField(QLineEdit* field);

} // namespace kit
