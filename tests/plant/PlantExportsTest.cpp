/*
 * Checks the text files the program writes for the plant: the announced brews still to be made,
 * and the litres left in each lot. Each test writes registers into a test folder, runs one export
 * and compares the CSV byte for byte, so separators, decimal commas and line ends are part of what
 * is fixed here. The last test goes through the installed hooks instead, to see how a failed
 * export is reported.
 */
#include "plant/PlantExports.h"

#include "plant/PlantExchange.h"
#include "store/FileIo.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

using store::MovementRecord;
using testing_support::movement;
using testing_support::TestContext;
using testing_support::writeRegister;

MovementRecord Announced(int number, const char* date, const char* beer)
{
    return movement(number, date, "P", [&](MovementRecord& m) {
        m.NUMCTT = number;
        m.TBIRRA = beer;
    });
}

// Type C is a brew. The tests pass S for a sanitisation, which must neither answer an announcement
// nor bring litres to a lot.
MovementRecord Brew(int number, const char* date, const char* doc, const char* lot, double litres,
                    const char* type = "C")
{
    return movement(number, date, type, [&](MovementRecord& m) {
        m.NUMDOC = doc;
        m.LMOSTO = lot;
        m.TBIRRA = "BIONDA";
        m.LITRII = litres;
    });
}

// RESPRE holds the litres the lot list deducts. LITRII gets a different figure, as for beer of 12
// degrees, so using the wrong field would change the expected litres.
MovementRecord Packaging(int number, const char* date, const char* lot, double litres)
{
    return movement(number, date, "C", [&](MovementRecord& m) {
        m.LMOSTO = lot;
        m.TBIRRA = "CONFEZIONATA";
        m.RESPRE = litres;
        m.LITRII = litres * 0.12;
    });
}

MovementRecord Waste(int number, const char* date, const char* lot, double litres)
{
    return movement(number, date, "Z", [&](MovementRecord& m) {
        m.LMOSTO = lot;
        m.ELITRI = litres;
        // Were this field deducted instead of ELITRI, lot L2 below would fall far under zero and
        // drop out of the list.
        m.RESPRE = 999; // not the litres of a final waste
    });
}

QByteArray Exported(const TestContext& t, const char* name)
{
    return store::ReadFileBytes(t.ctx.LogFolder / name);
}

// The file is written even when there is nothing to list.
TEST(PlantExports, WithoutAdvanceCommunicationsTheListIsEmpty)
{
    TestContext t;
    plant::ExportPendingPreventive(t.ctx);
    ASSERT_TRUE(std::filesystem::exists(t.ctx.LogFolder / "PREVENTIVE.CSV"));
    EXPECT_TRUE(Exported(t, "PREVENTIVE.CSV").isEmpty());
}

TEST(PlantExports, AnnouncedBrewsAreListedUntilABrewCarriesTheirNumber)
{
    TestContext t;
    // The padded beer name must come out trimmed, as IPA.
    writeRegister(t.ctx, "2024", "PRV",
                  {Announced(6, "20/03/2024", " IPA  "), Announced(7, "21/03/2024", "BIONDA"),
                   Announced(8, "22/03/2024", "ROSSA")});
    writeRegister(t.ctx, "2023", "CTT", {Brew(1, "10/12/2023", "6", "L0", 100)});
    plant::ExportPendingPreventive(t.ctx);
    EXPECT_EQ(Exported(t, "PREVENTIVE.CSV"), QByteArray("6;IPA;20/03/2024;\r\n7;BIONDA;21/03/2024;\r\n8;ROSSA;22/03/2024;\r\n"))
        << "at the start of the year no brew exists; last year's brews do not count";

    // Document numbers are compared as numbers, so 07 answers announcement 7. Announcement 8 stays
    // listed because the record carrying its number is of type S.
    writeRegister(t.ctx, "2024", "CTT", {Brew(1, "21/03/2024", "07", "L1", 1000), Brew(2, "21/03/2024", "8", "", 50, "S")});
    plant::ExportPendingPreventive(t.ctx);
    EXPECT_EQ(Exported(t, "PREVENTIVE.CSV"), QByteArray("6;IPA;20/03/2024;\r\n8;ROSSA;22/03/2024;\r\n"))
        << "a brew numbered 07 is communication 7; a sanitisation is no brew";
}

