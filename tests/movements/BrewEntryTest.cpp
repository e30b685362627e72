/*
 * Follows a brew from the proposals made for it to the records it leaves. The registers are files
 * by year: CTT holds the wort movements, MPR the raw materials, and an unload in MPR points to its
 * brew through LinkNumber, which has a meaning only within the same year. The tests write
 * registers, call one function and compare the result or read the files back. The last ones drive
 * the TFPRODUZIONE screen, which takes the brew to modify from the shared context, so EditExisting
 * and MovChosen must be set before it is opened.
 */
#include "movements/BrewEntry.h"
#include "movements/TFPRODUZIONE.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "support/DiskFull.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace store;
using namespace movements;
using namespace testing_support;

namespace {

TEST(BrewEntry, DateLimits)
{
    struct Case {
        const char* date;
        bool pec;
        // Both limits include their first day: the communication is accepted from 01/05/2019, the
        // brew from 01/06/2019. Each is tested with the day before it too.
        bool brew;
    } cases[] = {{"30/04/2019", false, false}, {"01/05/2019", true, false}, {"31/05/2019", true, false},
                 {"01/06/2019", true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(PecDateAccepted(day(c.date)), c.pec) << c.date;
        EXPECT_EQ(BrewDateAccepted(day(c.date)), c.brew) << c.date;
    }
}

TEST(BrewEntry, NextBrewNumber)
{
    // The digits at the start are raised by one and the rest is dropped, so "12/A" gives "13".
    // Without a leading number, or with 0, nothing is proposed.
    const std::pair<const char*, const char*> cases[] = {{"12/A", "13"}, {"", ""}, {"A", ""}, {"0", ""}, {"7", "8"}};
    for (const auto& [last, next] : cases)
        EXPECT_EQ(NextBrewNumber(QString::fromLatin1(last)), QString::fromLatin1(next)) << last;
}

TEST(BrewEntry, ProposalsFromTheWortRegister)
{
    TestContext t;
    auto brew = [](int n, const char* date, const char* number, int start, int end) {
        return movement(n, date, "C", [&](MovementRecord& m) {
            m.NUMDOC = number;
            m.INIZIO = start;
            m.FINALE = end;
        });
    };
    // The previous year's register is there for the fallback at the start of January.
    writeRegister(t.ctx, "2023", "CTT", {brew(1, "20/12/2023", "40", 800, 900)});
    writeRegister(t.ctx, "2024", "CTT",
                  {brew(1, "10/03/2024", "12/A", 1000, 1500), movement(2, "11/03/2024", "S", [](MovementRecord& m) {
                       m.INIZIO = 1500;
                       m.FINALE = 1600;
                   }),
                   brew(3, "20/03/2024", "14", 1600, 2000)});
    // The reading and the number come from different records. Up to 15/03 the last movement of
    // either type is the sanitisation ending at 1600, while the last brew is "12/A". The brew of
    // 20/03 comes after the date and counts for neither.
    const WortProposal mid = ProposeFromWortRegister(t.ctx.RegistersFolder, day("15/03/2024"));
    EXPECT_EQ(mid.startReading, 1600); // the sanitisation is the last record
    EXPECT_EQ(mid.brewNumber, QStringLiteral("13")); // the later brew is ignored
    const WortProposal early = ProposeFromWortRegister(t.ctx.RegistersFolder, day("05/01/2024"));
    EXPECT_EQ(early.startReading, 900); // from last year
    // Numbering starts again each year, so brew 40 of 2023 does not lead to 41, although its final
    // reading does carry over.
    EXPECT_TRUE(early.brewNumber.isEmpty());
}

TEST(BrewEntry, AFinalReadingOfNothingThisYearProposesLastYearsReading)
{
    TestContext t;
    const auto record = [](int n, const char* date, const char* type, int start, int end) {
        return movement(n, date, type, [&](MovementRecord& m) {
            m.NUMDOC = "7";
            m.INIZIO = start;
            m.FINALE = end;
        });
    };
    writeRegister(t.ctx, "2023", "CTT", {record(1, "20/12/2023", "C", 800, 900), record(2, "21/12/2023", "S", 900, 950)});
    // The only record of the year so far has no meter reading.
    writeRegister(t.ctx, "2024", "CTT", {record(1, "10/01/2024", "C", 0, 0), record(2, "20/01/2024", "C", 950, 1200)});
    // The record of 10/01 ends at 0, which counts as no reading, so the search goes back to 2023
    // and finds the 950 of the sanitisation.
    const WortProposal proposal = ProposeFromWortRegister(t.ctx.RegistersFolder, day("15/01/2024"));
    EXPECT_EQ(proposal.startReading, 950);
    EXPECT_EQ(proposal.brewNumber, QStringLiteral("8")); // this year's brew still numbers the next
    // A movement dated on the very day asked for is included, hence the 1200 of 20/01.
    EXPECT_EQ(ProposeFromWortRegister(t.ctx.RegistersFolder, day("20/01/2024")).startReading, 1200);
}

// Registers shared by the stock tests, with figures chosen so that each rule gives a different
// total. The last argument of `unload` is the number of the brew it belongs to.
struct Stock {
    TestContext t;
    Stock()
    {
        writeOpeningMaterials(t.ctx, "2024", {{"MALTO", 100}, {"LUPPOLO", 5}});
        // Brew 4 of 2024 unloaded 40 kg; the brew numbered 4 of 2023 must not count as it.
        writeRegister(t.ctx, "2023", "MPR", {load(1, "01/02/2023", "MALTO", 100), unload(4, "02/02/2023", "MALTO", 30, 4)});
        writeRegister(t.ctx, "2024", "MPR",
                      {load(1, "01/02/2024", "MALTO", 20), unload(2, "05/02/2024", "MALTO", 40, 4),
                       unload(3, "10/02/2024", "MALTO", 50, 9), load(4, "20/02/2024", "MALTO", 1000)});
    }
};

TEST(BrewEntry, StockAtDateWithOpeningStocksAndOwnUnloadsGivenBack)
{
    Stock s;
    const auto plain = StocksAtDate(s.t.ctx.RegistersFolder, day("15/02/2024"), std::nullopt).value();
    // Opening 100, plus 20, minus 40 and 50. The load of 1000 on 20/02 is later than the date
    // asked for.
    EXPECT_DOUBLE_EQ(StockOf(plain, QStringLiteral("MALTO")), 30);
    EXPECT_DOUBLE_EQ(StockOf(plain, QStringLiteral("LUPPOLO")), 5);
    const auto own = StocksAtDate(s.t.ctx.RegistersFolder, day("15/02/2024"), OwnRecord{QStringLiteral("2024"), 4}).value();
    // The 40 kg of the brew being modified are added back: 30 + 40 = 70. Otherwise a brew could
    // not be saved again with the quantity it already uses.
    EXPECT_DOUBLE_EQ(StockOf(own, QStringLiteral("MALTO")), 70);
    // The same number in another year is not the brew being modified.
    const auto other = StocksAtDate(s.t.ctx.RegistersFolder, day("15/02/2024"), OwnRecord{QStringLiteral("2023"), 4}).value();
    EXPECT_DOUBLE_EQ(StockOf(other, QStringLiteral("MALTO")), 30);
    // Summed over the years: 2023 leaves 70, 2024 adds 20 - 40 - 50; the 2023 unload 4 stays.
    const auto years = StocksOverYears(s.t.ctx.RegistersFolder, day("15/02/2024"), OwnRecord{QStringLiteral("2024"), 4});
    // That makes 70 - 70 = 0, and the 40 kg given back bring it to 40. The opening stock of 100
    // plays no part in this sum.
    EXPECT_DOUBLE_EQ(StockOf(years, QStringLiteral("MALTO")), 40);
    // No opening stocks exist for 2025, and that is reported as no result, not as a stock of zero.
    // The sum over the years has no such case.
    EXPECT_FALSE(StocksAtDate(s.t.ctx.RegistersFolder, day("15/02/2025"), std::nullopt).has_value());
}

TEST(BrewEntry, QuantitiesAreCappedByTheStock)
{
    // The fields are name, quantity and stock. The stocks start at 0 here because ApplyStocks
    // fills them in before it cuts the quantities.
    std::vector<MaterialLine> lines{{QStringLiteral("MALTO"), 50, 0}, {QStringLiteral("LUPPOLO"), 2, 0}};
    ApplyStocks(lines, {{QStringLiteral("MALTO"), 30}, {QStringLiteral("LUPPOLO"), 5}});
    EXPECT_DOUBLE_EQ(lines[0].quantity, 30);
    EXPECT_DOUBLE_EQ(lines[1].quantity, 2);
    // A quantity equal to the stock, 30 of 30, is allowed; only more than the stock is reported,
    // by the index of the line.
    EXPECT_FALSE(FirstAboveStock(lines).has_value());
    lines[1].quantity = 5.1;
    EXPECT_EQ(FirstAboveStock(lines), std::optional<std::size_t>(1));
}

TEST(BrewEntry, TheStockCheckIgnoresMaterialsNotUsed)
{
    // A material overdrawn by earlier movements is no fault of a brew that does not use it.
    std::vector<MaterialLine> lines{{QStringLiteral("MALTO"), 0, -3}, {QStringLiteral("LUPPOLO"), 2, 5}};
    EXPECT_FALSE(FirstAboveStock(lines).has_value());
    lines[0].quantity = 0.5;
    EXPECT_EQ(FirstAboveStock(lines), std::optional<std::size_t>(0));
}

TEST(BrewEntry, TheStockAtADateCountsThatDaysOwnMovements)
{
    Stock s;
    // 05/02/2024: brew 4's unload of 40 kg; 20/02/2024: a load of 1.000 kg.
    const auto at = [&](const char* date) {
        return StockOf(StocksAtDate(s.t.ctx.RegistersFolder, day(date), std::nullopt).value(), QStringLiteral("MALTO"));
    };
    // With the opening 100 and the load of 20 there are 120 kg. The unload of 40 leaves 80 on its
    // own day, the 50 of 10/02 leave 30, and the load of 1000 counts from 20/02 itself.
    EXPECT_DOUBLE_EQ(at("04/02/2024"), 120);
    EXPECT_DOUBLE_EQ(at("05/02/2024"), 80);
    EXPECT_DOUBLE_EQ(at("19/02/2024"), 30);
    EXPECT_DOUBLE_EQ(at("20/02/2024"), 1030);
    const auto overYears = [&](const char* date) {
        return StockOf(StocksOverYears(s.t.ctx.RegistersFolder, day(date), std::nullopt), QStringLiteral("MALTO"));
    };
    // Summed over the years, 2023 leaves 100 - 30 = 70 and the load of 20 makes 90; the unload of
    // 05/02 then brings it to 50.
    EXPECT_DOUBLE_EQ(overYears("04/02/2024"), 90);
    EXPECT_DOUBLE_EQ(overYears("05/02/2024"), 50);
}

TEST(BrewEntry, LotOfAnotherBeerAndDuplicate)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "CTT", {movement(1, "10/03/2024", "C", [](MovementRecord& m) {
                      m.NUMDOC = "5";
                      m.TBIRRA = "BIONDA";
                      m.LMOSTO = "L1";
                      m.INIZIO = 100;
                      m.FINALE = 200;
                  })});
    // Differs from the stored brew only in its beer. This makes the lot one of another beer, yet
    // it is still a duplicate, because the beer is not part of that comparison.
    MovementRecord brew = movement(0, "10/03/2024", "C", [](MovementRecord& m) {
        m.NUMDOC = "5";
        m.TBIRRA = "ROSSA";
        m.LMOSTO = "L1";
        m.INIZIO = 100;
        m.FINALE = 200;
    });
    WortScan scan = ScanForBrew(t.ctx.RegistersFolder, brew);
    EXPECT_TRUE(scan.lotOfAnotherBeer);
    EXPECT_TRUE(scan.duplicate);
    brew.LMOSTO = "L2";
    // One unit in the final reading is enough for the brew to be a different one.
    brew.FINALE = 201;
    scan = ScanForBrew(t.ctx.RegistersFolder, brew);
    EXPECT_FALSE(scan.lotOfAnotherBeer);
    EXPECT_FALSE(scan.duplicate);
}

