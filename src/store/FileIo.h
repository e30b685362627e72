#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <filesystem>
#include <initializer_list>

namespace store {

// The whole content of a file; an empty array when it is missing. Throws IoError.
QByteArray ReadFileBytes(const std::filesystem::path& path);

// Writes the complete content beside the file, flushes it to disk and renames it over the
// original, so the file is always either the old or the new content. Throws IoError; the old
// file is then untouched.
void WriteFileAtomically(const std::filesystem::path& path, const QByteArray& content);
// The same with the content given in consecutive pieces, so that a record inserted into a large
// file needs no second copy of the whole file in memory.
void WriteFileAtomically(const std::filesystem::path& path, std::initializer_list<QByteArrayView> pieces);

} // namespace store
