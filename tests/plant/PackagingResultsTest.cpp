/*
 * Runs the registration of packaging results against files in a test folder and checks both what
 * it reports and what it files. A test prepares brews, stocks and excise rates, writes the
 * packaging line's results or has the import read them from a CSV, then calls registerYear and
 * reads the CND register back. State passes from one run to the next through those files, so a
 * second run sees what the first one registered. The log is compared as exact text, so a change of
 * wording or line order fails here too.
 */
#include "plant/PackagingResults.h"

#include "movements/Packaging.h"
#include "plant/MachineDataFiles.h"
#include "plant/PlantFiles.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QStringList>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace store;
using namespace testing_support;

namespace {

// A result of the packaging line as the import files it: `containers` made of `volume` litres.
MovementRecord result(const char* order, const char* date, const char* lot, int containers, double volume)
{
    // The number, beer, note and ordered quantity set here must not reach the register as they
    // stand: AResultBecomesAPackagingOfItsLot expects number 1, the lot's beer, an empty note and
    // NUMCTT 1.
    return movement(0, date, "C", [&](MovementRecord& m) {
        m.NUMDOC = order;
        m.NUMCTT = containers + 10;  // ordered
        m.FINALE = containers;       // made
        m.FlowNumber = 7;            // rejected
        m.FlowDate = day(date) - 1;  // start of the order
        m.LITPRE = volume;
        m.TBIRRA = "RICETTA DEL PLC";
        m.ANNOTA = "LOTTO FINITO";
        m.LMOSTO = lot;
        m.INIZIO = 1; // cans
        // Litres of the whole result: 600 containers of 0.33 give 198.
        m.RESPRE = containers * volume;
    });
}

// A brew brings litres x degrees / 100 hectolitre-degrees to its lot: 100 litres at 12 degrees
// bring 12. With number -100 and the GMS register the same record stands for opening wort stock.
MovementRecord brew(int number, const char* date, const char* lot, double litres, double plato, const char* beer = "BIONDA")
{
    return movement(number, date, "C", [&](MovementRecord& m) {
        m.LMOSTO = lot;
        m.TBIRRA = beer;
        m.LITRII = litres;
        m.GRAREA = plato;
    });
}

// The year only chooses the file; the records may carry dates of another year, which the
// damaged-register test uses to put a 2025 result among those of 2024.
void writeResults(const TestContext& t, int year, const std::vector<MovementRecord>& records)
{
    MovementFile(plant::MachineDataPath(t.ctx, year, plant::PackagingResultExt)).writeAll(records);
}

struct Outcome {
    QStringList log;
    int lotRebuilds = 0;
};

// Replaces the lot rebuild with a counter, so no lot list is written and a rebuild shows only as a
// number. Each call starts from an empty log and zero. If the registration throws, no Outcome
// comes back and a test can check only the files.
Outcome registerYear(TestContext& t, int year = 2024)
{
    Outcome run;
    t.ctx.Plant.BuildLotAvailability = [&run](store::Context&) { ++run.lotRebuilds; };
    plant::RegisterPackagingResults(t.ctx, year, [&run](const QString& line) { run.log << line; });
    return run;
}

// What a run that registered nothing and had nothing to report says.
QString nothingNew(int year)
{
    return QStringLiteral("Nessun dato nuovo da protocollare per l'anno %1").arg(year);
}
// Said when the year has no results at all, whereas nothingNew means that results exist but none
// is left to register or report.
QString nothingReceived(int year)
{
    return QStringLiteral("Nessun dato ricevuto dal PLC per l'anno %1: niente da protocollare").arg(year);
}

// Adds one line before and two after, so a run with a single message logs four lines and the
// message is at index 1.
QStringList framed(const QStringList& lines)
{
    return QStringList{QStringLiteral("Elaborazione in corso...")} + lines
        + QStringList{QString(69, u'-'), QStringLiteral("Elaborazione TERMINATA")};
}

// Two brews of the lot average 12.5 degrees Plato; rates 2.99 in force from 2023.
TestContext& standardFixture(TestContext& t)
{
    // Regime A makes excise due, so a rate must be in force at the date of the result. The two
    // brews bring 12 + 13 = 25 hectolitre-degrees in 200 litres, and their different beer names
    // show which brew names the packaging.
    t.ctx.CompanyData.TIPOIN = "A";
    writeExciseRates(t.ctx, {{"01/01/2023", 2.99}});
    writeRegister(t.ctx, "2024", "CTT",
                  {brew(1, "01/03/2024", "L1", 100, 12, "BIONDA"), brew(2, "02/03/2024", "L1", 100, 13, "BIONDA CHIARA")});
    return t;
}

TEST(PackagingResults, AResultBecomesAPackagingOfItsLot)
{
    TestContext t;
    standardFixture(t);
    writeResults(t, 2024, {result("ORD1", "10/03/2024", "L1", 600, 0.33)});

    const Outcome run = registerYear(t);

    EXPECT_EQ(run.log, framed({QStringLiteral("OK 10/03/2024 lotto L1 600 x 0,33 BIONDA CHIARA")}));
    EXPECT_EQ(run.lotRebuilds, 1);
    const auto cnd = readRegister(t.ctx, "2024", "CND");
    ASSERT_EQ(cnd.size(), 1u);
    const MovementRecord& m = cnd[0];
    EXPECT_EQ(m.Number, 1);
    EXPECT_EQ(m.TIPMOV.toQString(), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(m.DATMOV, day("10/03/2024"));
    EXPECT_EQ(m.NUMDOC.toQString(), QStringLiteral("ORD1"));
    // NUMCTT changes meaning on registration: the result carries the 610 containers ordered, the
    // register 1 when excise is due and 0 when it is not, as the next test shows.
    EXPECT_EQ(m.NUMCTT, 1);
    EXPECT_EQ(m.TBIRRA.toQString(), QStringLiteral("BIONDA CHIARA")); // the lot's beer, last brew wins
    EXPECT_DOUBLE_EQ(m.LITPRE, 0.33);
    EXPECT_EQ(m.INIZIO, 1);
    EXPECT_EQ(m.FINALE, 600);
    // No roundings file: litres whole, hectolitre-degrees not.
    EXPECT_DOUBLE_EQ(m.RESPRE, 198);
    EXPECT_DOUBLE_EQ(m.GRAREA, 12.5);
    // 198 litres x 12.5 degrees / 100. Rounded to 25, it would raise the excise below from 74.00
    // to 74.75.
    EXPECT_DOUBLE_EQ(m.LITRII, 24.75);
    EXPECT_DOUBLE_EQ(m.GRAPRE, 2.99);
    EXPECT_DOUBLE_EQ(m.KIWATT, 74.0); // 24.75 x 2.99 = 74.0025, to the cent as the packaging screen has it
    EXPECT_EQ(m.LMOSTO.toQString(), QStringLiteral("L1"));
    EXPECT_EQ(m.ANNOTA.toQString(), QString());
    EXPECT_DOUBLE_EQ(m.FlowDate, day("09/03/2024"));
    EXPECT_DOUBLE_EQ(m.FlowNumber, 7);
}

TEST(PackagingResults, ExciseByTheCompanyRegime)
{
    // Under S the packaging is registered with its hectolitre-degrees but with no rate and no
    // excise. The last two regimes are refused and nothing reaches the register.
    const struct {
        const char* regime;
        bool registered;
        int due;
        double rate;
        double excise;
    } cases[] = {
        {"A", true, 1, 2.99, 74.0},
        {"S", true, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"X", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TestContext t;
        standardFixture(t);
        t.ctx.CompanyData.TIPOIN = c.regime;
        writeResults(t, 2024, {result("ORD1", "10/03/2024", "L1", 600, 0.33)});
        const Outcome run = registerYear(t);
        const auto cnd = readRegister(t.ctx, "2024", "CND");
        ASSERT_EQ(cnd.size(), c.registered ? 1u : 0u) << c.regime;
        if (!c.registered) {
            // Must stop the test here when it fails, because the next line reads run.log[1].
            ASSERT_EQ(run.log.size(), 4) << c.regime;
            EXPECT_TRUE(run.log[1].startsWith(QStringLiteral("*** ERRORE il regime d'accisa"))) << qPrintable(run.log[1]);
            continue;
        }
        EXPECT_EQ(cnd[0].NUMCTT, c.due) << c.regime;
        EXPECT_DOUBLE_EQ(cnd[0].GRAPRE, c.rate) << c.regime;
        EXPECT_DOUBLE_EQ(cnd[0].KIWATT, c.excise) << c.regime;
        EXPECT_DOUBLE_EQ(cnd[0].LITRII, 24.75) << c.regime;
    }
}

// The result needs 198 x 12.5 / 100 = 24.75 hectolitre-degrees of lot L1, and each row changes
// what the lot holds or what was taken from it. Wort counts if it was brewed or carried over no
// later than the date of the result, the same day included. The vectors fill, in order, the
// opening wort stock, the brews, the opening packaged stock and the packaging register.
TEST(PackagingResults, LotCheck)
{
    const QString notFound = QStringLiteral("** ERRORE 10/03/2024 lotto L1 lotto non trovato");
    const QString tooMuch
        = QStringLiteral("*** ERRORE 10/03/2024 lotto L1 i litri risultanti sono superiori a quelli prodotti");
    const QString ok = QStringLiteral("OK 10/03/2024 lotto L1 600 x 0,33 BIONDA");
    const struct {
        const char* name;
        std::vector<MovementRecord> gms, ctt, gcn, cnd;
        QString line;
    } cases[] = {
        {"no brew of the lot", {}, {brew(1, "01/03/2024", "L2", 198, 12.5)}, {}, {}, notFound},
        {"brewed after the result", {}, {brew(1, "11/03/2024", "L1", 198, 12.5)}, {}, {}, notFound},
        {"brewed the same day", {}, {brew(1, "10/03/2024", "L1", 198, 12.5)}, {}, {}, ok},
        {"a brew without litres", {}, {brew(1, "01/03/2024", "L1", 0, 12.5)}, {}, {}, notFound},
        {"exactly what the packaging needs", {}, {brew(1, "01/03/2024", "L1", 198, 12.5)}, {}, {}, ok},
        {"from the opening stock", {brew(-100, "01/01/2024", "L1", 198, 12.5)}, {}, {}, {}, ok},
        {"a little less than needed", {}, {brew(1, "01/03/2024", "L1", 197.9, 12.5)}, {}, {}, tooMuch},
        {"packaged already, even later",
         {},
         {brew(1, "01/03/2024", "L1", 300, 12.5)},
         {},
         {movement(1, "20/03/2024", "C", [](MovementRecord& m) {
             // Refused on hectolitre-degrees, not on litres: 300 x 12.5 / 100 = 37.5, less 13,
             // leaves 24.5 where 24.75 is needed, although 300 - 100 = 200 litres would cover the
             // 198.
             m.LMOSTO = "L1";
             m.NUMDOC = "ALTRO";
             m.RESPRE = 100;
             m.LITRII = 13;
         })},
         tooMuch},
        {"wasted already",
         {},
         {brew(1, "01/03/2024", "L1", 300, 12.5)},
         {},
         {movement(1, "05/03/2024", "Z", [](MovementRecord& m) {
             // A waste counts like a packaging: 37.5 - 13 = 24.5 again falls short of 24.75.
             m.LMOSTO = "L1";
             m.ELITRI = 100;
             m.LITRII = 13;
         })},
         tooMuch},
        {"beer lost racking packaged product takes no wort",
         {},
         {brew(1, "01/03/2024", "L1", 198, 12.5)},
         {},
         {movement(1, "05/03/2024", "Z", [](MovementRecord& m) {
             m.LMOSTO = "L1";
             // The link sets this waste apart from the one above. Were its 13 deducted, only 24.75
             // - 13 = 11.75 would be left and the result would be refused.
             m.LinkNumber = 9;
             m.ELITRI = 100;
             m.LITRII = 13;
         })},
         ok},
        {"carried over: the opening wort stock is already net of the packaged stock it also opens with",
         {brew(-100, "01/01/2024", "L1", 198, 12.5)},
         {},
         {movement(-100, "01/01/2024", "C", [](MovementRecord& m) {
             // Deducting this record would count the same packaging twice, so the full 24.75 of
             // the opening wort stays available.
             m.LMOSTO = "L1";
             m.RESPRE = 100;
             m.LITRII = 13;
         })},
         {},
         ok},
        {"a sale of the lot takes no wort",
         {},
         {brew(1, "01/03/2024", "L1", 198, 12.5)},
         {},
         {movement(1, "05/03/2024", "S", [](MovementRecord& m) {
             // Were the 12.5 of the sale deducted, 12.25 would remain and the result would be
             // refused.
             m.LMOSTO = "L1";
             m.RESPRE = 100;
             m.LITRII = 12.5;
         })},
         ok},
    };
    for (const auto& c : cases) {
        TestContext t;
        // No excise rates are written in this test. Regime S registers without one, so a refusal
        // can come only from the lot.
        t.ctx.CompanyData.TIPOIN = "S";
        writeRegister(t.ctx, "2024", "GMS", c.gms);
        writeRegister(t.ctx, "2024", "CTT", c.ctt);
        writeRegister(t.ctx, "2024", "GCN", c.gcn);
        writeRegister(t.ctx, "2024", "CND", c.cnd);
        writeResults(t, 2024, {result("ORD1", "10/03/2024", "L1", 600, 0.33)});
        const Outcome run = registerYear(t);
        EXPECT_EQ(run.log, framed({c.line})) << c.name;
        EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), c.cnd.size() + (c.line == ok ? 1 : 0)) << c.name;
        EXPECT_EQ(run.lotRebuilds, c.line == ok ? 1 : 0) << c.name;
    }
}

TEST(PackagingResults, NoRateInForceAtTheResultsDateLeavesItPending)
{
    TestContext t;
    standardFixture(t);
    // A rate from March only: the first result has one, the second (February) has none, and must
    // not take the one found for the first.
    writeExciseRates(t.ctx, {{"01/03/2024", 2.99}});
    // March stands before February here and the log keeps that order, while the register is read
    // back sorted by date.
    writeResults(t, 2024,
                 {result("ORD1", "10/03/2024", "L1", 100, 0.33), result("ORD2", "28/02/2024", "L0", 100, 0.33)});
    // L0 holds 500 x 12 / 100 = 60 hectolitre-degrees and its result needs 3.96, so only the
    // missing rate can hold it back.
    writeRegister(t.ctx, "2024", "GMS", {brew(-100, "01/01/2024", "L0", 500, 12)});

    Outcome run = registerYear(t);
    EXPECT_EQ(run.log, framed({QStringLiteral("OK 10/03/2024 lotto L1 100 x 0,33 BIONDA CHIARA"),
                               QStringLiteral("** ERRORE 28/02/2024 lotto L0 ") + movements::kNoRateInForce}));
    ASSERT_EQ(readRegister(t.ctx, "2024", "CND").size(), 1u);

    // Once the rate is in the table the pending result is registered with it, and only that one.
    writeExciseRates(t.ctx, {{"01/02/2024", 2.5}, {"01/03/2024", 2.99}});
    run = registerYear(t);
    EXPECT_EQ(run.log, framed({QStringLiteral("OK 28/02/2024 lotto L0 100 x 0,33 BIONDA")}));
    const auto cnd = readRegister(t.ctx, "2024", "CND");
    ASSERT_EQ(cnd.size(), 2u);
    EXPECT_EQ(cnd[0].NUMDOC.toQString(), QStringLiteral("ORD2")); // in date order
    EXPECT_DOUBLE_EQ(cnd[0].GRAPRE, 2.5);
    EXPECT_DOUBLE_EQ(cnd[0].KIWATT, 9.9); // 33 l at 12 degrees: 3.96 hectolitre-degrees x 2.5
}

// A count of zero or less is refused and leaves nothing in the register, so the next run meets the
// result again and repeats the error. One container is enough to register, and the second run then
// has nothing new. The lots are rebuilt only in the run that registered something.
TEST(PackagingResults, AResultWithoutContainersMadeStaysPendingWithItsOwnError)
{
    const struct {
        int made;
        QString line;
    } cases[] = {
        {-5, QStringLiteral("** ERRORE 10/03/2024 lotto L1 contenitori prodotti -5: nessun confezionamento da registrare")},
        {0, QStringLiteral("** ERRORE 10/03/2024 lotto L1 contenitori prodotti 0: nessun confezionamento da registrare")},
        {1, QStringLiteral("OK 10/03/2024 lotto L1 1 x 0,33 BIONDA CHIARA")},
    };
    for (const auto& c : cases) {
        TestContext t;
        standardFixture(t);
        writeResults(t, 2024, {result("ORD1", "10/03/2024", "L1", c.made, 0.33)});
        for (int run = 0; run < 2; ++run) { // a pending result is named again at every run
            const Outcome outcome = registerYear(t);
            EXPECT_EQ(outcome.log, framed(run == 0 || c.made <= 0 ? QStringList{c.line} : QStringList{nothingNew(2024)})) << c.made;
            EXPECT_EQ(outcome.lotRebuilds, run == 0 && c.made > 0 ? 1 : 0) << c.made;
        }
        EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), c.made > 0 ? 1u : 0u) << c.made;
    }
}

