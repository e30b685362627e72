/*
 * Checks the stock sum, the duplicate-document test, the brew link rule, the saving of a
 * modification and the chooser's rows by calling them directly, with no screen. Tests that need
 * files build a TestContext, write opening stocks and yearly registers into its folder, make the
 * call and then compare the result or read the register again. Saving takes its input from the
 * shared context: MovChosen is the record to replace and MovEdit its new contents, so both must be
 * set before SaveRawMaterialMovement is called.
 */
#include "movements/RawMaterialEntry.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/Registers.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

const QString k2024 = QStringLiteral("2024");

// Unwraps the optional stock, so a year without opening stocks throws here and fails the test
// instead of passing for a stock of 0.
double stockOf(const TestContext& t, const char* date, const char* material, std::optional<OwnRecord> modified = {})
{
    return RawMaterialStock(t.ctx.RegistersFolder, day(date), QString::fromLatin1(material), modified).value();
}

// For MALTO the sum is 20 + 15 - 5 = 30 up to 19/02 and 30 + 7 = 37 from 20/02, the day asked for
// being included.
TEST(RawMaterialStock, OpeningStockWithTheLoadsAndUnloadsOfTheYearUpToTheDay)
{
    TestContext t;
    writeOpeningMaterials(t.ctx, "2024", {{"MALTO", 20}, {"LUPPOLO", 3}});
    writeRegister(t.ctx, "2024", "MPR",
                  {load(1, "10/01/2024", "MALTO", 15), unload(2, "01/02/2024", "MALTO", 5),
                   movement(3, "02/02/2024", "X", [](MovementRecord& m) { // a letter that is neither load nor unload
                       m.TBIRRA = "MALTO";
                       m.LITRII = 100;
                   }),
                   load(4, "10/02/2024", "MALTO", 0.0000049), // rounds to nothing
                   load(5, "20/02/2024", "MALTO", 7), load(6, "11/01/2024", "LUPPOLO", 1)});
    writeRegister(t.ctx, "2023", "MPR", {load(1, "01/06/2023", "MALTO", 1000)}); // last year counts only through the opening stock

    // No movement has taken place by 1 January, so the opening 20 stands alone.
    EXPECT_DOUBLE_EQ(stockOf(t, "01/01/2024", "MALTO"), 20);
    EXPECT_DOUBLE_EQ(stockOf(t, "01/02/2024", "MALTO"), 30);
    EXPECT_DOUBLE_EQ(stockOf(t, "19/02/2024", "MALTO"), 30);
    EXPECT_DOUBLE_EQ(stockOf(t, "20/02/2024", "MALTO"), 37);
    // Blanks around the material name make no difference.
    EXPECT_DOUBLE_EQ(stockOf(t, "20/02/2024", " MALTO "), 37);
    EXPECT_DOUBLE_EQ(stockOf(t, "20/02/2024", "LUPPOLO"), 4);
    // A material found in neither the opening stocks nor the register has a stock of 0; only a
    // year without opening stocks gives no value at all.
    EXPECT_DOUBLE_EQ(stockOf(t, "20/02/2024", "FRUMENTO"), 0);
}

// With everything counted the stock is 10 - 10 + 4 = 4. Leaving out load 2 gives 10 - 10 = 0. A
// record is known by year and number together, because numbers repeat from one register to the
// next.
TEST(RawMaterialStock, TheRecordBeingModifiedIsLeftOutOnlyInItsOwnYear)
{
    TestContext t;
    writeOpeningMaterials(t.ctx, "2024", {{"MALTO", 10}});
    writeRegister(t.ctx, "2024", "MPR", {unload(1, "01/02/2024", "MALTO", 10), load(2, "03/02/2024", "MALTO", 4)});

    EXPECT_DOUBLE_EQ(stockOf(t, "05/02/2024", "MALTO"), 4);
    // An unload of 10 kg being modified gives its quantity back.
    EXPECT_DOUBLE_EQ(stockOf(t, "05/02/2024", "MALTO", OwnRecord{k2024, 1}), 14);
    EXPECT_DOUBLE_EQ(stockOf(t, "05/02/2024", "MALTO", OwnRecord{k2024, 2}), 0);
    // The same number in another year's register is another record.
    EXPECT_DOUBLE_EQ(stockOf(t, "05/02/2024", "MALTO", OwnRecord{QStringLiteral("2023"), 1}), 4);
}

