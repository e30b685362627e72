/*
 * Checks how register records become lot rows, for wort still to be packaged or wasted and for
 * packaged products in store. Most tests write small registers, call BuildLotRows through build
 * and compare the rows: MECUBI gathers the hectolitre-degrees in, KILOGR those out, and FINALE the
 * containers left. The later tests drive LotBuilder, which takes the entry date from MovEdit and
 * writes the rows to a file of the temporary folder. PickLot, FindTypedLot and the chooser then
 * read that file, so a build must come before them.
 */
#include "movements/LotBalances.h"

#include "kit/ChooserRows.h"
#include "store/Dates.h"
#include "store/RecordFile.h"
#include "store/Registers.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

// A wort register record. LITRII holds litres here, while in the packaged records below the same
// field holds hectolitre-degrees.
MovementRecord brew(int number, const char* date, const char* lot, double litres, double plato)
{
    return movement(number, date, "C", [&](MovementRecord& m) {
        m.LMOSTO = lot;
        m.TBIRRA = "BIONDA";
        m.LITRII = litres;
        m.GRAREA = plato;
    });
}

// A packaged-product register record: hectolitre-degrees, containers and their volume.
MovementRecord packaged(int number, const char* date, const char* type, const char* lot, double hectolitreDegrees,
                        int containers = 0, double unitVolume = 0.33, double plato = 5, int containerType = 0)
{
    return movement(number, date, type, [&](MovementRecord& m) {
        m.LMOSTO = lot;
        m.TBIRRA = "BIONDA";
        m.LITRII = hectolitreDegrees;
        m.FINALE = containers;
        m.LITPRE = unitVolume;
        m.GRAREA = plato;
        m.INIZIO = containerType;
    });
}

// The record is padded after the number is set, so that the new text gets its padding too.
MovementRecord withNumber(MovementRecord m, const char* operation)
{
    m.NUMDOC = operation;
    PadMovement(m);
    return m;
}

// Calls the row building directly, so neither MovEdit nor MovChosen has any influence; by default
// no movement is being modified.
LotBuildResult build(const TestContext& t, LotBuildKind kind, const char* date, ModifiedMovement modified = {})
{
    return BuildLotRows(t.ctx.RegistersFolder, kind, day(date), modified);
}

// Every year's opening stocks present and empty unless a test writes them.
struct Registers {
    TestContext t;
    Registers()
    {
        // GMS holds the wort's opening stocks and GCN those of the packaged products. An empty
        // file differs from a missing one, which makes some builds return no rows. Years other
        // than 2023 and 2024 have to be written by the test itself.
        for (const char* ext : {"GMS", "GCN"}) {
            writeRegister(t.ctx, "2023", ext, {});
            writeRegister(t.ctx, "2024", ext, {});
        }
    }
};

// Both wort screens must agree on hectolitre-degrees; they differ in the litres used and in what
// they do without an opening stock.
const LotBuildKind kWortKinds[] = {LotBuildKind::PackagingWort, LotBuildKind::FinalWasteWort};

TEST(LotBalances, TwoBrewsOfOneLotMakeOneWortRow)
{
    Registers r;
    // The third brew's lot has blanks around it and must still join the first.
    writeRegister(r.t.ctx, "2024", "CTT",
                  {brew(1, "01/03/2024", "L1", 1000, 12), brew(2, "02/03/2024", "L2", 500, 10),
                   brew(3, "03/03/2024", " L1 ", 800, 13)});
    for (LotBuildKind kind : kWortKinds) {
        const LotBuildResult result = build(r.t, kind, "15/03/2024");
        ASSERT_EQ(result.rows.size(), 2u);
        const MovementRecord& l1 = result.rows[0];
        EXPECT_EQ(l1.Number, 1);
        EXPECT_EQ(l1.LMOSTO, "L1");
        EXPECT_EQ(l1.TBIRRA, "BIONDA");
        EXPECT_DOUBLE_EQ(l1.ELITRI, 1800);
        // Hectolitre-degrees are hectolitres times degrees: 10 x 12 = 120 for the first brew and 8
        // x 13 = 104 for the second.
        EXPECT_DOUBLE_EQ(l1.MECUBI, 224);
        // The average is weighted by volume and rounded to one decimal: 224 / 18 hl = 12.44, so
        // 12.4. A plain mean of 12 and 13 would give 12.5.
        EXPECT_DOUBLE_EQ(AveragePlato(l1), 12.4);
        EXPECT_EQ(result.rows[1].Number, 2);
    }
}