TEST(BrewEntry, SaveWritesTheBrewAndItsUnloadsAndAModificationReplacesThem)
{
    TestContext t;
    writeRegister(t.ctx, "2024", "MPR", {load(1, "01/02/2024", "MALTO", 100)});
    InitMovement(t.ctx.MovEdit);
    t.ctx.MovEdit.DATMOV = day("10/03/2024");
    t.ctx.MovEdit.NUMDOC = "7";
    t.ctx.MovEdit.TBIRRA = "BIONDA";
    // The fields of a line are material, quantity and stock; the last argument tells a
    // modification from a new brew.
    SaveBrew(t.ctx, {{QStringLiteral("MALTO"), 40, 100}, {QStringLiteral("LUPPOLO"), 0, 5}}, false);
    auto wort = readRegister(t.ctx, "2024", "CTT");
    ASSERT_EQ(wort.size(), 1u);
    EXPECT_EQ(wort[0].TIPMOV.str(), "C");
    auto materials = readRegister(t.ctx, "2024", "MPR");
    ASSERT_EQ(materials.size(), 2u); // no unload for a quantity of 0
    // The link is what later finds the unloads of this brew, to give them back or to replace them.
    EXPECT_EQ(materials[1].LinkNumber, wort[0].Number);
    EXPECT_EQ(materials[1].TIPMOV.str(), "S");
    EXPECT_EQ(materials[1].LMOSTO.str(), "VIA");
    EXPECT_EQ(materials[1].ANNOTA.str(), "COTTA N. 7 BIONDA");
    // In a raw-material movement LITRII holds the kilograms.
    EXPECT_DOUBLE_EQ(materials[1].LITRII, 40);

    // A modification needs both copies: MovChosen is the record as stored, which finds the old
    // brew and its unloads, and MovEdit carries the new values.
    t.ctx.MovChosen = wort[0];
    t.ctx.EditExisting = true;
    t.ctx.MovEdit = wort[0];
    t.ctx.MovEdit.DATMOV = day("12/03/2024");
    SaveBrew(t.ctx, {{QStringLiteral("MALTO"), 25, 100}}, true);
    wort = readRegister(t.ctx, "2024", "CTT");
    ASSERT_EQ(wort.size(), 1u);
    EXPECT_EQ(wort[0].DATMOV, day("12/03/2024"));
    materials = readRegister(t.ctx, "2024", "MPR");
    // The load and the new unload. Three records would mean that the old unload of 40 kg had been
    // left behind.
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[1].LinkNumber, wort[0].Number);
    EXPECT_DOUBLE_EQ(materials[1].LITRII, 25);
}