TEST(RawMaterialStock, MissingOpeningStockGivesNothingAndAMissingRegisterIsCreated)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "MPR", {load(1, "10/01/2024", "MALTO", 15)});
    // The load of 15 is not enough for an answer: the result is empty, not 15, so a caller must
    // test it before using it.
    EXPECT_FALSE(RawMaterialStock(t.ctx.RegistersFolder, day("01/03/2024"), QStringLiteral("MALTO"), std::nullopt));

    writeOpeningMaterials(t.ctx, "2025", {{"MALTO", 2}});
    // Asking for the stock has a side effect: the register file of 2025 did not exist and is there
    // afterwards.
    EXPECT_DOUBLE_EQ(stockOf(t, "01/03/2025", "MALTO"), 2);
    EXPECT_TRUE(std::filesystem::exists(t.registers("2025.MPR")));
}

// The limit lies between 0.000009 and 0.00001 over the stock: 30.000009 against 30 still passes,
// 30.00001 is already above.
TEST(RawMaterialStock, UnloadToleranceAtTheStock)
{
    const struct {
        double quantity;
        bool above;
    } cases[] = {{30, false}, {30.000001, false}, {30.000009, false}, {30.00001, true}, {31, true}};
    for (const auto& c : cases)
        EXPECT_EQ(UnloadAboveStock(30, c.quantity), c.above) << c.quantity;
}

TEST(RawMaterialEntry, SameDocumentWhenEveryKeyFieldMatches)
{
    const auto document = [](const std::function<void(MovementRecord&)>& change) {
        MovementRecord m = movement(0, "05/03/2024", "C", [](MovementRecord& r) {
            r.DATPRE = day("04/03/2024");
            r.NUMDOC = "F 12";
            r.TBIRRA = "MALTO";
            r.LITRII = 25;
            r.LMOSTO = "FT";
        });
        // The reference document is asked for with an empty std::function, and calling one throws
        // std::bad_function_call.
        if (change)
            change(m);
        return m;
    };
    const struct {
        const char* name;
        std::function<void(MovementRecord&)> change;
        bool same;
    } cases[] = {
        {"identical", {}, true},
        {"later in the same day, other type of document and notes", [](MovementRecord& m) {
             // The time of day is the fraction of DATMOV, so 0.4 more is still 05/03/2024 and the
             // comparison has to go by whole days.
             m.DATMOV += 0.4;
             m.LMOSTO = "DDT";
             m.ANNOTA = "ALTRO";
         }, true},
        {"quantity within the slack", [](MovementRecord& m) { m.LITRII = 25.000009; }, true},
        {"quantity beyond the slack", [](MovementRecord& m) { m.LITRII = 25.00001; }, false},
        {"another movement day", [](MovementRecord& m) { m.DATMOV = day("06/03/2024"); }, false},
        {"another document day", [](MovementRecord& m) { m.DATPRE = day("03/03/2024"); }, false},
        {"another document number", [](MovementRecord& m) { m.NUMDOC = "F 13"; }, false},
        {"another material", [](MovementRecord& m) { m.TBIRRA = "LUPPOLO"; }, false},
        {"an unload", [](MovementRecord& m) { m.TIPMOV = "S"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        // The unrelated LUPPOLO load comes first, so the search must go past a record that does
        // not match.
        writeRegister(t.ctx, "2024", "MPR", {load(1, "01/01/2024", "LUPPOLO", 3), document({})});
        EXPECT_EQ(DocumentAlreadyThere(t.ctx.RegistersFolder, document(c.change)), c.same);
    }
    // With no register there is nothing to match; the check creates the year's file, as the stock
    // calculation does.
    TestContext empty;
    EXPECT_FALSE(DocumentAlreadyThere(empty.ctx.RegistersFolder, document({})));
    EXPECT_TRUE(std::filesystem::exists(empty.registers("2024.MPR")));
}

TEST(RawMaterialEntry, ABrewsUnloadKeepsItsLinkOnlyAsAnUnloadOfTheBrewsYear)
{
    const MovementRecord brewUnload = unload(4, "10/03/2024", "MALTO", 40, 7);
    const struct {
        const char* name;
        MovementRecord edited;
        std::int32_t link;
    } cases[] = {
        {"quantity and day changed", unload(0, "12/03/2024", "MALTO", 35), 7},
        {"turned into a load", load(0, "10/03/2024", "MALTO", 40), 0},
        {"moved to another year", unload(0, "10/03/2023", "MALTO", 40), 0},
    };
    // Only the first case is still an unload dated 2024, so it keeps link 7. The load and the
    // unload dated 2023 come back with 0.
    for (const auto& c : cases)
        EXPECT_EQ(KeptLink(brewUnload, c.edited), c.link) << c.name;
    // A movement without a link does not gain one by being edited.
    EXPECT_EQ(KeptLink(unload(4, "10/03/2024", "MALTO", 40), unload(0, "11/03/2024", "MALTO", 40)), 0);
}

TEST(RawMaterialEntry, AModificationLeavesTheRegisterOfItsYearForTheRegisterOfItsNewDate)
{
    TestContext t;
    writeRegister(t.ctx, "2023", "MPR", {load(1, "01/12/2023", "MALTO", 5), load(2, "05/12/2023", "MALTO", 6)});
    writeRegister(t.ctx, "2024", "MPR", {load(1, "01/01/2024", "LUPPOLO", 3), load(2, "03/01/2024", "LUPPOLO", 4)});
    t.ctx.MovChosen = readRegister(t.ctx, "2023", "MPR")[0];
    // Number 1 also exists in the 2024 register. The removal must go by MovChosen and its year, or
    // the LUPPOLO load of 01/01/2024 would vanish.
    t.ctx.MovEdit = load(1, "02/01/2024", "MALTO", 8);
    SaveRawMaterialMovement(t.ctx, true);

    const auto before = readRegister(t.ctx, "2023", "MPR");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].Number, 2);
    const auto after = readRegister(t.ctx, "2024", "MPR");
    // The two records of 2024 plus the moved one, which lands at index 1 because 02/01 lies
    // between 01/01 and 03/01.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1].TBIRRA.str(), "MALTO");
    EXPECT_EQ(after[1].Number, 3); // a new number in its new register
    EXPECT_DOUBLE_EQ(after[1].LITRII, 8);
}