TEST(LotBalances, WortLotsCountPackagingAndWasteUpToTheEntryDate)
{
    struct Case {
        const char* entry;
        double packagedOrWasted;
    } cases[] = {
        {"09/03/2024", 0},  // the brew alone
        {"10/03/2024", 30}, // packaging of the same day
        {"11/03/2024", 40}, // and the waste of the day after
    };
    Registers r;
    // The second brew is later than every entry date tried and must stay out each time.
    writeRegister(r.t.ctx, "2024", "CTT", {brew(1, "01/03/2024", "L1", 1000, 12), brew(2, "20/03/2024", "L1", 1000, 12)});
    // The sale of 11 March takes nothing from the wort: that day's total is 30 + 10 = 40, not 45.
    writeRegister(r.t.ctx, "2024", "CND",
                  {packaged(1, "10/03/2024", "C", "L1", 30), packaged(2, "11/03/2024", "Z", "L1", 10),
                   packaged(3, "11/03/2024", "S", "L1", 5)});
    for (const Case& c : cases)
        for (LotBuildKind kind : kWortKinds) {
            const LotBuildResult result = build(r.t, kind, c.entry);
            ASSERT_EQ(result.rows.size(), 1u) << c.entry;
            EXPECT_DOUBLE_EQ(result.rows[0].MECUBI, 120) << c.entry; // the later brew is left out
            EXPECT_DOUBLE_EQ(result.rows[0].KILOGR, c.packagedOrWasted) << c.entry;
        }
}

TEST(LotBalances, OpeningWortStockIsAlreadyNetOfEarlierPackagings)
{
    // 1000 l at 12 degrees brewed last year, 600 l (72 hectolitre-degrees) packaged last year.
    Registers r;
    // 400 l at 12 degrees are 48 hectolitre-degrees, which is last year's 120 less the 72 already
    // packaged.
    writeRegister(r.t.ctx, "2024", "GMS", {WortOpeningStock("L1", "BIONDA", 400, 48, 12, day("01/12/2023"))});
    // 1200 containers of 0.5 l are 600 l, or 72 hectolitre-degrees. The wort build must not
    // subtract them again from the 48.
    writeRegister(r.t.ctx, "2024", "GCN",
                  {PackagedOpeningStock({"L1", "BIONDA", 0, 12, 0.5, 1200, 72, 600}, day("01/01/2024"))});
    writeRegister(r.t.ctx, "2024", "CND", {packaged(1, "10/01/2024", "C", "L1", 12)});
    for (LotBuildKind kind : kWortKinds) {
        const LotBuildResult result = build(r.t, kind, "15/01/2024");
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_DOUBLE_EQ(result.rows[0].MECUBI, 48);
        EXPECT_DOUBLE_EQ(result.rows[0].ELITRI, 400);
        // 48 less the 12 packaged this year. Subtracting the carried-over 72 as well would bring
        // the lot to -36.
        EXPECT_DOUBLE_EQ(HectolitreDegreesLeft(result.rows[0]), 36);
    }
}

TEST(LotBalances, ACarriedOverProductHoldsWhatItsContainersHold)
{
    // 500 bottles of 0,5 l at 12 degrees loaded in earlier years (30 hectolitre-degrees), 100 of
    // them still in store at the start of the year (6 hectolitre-degrees); 20 sold this year.
    Registers r;
    // The record carries the 30 hectolitre-degrees once loaded beside the 100 containers still
    // there, so the two figures don't describe the same quantity.
    writeRegister(r.t.ctx, "2024", "GCN",
                  {PackagedOpeningStock({"L1", "BIONDA", 0, 12, 0.5, 100, 30, 250}, day("01/01/2024"))});
    writeRegister(r.t.ctx, "2024", "CND", {packaged(1, "10/01/2024", "S", "L1", 1.2, 20, 0.5, 12)});
    for (LotBuildKind kind : {LotBuildKind::PackagingStock, LotBuildKind::TransferStock}) {
        const LotBuildResult result = build(r.t, kind, "15/01/2024");
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_EQ(result.rows[0].FINALE, 80);
        // What is left follows the containers: 100 x 0.5 l at 12 degrees are 6, less 1.2 for the
        // 20 sold. Starting from the loaded 30 would give 28.8.
        EXPECT_NEAR(HectolitreDegreesLeft(result.rows[0]), 4.8, 1e-9);
    }
}

TEST(LotBuilder, TheOperationNumberStartsAgainWithTheYear)
{
    Registers r;
    writeRegister(r.t.ctx, "2023", "CND", {movement(1, "28/12/2023", "C", [](MovementRecord& m) { m.NUMDOC = "150"; })});
    writeRegister(r.t.ctx, "2024", "CND", {movement(1, "03/01/2024", "C", [](MovementRecord& m) { m.NUMDOC = "3"; })});
    // One builder serves all three steps, so a number remembered from the previous year would
    // show.
    LotBuilder builder(LotBuildKind::PackagingStock);
    struct Step {
        const char* date;
        int proposed;
    } steps[] = {{"28/12/2023", 151}, {"05/01/2024", 4}, {"20/12/2023", 151}};
    // The last step returns to 2023 with a date before its packaging of 28 December and still
    // proposes 151: the highest number is sought in the whole year, not up to the entry date.
    for (const Step& s : steps) {
        r.t.ctx.MovEdit.DATMOV = day(s.date);
        builder.build(r.t.ctx);
        EXPECT_EQ(builder.proposedOperationNumber(), s.proposed) << s.date;
    }
}