// The packaging line's own file, read by the real import: a result whose dates cannot be read is
// neither filed nor registered at a made-up date, and is named at every registration until mended.
TEST(PackagingResults, AResultWhoseDatesCannotBeReadIsSetAsideAndNamed)
{
    // The rows spoil both dates, then the first, then the second. One unreadable date is enough to
    // set the whole line aside, whether it is an impossible day such as 32/03 or an incomplete
    // 13-03.
    const struct {
        const char* name;
        const char* line;
        const char* mended;
    } cases[] = {
        {"no date at all", "  1008  ;5;5;0;330;;xx;BIONDA;LFN;L1", "  1008  ;5;5;0;330;12/03/2024;13/03/2024;BIONDA;LFN;L1"},
        {"the start of the order", "1008;5;5;0;330;32/03/2024;13/03/2024;BIONDA;LFN;L1",
         "1008;5;5;0;330;12/03/2024;13/03/2024;BIONDA;LFN;L1"},
        {"the result's own date", "1008;5;5;0;330;12/03/2024;13-03;BIONDA;LFN;L1",
         "1008;5;5;0;330;12/03/2024;13/03/2024;BIONDA;LFN;L1"},
    };
    for (const auto& c : cases) {
        TestContext t;
        standardFixture(t);
        const auto data = t.ctx.LogFolder / "DATA.CSV";
        {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the import reads it. The 330 in the line becomes the 0,33 litres of the log.
            std::ofstream(data, std::ios::binary) << "1001;5;5;0;330;09/03/2024;10/03/2024;BIONDA;LFN;L1\r\n"
                                                  << c.line << "\r\n";
        }
        plant::ImportPackagingPlcData(t.ctx);
        // The line is quoted as received, outer spaces included, while the order number is
        // trimmed: "  1008  " is named as 1008. These errors come before the results registered in
        // the same run.
        const QString named = QStringLiteral("** ERRORE ordine 1008 data non leggibile, non registrato: ")
            + QString::fromLatin1(c.line);
        for (int run = 0; run < 2; ++run) {
            const Outcome outcome = registerYear(t);
            EXPECT_EQ(outcome.log, framed(run == 0 ? QStringList{named, QStringLiteral("OK 10/03/2024 lotto L1 5 x 0,33 BIONDA CHIARA")}
                                                   : QStringList{named}))
                << c.name;
        }
        auto cnd = readRegister(t.ctx, "2024", "CND");
        ASSERT_EQ(cnd.size(), 1u) << c.name;
        EXPECT_EQ(cnd[0].NUMDOC.toQString(), QStringLiteral("1001")) << c.name;
        // Only order 1001 is in the result file; the unreadable line must not be counted among the
        // results.
        EXPECT_EQ(MovementFile(plant::MachineDataPath(t.ctx, 2024, plant::PackagingResultExt)).readAll().size(), 1u)
            << c.name;

        // Once the plant's line carries its dates, the result is registered at them.
        {
            // Order 1001 is sent a second time with the mended line. It must be neither registered
            // again nor mentioned, and the error for 1008 must be gone from the log.
            std::ofstream(data, std::ios::binary) << "1001;5;5;0;330;09/03/2024;10/03/2024;BIONDA;LFN;L1\r\n"
                                                  << c.mended << "\r\n";
        }
        plant::ImportPackagingPlcData(t.ctx);
        EXPECT_EQ(registerYear(t).log, framed({QStringLiteral("OK 13/03/2024 lotto L1 5 x 0,33 BIONDA CHIARA")})) << c.name;
        cnd = readRegister(t.ctx, "2024", "CND");
        ASSERT_EQ(cnd.size(), 2u) << c.name;
        // The second date of the line becomes the date of the movement and the first the start of
        // the order.
        EXPECT_DOUBLE_EQ(cnd[1].DATMOV, day("13/03/2024")) << c.name;
        EXPECT_DOUBLE_EQ(cnd[1].FlowDate, day("12/03/2024")) << c.name;
    }
}

