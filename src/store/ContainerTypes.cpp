/*
 * Checks container type numbers and gives their names, falling back to the number itself: 2 gives
 * "Fusto", 9 gives "9".
 */
#include "store/ContainerTypes.h"

namespace store {

bool IsContainerType(std::int32_t type)
{
    return type >= 0 && type < kContainerTypeCount;
}

QString ContainerTypeName(std::int32_t type)
{
    // The position is the type number, so the order must not change.
    static const char* const names[kContainerTypeCount] = {"Bottiglia", "Lattina", "Fusto", "Botte", "Tank", "Altro"};
    return IsContainerType(type) ? QString::fromLatin1(names[type]) : QString::number(type);
}

} // namespace store
