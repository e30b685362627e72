/*
 * Carries file failure messages and converts paths to and from QString through UTF-16.
 */
#include "store/IoError.h"

namespace store {

// what() returns the message as UTF-8, text() the QString itself.
IoError::IoError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}

QString PathText(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

std::filesystem::path PathFromText(const QString& text)
{
    return std::filesystem::path(text.toStdU16String());
}

} // namespace store
