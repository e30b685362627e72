/*
 * Judges the brewery's own data and writes its company record to disk. The checks are plain
 * functions of their text: the ones for whole codes settle length and alphabet first, so that the
 * indexing and arithmetic after them stay in range, and they trim nothing, so a stray blank makes
 * a code wrong. Only WriteCompanyRecord touches the context and the file.
 */
#include "tables/CompanyChecks.h"

#include "store/Context.h"
#include "store/RecordFile.h"
#include "store/SecretBox.h"
#include "store/UserFile.h"

#include <array>

namespace tables {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool allDigitsOrCapitals(const QString& text)
{
    for (const QChar c : text)
        if (!isDigit(c) && !isCapital(c))
            return false;
    return true;
}

// Values of the characters in odd places of a fiscal code, by their position value (0-9 and A-Z
// share it: "0" and "A" are both 0).
constexpr std::array<int, 26> kOddPlaceValues = {1,  0, 5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                                 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

// Gives 0 to 9 for a digit and 0 to 25 for a capital; any other character would index outside
// kOddPlaceValues, so callers check the alphabet first.
int positionValue(QChar c)
{
    return isDigit(c) ? c.unicode() - u'0' : c.unicode() - u'A';
}

} // namespace

bool IsValidPartitaIva(const QString& text)
{
    if (text.size() != 11)
        return false;
    for (const QChar c : text)
        if (!isDigit(c))
            return false;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        const int digit = text[i].unicode() - u'0';
        if (i % 2 == 0) {
            sum += digit;
        } else {
            // A doubled digit is at most 18, so tens plus units adds its digits: 7 gives 14, which
            // counts as 5.
            const int doubled = digit * 2;
            sum += doubled / 10 + doubled % 10;
        }
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of 10; a sum of 43
    // wants the check digit 7.
    return (10 - sum % 10) % 10 == text[10].unicode() - u'0';
}

bool IsValidCodiceFiscale(const QString& text)
{
    if (text.size() != 16 || !allDigitsOrCapitals(text))
        return false;
    int sum = 0;
    for (int i = 0; i < 15; ++i) {
        const int value = positionValue(text[i]);
        // Index 0 is the first place, hence odd: "B" there counts 0 from the table, but 1 in the
        // second place.
        sum += i % 2 == 0 ? kOddPlaceValues[static_cast<std::size_t>(value)] : value;
    }
    return text[15] == QChar(u'A' + sum % 26);
}

bool IsValidExciseCode(const QString& code)
{
    return code.size() == 13 && allDigitsOrCapitals(code) && code.startsWith(QStringLiteral("IT00"))
        && (code[6] == u'A' || code[6] == u'X');
}

bool ExciseCodeStopsExit(const QString& code)
{
    return !IsValidExciseCode(code) && code.startsWith(u'I');
}

QString CapitalisedText(const QString& text)
{
    // The appended blank also guarantees a first character, so an empty text cannot break the next
    // line.
    QString result = text.trimmed() + u' ';
    result[0] = result[0].toUpper();
    return result;
}

bool BeginsWithDigitOrCapital(const QString& text)
{
    // Unlike isCapital, isUpper also accepts accented capitals such as "È".
    return !text.isEmpty() && (isDigit(text[0]) || text[0].isUpper());
}

bool IsMeterKind(const QString& text)
{
    return text.startsWith(u'C') || text.startsWith(u'E');
}

bool IsExciseRegime(const QString& text)
{
    return text.startsWith(u'A') || text.startsWith(u'S');
}

QString UserNameFromFiscalCode(const QString& fiscalCode, const QString& userName)
{
    if (!userName.trimmed().isEmpty() || !IsValidCodiceFiscale(fiscalCode))
        return userName;
    return fiscalCode + QStringLiteral("-001");
}

void WriteCompanyRecord(store::Context& ctx, store::UserRecord record, bool keepStoredPassword)
{
    const std::filesystem::path path = ctx.DataFolder / "UTENTE.001";
    constexpr std::size_t capacity = decltype(store::UserRecord::CITTA2)::capacity;
    if (keepStoredPassword) {
        // With no stored record there is nothing to keep, and the given record is written as it
        // is.
        const store::UserRecordFile file(path);
        if (const std::optional<store::UserRecord> stored = file.read(0)) {
            store::FixedString<capacity> password = stored->CITTA2;
            password.trim();
            const std::optional<std::string> clear = store::RevealSecret(ctx.secretKey(), password.view(), capacity);
            if (clear) {
                // Readable by now (the key file was put back): keep it as the password it is.
                record.CITTA2 = *clear;
            } else {
                // Still sealed with a key this installation does not have: its bytes stay as they
                // are, never replaced by the empty field the screen showed.
                record.CITTA2 = stored->CITTA2;
                store::PadUserRecord(record);
                file.writeAll({record});
                return;
            }
        }
    }
    store::WriteUserFile(path, record, ctx.secretKey());
}

} // namespace tables
