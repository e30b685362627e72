/*
 * Tests how a transfer of beer between containers is calculated, checked and stored. A correctly
 * filled form is the common start: the check tests spoil a copy and look at the code and message
 * that come back, the saving tests turn it into an entry and read the yearly register again. There
 * a transfer is an unload (I), a load (K) and, when litres were lost, a waste (Z), the last two
 * linked to the unload by its number. The closing test makes the save fail and expects the
 * register folder unchanged.
 */
#include "movements/Transfers.h"
#include "store/Context.h"
#include "store/IoError.h"
#include "store/Records.h"
#include "support/DiskFull.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

using namespace movements;
using namespace testing_support;

namespace {

TransferSide side(double plato, int type, int containers, double volume)
{
    return {plato, type, containers, volume};
}

// 20 kegs of 30 l at 12 degrees into 1800 bottles of 0,33 l at 12 degrees.
TransferForm kegsIntoBottles()
{
    TransferForm f;
    f.dateValid = true;
    f.hasOperationNumber = true;
    f.lotFound = true;
    f.unload = side(12, 2, 20, 30);
    f.load = side(12, 0, 1800, 0.33);
    f.containersLeft = 20;
    f.wasteLitres = 6;
    return f;
}

// Amounts come from the form, while several texts carry stray spaces that the saving test expects
// to be trimmed, " 4 " becoming "4". The year of the date decides which register the transfer goes
// to.
TransferEntry entryOf(const TransferForm& f, const char* date = "10/03/2024")
{
    TransferEntry e;
    e.date = day(date);
    e.operation = QStringLiteral(" 4 ");
    e.lot = QStringLiteral("L1 ");
    e.beer = QStringLiteral("BIONDA");
    e.unload = f.unload;
    e.unloadNotes = QStringLiteral("fusti ");
    e.load = f.load;
    e.loadNotes = QStringLiteral("bottiglie");
    e.wasteLitres = f.wasteLitres;
    e.wasteNotes = QStringLiteral(" schiuma ");
    return e;
}

} // namespace

// Litres are containers times unit volume, hectolitre-degrees are litres times Plato over 100: 20
// x 30 = 600 and 600 x 12 / 100 = 72. The proposed waste is the difference of both amounts, 600 -
// 594 = 6 and 72 - 71,28 = 0,72, and its degrees are worked back from them: 0,72 x 100 / 6 = 12.
TEST(Transfers, KegsIntoBottlesProposeAWasteOfTheDifference)
{
    const TransferAmounts unload = ComputeTransferSide(side(12, 2, 20, 30));
    const TransferAmounts load = ComputeTransferSide(side(12, 0, 1800, 0.33));
    EXPECT_DOUBLE_EQ(unload.litres, 600);
    EXPECT_DOUBLE_EQ(unload.hectolitreDegrees, 72);
    EXPECT_DOUBLE_EQ(load.litres, 594);
    EXPECT_DOUBLE_EQ(load.hectolitreDegrees, 71.28);
    const TransferAmounts waste = ProposeTransferWaste(unload, load);
    EXPECT_DOUBLE_EQ(waste.litres, 6);
    EXPECT_DOUBLE_EQ(waste.hectolitreDegrees, 0.72);
    EXPECT_DOUBLE_EQ(TransferWastePlato(waste), 12.0);
    // litres and hectolitre-degrees keep 5 decimals, never whole numbers
    const TransferAmounts odd = ComputeTransferSide(side(12.345678, 0, 7, 0.333333));
    // 7 x 0,333333 = 2,333331 is rounded to 2,33333 first; then 2,33333 x 12,345678 / 100 =
    // 0,288065 rounds to 0,28807.
    EXPECT_DOUBLE_EQ(odd.litres, 2.33333);
    EXPECT_DOUBLE_EQ(odd.hectolitreDegrees, 0.28807);
    // Without litres over zero there is nothing to divide by, so the degrees come back as 0.
    EXPECT_DOUBLE_EQ(TransferWastePlato({0, 0.72}), 0);
    EXPECT_DOUBLE_EQ(TransferWastePlato({-3, 0.72}), 0);
}