// A save whose unloads cannot all be written (the raw-materials register has room for one more
// record only) changes nothing: no brew stands without its unloads, and a brew being modified stays
// as it was, unloads included. Once there is room the same save lands whole.
TEST(BrewEntry, ABrewAndItsUnloadsLandTogetherOrNotAtAll)
{
    for (const bool modification : {false, true}) {
        TestContext t;
        std::vector<MovementRecord> materials;
        for (int n = 1; n <= 30; ++n) // more than the work file of the grid takes
            materials.push_back(load(n, "01/02/2024", n == 1 ? "MALTO" : n == 2 ? "LUPPOLO" : "ALTRO", 100));
        materials.push_back(unload(31, "10/03/2024", "MALTO", 30, 1));
        writeRegister(t.ctx, "2024", "MPR", materials);
        writeRegister(t.ctx, "2024", "CTT", {movement(1, "10/03/2024", "C", [](MovementRecord& m) {
                          m.NUMDOC = "7";
                          m.TBIRRA = "BIONDA";
                          m.LMOSTO = "L7";
                      })});
        const auto wortPath = t.registers("2024.CTT");
        const auto materialsPath = t.registers("2024.MPR");
        // Whole files are compared, not records, so a partial write or a changed order would show
        // as well.
        const std::string wortBefore = readBytes(wortPath);
        const std::string materialsBefore = readBytes(materialsPath);

        if (modification) {
            t.ctx.MovChosen = MovementFile(wortPath).readAll()[0];
            t.ctx.EditExisting = true;
            t.ctx.MovEdit = t.ctx.MovChosen;
        } else {
            InitMovement(t.ctx.MovEdit);
            t.ctx.MovEdit.NUMDOC = "8";
            t.ctx.MovEdit.TBIRRA = "BIONDA";
            t.ctx.MovEdit.LMOSTO = "L8";
        }
        t.ctx.MovEdit.DATMOV = day("12/03/2024");
        const std::vector<MaterialLine> lines
            = {{QStringLiteral("MALTO"), 40, 100}, {QStringLiteral("LUPPOLO"), 2, 100}, {QStringLiteral("ALTRO"), 1, 100}};
        // The records that stay in the materials register: all 31 for a new brew, 30 for a
        // modification, whose old unload is taken out.
        const std::size_t kept = materials.size() - (modification ? 1 : 0);
        {
            // For a new brew there is room for 32 records where 34 are needed, for a modification
            // 31 where 33 are needed. The limit ends with this block, so the second save finds
            // room again.
            DiskFullAt limit((kept + 1) * MovementRecord::size); // the first unload fits, the second does not
            EXPECT_THROW(SaveBrew(t.ctx, lines, modification), store::IoError) << modification;
        }
        EXPECT_EQ(readBytes(wortPath), wortBefore) << modification;
        EXPECT_EQ(readBytes(materialsPath), materialsBefore) << modification;
        EXPECT_DOUBLE_EQ(t.ctx.MovEdit.DATMOV, day("12/03/2024")) << "the edited brew is kept for another try";

        // Saves from the same context without setting anything again, so the failed attempt must
        // have left the edited brew and the choice of the old one usable.
        SaveBrew(t.ctx, lines, modification);
        const auto wort = readRegister(t.ctx, "2024", "CTT");
        ASSERT_EQ(wort.size(), modification ? 1u : 2u) << modification;
        const MovementRecord& brew = wort.back();
        EXPECT_DOUBLE_EQ(brew.DATMOV, day("12/03/2024")) << modification;
        const auto after = readRegister(t.ctx, "2024", "MPR");
        EXPECT_EQ(after.size(), kept + 3) << modification;
        // Counts only unloads linked to the brew just saved. In a modification the old unload of
        // 30 kg would make it four.
        EXPECT_EQ(std::count_if(after.begin(), after.end(), [&](const MovementRecord& m) { return m.LinkNumber == brew.Number; }),
                  3)
            << modification;
    }
}

