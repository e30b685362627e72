#pragma once

#include "store/Records.h"

#include <QString>

namespace store {
class Context;
}

namespace tables {

// The rules of the brewery's own data, as the company screens apply them when a field is left.

// An Italian VAT number: 11 digits, the last the check digit of the first ten (digits in odd
// places as they are, those in even places doubled with their two digits added; the check digit
// makes the sum a multiple of 10).
bool IsValidPartitaIva(const QString& text);

// An Italian fiscal code of a person: 16 digits and capital letters, the last the check letter of
// the first 15. Any other text is false (a company's fiscal code of 11 digits is not judged by
// the screen, which asks this only of 16-character codes).
bool IsValidCodiceFiscale(const QString& text);

// The excise code of the brewery: 13 digits and capitals, beginning with "IT00", the 7th
// character "A" or "X".
bool IsValidExciseCode(const QString& code);
// Leaving the excise code stops the user only when the code is wrong and begins with "I": other
// wrong codes are let through without a word.
bool ExciseCodeStopsExit(const QString& code);

// Names and addresses as stored: trimmed, a blank appended, the first character a capital.
QString CapitalisedText(const QString& text);
// True when the text begins with a digit or a capital letter (an empty name does not).
bool BeginsWithDigitOrCapital(const QString& text);

// The meter kind ("C" litre counter, "E" energy meter) and the excise regime ("A" paid at
// packaging, "S" suspended until sale): judged on the first character.
bool IsMeterKind(const QString& text);
bool IsExciseRegime(const QString& text);

// A valid personal fiscal code gives the telematic user name, when none is set yet: the code
// followed by "-001". Returns the user name to show.
QString UserNameFromFiscalCode(const QString& fiscalCode, const QString& userName);

// Replaces DATI_GEN/UTENTE.001 with `record` as its only record, the password protected.
// With `keepStoredPassword` the password already in the file stays as it is stored: used when
// the screen could not read it (protected with another installation's key) and the user typed
// no new one, so that saving the other data never loses it. Throws IoError.
void WriteCompanyRecord(store::Context& ctx, store::UserRecord record, bool keepStoredPassword);

} // namespace tables