TEST(RawMaterialEntry, ABadDateRemovesNothing)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "MPR", {load(1, "01/01/2024", "MALTO", 5)});
    t.ctx.MovChosen = readRegister(t.ctx, "2024", "MPR")[0];
    t.ctx.MovEdit = load(0, "01/01/2024", "MALTO", 5);
    // No valid date is this far out, so the save throws. It has to do so before the old record is
    // taken out, or the movement would be lost.
    t.ctx.MovEdit.DATMOV = -1e9;
    EXPECT_ANY_THROW(SaveRawMaterialMovement(t.ctx, true));
    EXPECT_EQ(readRegister(t.ctx, "2024", "MPR").size(), 1u);
}

TEST(RawMaterialEntry, AModificationThatCannotBeWrittenPutsTheOldRecordBack)
{
    TestContext t;
    writeRegister(t.ctx, "2023", "MPR", {load(1, "01/12/2023", "MALTO", 5), load(2, "05/12/2023", "MALTO", 6)});
    // A damaged register (a record cut short) is never rewritten.
    {
        // The inner block closes the stream, so the bytes are on disk before the save opens the
        // file.
        std::ofstream damaged(t.registers("2024.MPR"), std::ios::binary);
        damaged << "half a record";
    }
    const auto before = readRegister(t.ctx, "2023", "MPR");
    t.ctx.MovChosen = before[1];
    t.ctx.MovEdit = load(0, "02/01/2024", "MALTO", 8);
    // The new date belongs to the damaged 2024 register and the old record to 2023. The error must
    // reach the caller, and 2023 must still hold both records, number 2 with its old number,
    // quantity and day.
    EXPECT_THROW(SaveRawMaterialMovement(t.ctx, true), IoError);

    const auto after = readRegister(t.ctx, "2023", "MPR");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].Number, 2);
    EXPECT_DOUBLE_EQ(after[1].LITRII, 6);
    EXPECT_EQ(after[1].DATMOV, day("05/12/2023"));
}

TEST(RawMaterialChooser, RowsInRegisterOrder)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "MPR",
                  {movement(5, "03/01/2024", "C", [](MovementRecord& m) {
                       m.NUMDOC = "F 12";
                       m.DATPRE = day("02/01/2024");
                       m.TBIRRA = "MALTO PILS";
                       m.LITRII = 1250.5;
                       m.ANNOTA = "consegna";
                   }),
                   unload(2, "04/01/2024", "LUPPOLO", 0.25)});
    const auto rows = RawMovementRows(t.ctx.RegistersFolder, k2024);
    ASSERT_EQ(rows.size(), 2u);
    // Number 5 comes before number 2: the rows follow the file, not the numbers.
    EXPECT_EQ(rows[0].number, 5);
    EXPECT_EQ(rows[0].columns, (QStringList{"03/01/2024", "CARICO", "F 12 del 02/01/2024", "MALTO PILS",
                                            "1.250,5", "consegna"}));
    EXPECT_EQ(rows[1].number, 2);
    EXPECT_EQ(rows[1].columns[1], QStringLiteral("SCARICO"));
    // Listing only reads. Unlike the stock calculation, it must not leave a new file behind for a
    // year that has no register.
    EXPECT_TRUE(RawMovementRows(t.ctx.RegistersFolder, QStringLiteral("2023")).empty());
    EXPECT_FALSE(std::filesystem::exists(t.registers("2023.MPR")));
}

} // namespace