// ---- The screen ----------------------------------------------------------------------------------

struct Screen {
    // Declared before the screen, which works on its context: members are destroyed in reverse
    // order, so the screen goes first.
    TestContext t;
    std::unique_ptr<TFPRODUZIONE> screen;
    // Kept apart from construction, so that a test can write the registers and choose the record
    // to modify before the screen reads them.
    void open()
    {
        screen = std::make_unique<TFPRODUZIONE>(t.ctx);
        screen->show();
        // The tests depend on keyboard focus, which needs an active window, and the pending events
        // must be handled before fields can be used.
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
    }
};

TEST(BrewScreen, ModificationGivesBackItsOwnUnloads)
{
    Screen s;
    writeBeerTypes(s.t.ctx, {{1, "BIONDA", 80, 12, {{"MALTO", 50}}}});
    writeRegister(s.t.ctx, "2024", "CTT", {movement(3, "10/03/2024", "C", [](MovementRecord& m) {
                      m.TBIRRA = "BIONDA";
                      m.NUMDOC = "1";
                  })});
    writeRegister(s.t.ctx, "2023", "MPR", {unload(3, "01/03/2023", "MALTO", 7, 3)});
    writeRegister(s.t.ctx, "2024", "MPR", {load(1, "01/02/2024", "MALTO", 50), unload(2, "10/03/2024", "MALTO", 40, 3)});
    // 2023 ends with -7 kg: the unload of the 2023 brew numbered 3 is not given back.
    s.t.ctx.EditExisting = true;
    s.t.ctx.MovChosen = readRegister(s.t.ctx, "2024", "CTT")[0];
    s.open();
    ASSERT_EQ(s.screen->lines().size(), 1u);
    // Summed over the years: -7 + 50 - 40, plus the 40 given back, makes 43. Giving back the 2023
    // unload as well would make 50.
    EXPECT_DOUBLE_EQ(s.screen->lines()[0].stock, 43);
    // Taken from the unload on record, not from the 50 kg of the recipe.
    EXPECT_DOUBLE_EQ(s.screen->lines()[0].quantity, 40);
}

