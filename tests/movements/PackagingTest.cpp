/*
 * Checks how packaged beer volumes become litres, hectolitre-degrees and excise, and how those
 * results land in a movement record. Some tests pass roundings and a rate straight to
 * ComputePackaging; others write a rate table, and sometimes a roundings file, into a TestContext
 * and let the context overload look both up by date. The installation cases then hand the same
 * input and result to FillPackagingFields, so computed and stored values are compared side by
 * side. Settings must be written to the context before the computation that reads them.
 */
#include "movements/Packaging.h"

#include "store/SettingsFiles.h"
#include "store/Records.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// Builds one row of the rate table: slot 0 of REALI1 holds the first day the rate applies and slot
// 1 the rate itself. There is no end date, so a rate runs until a row with a later start replaces
// it. InitConfigRecord comes before the assignments and PadConfigRecord after them, once the text
// is in place.
ConfigRecord rateEntry(int number, const char* from, double rate)
{
    ConfigRecord c;
    InitConfigRecord(c);
    c.Number = number;
    c.ST2250[0] = "ACCISE";
    c.REALI1[0] = day(from);
    c.REALI1[1] = rate;
    PadConfigRecord(c);
    return c;
}

// 2,99 from 01/07/2019, 3,04 from 01/01/2025, none from 01/01/2030 (a rate of 0).
void writeRates(const TestContext& t)
{
    writeTable(t.ctx, "ACCISE", {rateEntry(1, "01/07/2019", 2.99), rateEntry(2, "01/01/2025", 3.04),
                                 rateEntry(3, "01/01/2030", 0.0)});
}

// The defaults give the figures most cases share: 120 containers of 0.33 l make 39.6 l, and 39.6 x
// 12.5 / 100 makes 4.95 hectolitre-degrees. Changing a default shifts the expected values in
// nearly every test.
PackagingInput input(PackagingKind kind, const char* date, bool due, int containers = 120, double volume = 0.33,
                     double plato = 12.5)
{
    PackagingInput in;
    in.kind = kind;
    in.date = day(date);
    in.containers = containers;
    in.unitVolume = volume;
    in.plato = plato;
    in.exciseDue = due;
    return in;
}

TEST(PackagingComputation, LitresAndHectolitreDegreesByRoundings)
{
    // The two flags round litres and hectolitre-degrees to whole numbers independently. Litres are
    // rounded first and feed the next step: 39.6 becomes 40, and 40 x 12.5 / 100 is already 5.
    // With only the degrees flag, litres stay at 39.6 while 4.95 becomes 5, so the excise is 5 x
    // 2.99 = 14.95 either way.
    struct Case {
        bool litres;
        bool degrees;
        double expectedLitres;
        double expectedDegrees;
        double expectedExcise;
    } cases[] = {
        {false, false, 39.6, 4.95, 14.80}, // 14,8005
        {true, false, 40.0, 5.0, 14.95},
        {false, true, 39.6, 5.0, 14.95},
        {true, true, 40.0, 5.0, 14.95},
    };
    for (const Case& c : cases) {
        const PackagingResult r = ComputePackaging(input(PackagingKind::Packaging, "15/03/2024", true),
                                                   PackagingRoundings{c.litres, c.degrees}, 2.99);
        EXPECT_DOUBLE_EQ(r.litres, c.expectedLitres) << c.litres << c.degrees;
        EXPECT_DOUBLE_EQ(r.hectolitreDegrees, c.expectedDegrees) << c.litres << c.degrees;
        EXPECT_DOUBLE_EQ(r.rate, 2.99);
        EXPECT_DOUBLE_EQ(r.excise, c.expectedExcise) << c.litres << c.degrees;
        // Excise is due in all four cases, so the stored amount equals the computed one.
        EXPECT_DOUBLE_EQ(r.storedExcise, c.expectedExcise);
        EXPECT_FALSE(r.noRateInForce);
    }
}