TEST(PackagingResults, EachResultIsRegisteredOnce)
{
    TestContext t;
    standardFixture(t);
    // The lot holds 25 hectolitre-degrees: the first result takes 24.75 and the second, which sees
    // the first already in the register, is refused.
    writeResults(t, 2024,
                 {result("ORD1", "10/03/2024", "L1", 600, 0.33), result("ORD2", "11/03/2024", "L1", 10, 0.33),
                  result("VEN7", "12/03/2024", "L1", 1, 0.33)});
    // A sale whose document number is the order number of the third result.
    writeRegister(t.ctx, "2024", "CND", {movement(1, "05/03/2024", "S", [](MovementRecord& m) {
                                              // The spaces after VEN7 must not hide the match with
                                              // the order number, and a sale's number blocks a
                                              // result as a packaging's does. The third result
                                              // needs only about 0.04 hectolitre-degrees and would
                                              // fit in the lot, so the number alone keeps it out.
                                              m.NUMDOC = "VEN7  ";
                                              m.LMOSTO = "ALTRO";
                                          })});

    Outcome run = registerYear(t);
    // The second result needs 3.3 x 12.5 / 100 = 0.4125 hectolitre-degrees and the first has left
    // 25 - 24.75 = 0.25.
    EXPECT_EQ(run.log,
              framed({QStringLiteral("OK 10/03/2024 lotto L1 600 x 0,33 BIONDA CHIARA"),
                      QStringLiteral(
                          "*** ERRORE 11/03/2024 lotto L1 i litri risultanti sono superiori a quelli prodotti")}));
    EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), 2u);

    // A second run: the registered result and the sale's number are skipped without a word.
    writeRegister(t.ctx, "2024", "CTT", {brew(1, "01/03/2024", "L1", 400, 12.5)});
    run = registerYear(t);
    EXPECT_EQ(run.log, framed({QStringLiteral("OK 11/03/2024 lotto L1 10 x 0,33 BIONDA")}));
    run = registerYear(t);
    EXPECT_EQ(run.log, framed({nothingNew(2024)}));
    EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), 3u);
}