TEST(Transfers, ChecksRunInOrderAndTheFirstFailureStops)
{
    // Some cases spoil two fields, and the code of the earlier check must win. Codes 1 to 3 carry
    // no message. Code 11 stands for two refusals, a missing unit volume and too many
    // hectolitre-degrees in the load, which the message tells apart. A Plato of 0,09 counts as not
    // given, and 100 is over the maximum.
    const struct {
        int code;
        const char* message;
        // Changes a fresh copy of the valid form. The hectolitre-degree cases lift the load above
        // the unload's 72: 2000 bottles hold 660 l and give 79,2, a load at 12,5 degrees gives
        // 74,25, and 600 l at 12,00002 degrees give 72,00012.
        std::function<void(TransferForm&)> spoil;
    } cases[] = {
        {0, "", [](TransferForm&) {}},
        {1, "", [](TransferForm& f) { f.dateValid = false; f.hasOperationNumber = false; }},
        {2, "", [](TransferForm& f) { f.hasOperationNumber = false; f.lotFound = false; }},
        {3, "", [](TransferForm& f) { f.lotFound = false; f.unload.plato = 0; }},
        {4, "valore MASSIMO: 99,99999", [](TransferForm& f) { f.unload.plato = 100; }},
        {4, "INDICA IL GRADO PLATO PER LO SCARICO", [](TransferForm& f) { f.unload.plato = 0.09; f.unload.containers = 0; }},
        {5, "INDICA IL TIPO DI CONTENITORE DI SCARICO", [](TransferForm& f) { f.unload.containerType = -1; }},
        {5, "INDICA IL TIPO DI CONTENITORE DI SCARICO", [](TransferForm& f) { f.unload.containerType = 6; }},
        {6, "INDICA IL NUMERO DEI CONTENITORI DI SCARICO", [](TransferForm& f) { f.unload.containers = 0; }},
        {7, "INDICA IL VOLUME UNITARIO DEL CONTENITORE DI SCARICO", [](TransferForm& f) { f.unload.unitVolume = 0; f.load.plato = 0; }},
        {8, "valore MASSIMO: 99,99999", [](TransferForm& f) { f.load.plato = 120; }},
        {8, "INDICA IL GRADO PLATO PER IL CARICO", [](TransferForm& f) { f.load.plato = 0; }},
        {9, "INDICA IL TIPO DI CONTENITORE DEL CARICO", [](TransferForm& f) { f.load.containerType = -1; }},
        {10, "INDICA IL NUMERO DEI CONTENITORI DEL CARICO", [](TransferForm& f) { f.load.containers = -3; }},
        {11, "INDICA IL VOLUME UNITARIO DEL CONTENITORE DEL CARICO", [](TransferForm& f) { f.load.unitVolume = 0.0000009; }},
        {12, "INDICA I LITRI SCARTATI", [](TransferForm& f) { f.wasteLitres = 0; }},
        // a load equal to the unload leaves nothing to waste
        {0, "", [](TransferForm& f) { f.load = f.unload; f.wasteLitres = 0; }},
        // racking never raises the degrees: a load of more hectolitre-degrees than the unload is
        // refused, whatever the waste litres, rather than saved with a negative waste
        {11, "ATTENZIONE AGLI ETTOGRADI CARICATI", [](TransferForm& f) { f.load.containers = 2000; f.wasteLitres = -60; }},
        {11, "ATTENZIONE AGLI ETTOGRADI CARICATI", [](TransferForm& f) { f.load.plato = 12.5; }},
        {11, "ATTENZIONE AGLI ETTOGRADI CARICATI", [](TransferForm& f) { f.load = f.unload; f.load.plato = 12.00002; f.wasteLitres = 0; }},
    };
    for (const auto& c : cases) {
        TransferForm f = kegsIntoBottles();
        c.spoil(f);
        const TransferCheck check = CheckTransfer(f);
        EXPECT_EQ(check.code, c.code) << c.message;
        EXPECT_EQ(check.message, QString::fromUtf8(c.message)) << c.code;
    }
}

