#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace store {

// Strings in the data files are Windows code page 1252 bytes. They are turned into Unicode only
// at the screen and report boundary. Every one of the 256 byte values round-trips: the five
// bytes that code page 1252 leaves undefined map to the control characters of the same value,
// as Windows itself does.
QString Cp1252ToUnicode(std::string_view bytes);

// Characters that code page 1252 cannot hold become "?".
std::string UnicodeToCp1252(QStringView text);

} // namespace store