TEST(LotBalances, FinalWasteCountsLitresOfPackagingsAndEarlierWastes)
{
    Registers r;
    writeRegister(r.t.ctx, "2024", "CTT", {brew(1, "01/03/2024", "L1", 1000, 12)});
    MovementRecord waste = packaged(2, "06/03/2024", "Z", "L1", 6);
    // A waste keeps its litres in ELITRI and a packaging in RESPRE; the build has to take each
    // from its own field.
    waste.ELITRI = 50; // where the waste screen keeps its litres
    writeRegister(r.t.ctx, "2024", "CND",
                  {movement(1, "05/03/2024", "C", [](MovementRecord& m) {
                       m.LMOSTO = "L1";
                       m.LITRII = 36;
                       m.RESPRE = 300;
                   }),
                   waste});
    const LotBuildResult result = build(r.t, LotBuildKind::FinalWasteWort, "10/03/2024");
    ASSERT_EQ(result.rows.size(), 1u);
    // Hectolitre-degrees out: 36 packaged and 6 wasted.
    EXPECT_DOUBLE_EQ(result.rows[0].KILOGR, 42);
    // 1000 l brewed, less 300 packaged and 50 wasted.
    EXPECT_DOUBLE_EQ(LitresLeft(result.rows[0]), 650);
    // The packaging screen keeps no litres.
    EXPECT_DOUBLE_EQ(build(r.t, LotBuildKind::PackagingWort, "10/03/2024").rows[0].RESPRE, 0);
}

TEST(LotBalances, TheRackingOfPackagedBeerLeavesTheWortLotAsItWas)
{
    Registers r;
    // The fixture creates no 2025 files, and without this one the packaging build would return no
    // rows.
    writeRegister(r.t.ctx, "2025", "GMS", {});
    writeRackingExample(r.t.ctx, "2025");
    for (const LotBuildKind kind : kWortKinds) {
        const LotBuildResult result = build(r.t, kind, "31/03/2025");
        ASSERT_EQ(result.rows.size(), 1u);
        // 48 hectolitre-degrees at 12 degrees are 400 l, the same figure the final-waste build
        // gives in litres below.
        EXPECT_NEAR(HectolitreDegreesLeft(result.rows[0]), 48, 1e-9) << static_cast<int>(kind);
        EXPECT_DOUBLE_EQ(AveragePlato(result.rows[0]), 12);
    }
    // What the final-waste screen proposes for the lot.
    EXPECT_NEAR(LitresLeft(build(r.t, LotBuildKind::FinalWasteWort, "31/03/2025").rows[0]), 400, 1e-9);
}

// The lot isn't dropped for want of a brew: its row has nothing in and 10 out, so its balance is
// negative.
TEST(LotBalances, PackagingOfALotWithoutBrewsMakesARowOfItsOwn)
{
    Registers r;
    writeRegister(r.t.ctx, "2024", "CND", {packaged(1, "05/03/2024", "C", "L9", 10)});
    const LotBuildResult result = build(r.t, LotBuildKind::PackagingWort, "10/03/2024");
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(result.rows[0].MECUBI, 0);
    EXPECT_DOUBLE_EQ(result.rows[0].KILOGR, 10);
}