// Warnings do not stop the checks: the code stays 0, and they are listed in field order, unload
// before load. 5 degrees are accepted but questioned on both sides.
TEST(Transfers, WarningsOfTheChecksThatPass)
{
    TransferForm f = kegsIntoBottles();
    f.unload.plato = 5;
    f.load.plato = 5;
    f.unload.containers = 21; // one more than the row holds
    // Passes although 630 - 594 leaves 36 l: the litres entered need not match the difference.
    f.wasteLitres = 6;
    const TransferCheck check = CheckTransfer(f);
    EXPECT_EQ(check.code, 0);
    EXPECT_EQ(check.warnings, (QStringList{QStringLiteral("CONTROLLA IL VALORE DEL GRADO PLATO DELLO SCARICO"),
                                           QStringLiteral("ATTENZIONE AL NUMERO DEI CONTENITORI DI SCARICO"),
                                           QStringLiteral("CONTROLLA IL VALORE DEL GRADO PLATO DEL CARICO")}));
    // the load is never checked against the stock row
    EXPECT_FALSE(CheckTransferContainers(TransferSideKind::Load, 5000, 20).failed);
    EXPECT_TRUE(CheckTransferContainers(TransferSideKind::Load, 5000, 20).message.isEmpty());

    // Equal is not over: 72 against 72 gives no text, while one unit more in the fifth decimal,
    // the last one kept, brings the warning.
    EXPECT_EQ(UnloadOverWarning({600, 72}, 72), QString());
    EXPECT_EQ(UnloadOverWarning({600, 72.00001}, 72), QStringLiteral("ATTENZIONE AGLI ETTOGRADI SCARICATI"));
    EXPECT_EQ(LoadOverWarning({600, 72}, {600, 72}), QString());
    EXPECT_EQ(LoadOverWarning({600, 73}, {600, 72}), QStringLiteral("ATTENZIONE AGLI ETTOGRADI CARICATI"));
}

TEST(Transfers, SavedAsAnUnloadALoadAndAWasteLinkedToTheUnload)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "CND", {movement(7, "01/03/2024", "C")});
    SaveTransfer(t.ctx, entryOf(kegsIntoBottles()), std::nullopt);
    const auto saved = readRegister(t.ctx, "2024", "CND");
    ASSERT_EQ(saved.size(), 4u);
    const store::MovementRecord& i = saved[1];
    const store::MovementRecord& k = saved[2];
    const store::MovementRecord& z = saved[3];
    EXPECT_EQ(i.TIPMOV.str(), "I");
    EXPECT_EQ(k.TIPMOV.str(), "K");
    EXPECT_EQ(z.TIPMOV.str(), "Z");
    // each numbered anew, the load and the waste carrying the unload's number
    EXPECT_EQ(i.Number, 8);
    EXPECT_EQ(k.Number, 9);
    EXPECT_EQ(z.Number, 10);
    EXPECT_EQ(i.LinkNumber, 0);
    EXPECT_EQ(k.LinkNumber, 8);
    EXPECT_EQ(z.LinkNumber, 8);
    for (const store::MovementRecord& m : saved) {
        if (m.Number == 7)
            continue;
        EXPECT_DOUBLE_EQ(m.DATMOV, day("10/03/2024"));
        EXPECT_EQ(m.NUMDOC.str(), "4");
        EXPECT_EQ(m.LMOSTO.str(), "L1");
        EXPECT_EQ(m.TBIRRA.str(), "BIONDA");
        EXPECT_DOUBLE_EQ(m.KIWATT, 0);
        EXPECT_EQ(m.NUMCTT, 0);
    }
    // On the unload and the load, INIZIO holds the container type, FINALE the number of
    // containers, LITPRE the litres of one, GRAREA the degrees, RESPRE the total litres and LITRII
    // the hectolitre-degrees.
    EXPECT_EQ(i.INIZIO, 2);
    EXPECT_EQ(i.FINALE, 20);
    EXPECT_DOUBLE_EQ(i.LITPRE, 30);
    EXPECT_DOUBLE_EQ(i.GRAREA, 12);
    EXPECT_DOUBLE_EQ(i.RESPRE, 600);
    EXPECT_DOUBLE_EQ(i.LITRII, 72);
    EXPECT_EQ(i.ANNOTA.str(), "fusti");
    EXPECT_EQ(k.INIZIO, 0);
    EXPECT_EQ(k.FINALE, 1800);
    EXPECT_DOUBLE_EQ(k.LITPRE, 0.33);
    EXPECT_DOUBLE_EQ(k.RESPRE, 594);
    EXPECT_DOUBLE_EQ(k.LITRII, 71.28);
    EXPECT_EQ(k.ANNOTA.str(), "bottiglie");
    // The waste has its litres in ELITRI and leaves RESPRE at 0, so a sum of RESPRE does not
    // include it.
    EXPECT_DOUBLE_EQ(z.ELITRI, 6);
    EXPECT_DOUBLE_EQ(z.LITRII, 0.72);
    EXPECT_DOUBLE_EQ(z.GRAREA, 12);
    EXPECT_EQ(z.INIZIO, 0);
    EXPECT_EQ(z.FINALE, 0);
    EXPECT_DOUBLE_EQ(z.LITPRE, 0);
    EXPECT_DOUBLE_EQ(z.RESPRE, 0);
    EXPECT_EQ(z.ANNOTA.str(), "schiuma");
    EXPECT_EQ(t.ctx.MovEdit.Number, 8);
    EXPECT_EQ(t.ctx.MovEdit2.Number, 9);
    EXPECT_EQ(t.ctx.MovEdit3.Number, 10);
}

