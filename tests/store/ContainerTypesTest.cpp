/*
 * Checks store::ContainerTypeName and store::IsContainerType from one table, so a code's shown
 * text and its validity are tested together: 0 to 5 have names, other codes show their own number.
 */
#include "store/ContainerTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(ContainerTypes, NamesOfTheSixAndNumbersOfAnythingElse)
{
    const struct {
        std::int32_t type;
        const char* name;
        bool known;
    } cases[] = {
        {0, "Bottiglia", true},
        {1, "Lattina", true},
        {2, "Fusto", true},
        {3, "Botte", true},
        {4, "Tank", true},
        {5, "Altro", true},
        // a type no screen offers is shown as it is stored, never read from past the names
        {-1, "-1", false},
        {6, "6", false},
        {7, "7", false},
        {std::numeric_limits<std::int32_t>::max(), "2147483647", false},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648", false},
    };
    // Codes -1 and 6 sit just outside the named range and catch an off-by-one at either end.
    for (const auto& c : cases) {
        EXPECT_EQ(store::ContainerTypeName(c.type), QString::fromLatin1(c.name)) << c.type;
        EXPECT_EQ(store::IsContainerType(c.type), c.known) << c.type;
    }
}