TEST(BrewScreen, MissingOpeningStockSendsToTheOpeningStocksWithNothingWritten)
{
    Screen s;
    writeBeerTypes(s.t.ctx, {{1, "BIONDA", 80, 12, {{"MALTO", 50}}}});
    s.open();
    s.screen->TBIRRA->setFocus();
    s.screen->TBIRRA->setText(QStringLiteral("BIONDA"));
    s.screen->TBIRRAExit(); // nothing typed yet: no check
    EXPECT_TRUE(s.t.screens.shown.isEmpty());
    // A real key event is needed to mark the screen as used; the setText above does not count as
    // typing.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
    QApplication::sendEvent(s.screen->ANNOTA, &key);
    s.screen->TBIRRAExit();
    EXPECT_EQ(s.t.prompt.messages(), QStringList{kNoOpeningStock});
    EXPECT_EQ(s.t.screens.shown, QStringList{QStringLiteral("TFGIACENZE")});
    // The screen closes itself after sending the user on, so no half-entered brew stays open.
    EXPECT_FALSE(s.screen->isVisible());
    EXPECT_TRUE(readRegister(s.t.ctx, "2024", "MPR").empty());
}

TEST(BrewScreen, ConfirmRefusesAQuantityAboveTheStockAtTheDateSaved)
{
    Screen s;
    writeBeerTypes(s.t.ctx, {{1, "BIONDA", 80, 12, {{"MALTO", 50}}}});
    // An empty list still counts as opening stocks for 2024. Without this call the beer type would
    // send the user away, as in the test before.
    writeOpeningMaterials(s.t.ctx, "2024", {});
    writeRegister(s.t.ctx, "2024", "MPR", {load(1, "01/02/2024", "MALTO", 10), load(2, "10/03/2024", "MALTO", 40)});
    s.open();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
    QApplication::sendEvent(s.screen->ANNOTA, &key);
    s.screen->DATPRE->setText(QStringLiteral("01/03/2024"));
    s.screen->DATMOV->setText(QStringLiteral("14/03/2024"));
    s.screen->TBIRRA->setText(QStringLiteral("BIONDA"));
    s.screen->TBIRRAExit();
    ASSERT_EQ(s.screen->lines().size(), 1u);
    // At 14/03 both loads count, 10 + 40, which just covers the 50 kg of the recipe.
    EXPECT_DOUBLE_EQ(s.screen->lines()[0].quantity, 50);
    // The figures agree with one another, 1100 - 100 = 1000 litres as announced, so no other
    // warning can mix with the one for the stock.
    s.screen->INIZIO->setText(QStringLiteral("100"));
    s.screen->FINALE->setText(QStringLiteral("1100"));
    s.screen->LITRII->setText(QStringLiteral("1000"));
    s.screen->LITPRE->setText(QStringLiteral("1000"));
    s.screen->GRAREA->setText(QStringLiteral("12"));
    s.screen->LMOSTO->setText(QStringLiteral("L1"));
    s.screen->NUMDOC->setText(QStringLiteral("1"));
    // The date moved before the second load: 10 kg only.
    s.screen->DATMOV->setText(QStringLiteral("05/03/2024"));
    s.t.prompt.clear();
    s.screen->BCONF->click();
    EXPECT_EQ(s.t.prompt.messages(), QStringList{kAboveStock});
    EXPECT_TRUE(readRegister(s.t.ctx, "2024", "CTT").empty());
    // The focus sent to the grid takes the stock at the new date: the quantity is cut to it.
    EXPECT_DOUBLE_EQ(s.screen->lines()[0].quantity, 10);
    // Back at the date with the stock, the brew is saved with its unload.
    s.screen->DATMOV->setText(QStringLiteral("14/03/2024"));
    s.t.prompt.clear();
    s.screen->BCONF->click();
    EXPECT_TRUE(s.t.prompt.messages().isEmpty()) << s.t.prompt.messages().join(u'|').toStdString();
    ASSERT_EQ(readRegister(s.t.ctx, "2024", "CTT").size(), 1u);
    const auto materials = readRegister(s.t.ctx, "2024", "MPR");
    ASSERT_EQ(materials.size(), 3u);
    // The quantity cut to 10 stays so, although 50 kg are available again at this date. The unload
    // comes after the two loads, hence the index 2.
    EXPECT_DOUBLE_EQ(materials[2].LITRII, 10);
}

} // namespace