// The litres entered decide whether a Z is written, not the 6 l between unload and load. Saving
// does not repeat the form's check, which answers 0 litres here with code 12.
TEST(Transfers, NoWasteRecordWithoutLitresOverZero)
{
    for (const double litres : {0.0, -6.0, 0.0000009}) {
        TestContext t;
        TransferForm f = kegsIntoBottles();
        f.wasteLitres = litres;
        SaveTransfer(t.ctx, entryOf(f), std::nullopt);
        const auto saved = readRegister(t.ctx, "2024", "CND");
        ASSERT_EQ(saved.size(), 2u) << litres;
        EXPECT_EQ(saved[1].TIPMOV.str(), "K");
        EXPECT_EQ(t.ctx.MovEdit3.Number, 0);
    }
}

// The cases cross a waste before with a waste after. The expected count is movement 1 plus the two
// or three new records, so a leftover of the old transfer would show.
TEST(Transfers, AModificationReplacesTheThreeRecords)
{
    const struct {
        const char* name;
        bool hadWaste;
        double wasteLitres;
        std::size_t after;
    } cases[] = {
        {"with waste kept", true, 6, 4},
        {"waste dropped", true, 0, 3},
        {"without waste", false, 0, 3},
        {"waste added", false, 6, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        // The old unload has 10 containers and an earlier date. Finding 20 and 6 March afterwards
        // proves the record new, although it takes number 2 again.
        std::vector<store::MovementRecord> before = {
            movement(1, "01/03/2024", "C"),
            movement(2, "05/03/2024", "I", [](store::MovementRecord& m) { m.FINALE = 10; }),
            movement(3, "05/03/2024", "K", [](store::MovementRecord& m) { m.LinkNumber = 2; }),
        };
        if (c.hadWaste)
            before.push_back(movement(4, "05/03/2024", "Z", [](store::MovementRecord& m) { m.LinkNumber = 2; }));
        writeRegister(t.ctx, "2024", "CND", before);
        TransferForm f = kegsIntoBottles();
        f.wasteLitres = c.wasteLitres;
        // Names the old transfer by its year and the numbers of its unload, load and waste; 0 in
        // the last place means there was no waste.
        SaveTransfer(t.ctx, entryOf(f, "06/03/2024"), ReplacedTransfer{QStringLiteral("2024"), 2, 3, c.hadWaste ? 4 : 0});
        const auto saved = readRegister(t.ctx, "2024", "CND");
        ASSERT_EQ(saved.size(), c.after);
        EXPECT_EQ(saved[0].Number, 1);
        // the old parts are gone, the new ones numbered after what is left
        const std::int32_t unload = saved[1].Number;
        EXPECT_EQ(unload, 2);
        EXPECT_EQ(saved[1].TIPMOV.str(), "I");
        EXPECT_EQ(saved[1].FINALE, 20);
        EXPECT_DOUBLE_EQ(saved[1].DATMOV, day("06/03/2024"));
        for (std::size_t n = 2; n < saved.size(); ++n)
            EXPECT_EQ(saved[n].LinkNumber, unload);
        EXPECT_EQ(saved.back().TIPMOV.str(), c.wasteLitres > 0 ? "Z" : "K");
    }
}

// Two registers change here: 2023 loses movements 2 and 3, and 2024 gets the three new records.
// The unrelated movement keeps number 4, as what stays behind is not renumbered.
TEST(Transfers, AModificationIntoAnotherYearLeavesTheOldYear)
{
    TestContext t;
    writeRegister(t.ctx, "2023", "CND",
                  {movement(2, "05/12/2023", "I"),
                   movement(3, "05/12/2023", "K", [](store::MovementRecord& m) { m.LinkNumber = 2; }),
                   movement(4, "05/12/2023", "C")});
    SaveTransfer(t.ctx, entryOf(kegsIntoBottles()), ReplacedTransfer{QStringLiteral("2023"), 2, 3, 0});
    const auto old = readRegister(t.ctx, "2023", "CND");
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].Number, 4);
    EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), 3u);
}

