#pragma once

#include <QString>

#include <cstdint>

namespace store {

// The container types of the packaged-product register (`INIZIO` of a CND record): 0 bottle,
// 1 can, 2 keg, 3 cask, 4 tank, 5 other.
inline constexpr std::int32_t kContainerTypeCount = 6;

bool IsContainerType(std::int32_t type);

// The name the screens and lists give a type ("Bottiglia" ... "Altro"); a number that is not a
// container type is shown as that number.
QString ContainerTypeName(std::int32_t type);

} // namespace store