TEST(PackagingComputation, FromTheInstallationFiles)
{
    struct Case {
        const char* name;
        std::optional<store::Roundings> file; // nothing: no roundings file
        PackagingKind kind;
        const char* date;
        bool due;
        double litres;
        double degrees;
        double rate;
        double excise;       // as computed and shown
        // Zero when excise is not due, even though the computed excise still shows an amount.
        double kiwatt;       // stored KIWATT
        // For an e-AD this field carries the excise amount, 14.80 here, not a date.
        double flowDate;     // stored FlowDate
        // A tenth of the excise, to two decimals: 14.80 gives 1.48.
        double guarantee;    // stored DATPRE
        // Set when the movement needs a rate and none applies, which blocks saving. A movement
        // needs one when excise is due or when it is an e-AD; suspended packaging does not, so it
        // can be saved at rate 0.
        bool noRate;
    } cases[] = {
        {"no roundings file: litres whole", std::nullopt, PackagingKind::Packaging, "15/03/2024", true, 40, 5, 2.99,
         14.95, 14.95, 0, 0, false},
        {"roundings off", store::Roundings{false, false}, PackagingKind::Packaging, "15/03/2024", true, 39.6, 4.95, 2.99,
         14.80, 14.80, 0, 0, false},
        {"sale", store::Roundings{false, false}, PackagingKind::Sale, "15/03/2024", true, 39.6, 4.95, 2.99, 14.80,
         14.80, 0, 0, false},
        {"return is negative", store::Roundings{false, false}, PackagingKind::Return, "15/03/2024", true, 39.6, 4.95,
         2.99, -14.80, -14.80, 0, 0, false},
        {"suspended packaging stores no excise", store::Roundings{false, false}, PackagingKind::Packaging,
         "15/03/2024", false, 39.6, 4.95, 2.99, 14.80, 0, 0, 0, false},
        {"e-AD: excise and guarantee", store::Roundings{false, false}, PackagingKind::Transfer, "15/03/2024", false,
         39.6, 4.95, 2.99, 14.80, 0, 14.80, 1.48, false},
        {"rate of the day it changes", store::Roundings{false, false}, PackagingKind::Packaging, "01/01/2025", true,
         39.6, 4.95, 3.04, 15.05, 15.05, 0, 0, false}, // 15,048
        {"rate of the day before", store::Roundings{false, false}, PackagingKind::Packaging, "31/12/2024", true, 39.6,
         4.95, 2.99, 14.80, 14.80, 0, 0, false},
        {"before the first rate", store::Roundings{false, false}, PackagingKind::Packaging, "30/06/2019", true, 39.6,
         4.95, 0, 0, 0, 0, 0, true},
        {"after a rate of 0", store::Roundings{false, false}, PackagingKind::Sale, "02/01/2030", true, 39.6, 4.95, 0,
         0, 0, 0, 0, true},
        {"e-AD without a rate", store::Roundings{false, false}, PackagingKind::Transfer, "30/06/2019", false, 39.6,
         4.95, 0, 0, 0, 0, 0, true},
        {"suspended without a rate can be saved", store::Roundings{false, false}, PackagingKind::Packaging,
         "30/06/2019", false, 39.6, 4.95, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // A fresh context per case keeps a roundings file saved by one case from reaching the
        // next.
        TestContext t;
        writeRates(t);
        // An absent file differs from one with both flags off: without it litres are rounded to
        // whole numbers, with it they stay at 39.6.
        if (c.file)
            store::SaveRoundings(t.ctx, *c.file);
        const PackagingInput in = input(c.kind, c.date, c.due);
        const PackagingResult r = ComputePackaging(t.ctx, in);
        EXPECT_DOUBLE_EQ(r.litres, c.litres) << c.name;
        EXPECT_DOUBLE_EQ(r.hectolitreDegrees, c.degrees) << c.name;
        EXPECT_DOUBLE_EQ(r.rate, c.rate) << c.name;
        EXPECT_DOUBLE_EQ(r.excise, c.excise) << c.name;
        EXPECT_EQ(r.noRateInForce, c.noRate) << c.name;
        EXPECT_EQ(r.canSave(), !c.noRate) << c.name;

        MovementRecord m;
        InitMovement(m);
        // 99 is a marker that no case expects as a result, so an untouched field can be told apart
        // from one written as 0.
        m.FlowDate = 99; // left alone except for an e-AD
        m.DATPRE = 99;
        FillPackagingFields(in, r, m);
        EXPECT_DOUBLE_EQ(m.RESPRE, c.litres) << c.name;
        EXPECT_DOUBLE_EQ(m.LITRII, c.degrees) << c.name;
        EXPECT_DOUBLE_EQ(m.GRAPRE, c.rate) << c.name;
        EXPECT_DOUBLE_EQ(m.KIWATT, c.kiwatt) << c.name;
        EXPECT_EQ(m.NUMCTT, c.due ? 1 : 0) << c.name;
        EXPECT_EQ(m.TIPMOV, PackagingTypeLetter(c.kind)) << c.name;
        // An e-AD without a rate must still overwrite both markers with 0.
        if (c.kind == PackagingKind::Transfer) {
            EXPECT_DOUBLE_EQ(m.FlowDate, c.flowDate) << c.name;
            EXPECT_DOUBLE_EQ(m.DATPRE, c.guarantee) << c.name;
        } else {
            EXPECT_DOUBLE_EQ(m.FlowDate, 99) << c.name;
            EXPECT_DOUBLE_EQ(m.DATPRE, 99) << c.name;
        }
    }
}

// Reading the defaults must leave no file behind; they are litres rounded, hectolitre-degrees not.
TEST(PackagingComputation, MissingRoundingsFileIsNotCreated)
{
    TestContext t;
    writeRates(t);
    const PackagingRoundings r = LoadPackagingRoundings(t.ctx);
    EXPECT_TRUE(r.litres);
    EXPECT_FALSE(r.hectolitreDegrees);
    EXPECT_FALSE(std::filesystem::exists(store::RoundingsFile(t.ctx)));
}

TEST(PackagingComputation, RateOfAnotherDateIsNeverReused)
{
    TestContext t;
    writeRates(t);
    // With roundings off the later excise is 4.95 x 3.04 = 15.048, shown as 15.05; whole litres
    // would give 15.20.
    store::SaveRoundings(t.ctx, {false, false});
    const PackagingResult found = ComputePackaging(t.ctx, input(PackagingKind::Sale, "15/03/2024", true));
    EXPECT_DOUBLE_EQ(found.rate, 2.99);
    // The same context, a date without a rate in force: the earlier rate is not carried over.
    const PackagingResult missing = ComputePackaging(t.ctx, input(PackagingKind::Sale, "30/06/2019", true));
    EXPECT_TRUE(missing.noRateInForce);
    EXPECT_FALSE(missing.rateFound);
    EXPECT_DOUBLE_EQ(missing.rate, 0);
    EXPECT_DOUBLE_EQ(missing.excise, 0);
    EXPECT_DOUBLE_EQ(missing.storedExcise, 0);
    // And a later date takes its own rate, not the one looked up before.
    const PackagingResult later = ComputePackaging(t.ctx, input(PackagingKind::Sale, "10/02/2025", true));
    EXPECT_DOUBLE_EQ(later.rate, 3.04);
    EXPECT_DOUBLE_EQ(later.excise, 15.05);
}

TEST(PackagingComputation, RateRoundedToFourDecimals)
{
    TestContext t;
    writeTable(t.ctx, "ACCISE", {rateEntry(1, "01/07/2019", 2.99995)});
    // The start date itself counts as in force, while the day before yields no value rather than
    // 0.
    EXPECT_EQ(RateInForce(t.ctx, day("01/07/2019")), std::optional<double>(3.0));
    EXPECT_EQ(RateInForce(t.ctx, day("30/06/2019")), std::nullopt);
}

TEST(PackagingComputation, TheRateIsUsedToFourDecimalsAndHectolitreDegreesToFive)
{
    // 1.000 hectolitre-degrees make the rate's fifth decimal show in the excise.
    const PackagingResult big = ComputePackaging(input(PackagingKind::Packaging, "15/03/2024", true, 10000, 1, 10),
                                                 PackagingRoundings{false, false}, 2.12346);
    EXPECT_DOUBLE_EQ(big.hectolitreDegrees, 1000);
    EXPECT_DOUBLE_EQ(big.rate, 2.1235);
    EXPECT_DOUBLE_EQ(big.excise, 2123.5);

    // 0,5 l at 12,3457 degrees: 0,0617285 hectolitre-degrees, kept as 0,06173.
    const PackagingResult small = ComputePackaging(input(PackagingKind::Packaging, "15/03/2024", true, 1, 0.5, 12.3457),
                                                   PackagingRoundings{false, false}, 1000);
    EXPECT_DOUBLE_EQ(small.hectolitreDegrees, 0.06173);
    EXPECT_DOUBLE_EQ(small.excise, 61.73);
}

// Without a rate table the quantities are still computed, with litres rounded as there is no
// roundings file either; only the rate is reported missing.
TEST(PackagingComputation, NoTableAtAll)
{
    TestContext t;
    const PackagingResult r = ComputePackaging(t.ctx, input(PackagingKind::Packaging, "15/03/2024", true));
    EXPECT_TRUE(r.noRateInForce);
    EXPECT_DOUBLE_EQ(r.litres, 40);
    EXPECT_DOUBLE_EQ(r.hectolitreDegrees, 5);
}

} // namespace
