#pragma once

#include <filesystem>

namespace store {

// Writes the structure files of the program's code tables (TA03, TA05C, MATPRIME, PRAZ, ACCISE)
// that are missing or empty, so that a first start leaves tables that the editors and pick lists
// can use. Existing structure files are never touched.
void EnsureStandardStructures(const std::filesystem::path& dataFolder);

} // namespace store