TEST(PackagingResults, AYearWithoutResultsRegistersNothing)
{
    TestContext t;
    standardFixture(t);
    // The results are filed under 2023 and the run is for 2024, so it finds no result file and
    // must not create a packaging register either.
    writeResults(t, 2023, {result("ORD1", "10/03/2023", "L1", 600, 0.33)});
    const Outcome run = registerYear(t);
    EXPECT_EQ(run.log, framed({nothingReceived(2024)}));
    EXPECT_FALSE(MovementFile(t.registers("2024.CND")).exists());
}

TEST(PackagingResults, ADamagedRegisterEndsTheRunKeepingWhatWasRegistered)
{
    TestContext t;
    standardFixture(t);
    writeExciseRates(t.ctx, {{"01/01/2023", 2.99}});
    writeRegister(t.ctx, "2024", "GMS", {brew(-100, "01/01/2024", "L0", 500, 12)});
    // The second result goes to the register of its own date's year, which is damaged.
    writeResults(t, 2024, {result("ORD1", "10/03/2024", "L1", 100, 0.33), result("ORD2", "10/01/2025", "L0", 100, 0.33)});
    std::filesystem::create_directories(t.ctx.RegistersFolder);
    {
        std::ofstream damaged(t.registers("2025.CND"), std::ios::binary);
        damaged << "half a record";
    }
    // A damaged register ends the run with an exception, unlike a refused result, which becomes a
    // log line. The first result was already written to the 2024 register and stays there.
    EXPECT_THROW(registerYear(t), store::IoError);
    EXPECT_EQ(readRegister(t.ctx, "2024", "CND").size(), 1u);
}

} // namespace