TEST(LotBalances, TheMovementBeingModifiedIsLeftOutOnlyInItsOwnYear)
{
    struct Case {
        const char* what;
        ModifiedMovement modified;
        double wortLeft;  // hectolitre-degrees, packaging build of 2024: 48 opening + 120 brewed - 30 packaged
        int returnsStock; // containers, return build of 2024: 100 - 40 in 2023, + 10 + 10 - 20 in 2024
    } cases[] = {
        {"a new entry", {0, ""}, 138, 60},
        {"packaging 2 of 2024", {2, "2024"}, 168, 50},
        {"return 1 of 2024, numbered as the brew", {1, "2024"}, 138, 50},
        {"sale 2 of 2023", {2, "2023"}, 138, 100},
        {"an imported row", {kOpeningStockNumber, "2024"}, 138, 60},
        {"an imported row as chosen", ModifiedMovement::fromChosen(movement(kOpeningStockNumber, "01/01/2024", "C")), 138,
         60},
    };
    Registers r;
    writeRegister(r.t.ctx, "2024", "GMS", {WortOpeningStock("L1", "BIONDA", 400, 48, 12, day("01/12/2023"))});
    // This brew is also number 1 of 2024, like the return below. Leaving out the return must not
    // remove it, or the wort would lose 120.
    writeRegister(r.t.ctx, "2024", "CTT", {brew(1, "01/03/2024", "L1", 1000, 12)});
    // The wort build ignores these, since the opening stock of 2024 already accounts for them; the
    // return build counts them.
    writeRegister(r.t.ctx, "2023", "CND", {packaged(1, "01/06/2023", "C", "L1", 50, 100), packaged(2, "01/07/2023", "S", "L1", 20, 40)});
    writeRegister(r.t.ctx, "2024", "CND",
                  {packaged(1, "05/03/2024", "R", "L1", 5, 10), packaged(2, "06/03/2024", "C", "L1", 30, 10),
                   packaged(3, "07/03/2024", "S", "L1", 10, 20)});
    for (const Case& c : cases) {
        const LotBuildResult wort = build(r.t, LotBuildKind::PackagingWort, "10/03/2024", c.modified);
        ASSERT_EQ(wort.rows.size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(HectolitreDegreesLeft(wort.rows[0]), c.wortLeft) << c.what;
        const LotBuildResult returns = build(r.t, LotBuildKind::PackagingReturns, "10/03/2024", c.modified);
        ASSERT_EQ(returns.rows.size(), 1u) << c.what;
        EXPECT_EQ(returns.rows[0].FINALE, c.returnsStock) << c.what;
    }
}

// The year comes from the record's own date. A record never stored (number 0) and an imported
// opening stock both give number 0, which leaves nothing out of the build.
TEST(LotBalances, ModifiedMovementComesFromAStoredChosenRecord)
{
    EXPECT_EQ(ModifiedMovement::fromChosen(movement(7, "03/02/2024", "C")).number, 7);
    EXPECT_EQ(ModifiedMovement::fromChosen(movement(7, "03/02/2024", "C")).year, QStringLiteral("2024"));
    EXPECT_EQ(ModifiedMovement::fromChosen(movement(0, "03/02/2024", "C")).number, 0);
    EXPECT_EQ(ModifiedMovement::fromChosen(movement(kOpeningStockNumber, "03/02/2024", "C")).number, 0);
}

// Each case compares a second record with a first one of 0.33 l at 5 degrees. The packaging and
// return screens join degrees that differ by less than 0.06, so 5.05 makes one item; the transfer
// screen is stricter and joins 5.0005 but not 5.05. Another volume separates the items on both
// screens tried.
TEST(LotBalances, ProductRowsByVolumeAndDegreesPerScreen)
{
    struct Case {
        double volume;
        double plato;
        LotBuildKind kind;
        size_t rows;
    } cases[] = {
        {0.5, 5, LotBuildKind::PackagingStock, 2},     {0.5, 5, LotBuildKind::TransferStock, 2},
        {0.33, 5.05, LotBuildKind::PackagingStock, 1}, {0.33, 5.05, LotBuildKind::PackagingReturns, 1},
        {0.33, 5.05, LotBuildKind::TransferStock, 2},  {0.33, 5.07, LotBuildKind::PackagingStock, 2},
        {0.33, 5.0005, LotBuildKind::TransferStock, 1},
        // Exactly 0.06 apart is two items, as in the opening stocks (5,06 - 5 is a hair below 0.06).
        {0.33, 5.06, LotBuildKind::PackagingStock, 2},
    };
    for (const Case& c : cases) {
        Registers r;
        writeRegister(r.t.ctx, "2024", "CND",
                      {packaged(1, "01/03/2024", "C", "L1", 10, 100, 0.33, 5),
                       packaged(2, "02/03/2024", "C", "L1", 10, 50, c.volume, c.plato),
                       packaged(3, "03/03/2024", "C", "L1", 10, 30, 0.33, 5, 1)}); // cans
        const LotBuildResult result = build(r.t, c.kind, "10/03/2024");
        // One row more than the case says, because the cans differ in container type and stand
        // apart even at equal volume and degrees.
        ASSERT_EQ(result.rows.size(), c.rows + 1) << c.volume << " " << c.plato;
        // A joined row keeps the degrees of its first record; they are not averaged.
        EXPECT_DOUBLE_EQ(result.rows[0].GRAREA, 5);
        // Joined records add up to 100 + 50 containers; otherwise the first row keeps its own 100.
        EXPECT_EQ(result.rows[0].FINALE, c.rows == 1 ? 150 : 100) << c.volume << " " << c.plato;
        EXPECT_EQ(result.rows.back().INIZIO, 1);
    }
}

// A transfer unload lowers what came in and a return lowers what went out, so neither changes
// sides. The e-AD counts for the packaging screen alone, which explains 81 against 85 containers
// and 2.9 against 2.5 hectolitre-degrees out. The waste, type Z, is in neither total.
TEST(LotBalances, ProductMovementsPerScreen)
{
    struct Case {
        LotBuildKind kind;
        int containers;
        double in;
        double out;
    } cases[] = {
        // load 100 + transfer load 20 - transfer unload 10 - sale 30 + return 5 - e-AD 4
        {LotBuildKind::PackagingStock, 81, 10 + 2 - 1, 3 - 0.5 + 0.4},
        {LotBuildKind::TransferStock, 85, 10 + 2 - 1, 3 - 0.5},
    };
    Registers r;
    writeRegister(r.t.ctx, "2024", "CND",
                  {packaged(1, "01/03/2024", "C", "L1", 10, 100), packaged(2, "02/03/2024", "K", "L1", 2, 20),
                   packaged(3, "02/03/2024", "I", "L1", 1, 10), packaged(4, "03/03/2024", "S", "L1", 3, 30),
                   packaged(5, "04/03/2024", "R", "L1", 0.5, 5), packaged(6, "05/03/2024", "E", "L1", 0.4, 4),
                   packaged(7, "05/03/2024", "Z", "L1", 1, 1)});
    for (const Case& c : cases) {
        const LotBuildResult result = build(r.t, c.kind, "10/03/2024");
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_EQ(result.rows[0].FINALE, c.containers);
        EXPECT_NEAR(result.rows[0].MECUBI, c.in, 1e-9);
        EXPECT_NEAR(result.rows[0].KILOGR, c.out, 1e-9);
    }
}

// A sale with no load before it still opens a row. Container type, degrees and volume come from
// that sale, and the containers go below zero.
TEST(LotBalances, FirstProductRecordStartsItsRow)
{
    Registers r;
    writeRegister(r.t.ctx, "2024", "CND", {packaged(1, "01/03/2024", "S", "L1", 3, 30, 0.5, 6.5, 2)});
    const LotBuildResult result = build(r.t, LotBuildKind::PackagingStock, "10/03/2024");
    ASSERT_EQ(result.rows.size(), 1u);
    const MovementRecord& row = result.rows[0];
    EXPECT_EQ(row.FINALE, -30);
    EXPECT_DOUBLE_EQ(row.KILOGR, 3);
    EXPECT_DOUBLE_EQ(row.MECUBI, 0);
    EXPECT_EQ(row.INIZIO, 2);
    EXPECT_DOUBLE_EQ(row.GRAREA, 6.5);
    EXPECT_DOUBLE_EQ(row.LITPRE, 0.5);
}

TEST(LotBalances, ReturnsFindProductsOfEarlierYears)
{
    Registers r;
    // The years between 2019 and 2023 have no register, and the return build has to pass over
    // them.
    writeRegister(r.t.ctx, "2019", "CND", {packaged(1, "01/06/2019", "C", "OLD", 10, 100)});
    writeRegister(r.t.ctx, "2023", "CND", {packaged(1, "01/06/2023", "S", "OLD", 10, 100)});
    writeRegister(r.t.ctx, "2024", "CND", {packaged(1, "01/03/2024", "C", "NEW", 5, 50)});
    const LotBuildResult returns = build(r.t, LotBuildKind::PackagingReturns, "10/03/2024");
    ASSERT_EQ(returns.rows.size(), 2u);
    EXPECT_EQ(returns.rows[0].LMOSTO, "OLD");
    // 100 loaded in 2019 and 100 sold in 2023 leave none, but the row stays: a product sold out
    // can still come back.
    EXPECT_EQ(returns.rows[0].FINALE, 0);
    // The sale screen sees only this year and its opening stock.
    const LotBuildResult sales = build(r.t, LotBuildKind::PackagingStock, "10/03/2024");
    ASSERT_EQ(sales.rows.size(), 1u);
    EXPECT_EQ(sales.rows[0].LMOSTO, "NEW");
    writeRegister(r.t.ctx, "2024", "GCN",
                  {PackagedOpeningStock({"OLD", "BIONDA", 0, 5, 0.33, 3, 10, 33}, day("01/01/2024"))});
    const LotBuildResult withOpening = build(r.t, LotBuildKind::PackagingStock, "10/03/2024");
    ASSERT_EQ(withOpening.rows.size(), 2u);
    // The opening stock comes before the year's movements, so its product takes the first row.
    EXPECT_EQ(withOpening.rows[0].LMOSTO, "OLD");
    // The count is that of the opening stock. The sale of 2023 is not subtracted from it a second
    // time.
    EXPECT_EQ(withOpening.rows[0].FINALE, 3);
}

TEST(LotBalances, TransferBuildLeavesOutThePartsOfTheTransferModified)
{
    Registers r;
    MovementRecord load = packaged(3, "02/03/2024", "K", "L1", 1, 10);
    // Ties the load to unload 2; this link is how modifying the unload also leaves out its load.
    load.LinkNumber = 2;
    writeRegister(r.t.ctx, "2024", "CND",
                  {packaged(1, "01/03/2024", "C", "L1", 10, 100), packaged(2, "02/03/2024", "I", "L1", 1, 10), load});
    // With the whole transfer counted the stock doesn't move: 100 - 10 + 10.
    EXPECT_EQ(build(r.t, LotBuildKind::TransferStock, "10/03/2024").rows[0].FINALE, 100);
    // Both parts are left out, which gives 100 again; leaving out the unload alone would give 110,
    // as on the packaging screen below.
    EXPECT_EQ(build(r.t, LotBuildKind::TransferStock, "10/03/2024", {2, "2024"}).rows[0].FINALE, 100);
    EXPECT_EQ(build(r.t, LotBuildKind::TransferStock, "10/03/2024", {2, "2023"}).rows[0].FINALE, 100);
    // The link works in one direction: naming the load leaves the unload counted, so 100 - 10 =
    // 90.
    EXPECT_EQ(build(r.t, LotBuildKind::TransferStock, "10/03/2024", {3, "2024"}).rows[0].FINALE, 90);
    // The packaging screen leaves out only the record itself.
    EXPECT_EQ(build(r.t, LotBuildKind::PackagingStock, "10/03/2024", {2, "2024"}).rows[0].FINALE, 110);
}

// A build stops with no rows, and says so, when the opening stock it depends on is missing: GMS
// for packaging wort, GCN for transfers. In the other combinations it goes on with the movements
// of the year.
TEST(LotBalances, MissingOpeningStocks)
{
    struct Case {
        LotBuildKind kind;
        const char* missing;
        bool told;
        size_t rows;
    } cases[] = {
        {LotBuildKind::PackagingWort, "GMS", true, 0},
        {LotBuildKind::FinalWasteWort, "GMS", false, 1},
        {LotBuildKind::PackagingWort, "GCN", false, 1},
        {LotBuildKind::PackagingStock, "GCN", false, 1},
        {LotBuildKind::TransferStock, "GCN", true, 0},
        {LotBuildKind::TransferStock, "GMS", false, 1},
    };
    for (const Case& c : cases) {
        Registers r;
        // Removes one of the empty files the fixture has just written, so the other is still
        // there.
        std::filesystem::remove(r.t.registers(std::string("2024.") + c.missing));
        writeRegister(r.t.ctx, "2024", "CTT", {brew(1, "01/03/2024", "L1", 1000, 12)});
        writeRegister(r.t.ctx, "2024", "CND", {withNumber(packaged(1, "02/03/2024", "C", "L1", 10, 100), "5")});
        const LotBuildResult result = build(r.t, c.kind, "10/03/2024");
        EXPECT_EQ(result.openingStockMissing, c.told) << c.missing;
        EXPECT_EQ(result.rows.size(), c.rows) << c.missing;
    }
}

// Each group of screens numbers its own kind of movement: packagings reach 9, wastes 4 and
// transfers 12. The sale numbered 99 affects none of them. Blanks around a number are ignored, and
// "12/B" counts as 12.
TEST(LotBalances, OperationNumberProposalPerScreen)
{
    struct Case {
        LotBuildKind kind;
        std::int32_t highest;
    } cases[] = {
        {LotBuildKind::PackagingWort, 9},  {LotBuildKind::PackagingStock, 9}, {LotBuildKind::PackagingReturns, 9},
        {LotBuildKind::FinalWasteWort, 4}, {LotBuildKind::TransferStock, 12},
    };
    Registers r;
    writeRegister(r.t.ctx, "2023", "CND", {withNumber(packaged(1, "01/06/2023", "C", "L0", 1, 1), "40")});
    writeRegister(r.t.ctx, "2024", "CND",
                  {withNumber(packaged(1, "01/03/2024", "C", "L1", 10, 100), "7"),
                   withNumber(packaged(2, "02/03/2024", "Z", "L1", 1), " 4 "),
                   withNumber(packaged(3, "03/03/2024", "I", "L1", 1, 1), "12/B"),
                   withNumber(packaged(4, "04/03/2024", "C", "L1", 1, 1), "9"),
                   withNumber(packaged(5, "05/03/2024", "S", "L1", 1, 1), "99")});
    for (const Case& c : cases)
        EXPECT_EQ(build(r.t, c.kind, "10/03/2024").highestOperation, c.highest);
    // The packaging numbered 40 is of June 2023, after the entry date, and still counts.
    EXPECT_EQ(build(r.t, LotBuildKind::PackagingWort, "10/03/2023").highestOperation, 40);

    LotBuilder builder(LotBuildKind::FinalWasteWort);
    r.t.ctx.MovEdit.DATMOV = day("10/03/2024");
    // Before the first build no highest number is known, so the proposal starts at 1; after it,
    // the highest waste number 4 gives 5.
    EXPECT_EQ(builder.proposedOperationNumber(), 1);
    builder.build(r.t.ctx);
    EXPECT_EQ(builder.proposedOperationNumber(), 5);
}

TEST(LotBalances, BuilderRebuildsOncePerEntryDate)
{
    Registers r;
    Context& ctx = r.t.ctx;
    writeRegister(ctx, "2024", "CTT", {brew(1, "01/03/2024", "L1", 1000, 12)});
    LotBuilder builder(LotBuildKind::PackagingWort);
    // Counts the rows in the file at each call, so it shows what was really written and not what
    // the builder remembers.
    const auto wortRows = [&] { return MovementFile(LotFilePath(ctx.TempFolder, LotBuildKind::PackagingWort)).count(); };

    ctx.MovEdit.DATMOV = day("10/03/2024");
    EXPECT_TRUE(builder.build(ctx).rebuilt);
    EXPECT_EQ(wortRows(), 1);
    writeRegister(ctx, "2024", "CTT", {brew(1, "01/03/2024", "L1", 1000, 12), brew(2, "02/03/2024", "L2", 100, 10)});
    // The fraction added stays within the same day, so the builder treats it as the same entry
    // date.
    ctx.MovEdit.DATMOV = day("10/03/2024") + 0.05;
    EXPECT_FALSE(builder.build(ctx).rebuilt);
    // The second brew is in the register by now, but the file still has one row. Whoever changes a
    // register under an unchanged date must call reset to see it.
    EXPECT_EQ(wortRows(), 1);
    builder.reset();
    EXPECT_TRUE(builder.build(ctx).rebuilt);
    EXPECT_EQ(wortRows(), 2);
    ctx.MovEdit.DATMOV = day("11/03/2024");
    EXPECT_TRUE(builder.build(ctx).rebuilt);
    // A new kind has a file of its own, so it must be built even though the date is the same.
    builder.setKind(LotBuildKind::PackagingStock);
    EXPECT_TRUE(builder.build(ctx).rebuilt);
    EXPECT_TRUE(std::filesystem::exists(LotFilePath(ctx.TempFolder, LotBuildKind::PackagingStock)));
}

// A build that found no opening stock doesn't count as done for its date. Otherwise the second
// call, with the same date and no reset, would do nothing and the file would stay without rows.
TEST(LotBalances, BuilderTriesAgainWhileTheOpeningStockIsMissing)
{
    Registers r;
    Context& ctx = r.t.ctx;
    std::filesystem::remove(r.t.registers("2024.GCN"));
    writeRegister(ctx, "2024", "CND", {packaged(1, "01/03/2024", "C", "L1", 10, 100)});
    LotBuilder builder(LotBuildKind::TransferStock);
    ctx.MovEdit.DATMOV = day("10/03/2024");
    EXPECT_TRUE(builder.build(ctx).openingStockMissing);
    writeRegister(ctx, "2024", "GCN", {});
    const LotBuilder::Outcome again = builder.build(ctx);
    EXPECT_TRUE(again.rebuilt);
    EXPECT_FALSE(again.openingStockMissing);
    EXPECT_EQ(MovementFile(LotFilePath(ctx.TempFolder, LotBuildKind::TransferStock)).count(), 1);
}

TEST(LotBalances, BuilderLeavesOutTheChosenRecord)
{
    Registers r;
    Context& ctx = r.t.ctx;
    writeRegister(ctx, "2024", "CTT", {brew(1, "01/03/2024", "L1", 1000, 12)});
    writeRegister(ctx, "2024", "CND", {packaged(1, "05/03/2024", "C", "L1", 30, 100)});
    ctx.MovEdit.DATMOV = day("10/03/2024");
    // Numbered as the brew of the wort register, which stays counted.
    ctx.MovChosen = packaged(1, "05/03/2024", "C", "L1", 30, 100);
    LotBuilder builder(LotBuildKind::PackagingWort);
    builder.build(ctx);
    // PickLot copies the row with this number into MovLot, where the next lines read it.
    ASSERT_TRUE(PickLot(ctx, LotBuildKind::PackagingWort, 1));
    EXPECT_DOUBLE_EQ(ctx.MovLot.MECUBI, 120);
    EXPECT_DOUBLE_EQ(ctx.MovLot.KILOGR, 0);
}

TEST(LotBalances, TheChooserListsTheWrittenFiles)
{
    Registers r;
    Context& ctx = r.t.ctx;
    writeRegister(ctx, "2024", "CTT", {brew(1, "01/03/2024", "DONE", 1000, 12), brew(2, "02/03/2024", "OPEN", 1000, 12)});
    // This empties DONE twice over: its 120 hectolitre-degrees of wort are all packaged, and its
    // 100 containers are all sold.
    writeRegister(ctx, "2024", "CND",
                  {packaged(1, "05/03/2024", "C", "DONE", 120, 100), packaged(2, "06/03/2024", "S", "DONE", 120, 100)});
    ctx.MovEdit.DATMOV = day("10/03/2024");
    LotBuilder wort(LotBuildKind::PackagingWort);
    wort.build(ctx);
    // List 1 hides the lot with no wort left, while list 5 below shows both.
    const kit::ChooserList toPackage = kit::BuildChooserList(ctx, QStringLiteral("1"), QStringLiteral("2024"));
    ASSERT_EQ(toPackage.rows.size(), 1u);
    EXPECT_EQ(toPackage.rows[0].number, 2);
    EXPECT_EQ(toPackage.rows[0].columns.first(), QStringLiteral("OPEN"));
    EXPECT_EQ(kit::BuildChooserList(ctx, QStringLiteral("5"), QStringLiteral("2024")).rows.size(), 2u);

    LotBuilder stock(LotBuildKind::PackagingStock);
    stock.build(ctx);
    // List 2 hides the product with no containers left and list 3 keeps it, so something can still
    // be chosen for a return.
    EXPECT_TRUE(kit::BuildChooserList(ctx, QStringLiteral("2"), QStringLiteral("2024")).rows.empty());
    EXPECT_EQ(kit::BuildChooserList(ctx, QStringLiteral("3"), QStringLiteral("2024")).rows.size(), 1u);
}

TEST(LotBalances, PickAndTypedLot)
{
    Registers r;
    Context& ctx = r.t.ctx;
    const LotBuildKind kind = LotBuildKind::PackagingStock;
    EXPECT_FALSE(PickLot(ctx, kind, 1)); // no file yet
    EXPECT_FALSE(FindTypedLot(ctx, kind, QStringLiteral("L1")));
    writeRegister(ctx, "2024", "CND",
                  {packaged(1, "01/03/2024", "C", "L1", 10, 100, 0.33), packaged(2, "02/03/2024", "C", "L1", 10, 50, 0.5),
                   packaged(3, "02/03/2024", "C", "L2", 10, 20, 0.5)});
    ctx.MovEdit.DATMOV = day("10/03/2024");
    // A temporary builder is enough, because the rows stay in the file for PickLot and
    // FindTypedLot.
    LotBuilder(kind).build(ctx);

    EXPECT_TRUE(PickLot(ctx, kind, 3));
    EXPECT_EQ(ctx.MovLot.LMOSTO, "L2");
    // Numbers outside the rows are refused and leave MovLot with the lot picked before.
    EXPECT_FALSE(PickLot(ctx, kind, -1));
    EXPECT_FALSE(PickLot(ctx, kind, 4));
    EXPECT_EQ(ctx.MovLot.LMOSTO, "L2"); // untouched

    struct Case {
        const char* typed;
        std::optional<double> volume;
        int row; // 0: not found
    } cases[] = {{" L1 ", {}, 1}, {"L1", 0.5, 2}, {"L1", 0.33, 1}, {"L1", 0.75, 0}, {"L3", {}, 0}, {"l1", {}, 0}};
    for (const Case& c : cases) {
        // Cleared each time because a failed search leaves MovLot alone: the 0 expected for "not
        // found" would otherwise be the row of the case before.
        ctx.MovLot.Number = 0;
        EXPECT_EQ(FindTypedLot(ctx, kind, QString::fromLatin1(c.typed), c.volume), c.row != 0) << c.typed;
        EXPECT_EQ(ctx.MovLot.Number, c.row) << c.typed;
    }
}

// Modes 2 and 4 share the stock build, mode 3 needs the earlier years as well, and an unknown mode
// gives no kind instead of a default.
TEST(LotBalances, PackagingModes)
{
    EXPECT_EQ(PackagingBuildKind(QStringLiteral("1")), LotBuildKind::PackagingWort);
    EXPECT_EQ(PackagingBuildKind(QStringLiteral("2")), LotBuildKind::PackagingStock);
    EXPECT_EQ(PackagingBuildKind(QStringLiteral("4")), LotBuildKind::PackagingStock);
    EXPECT_EQ(PackagingBuildKind(QStringLiteral("3")), LotBuildKind::PackagingReturns);
    EXPECT_FALSE(PackagingBuildKind(QStringLiteral("5")).has_value());
}

} // namespace