// A save that cannot be written whole leaves every register exactly as it was: the transfer being
// modified stays in place, and no part of the new one (no lone unload) is left behind.
TEST(Transfers, AFailedSaveLeavesTheRegistersAsTheyWere)
{
    // Limits are counted in records to choose where the save fails. A change within 2024 again
    // needs four records, one byte more than the first limit. The 2025 register would grow from
    // two to five: a limit of four has room for two of the new records, a limit of three for just
    // the unload.
    const std::uint64_t record = store::MovementRecord::size;
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    const struct {
        const char* name;
        bool modification;
        const char* date;
        std::uint64_t diskFullAt; // the size no file may pass; 0: room enough
        bool nextYearDamaged;     // REGISTRI/2025.CND ends in part of a record: it is never rewritten
    } cases[] = {
        {"modified within its year on a full disk", true, "06/03/2024", 4 * record - 1, false},
        {"moved into next year, whose register has no room", true, "03/01/2025", 4 * record, false},
        {"moved into next year, whose register is damaged", true, "03/01/2025", 0, true},
        {"new, with no room left for its load", false, "03/01/2025", 3 * record, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext t;
        writeRegister(t.ctx, "2024", "CND",
                      {movement(1, "01/03/2024", "C"), movement(2, "05/03/2024", "I"),
                       movement(3, "05/03/2024", "K", [](store::MovementRecord& m) { m.LinkNumber = 2; }),
                       movement(4, "05/03/2024", "Z", [](store::MovementRecord& m) { m.LinkNumber = 2; })});
        writeRegister(t.ctx, "2025", "CND", {movement(1, "02/01/2025", "C"), movement(2, "10/01/2025", "V")});
        if (c.nextYearDamaged)
            std::ofstream(t.registers("2025.CND"), std::ios::binary | std::ios::app) << "half a record";
        // Taken after the damage is done, so the broken tail has to survive as well.
        const auto before = folderBytes(t.ctx.RegistersFolder);
        std::optional<ReplacedTransfer> replaced;
        if (c.modification)
            replaced = ReplacedTransfer{QStringLiteral("2024"), 2, 3, 4};

        QString error;
        {
            // Lives in this inner block so that the limit is lifted before the registers are read
            // back and compared.
            std::optional<DiskFullAt> full;
            if (c.diskFullAt)
                full.emplace(c.diskFullAt);
            try {
                SaveTransfer(t.ctx, entryOf(kegsIntoBottles(), c.date), replaced);
            } catch (const store::IoError& e) {
                error = e.text();
            }
        }
        ExpectRegistersLeftAsTheyWere(before, t.ctx.RegistersFolder, error);
        // The damaged register fails for another reason, so the system's text is expected just
        // where a size limit was set.
        if (c.diskFullAt) {
            EXPECT_TRUE(error.contains(tooLarge)) << error.toStdString();
        }
    }
}
