/*
 * Runs the registration of the brewhouse controller's rows and checks what it leaves behind. A
 * test writes beer types, registers and the year's rows to disk, calls RegisterPlcBrews through
 * registerYear, then compares the log lines and the re-read registers. A row can give a brew with
 * its raw-material unloads and a sanitisation, each with its stretch of the litre counter. Since
 * the registers on disk are the record of what is done, several tests run twice on one context to
 * check that work is completed but not repeated.
 */
#include "plant/PlcBrews.h"

#include "movements/BrewEntry.h"
#include "plant/MachineDataFiles.h"
#include "store/RecordFile.h"
#include "store/IoError.h"
#include "support/DiskFull.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

using namespace store;
using namespace testing_support;

namespace {

// The line that closes the log block of each row that had something to report.
const QString kRule = QString(69, u'-');

// A brew of the brewhouse as the import files it.
MovementRecord plcRow(const char* number, const char* date, double wort, double water, int start, int end,
                      const char* recipe = "BIONDA", int plcNumber = 77)
{
    // In such a row LITPRE is the water and DATPRE repeats the brew's date, while in the wort
    // register the same fields hold the planned litres and date. The counter range covers wort and
    // water together: 1000 to 2500 for 1200 and 300 litres.
    return movement(0, date, "C", [&](MovementRecord& m) {
        m.NUMCTT = plcNumber;
        m.TBIRRA = recipe;
        m.LITRII = wort;
        m.LITPRE = water;
        m.DATPRE = day(date);
        m.INIZIO = start;
        m.FINALE = end;
        m.LMOSTO = "L24";
        m.NUMDOC = number;
    });
}

// The litres are taken from the two readings, so a movement cannot disagree with its own counter
// range.
MovementRecord wortMovement(int number, const char* date, const char* type, int start, int end, const char* brewNumber = "1")
{
    return movement(number, date, type, [&](MovementRecord& m) {
        m.NUMDOC = brewNumber;
        m.INIZIO = start;
        m.FINALE = end;
        m.LITRII = end - start;
    });
}

MovementRecord advance(int number, const char* productionDate, const char* beer, double litres, double plato)
{
    // Number and NUMCTT get the same value, so a brew finds its communication by either.
    return movement(number, productionDate, "P", [&](MovementRecord& m) {
        m.NUMCTT = number;
        m.TBIRRA = beer;
        m.LITPRE = litres;
        m.GRAPRE = plato;
    });
}

// Replaces the year's file of brewhouse results, which is where the registration looks for its
// rows.
void writeRows(const TestContext& t, int year, const std::vector<MovementRecord>& rows)
{
    MovementFile(plant::MachineDataPath(t.ctx, year, plant::BrewhouseResultExt)).writeAll(rows);
}

// What one run did: its log lines and how often it called the two follow-up jobs.
struct Outcome {
    QStringList log;
    int lotRebuilds = 0;
    int preventiveExports = 0;
};

Outcome registerYear(TestContext& t, int year = 2024)
{
    // The hooks stay in the context after this function returns, so they share ownership of the
    // outcome; a reference to a local would dangle. A new outcome and new hooks are made at each
    // call, so the counts belong to that run alone.
    auto run = std::make_shared<Outcome>();
    t.ctx.Plant.BuildLotAvailability = [run](store::Context&) { ++run->lotRebuilds; };
    t.ctx.Plant.ExportPendingPreventive = [run](store::Context&) { ++run->preventiveExports; };
    plant::RegisterPlcBrews(t.ctx, year, [run](const QString& line) { run->log << line; });
    return *run;
}

// What a run that registered nothing and had nothing to report says.
QString nothingNew(int year)
{
    return QStringLiteral("Nessun dato nuovo da protocollare per l'anno %1").arg(year);
}
// For a year without any rows, as opposed to nothingNew, where rows exist but are all registered
// already.
QString nothingReceived(int year)
{
    return QStringLiteral("Nessun dato ricevuto dal PLC per l'anno %1: niente da protocollare").arg(year);
}

QStringList framed(const QStringList& lines)
{
    return QStringList{QStringLiteral("Elaborazione in corso...")} + lines
        + QStringList{QStringLiteral("Elaborazione TERMINATA")};
}

// Beer BIONDA (12 degrees, yield 80) uses 12 kg of malt and 2 kg of hops; 50 kg of malt and 5 of
// hops in stock, partly loaded last year. Last year's wort register ends at 1000.
void standardFixture(TestContext& t)
{
    // The yeast has quantity 0 and must give no unload, so a complete brew makes two and not
    // three.
    writeBeerTypes(t.ctx, {{1, "BIONDA", 80, 12, {{"MALTO", 12}, {"LUPPOLO", 2}, {"LIEVITO", 0}}}});
    writeRegister(t.ctx, "2023", "MPR", {load(1, "10/12/2023", "MALTO", 30)});
    writeRegister(t.ctx, "2024", "MPR", {load(1, "10/01/2024", "MALTO", 20), load(2, "10/01/2024", "LUPPOLO", 5)});
    // Ending at 1000 lets a first brew of 2024 that starts at 1000 pass without a continuity
    // warning.
    writeRegister(t.ctx, "2023", "CTT", {wortMovement(1, "20/12/2023", "C", 500, 1000, "40")});
    // The planned 1300 litres and 12.5 degrees differ on purpose from the 1200 litres brewed and
    // the recipe's 12, so a check shows which source a field came from.
    writeRegister(t.ctx, "2024", "PRV", {advance(5, "14/03/2024", "BIONDA", 1300, 12.5)});
}

// Two separate answers are checked. A range is compatible when it shares no stretch with a
// registered one, and meeting at an end point is allowed. The warning is missing just when the
// range starts where the movement ended.
TEST(PlcBrews, CounterCheck)
{
    // One movement of the year from 1000 to 2000.
    const std::vector<MovementRecord> year = {wortMovement(1, "01/03/2024", "C", 1000, 2000)};
    const struct {
        int start, end;
        bool compatible;
        bool warning;
    } cases[] = {
        {2000, 2500, true, false}, // continues from the movement
        {500, 1000, true, true},   // touches it from below
        {2500, 3000, true, true},  // apart, and continuing nothing
        {1000, 1500, false, true},  // same start
        {500, 2000, false, true},  // same end
        {500, 2500, false, true},  // around it
        {500, 1500, false, true},  // over its start
        {1500, 2500, false, true}, // over its end
        {1200, 1800, false, true}, // inside it
        {1000, 2000, false, true},  // the same range
    };
    for (const auto& c : cases) {
        // No movements of last year are given, so the result depends on this year's single
        // movement.
        const plant::CounterCheck check = plant::CheckCounter(year, {}, c.start, c.end);
        EXPECT_EQ(check.compatible, c.compatible) << c.start << "-" << c.end;
        EXPECT_EQ(check.continuityWarning, c.warning) << c.start << "-" << c.end;
    }
}

TEST(PlcBrews, CounterContinuityAtTheStartOfAYear)
{
    // The last movement ends at 800, below the 900 reached before it. That separates the last
    // reading from the highest one: starting at 800 continues the register, starting at 900 does
    // not.
    const std::vector<MovementRecord> lastYear = {wortMovement(1, "10/12/2023", "C", 500, 900),
                                                  wortMovement(2, "20/12/2023", "S", 900, 800)};
    const struct {
        const char* name;
        std::vector<MovementRecord> lastYear;
        int start;
        bool warning;
    } cases[] = {
        {"first reading of all", {}, 1234, false},
        {"continues from last year's last movement", lastYear, 800, false},
        {"from last year's highest reading, not its last", lastYear, 900, true},
        {"a gap after last year", lastYear, 1000, true},
    };
    // With no movement in the current year the check turns to last year's, and with none there
    // either a first reading of 1234 has nothing to continue and gives no warning.
    for (const auto& c : cases)
        EXPECT_EQ(plant::CheckCounter({}, c.lastYear, c.start, c.start + 100).continuityWarning, c.warning) << c.name;
}

TEST(PlcBrews, ARowGivesABrewWithItsUnloadsAndASanitisation)
{
    TestContext t;
    standardFixture(t);
    // Allows the two follow-up jobs. Both are expected once for the run, not once for each
    // movement registered.
    t.ctx.Installation.PackagingPlc = true;
    t.ctx.Installation.BrewhousePlc = true;
    // The counter range is split by litres: wort from 1000 to 2200 for the brew, then water from
    // 2200 to 2500 for the sanitisation.
    writeRows(t, 2024, {plcRow("5", "15/03/2024", 1200, 300, 1000, 2500)});

    const Outcome run = registerYear(t);

    EXPECT_EQ(run.log, framed({QStringLiteral("OK 15/03/2024 Cotta: 5 lt. 1.200 da 1000 a 2200 BIONDA"),
                               QStringLiteral("OK 15/03/2024 Sanificazione lt. 300 da 2200 a 2500"), kRule}));
    EXPECT_EQ(run.lotRebuilds, 1);
    EXPECT_EQ(run.preventiveExports, 1);
    const auto wort = readRegister(t.ctx, "2024", "CTT");
    ASSERT_EQ(wort.size(), 2u);
    const MovementRecord& brew = wort[0];
    EXPECT_EQ(brew.TIPMOV.toQString(), QStringLiteral("C"));
    EXPECT_EQ(brew.Number, 1);
    EXPECT_EQ(brew.NUMCTT, 77);
    EXPECT_EQ(brew.NUMDOC.toQString(), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(brew.DATMOV, day("15/03/2024"));
    EXPECT_EQ(brew.TBIRRA.toQString(), QStringLiteral("BIONDA"));
    EXPECT_DOUBLE_EQ(brew.LITRII, 1200);
    EXPECT_EQ(brew.INIZIO, 1000);
    EXPECT_EQ(brew.FINALE, 2200);
    EXPECT_EQ(brew.LMOSTO.toQString(), QStringLiteral("L24"));
    // From advance communication 5.
    EXPECT_DOUBLE_EQ(brew.DATPRE, day("14/03/2024"));
    // The planned litres of the communication, not the 1200 brewed.
    EXPECT_DOUBLE_EQ(brew.LITPRE, 1300);
    EXPECT_DOUBLE_EQ(brew.GRAPRE, 12.5);
    // From the recipe.
    EXPECT_DOUBLE_EQ(brew.GRAREA, 12);
    // The yield, 80, goes to RESPRE beside the recipe's 12 degrees in GRAREA.
    EXPECT_DOUBLE_EQ(brew.RESPRE, 80);
    EXPECT_EQ(brew.ANNOTA.toQString(), QString());

    const MovementRecord& sanitisation = wort[1];
    EXPECT_EQ(sanitisation.TIPMOV.toQString(), QStringLiteral("S"));
    EXPECT_EQ(sanitisation.NUMCTT, 5); // the brew number, as the row has just given a brew
    EXPECT_EQ(sanitisation.NUMDOC.toQString(), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(sanitisation.LITRII, 300);
    EXPECT_EQ(sanitisation.INIZIO, 2200);
    EXPECT_EQ(sanitisation.FINALE, 2500);

    const auto materials = readRegister(t.ctx, "2024", "MPR");
    // The two loads already there plus one unload each for malt and hops.
    ASSERT_EQ(materials.size(), 4u);
    const struct {
        const char* material;
        double quantity;
    } unloads[] = {{"MALTO", 12}, {"LUPPOLO", 2}};
    // The unloads follow the recipe's order and take its quantities as they are. LinkNumber
    // carries the brew's register number and ties each unload to it, while NUMDOC holds the
    // controller's brew number.
    for (std::size_t i = 0; i < 2; ++i) {
        const MovementRecord& u = materials[2 + i];
        EXPECT_EQ(u.TIPMOV.toQString(), QStringLiteral("S"));
        EXPECT_EQ(u.LinkNumber, brew.Number);
        EXPECT_EQ(u.TBIRRA.toQString(), QString::fromLatin1(unloads[i].material));
        EXPECT_DOUBLE_EQ(u.LITRII, unloads[i].quantity);
        EXPECT_DOUBLE_EQ(u.DATPRE, day("15/03/2024"));
        EXPECT_EQ(u.NUMDOC.toQString(), QStringLiteral("5"));
        EXPECT_EQ(u.LMOSTO.toQString(), QStringLiteral("VIA"));
        EXPECT_EQ(u.ANNOTA.toQString(), QStringLiteral("COTTA N. 5 BIONDA"));
    }
    // The recipe's work file is left in the temp folder with the same two materials; the yeast at
    // 0 is not in it.
    EXPECT_EQ(movements::ReadBrewWork(t.ctx.TempFolder).size(), 2u);
}

// A shortage does not stop the brew. It is registered with a warning, and each unload is limited
// to the stock at the brew's date, so the registration takes no material below zero.
TEST(PlcBrews, StockBelowTheRecipeCutsTheUnload)
{
    TestContext t;
    standardFixture(t);
    // 10 kg of malt left; hops below zero.
    writeRegister(t.ctx, "2024", "MPR",
                  {unload(1, "10/01/2024", "MALTO", 20), load(2, "10/01/2024", "LUPPOLO", 1),
                   unload(3, "11/01/2024", "LUPPOLO", 3),
                   // after the brew's date: not counted
                   load(4, "16/03/2024", "LUPPOLO", 10)});
    // Malt: 30 from last year less 20 leaves 10, under the 12 needed, so 10 is unloaded. Hops: 1
    // less 3 is -2, so there is no hops unload at all. The year's 4 movements become 5.
    writeRows(t, 2024, {plcRow("5", "15/03/2024", 1200, 0, 1000, 2200)});

    const Outcome run = registerYear(t);

    EXPECT_EQ(run.log, framed({QStringLiteral("??? 15/03/2024 Cotta: 5 lt. 1.200 da 1000 a 2200 BIONDA"),
                               QStringLiteral("        *** MALTO quantità insufficiente"),
                               QStringLiteral("        *** LUPPOLO quantità insufficiente"), kRule}));
    EXPECT_EQ(run.lotRebuilds, 0); // no packaging-line controller
    const auto materials = readRegister(t.ctx, "2024", "MPR");
    ASSERT_EQ(materials.size(), 5u);
    EXPECT_EQ(materials[3].TBIRRA.toQString(), QStringLiteral("MALTO"));
    // Cut from the recipe's 12 to what was left.
    EXPECT_DOUBLE_EQ(materials[3].LITRII, 10);
    EXPECT_EQ(materials[3].LinkNumber, 1);
    EXPECT_EQ(readRegister(t.ctx, "2024", "CTT").size(), 1u);
}

TEST(PlcBrews, WarningsOfTheAdvanceCommunicationAndTheRecipe)
{
    // Each case gives a brew with something unusual in its number or recipe, the warnings expected
    // and the values that take the place of what could not be found.
    const struct {
        const char* name;
        const char* number;
        const char* recipe;
        QStringList warnings;
        double plannedDate, plannedLitres, expectedPlato, plato, yield;
        std::size_t unloads;
    } cases[] = {
        {"no communication numbered so", "6", "BIONDA",
         {QStringLiteral("        *** manca la comunicazione preventiva")}, day("14/03/2024"), 1200, 12, 12, 80, 2},
        {"the communication names another beer", "5", "ROSSA",
         {QStringLiteral("        *** la ricetta del PLC è diversa da quella preventivata"),
          QStringLiteral("        *** la ricetta non è in archivio")},
         day("14/03/2024"), 1300, 12.5, 0, 0, 0},
        {"a brew number with letters reads as its digits", "N.5", "BIONDA", {}, day("14/03/2024"), 1300, 12.5, 12, 80, 2},
    };
    // Without a communication, the planned litres fall back to the 1200 brewed, the expected
    // degrees to the recipe's 12, and the planned date comes out one day before the brew. An
    // unknown recipe leaves degrees and yield at 0 and makes no unloads, but the communication's
    // values are still used. "N.5" finds communication 5 and keeps its own text in the log.
    for (const auto& c : cases) {
        TestContext t;
        standardFixture(t);
        writeRows(t, 2024, {plcRow(c.number, "15/03/2024", 1200, 0, 1000, 2200, c.recipe)});
        const Outcome run = registerYear(t);
        const QString summary = QStringLiteral("15/03/2024 Cotta: ") + QString::fromLatin1(c.number)
            + QStringLiteral(" lt. 1.200 da 1000 a 2200 ") + QString::fromLatin1(c.recipe);
        const QStringList expected = c.warnings.isEmpty()
            ? QStringList{QStringLiteral("OK ") + summary, kRule}
            : QStringList{QStringLiteral("??? ") + summary} + c.warnings + QStringList{kRule};
        EXPECT_EQ(run.log, framed(expected)) << c.name;
        const auto wort = readRegister(t.ctx, "2024", "CTT");
        ASSERT_EQ(wort.size(), 1u) << c.name;
        EXPECT_EQ(wort[0].TBIRRA.toQString(), QString::fromLatin1(c.recipe)) << c.name;
        EXPECT_DOUBLE_EQ(wort[0].DATPRE, c.plannedDate) << c.name;
        EXPECT_DOUBLE_EQ(wort[0].LITPRE, c.plannedLitres) << c.name;
        EXPECT_DOUBLE_EQ(wort[0].GRAPRE, c.expectedPlato) << c.name;
        EXPECT_DOUBLE_EQ(wort[0].GRAREA, c.plato) << c.name;
        EXPECT_DOUBLE_EQ(wort[0].RESPRE, c.yield) << c.name;
        // 2 is the number of loads the fixture puts in this year's register.
        EXPECT_EQ(readRegister(t.ctx, "2024", "MPR").size(), 2u + c.unloads) << c.name;
    }
}

// A clash holds back that row alone, brew and sanitisation both, and the run goes on to the next
// one.
TEST(PlcBrews, ARowWhoseCounterClashesStaysPending)
{
    TestContext t;
    standardFixture(t);
    writeRegister(t.ctx, "2024", "CTT", {wortMovement(1, "01/03/2024", "C", 1000, 3000, "4")});
    writeRows(t, 2024, {plcRow("5", "15/03/2024", 1200, 300, 1500, 3000), plcRow("6", "16/03/2024", 500, 0, 3000, 3500)});

    const Outcome run = registerYear(t);

    EXPECT_EQ(run.log,
              framed({QStringLiteral("??? 15/03/2024 Cotta: 5 lt. 1.200 da 1500 a 3000 BIONDA"),
                      QStringLiteral("        *** verificare la continuità del contalitri nel registro"),
                      QStringLiteral("DATI DEL CONTALITRI INCOMPATIBILI 15/03/2024 Cotta: 5 lt. 1.200 da 1500 a 3000 BIONDA"),
                      kRule, QStringLiteral("??? 16/03/2024 Cotta: 6 lt. 500 da 3000 a 3500 BIONDA"),
                      QStringLiteral("        *** manca la comunicazione preventiva"), kRule}));
    const auto wort = readRegister(t.ctx, "2024", "CTT");
    // The movement that was there before plus brew 6; nothing of row 5.
    ASSERT_EQ(wort.size(), 2u);
    EXPECT_EQ(wort[1].NUMDOC.toQString(), QStringLiteral("6"));
}

TEST(PlcBrews, AnInterruptedRunIsCompletedAndReRunsAddNothing)
{
    TestContext t;
    standardFixture(t);
    // Row 6 has no wort, just water, so it gives a sanitisation and no brew. The full run
    // therefore leaves three wort movements: a brew and two sanitisations.
    writeRows(t, 2024, {plcRow("5", "15/03/2024", 1200, 300, 1000, 2500), plcRow("6", "16/03/2024", 0, 200, 2500, 2700)});
    // An earlier run stopped after the brew of row 5 and its unloads.
    registerYear(t);
    const auto wortBefore = readRegister(t.ctx, "2024", "CTT");
    ASSERT_EQ(wortBefore.size(), 3u);
    // Puts back just the brew of row 5, leaving the raw-materials register as it is, so the
    // unloads are in place while both sanitisations are missing.
    MovementRecord brew = wortBefore[0];
    PadMovement(brew);
    writeRegister(t.ctx, "2024", "CTT", {brew});
    ASSERT_EQ(wortBefore[0].TIPMOV.toQString(), QStringLiteral("C"));

    // The brew is recognised as registered and gives no log line, but its row is still examined
    // for the missing sanitisation. That one starts at 2200, after the brew's 1200 litres, and not
    // at the row's own 1000.
    Outcome run = registerYear(t);
    EXPECT_EQ(run.log, framed({QStringLiteral("OK 15/03/2024 Sanificazione lt. 300 da 2200 a 2500"), kRule,
                               QStringLiteral("OK 16/03/2024 Sanificazione lt. 200 da 2500 a 2700"), kRule}));
    const auto wort = readRegister(t.ctx, "2024", "CTT");
    ASSERT_EQ(wort.size(), 3u);
    EXPECT_EQ(wort[1].TIPMOV.toQString(), QStringLiteral("S"));
    EXPECT_EQ(wort[1].NUMCTT, 77); // no brew from the row in this run: the controller's number
    EXPECT_EQ(wort[1].INIZIO, 2200);
    EXPECT_EQ(readRegister(t.ctx, "2024", "MPR").size(), 4u); // the unloads are not made again

    // With both parts of each row in the register there is nothing left to do, and the log says so
    // instead of staying empty.
    run = registerYear(t);
    EXPECT_EQ(run.log, framed({nothingNew(2024)}));
    EXPECT_EQ(readRegister(t.ctx, "2024", "CTT").size(), 3u);
    EXPECT_EQ(readRegister(t.ctx, "2024", "MPR").size(), 4u);
}

// A brew whose second unload cannot be written (the raw-materials register has room for one more
// record only) is not registered at all, so that the next run registers it whole.
TEST(PlcBrews, ABrewWhoseUnloadFailsIsRegisteredWholeByTheNextRun)
{
    TestContext t;
    standardFixture(t);
    std::vector<MovementRecord> materials = {load(1, "10/01/2024", "MALTO", 20), load(2, "10/01/2024", "LUPPOLO", 5)};
    for (int n = 3; n <= 30; ++n) // more than the recipe's work file takes
        materials.push_back(load(n, "11/01/2024", "ALTRO", 1));
    writeRegister(t.ctx, "2024", "MPR", materials);
    writeRows(t, 2024, {plcRow("5", "15/03/2024", 1200, 0, 1000, 2200)});
    {
        // The limit is 31 records for a register of 30. The malt unload fits and the hops unload
        // does not, so the failure comes halfway through the brew. The braces end the limit before
        // the second run, which needs the space.
        DiskFullAt limit((materials.size() + 1) * MovementRecord::size);
        EXPECT_THROW(registerYear(t), store::IoError);
    }
    // The brew is absent and the malt unload already written has been taken out again. If the brew
    // had stayed, the next run would take it as done and the hops would not be unloaded.
    EXPECT_TRUE(readRegister(t.ctx, "2024", "CTT").empty());
    EXPECT_EQ(readRegister(t.ctx, "2024", "MPR").size(), materials.size());

    const Outcome run = registerYear(t);
    EXPECT_EQ(run.log, framed({QStringLiteral("OK 15/03/2024 Cotta: 5 lt. 1.200 da 1000 a 2200 BIONDA"), kRule}));
    const auto wort = readRegister(t.ctx, "2024", "CTT");
    ASSERT_EQ(wort.size(), 1u);
    const auto after = readRegister(t.ctx, "2024", "MPR");
    // Exactly two more than before the failure, so no unload of the first attempt was left to be
    // counted twice.
    ASSERT_EQ(after.size(), materials.size() + 2);
    // Both unloads point to the brew of the second run.
    for (std::size_t i = materials.size(); i < after.size(); ++i)
        EXPECT_EQ(after[i].LinkNumber, wort[0].Number);
    EXPECT_EQ(after[materials.size()].TBIRRA.toQString(), QStringLiteral("MALTO"));
    EXPECT_EQ(after[materials.size() + 1].TBIRRA.toQString(), QStringLiteral("LUPPOLO"));
}

// Both controllers are switched on, so the jobs are held back by the lack of rows and not by the
// installation's settings.
TEST(PlcBrews, AYearWithoutRowsRunsNoExport)
{
    TestContext t;
    t.ctx.Installation.PackagingPlc = true;
    t.ctx.Installation.BrewhousePlc = true;
    const Outcome run = registerYear(t);
    EXPECT_EQ(run.log, framed({nothingReceived(2024)}));
    EXPECT_EQ(run.lotRebuilds + run.preventiveExports, 0);
}

} // namespace
