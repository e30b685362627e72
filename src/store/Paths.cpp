/*
 * Builds the paths of registers and code tables from parts that are validated first. The
 * validators pass one-character predicates to allOf, and RegisterPath and TablePath run them
 * before joining anything to the folder, so a rejected part ends in an IoError and no path is
 * made.
 */
#include "store/Paths.h"

#include "store/IoError.h"

#include <algorithm>

namespace store {

namespace {

bool allOf(QStringView text, bool (*ok)(char16_t))
{
    return std::all_of(text.begin(), text.end(), [ok](QChar c) { return ok(c.unicode()); });
}

// Plain ASCII comparison: QChar::isDigit would also accept the digits of other scripts.
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isCapitalOrDigit(char16_t c) { return isDigit(c) || (c >= u'A' && c <= u'Z'); }
bool isNameChar(char16_t c) { return isCapitalOrDigit(c) || c == u'_'; }

} // namespace

bool IsValidYear(QStringView year)
{
    return year.size() == 4 && allOf(year, isDigit);
}

bool IsValidTableName(QStringView name)
{
    return !name.isEmpty() && name.size() <= 64 && allOf(name, isNameChar);
}

bool IsValidExtension(QStringView extension)
{
    return !extension.isEmpty() && extension.size() <= 3 && allOf(extension, isCapitalOrDigit);
}

bool IsPlainFileName(QStringView name)
{
    // The two names that mean a folder are refused whole, because a dot is otherwise allowed:
    // "a.b" passes.
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32; });
}

std::filesystem::path RegisterPath(const std::filesystem::path& folder, QStringView year, QStringView extension)
{
    if (!IsValidYear(year) || !IsValidExtension(extension))
        throw IoError(QStringLiteral("Anno non valido per un registro: \"%1\"").arg(year.toString()));
    return folder / PathFromText(year.toString() + u'.' + extension.toString());
}

std::filesystem::path TablePath(const std::filesystem::path& dataFolder, QStringView name, QStringView extension)
{
    // The trimmed text is both checked and used, so " PRAZ " gives PRAZ.TAB, while the error
    // quotes the name as received.
    const QStringView trimmed = name.trimmed();
    if (!IsValidTableName(trimmed) || !IsValidExtension(extension))
        throw IoError(QStringLiteral("Nome di tabella non valido: \"%1\"").arg(name.toString()));
    return dataFolder / PathFromText(trimmed.toString() + u'.' + extension.toString());
}

} // namespace store
