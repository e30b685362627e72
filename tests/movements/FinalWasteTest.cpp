#include "movements/FinalWaste.h"
#include "movements/Packaging.h"
#include "store/Records.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <optional>

using namespace movements;
using namespace testing_support;

namespace {

FinalWasteInput waste(double litres, double hlg, bool due)
{
    FinalWasteInput input;
    input.date = day("10/03/2024");
    input.litres = litres;
    input.hectolitreDegrees = hlg;
    input.exciseDue = due;
    return input;
}

store::ConfigRecord rateEntry(int number, const char* from, double rate)
{
    store::ConfigRecord c;
    store::InitConfigRecord(c);
    c.Number = number;
    c.ST2250[0] = "ACCISE";
    c.REALI1[0] = day(from);
    c.REALI1[1] = rate;
    store::PadConfigRecord(c);
    return c;
}

} // namespace

TEST(FinalWaste, PlatoAndExciseOfTheWaste)
{
    const struct {
        double litres;
        double hlg;
        bool due;
        std::optional<double> rate;
        double plato;
        double excise;       // shown
        double storedExcise; // KIWATT
        double storedRate;   // GRAPRE
    } cases[] = {
        // what a lot of 1800 l and 224 hl° with 1500 l and 186 hl° packaged has left
        {300, 38, true, 2.99, 12.7, 113.62, 113.62, 2.99},
        {300, 38, false, 2.99, 12.7, 113.62, 0, 2.99},
        // more litres typed than the lot holds only lower the degrees
        {350, 38, true, 2.99, 10.9, 113.62, 113.62, 2.99},
        // the rate as the table holds it, not rounded to 4 decimals
        {300, 38, true, 2.987654, 12.7, 113.53, 113.53, 2.987654},
        // no litres: nothing derived, the hectolitre-degrees alone are kept
        {0, 38, false, 2.99, 0, 0, 0, 0},
        // no rate in force and none due: saved without excise
        {300, 38, false, std::nullopt, 12.7, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.litres << " l " << c.hlg << " hl° due " << c.due);
        const FinalWasteResult r = ComputeFinalWaste(waste(c.litres, c.hlg, c.due), c.rate);
        EXPECT_TRUE(r.canSave());
        EXPECT_DOUBLE_EQ(r.plato, c.plato);
        EXPECT_DOUBLE_EQ(r.excise, c.excise);
        store::MovementRecord m;
        store::InitMovement(m);
        FillFinalWasteFields(waste(c.litres, c.hlg, c.due), r, m);
        EXPECT_EQ(m.TIPMOV.str(), "Z");
        EXPECT_DOUBLE_EQ(m.ELITRI, c.litres);
        EXPECT_DOUBLE_EQ(m.LITRII, c.hlg);
        EXPECT_DOUBLE_EQ(m.GRAREA, c.plato);
        EXPECT_DOUBLE_EQ(m.GRAPRE, c.storedRate);
        EXPECT_EQ(m.NUMCTT, c.due ? 1 : 0);
        EXPECT_DOUBLE_EQ(m.KIWATT, c.storedExcise);
    }
}

TEST(FinalWaste, AWasteWhoseExciseIsDueIsRefusedWhenItCannotBeWorkedOut)
{
    const struct {
        double litres;
        double hlg;
        std::optional<double> rate;
        const QString& message;
    } cases[] = {
        // excise due with no rate in force at the date: never a rate of another date
        {300, 38, std::nullopt, kNoRateInForce},
        // hectolitre-degrees without litres would store the waste with excise 0
        {0, 38, 2.99, kWasteLitresForExcise},
        {-5, 38, 2.99, kWasteLitresForExcise},
        {0, 38, std::nullopt, kWasteLitresForExcise},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.litres << " l");
        const FinalWasteResult r = ComputeFinalWaste(waste(c.litres, c.hlg, true), c.rate);
        EXPECT_FALSE(r.canSave());
        EXPECT_EQ(r.refusal(), c.message);
        EXPECT_DOUBLE_EQ(r.storedExcise, 0);
    }
    // nothing to pay on: an empty waste may be recorded as due
    EXPECT_TRUE(ComputeFinalWaste(waste(0, 0, true), 2.99).canSave());
}

TEST(FinalWaste, TheRateIsTheOneInForceAtTheWastesDate)
{
    TestContext t;
    writeTable(t.ctx, "ACCISE", {rateEntry(1, "01/07/2019", 2.987654), rateEntry(2, "01/01/2025", 3.5)});
    struct {
        const char* date;
        bool saved;
        double rate;
    } cases[] = {{"10/03/2024", true, 2.987654}, {"02/01/2025", true, 3.5}, {"30/06/2019", false, 0}};
    for (const auto& c : cases) {
        FinalWasteInput input = waste(300, 38, true);
        input.date = day(c.date);
        const FinalWasteResult r = ComputeFinalWaste(t.ctx, input);
        EXPECT_EQ(r.canSave(), c.saved) << c.date;
        EXPECT_DOUBLE_EQ(r.rate, c.rate) << c.date;
    }
}
