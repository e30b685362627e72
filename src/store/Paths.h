#pragma once

#include <QString>
#include <QStringView>

#include <filesystem>

namespace store {

// Paths are built only from validated parts, so that no text typed or received can make a path
// point outside the folder it belongs to.

bool IsValidYear(QStringView year);           // four digits
bool IsValidTableName(QStringView name);      // capitals, digits and "_"
bool IsValidExtension(QStringView extension); // capitals and digits, 1 to 3
bool IsPlainFileName(QStringView name);       // a file name without any folder part

// REGISTRI/<yyyy>.<ext>, e.g. RegisterPath(folder, "2024", "CTT"). Throws IoError on a bad year.
std::filesystem::path RegisterPath(const std::filesystem::path& folder, QStringView year, QStringView extension);

// DATI_GEN/<NAME>.<ext> of a code table (TAB, STR). The name is trimmed first. Throws IoError on
// a bad name.
std::filesystem::path TablePath(const std::filesystem::path& dataFolder, QStringView name, QStringView extension);

} // namespace store
