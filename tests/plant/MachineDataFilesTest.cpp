/*
 * Checks that a year and an extension give a path in the log folder, and that years outside the
 * range throw.
 */
#include "plant/MachineDataFiles.h"

#include "store/IoError.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TestContext;

TEST(MachineDataFiles, AYearInRangeNamesTheYearsFileInTheLogFolder)
{
    TestContext t;
    EXPECT_EQ(plant::MachineDataPath(t.ctx, 2024, plant::PackagingResultExt), t.ctx.LogFolder / "2024.RCV");
    EXPECT_EQ(plant::MachineDataPath(t.ctx, 1900, plant::TemperatureExt), t.ctx.LogFolder / "1900.TFR");
}

// 1899 is refused while 1900 passes above, so the lower bound is inclusive.
TEST(MachineDataFiles, AYearOutOfRangeMakesNoPath)
{
    TestContext t;
    for (int year : {0, -2024, 1899, 10000, 20240})
        EXPECT_THROW(plant::MachineDataPath(t.ctx, year, plant::SentBrewExt), store::IoError) << year;
}

} // namespace