TEST(PlantExports, LotsWithMoreThanATenthOfALitreLeftAreListedInTheOrderFirstMet)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "GMS", {Brew(-100, "01/01/2024", "", "A", 500)});
    // The opening packaged stock holds what was packaged before: the opening wort stock is already net of it.
    writeRegister(t.ctx, "2024", "GCN", {Packaging(-100, "01/01/2024", "A", 300)});
    writeRegister(t.ctx, "2024", "CTT",
                  {Brew(1, "10/01/2024", "1", "L1", 1000), Brew(2, "11/01/2024", "2", "L2", 1000),
                   Brew(3, "12/01/2024", "3", "L3", 12000), Brew(4, "13/01/2024", "4", "L3", 345.67),
                   Brew(5, "14/01/2024", "", "L4", 700, "S")});
    // L1 keeps 1000 - 999.9 = 0.1 litres, which is not more than a tenth, and is left out. L2
    // keeps 1000 - 999.7 - 0.1 = 0.2 and is listed. A keeps 500 - 100 = 400, its opening 300 not
    // being deducted. The two brews of L3 add up to 12345.67, shown as 12.345,7.
    writeRegister(t.ctx, "2024", "CND",
                  {Packaging(1, "15/01/2024", "L1", 999.9), Packaging(2, "15/01/2024", "L2", 999.7),
                   Waste(3, "16/01/2024", "L2", 0.1), Packaging(4, "16/01/2024", "X9", 20),
                   Packaging(5, "17/01/2024", "A", 100)});
    plant::BuildLotAvailability(t.ctx);
    EXPECT_EQ(Exported(t, "LOTTI.CSV"),
              QByteArray("A;BIONDA; Max litri 400,0\r\nL2;BIONDA; Max litri 0,2\r\nL3;BIONDA; Max litri 12.345,7\r\n"));

    const std::vector<MovementRecord> rows = store::MovementFile(t.ctx.TempFolder / "LOTTI.DAT").readAll();
    // The working file keeps A, L1, L2, L3 and X9, in the order met. L4 is absent because its only
    // record is a sanitisation. X9 was packaged without a brew, so it takes its beer name from the
    // packaging and stands at -20 litres.
    ASSERT_EQ(rows.size(), 5u) << "every lot met, listed or not";
    MovementRecord negative = rows[4];
    store::TrimMovement(negative);
    EXPECT_EQ(negative.LMOSTO.str(), "X9");
    EXPECT_EQ(negative.TBIRRA.str(), "CONFEZIONATA");
    EXPECT_DOUBLE_EQ(negative.ELITRI, -20);
    EXPECT_EQ(negative.Number, 0);
    EXPECT_EQ(negative.RESPRE, 0);
}

TEST(PlantExports, BeerLostRackingPackagedProductLeavesTheLotsLitres)
{
    TestContext t;
    testing_support::writeRackingExample(t.ctx, "2024");
    plant::BuildLotAvailability(t.ctx);
    EXPECT_EQ(Exported(t, "LOTTI.CSV"), QByteArray("L1;BIONDA; Max litri 400,0\r\n"));
}

// With no register on disk the export must still succeed and leave an empty file.
TEST(PlantExports, NoRegistersGiveAnEmptyLotList)
{
    TestContext t;
    plant::BuildLotAvailability(t.ctx);
    ASSERT_TRUE(std::filesystem::exists(t.ctx.LogFolder / "LOTTI.CSV"));
    EXPECT_TRUE(Exported(t, "LOTTI.CSV").isEmpty());
}

TEST(PlantExports, TheInstalledExchangeShowsAFailureAndLeavesTheMailboxToItsOwnReader)
{
    TestContext t;
    plant::InstallPlantExchange(t.ctx);
    EXPECT_TRUE(t.ctx.Plant.ExportPendingPreventive && t.ctx.Plant.BuildLotAvailability
                && t.ctx.Plant.ImportBrewhousePlcData && t.ctx.Plant.ImportPackagingPlcData
                && t.ctx.Plant.ImportTemperatures && t.ctx.Plant.ImportLabellerData);
    EXPECT_FALSE(t.ctx.Plant.ReadLabellerMailbox);

    writeRegister(t.ctx, "2024", "CTT", {Brew(1, "10/01/2024", "1", "L1", 1000)});
    // A folder with the name of the output file makes the write fail.
    std::filesystem::create_directories(t.ctx.LogFolder / "LOTTI.CSV"); // cannot be written
    // runPlant turns the failure into one message instead of letting it escape. The count is still
    // 1 after the next export, which shows that a success is silent and that one failed export
    // does not stop another.
    t.ctx.runPlant(t.ctx.Plant.BuildLotAvailability);
    EXPECT_EQ(t.prompt.messages().size(), 1);
    t.ctx.runPlant(t.ctx.Plant.ExportPendingPreventive);
    EXPECT_EQ(t.prompt.messages().size(), 1);
    EXPECT_TRUE(std::filesystem::exists(t.ctx.LogFolder / "PREVENTIVE.CSV"));
}

} // namespace
