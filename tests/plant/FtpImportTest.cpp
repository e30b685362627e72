/*
 * Tests the import of production data that packaging machines leave as CSV files on an FTP server.
 * Lines are parsed into movement records and merged, then filed: bottling rows go through DATA.CSV
 * to the packaging import, labeller jobs straight into their year's file. The first tests call
 * these steps singly, the later ones run the whole import, or its screen, against a local server.
 * The order matters there: remote files are moved away after their rows are filed, so a failed
 * filing leaves them to be fetched again.
 */
#include "plant/FtpImport.h"
#include "plant/MachineDataFiles.h"
#include "plant/PackagingResults.h"
#include "plant/PlantAccounts.h"
#include "plant/PlantExchange.h"
#include "plant/TFIMPORTA40_DA_FTP.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/LocalFtpServer.h"
#include "support/TestContext.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using plant::FtpMachine;
using store::MovementRecord;
using testing_support::LocalFtpServer;
using testing_support::TestContext;
using testing_support::readBytes;
using testing_support::writeBytes;

// The result is dereferenced unchecked, so pass real calendar dates only.
double Day(int y, int m, int d)
{
    return *store::EncodeDate(y, m, d);
}

// Gives the record a bottling line would yield: litres is the content of one container, made the
// number filled. PadMovement follows the texts; a test that changes one later calls it again.
MovementRecord Bottled(double day, const char* lot, const char* beer, double litres, int made)
{
    MovementRecord r;
    store::InitMovement(r);
    r.DATMOV = day;
    r.LMOSTO.setQString(QString::fromLatin1(lot));
    r.TBIRRA.setQString(QString::fromLatin1(beer));
    r.LITPRE = litres;
    r.FINALE = made;
    store::PadMovement(r);
    return r;
}

QStringList Lines(const std::filesystem::path& file)
{
    return QString::fromStdString(readBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Counted from zero, field 0 is the date, 3 the lot, 4 the millilitres of one container, 5 the
// beer and 6 the number made, so 330 becomes 0,33 l. The date must be quoted, the other fields
// need not be. A line that cannot be used gives an empty optional, not an error.
TEST(MachineCsv, LinesOfTheBottlingLineBecomeRowsOrAreDropped)
{
    struct Case {
        const char* line;
        bool read;
        double day = 0;
        const char* lot = "";
        const char* beer = "";
        double litres = 0;
        int made = 0;
    } cases[] = {
        {R"("2024-03-14 08:12","x","y","L24","330","BIONDA","500")", true, Day(2024, 3, 14), "L24", "BIONDA", 0.33, 500},
        {R"("2024-03-14",,, L7 ,750, ROSSA ,12)", true, Day(2024, 3, 14), "L7", "ROSSA", 0.75, 12},
        {R"("Data","Ora","x","Lotto","ml","Birra","Pezzi")", false},  // header
        {R"(2024-03-14,,,L24,330,BIONDA,500)", false},                // a date not quoted
        {R"("2024-13-14",,,L24,330,BIONDA,500)", false},              // no such month
        {R"("2024-03-14",,,L24,330,BIONDA,0)", false},                // nothing made
        {R"("2024-03-14",,,L24,330,BIONDA)", false},                  // no count at all
    };
    for (const Case& c : cases) {
        const std::optional<MovementRecord> r = plant::ParseMachineLine(QString::fromLatin1(c.line), FtpMachine::BottlingLine);
        ASSERT_EQ(r.has_value(), c.read) << c.line;
        if (!r)
            continue;
        EXPECT_EQ(r->DATMOV, c.day) << c.line;
        EXPECT_EQ(r->LMOSTO.toQString(), QString::fromLatin1(c.lot)) << c.line;
        EXPECT_EQ(r->TBIRRA.toQString(), QString::fromLatin1(c.beer)) << c.line;
        EXPECT_DOUBLE_EQ(r->LITPRE, c.litres) << c.line;
        EXPECT_EQ(r->FINALE, c.made) << c.line;
    }
}

TEST(MachineCsv, ALabellerLineGivesFormatCodeTimeAndLabels)
{
    const std::optional<MovementRecord> r =
        plant::ParseMachineLine(QStringLiteral(R"("2024-03-14","10:42:07","-","L24","75","JOB-9","1200")"), FtpMachine::Labeller);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->DATMOV, Day(2024, 3, 14));
    EXPECT_EQ(r->NUMDOC.toQString(), QStringLiteral("10:42:07"));
    // The labeller's size counts in hundredths, 75 becoming 0,75, where the bottling line divides
    // by 1000. It is kept as text with a decimal comma.
    EXPECT_EQ(r->TBIRRA.toQString(), QStringLiteral("0,75"));
    EXPECT_EQ(r->ANNOTA.toQString(), QStringLiteral("JOB-9"));
    EXPECT_EQ(r->LMOSTO.toQString(), QStringLiteral("L24"));
    // The count is stored in both fields; the labeller filing test reads it from INIZIO.
    EXPECT_EQ(r->FINALE, 1200);
    EXPECT_EQ(r->INIZIO, 1200);
}

// The three like rows give 800, neither their sum of 1900 nor the last count of 600. Then beer,
// day and volume are changed one at a time, and each change opens a row of its own.
TEST(MachineCsv, RowsOfOneDayLotBeerAndVolumeMergeKeepingTheLargerCount)
{
    std::vector<MovementRecord> rows;
    plant::MergeMachineRow(rows, Bottled(Day(2024, 3, 14), "L24", "BIONDA", 0.33, 500));
    plant::MergeMachineRow(rows, Bottled(Day(2024, 3, 14), "L24", "BIONDA", 0.33, 800));
    plant::MergeMachineRow(rows, Bottled(Day(2024, 3, 14), "L24", "BIONDA", 0.33, 600));
    plant::MergeMachineRow(rows, Bottled(Day(2024, 3, 14), "L24", "ROSSA", 0.33, 100));
    plant::MergeMachineRow(rows, Bottled(Day(2024, 3, 15), "L24", "BIONDA", 0.33, 100));
    plant::MergeMachineRow(rows, Bottled(Day(2024, 3, 14), "L24", "BIONDA", 0.75, 300));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].FINALE, 800);
    EXPECT_EQ(rows[1].FINALE, 100);
    EXPECT_EQ(rows[2].FINALE, 100);
    EXPECT_EQ(rows[3].FINALE, 300);
    EXPECT_DOUBLE_EQ(rows[3].LITPRE, 0.75);
}

// Two container sizes of one lot on one day, from the machine's file to the packaged register
// through DATA.CSV and the real packaging import: both are registered, each with its own litres.
TEST(MachineCsv, TwoVolumesOfOneLotAndDayAreBothRegistered)
{
    TestContext t;
    plant::InstallPlantExchange(t.ctx);
    t.ctx.Plant.BuildLotAvailability = [](store::Context&) {};
    t.ctx.CompanyData.TIPOIN = "A";
    testing_support::writeExciseRates(t.ctx, {{"01/01/2026", 3.0}});
    testing_support::writeRegister(t.ctx, "2026", "CTT", {testing_support::movement(1, "01/03/2026", "C", [](MovementRecord& m) {
                                                              m.LMOSTO = "L1";
                                                              m.TBIRRA = "BIONDA";
                                                              m.LITRII = 1000;
                                                              m.GRAREA = 12;
                                                          })});
    std::vector<MovementRecord> rows;
    for (const char* line : {R"("2026-03-10 08:00",,,"L1","330","BIONDA","800")",
                             R"("2026-03-10 14:00",,,"L1","750","BIONDA","300")"})
        plant::MergeMachineRow(rows, *plant::ParseMachineLine(QString::fromLatin1(line), FtpMachine::BottlingLine));
    // Returns the number of rows sent on. The time of day is dropped in parsing, so the volume is
    // what keeps the two rows from merging.
    EXPECT_EQ(plant::FileBottlingRows(t.ctx, rows, [](const QString&) {}), 2);

    QStringList log;
    plant::RegisterPackagingResults(t.ctx, 2026, [&log](const QString& line) { log << line; });
    EXPECT_TRUE(log.contains(QStringLiteral("OK 10/03/2026 lotto L1 800 x 0,33 BIONDA"))) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("OK 10/03/2026 lotto L1 300 x 0,75 BIONDA"))) << log.join(u'\n').toStdString();
    const auto cnd = testing_support::readRegister(t.ctx, "2026", "CND");
    ASSERT_EQ(cnd.size(), 2u);
    double litres = 0, hectolitreDegrees = 0, excise = 0;
    for (const MovementRecord& m : cnd) {
        litres += m.RESPRE;
        hectolitreDegrees += m.LITRII;
        excise += m.KIWATT;
    }
    // 800 x 0,33 = 264 l and 300 x 0,75 = 225 l. At 12 degrees these are 31,68 and 27
    // hectolitre-degrees, and at the rate of 3 the excise is 95,04 and 81.
    EXPECT_DOUBLE_EQ(litres, 264 + 225);
    EXPECT_NEAR(hectolitreDegrees, 31.68 + 27, 1e-9);
    EXPECT_NEAR(excise, 95.04 + 81, 1e-9);
}

// Listed names also become names of local files, so they must not lead out of the folder.
// Separators of both kinds, a drive colon, control characters, an empty name and two dots in a row
// are refused.
TEST(MachineCsv, OnlyPlainBaseNamesFromTheListingAreUsed)
{
    for (const char* name : {"dati.csv", "LINEA 1.CSV", "a..b.csv"})
        EXPECT_EQ(plant::IsSafeListedName(QString::fromLatin1(name)), std::string(name) != "a..b.csv") << name;
    for (const char* name : {"../evil.csv", "..\\evil.csv", "sub/evil.csv", "c:evil.csv", "a\x01.csv", "a\nb.csv",
                             "..", "", "a\x7f.csv"})
        EXPECT_FALSE(plant::IsSafeListedName(QString::fromLatin1(name))) << name;
}

struct BottlingFiling : ::testing::Test {
    TestContext t;
    QStringList log;
    QStringList dataCsvSeen;

    void SetUp() override
    {
        t.ctx.Plant.ImportPackagingPlcData = [this](store::Context& ctx) {
            dataCsvSeen = Lines(ctx.LogFolder / "DATA.CSV");
        };
    }
    int file(const std::vector<MovementRecord>& rows)
    {
        return plant::FileBottlingRows(t.ctx, rows, [this](const QString& line) { log << line; });
    }
    void registered(int year, std::vector<MovementRecord> records)
    {
        for (MovementRecord& r : records)
            store::MovementFile(plant::MachineDataPath(t.ctx, year, plant::PackagingResultExt)).append(r);
    }
};

// Numbers go on within each year: after 98, the 2024 rows take 0099, 0100 and 0101, while 2023 has
// nothing on file and starts at 0001. Lines keep the order of the rows, so the 2023 one stands
// among those of 2024.
TEST_F(BottlingFiling, NewRowsOfAYearTakeConsecutiveOrderNumbersInLinesThePackagingImportReads)
{
    MovementRecord filed = Bottled(Day(2024, 3, 1), "L1", "BIONDA", 0.33, 10);
    // Stored without leading zeros, so the next number has to come from its value.
    filed.NUMDOC.setQString(QStringLiteral("98"));
    store::PadMovement(filed);
    registered(2024, {filed});

    EXPECT_EQ(file({Bottled(Day(2024, 3, 14), "L24", "BIONDA", 0.33, 5), Bottled(Day(2024, 3, 14), "L25", "ROSSA", 0.75, 800),
                    Bottled(Day(2023, 12, 31), "L9", "SCURA", 0.5, 7), Bottled(Day(2024, 3, 15), "L26", "BIONDA", 0.33, 1)}),
              4);
    const QStringList expected{
        "0099;5;5;0;330.000;14/03/2024;14/03/2024;BIONDA;L24;L24;;;;;;;;;;;;;;;;;;;",
        "0100;800;800;0;750.000;14/03/2024;14/03/2024;ROSSA;L25;L25;;;;;;;;;;;;;;;;;;;",
        "0001;7;7;0;500.000;31/12/2023;31/12/2023;SCURA;L9;L9;;;;;;;;;;;;;;;;;;;",
        "0101;1;1;0;330.000;15/03/2024;15/03/2024;BIONDA;L26;L26;;;;;;;;;;;;;;;;;;;",
    };
    EXPECT_EQ(dataCsvSeen, expected);
    // Padding to four digits ensures this: an order written as 1;7;7 would have a semicolon in
    // that place.
    for (const QString& line : dataCsvSeen) // the packaging import reads a line only with a digit here
        EXPECT_TRUE(line.at(3).isDigit()) << line.toStdString();
    EXPECT_EQ(log.at(1), QStringLiteral("14/03/2024 800 Volume: 750 lotto: L25 birra: ROSSA"));
}

// With 800 already on file, the same row is a repetition and is not sent. A count of 900 is sent
// as a new order, 0004, and does not reuse the number 0003.
TEST_F(BottlingFiling, ARowAlreadyRegisteredWithAsManyContainersIsNotWrittenAgainButALargerCountIs)
{
    MovementRecord filed = Bottled(Day(2024, 3, 14), "L24", "BIONDA", 0.33, 800);
    filed.NUMDOC.setQString(QStringLiteral("0003"));
    store::PadMovement(filed);
    registered(2024, {filed});

    EXPECT_EQ(file({Bottled(Day(2024, 3, 14), "L24", "BIONDA", 0.33, 800)}), 0);
    EXPECT_TRUE(dataCsvSeen.isEmpty());
    EXPECT_EQ(file({Bottled(Day(2024, 3, 14), "L24", "BIONDA", 0.33, 900)}), 1);
    ASSERT_EQ(dataCsvSeen.size(), 1);
    EXPECT_TRUE(dataCsvSeen[0].startsWith(QStringLiteral("0004;900;900;"))) << dataCsvSeen[0].toStdString();
    // Another volume is another result.
    EXPECT_EQ(file({Bottled(Day(2024, 3, 14), "L24", "BIONDA", 0.5, 800)}), 1);
}

// Unlike a bottling row, a job whose count has grown is rewritten where it stands. The second call
// brings an equal and a smaller count and changes nothing; the third raises A from 500 to 700, and
// the file still holds two jobs in the same order.
TEST(LabellerFiling, AJobIsAddedOnceAndTakesALargerCountInPlace)
{
    TestContext t;
    const auto job = [](int labels, const char* code) {
        MovementRecord r = *plant::ParseMachineLine(
            QStringLiteral(R"("2024-03-14","10:42","","L24","33","%1","%2")").arg(QString::fromLatin1(code)).arg(labels),
            FtpMachine::Labeller);
        store::PadMovement(r);
        return r;
    };
    QStringList log;
    const auto logTo = [&log](const QString& line) { log << line; };
    EXPECT_EQ(plant::FileLabellerRows(t.ctx, {job(500, "A"), job(300, "B")}, logTo), 2);
    EXPECT_EQ(plant::FileLabellerRows(t.ctx, {job(500, "A"), job(200, "B")}, logTo), 0);
    EXPECT_EQ(plant::FileLabellerRows(t.ctx, {job(700, "A")}, logTo), 1);
    const std::vector<MovementRecord> jobs =
        store::MovementFile(plant::MachineDataPath(t.ctx, 2024, plant::LabellerJobExt)).readAll();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].INIZIO, 700);
    EXPECT_EQ(jobs[0].ANNOTA.toQString().trimmed(), QStringLiteral("A"));
    EXPECT_EQ(jobs[1].INIZIO, 300);
    EXPECT_EQ(log.last(), QStringLiteral("14/03/2024 700 lotto: L24"));
}

// The whole import against a real FTPS server on 127.0.0.1.
struct FtpExchange : ::testing::Test {
    TestContext t;
    std::unique_ptr<LocalFtpServer> server;
    QStringList log;
    QStringList dataCsvSeen;
    plant::FtpAccount account;

    // Must come before run() and remote(), which need the server. The account is made to fit it,
    // plainFtp being the opposite of tls; a test that wants a mismatch changes the account or the
    // CA file afterwards.
    void start(bool tls)
    {
        server = std::make_unique<LocalFtpServer>(LocalFtpServer::Options{tls});
        std::filesystem::create_directories(server->root() / "macchine");
        t.ctx.Installation.CaFile = server->caFile();
        account.host = QStringLiteral("127.0.0.1:%1").arg(server->port());
        account.user = QStringLiteral("linea");
        account.password = QStringLiteral("segreta");
        account.folder = QStringLiteral("macchine/");
        account.plainFtp = !tls;
        // A test that needs another import sets it after start(), or this one would replace it.
        t.ctx.Plant.ImportPackagingPlcData = [this](store::Context& ctx) { dataCsvSeen = Lines(ctx.LogFolder / "DATA.CSV"); };
    }
    std::filesystem::path remote(const std::string& name) const { return server->root() / "macchine" / name; }
    void run(FtpMachine machine = FtpMachine::BottlingLine)
    {
        plant::RunFtpImport(t.ctx, machine, account, [this](const QString& line) { log << line; });
    }
};

// The text file and the files with odd names hold valid rows, so fetching one by mistake would add
// a line to DATA.CSV. The folder named like a CSV file must be passed over too.
TEST_F(FtpExchange, CsvFilesAreFetchedFiledAndThenMovedOthersAndHostileNamesStay)
{
    start(true);
    std::filesystem::create_directories(server->root() / "macchine" / "cartella.csv");
    writeBytes(remote("LINEA1.CSV"), "\"Data\",\"Ora\"\r\n\"2024-03-14 08:00\",,,\"L24\",\"330\",\"BIONDA\",\"500\"\r\n");
    writeBytes(remote("linea2.csv"), "\"2024-03-14 11:00\",,,\"L24\",\"330\",\"BIONDA\",\"800\"\n");
    writeBytes(remote("dati.txt"), "\"2024-03-14\",,,\"X\",\"330\",\"X\",\"1\"\n");
    // Where the backslash is no separator, this is a single file name inside the folder, not a
    // path out of it.
    writeBytes(remote("..\\evil.csv"), "\"2024-03-14\",,,\"E\",\"330\",\"E\",\"1\"\n");
    writeBytes(remote("c:evil.csv"), "\"2024-03-14\",,,\"E\",\"330\",\"E\",\"1\"\n");
    writeBytes(remote("ctl\x01.csv"), "\"2024-03-14\",,,\"E\",\"330\",\"E\",\"1\"\n");

    run();

    EXPECT_TRUE(t.prompt.messages().isEmpty()) << t.prompt.messages().join(u'|').toStdString();
    // The files report 500 and 800 of one result, so rows merge across files into a single order.
    EXPECT_EQ(dataCsvSeen, QStringList{"0001;800;800;0;330.000;14/03/2024;14/03/2024;BIONDA;L24;L24;;;;;;;;;;;;;;;;;;;"});
    EXPECT_EQ(log.last(), QStringLiteral("Operazioni registrate: 1"));
    for (const char* moved : {"LINEA1.CSV", "linea2.csv"}) {
        EXPECT_FALSE(std::filesystem::exists(remote(moved))) << moved;
        EXPECT_TRUE(std::filesystem::exists(server->root() / "macchine" / "importati" / moved)) << moved;
        EXPECT_TRUE(std::filesystem::exists(t.ctx.TempFolder / "INDUSTRIA40" / moved)) << moved;
    }
    for (const char* kept : {"dati.txt", "..\\evil.csv", "c:evil.csv", "ctl\x01.csv", "cartella.csv"})
        EXPECT_TRUE(std::filesystem::exists(remote(kept))) << kept;
    EXPECT_EQ(Lines(t.ctx.TempFolder / "INDUSTRIA40.TXT"), (QStringList{"LINEA1.CSV", "linea2.csv"}));
    // Where the backslash name would lead if it were followed as a path out of INDUSTRIA40.
    EXPECT_FALSE(std::filesystem::exists(t.ctx.TempFolder / "evil.csv"));
}

// The error of the filing passes out of the run before the move is reached, so the file keeps its
// place and a later import can fetch it again.
TEST_F(FtpExchange, FilesStayOnTheServerWhenTheirRowsCouldNotBeFiled)
{
    start(true);
    writeBytes(remote("linea.csv"), "\"2024-03-14\",,,\"L24\",\"330\",\"BIONDA\",\"500\"\n");
    t.ctx.Plant.ImportPackagingPlcData = [](store::Context&) { throw store::IoError(QStringLiteral("disco pieno")); };
    EXPECT_THROW(run(), store::IoError);
    EXPECT_TRUE(std::filesystem::exists(remote("linea.csv")));
    EXPECT_FALSE(std::filesystem::exists(server->root() / "macchine" / "importati" / "linea.csv"));
}

TEST_F(FtpExchange, WithTheProgramsOwnImportAFilingThatFailsKeepsTheFilesOnTheServer)
{
    start(true);
    writeBytes(remote("linea.csv"), "\"2024-03-14\",,,\"L24\",\"330\",\"BIONDA\",\"500\"\n");
    // Replaces the capturing import set by start(), so it has to come after it.
    plant::InstallPlantExchange(t.ctx);
    // The packaging import files the orders sent first, and their year's file cannot be written.
    writeBytes(t.ctx.LogFolder / "DATASEND.CSV", "0001;10;330;ipa;f1;s1;01/03/2024\r\n");
    // A folder bearing the name of the year's file keeps that file from being opened for writing.
    std::filesystem::create_directories(t.ctx.LogFolder / "2024.SND");
    EXPECT_THROW(run(), store::IoError);
    EXPECT_TRUE(std::filesystem::exists(remote("linea.csv")));
    EXPECT_FALSE(std::filesystem::exists(server->root() / "macchine" / "importati" / "linea.csv"));

    std::filesystem::remove(t.ctx.LogFolder / "2024.SND");
    run();
    const auto results = store::MovementFile(plant::MachineDataPath(t.ctx, 2024, plant::PackagingResultExt)).readAll();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].FINALE, 500);
    EXPECT_TRUE(std::filesystem::exists(server->root() / "macchine" / "importati" / "linea.csv"));
}

// The beer is registered in capitals, while the file spells it Bionda chiara. The comparison with
// the results on file has to ignore case, or the second run would register the row twice.
TEST_F(FtpExchange, AFileFetchedAgainRegistersNothingNewWhateverTheCaseOfItsNames)
{
    start(true);
    plant::InstallPlantExchange(t.ctx);
    const std::string content = "\"2024-03-14\",,,\"l24\",\"330\",\"Bionda chiara\",\"500\"\n";
    writeBytes(remote("linea.csv"), content);
    run();
    EXPECT_EQ(log.last(), QStringLiteral("Operazioni registrate: 1"));
    writeBytes(remote("linea.csv"), content); // its move failed: it is fetched again
    run();
    EXPECT_EQ(log.last(), QStringLiteral("Operazioni registrate: 0"));
    const auto results = store::MovementFile(plant::MachineDataPath(t.ctx, 2024, plant::PackagingResultExt)).readAll();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].TBIRRA.toQString().trimmed(), QStringLiteral("BIONDA CHIARA"));
}

// Labeller jobs bypass DATA.CSV and the packaging import, yet the remote file is moved in the same
// way.
TEST_F(FtpExchange, TheLabellersJobsGoStraightToTheirYearsFile)
{
    start(true);
    writeBytes(remote("etichette.csv"), "\"2024-03-14\",\"10:42\",,\"L24\",\"33\",\"J1\",\"1200\"\n");
    run(FtpMachine::Labeller);
    const std::vector<MovementRecord> jobs =
        store::MovementFile(plant::MachineDataPath(t.ctx, 2024, plant::LabellerJobExt)).readAll();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].TBIRRA.toQString().trimmed(), QStringLiteral("0,33"));
    EXPECT_TRUE(dataCsvSeen.isEmpty());
    EXPECT_TRUE(std::filesystem::exists(server->root() / "macchine" / "importati" / "etichette.csv"));
}

// Without plainFtp, a server offering no encryption is refused: the prompt gets one short message,
// the log the reason, and nothing is registered. The same server works once the account allows it,
// which shows that the account's setting decides.
TEST_F(FtpExchange, APlainServerIsReachedOnlyWhenTheAccountSaysSo)
{
    start(false);
    writeBytes(remote("linea.csv"), "\"2024-03-14\",,,\"L24\",\"330\",\"BIONDA\",\"500\"\n");
    account.plainFtp = false;
    run();
    EXPECT_EQ(t.prompt.messages(), QStringList{"Connection error!"});
    EXPECT_EQ(log, (QStringList{"ERRORE: il server 127.0.0.1 non offre una connessione crittografata",
                                "Operazioni registrate: 0"}));
    EXPECT_TRUE(std::filesystem::exists(remote("linea.csv")));

    t.prompt.clear();
    log.clear();
    account.plainFtp = true;
    run();
    EXPECT_TRUE(t.prompt.messages().isEmpty());
    EXPECT_EQ(log.last(), QStringLiteral("Operazioni registrate: 1"));
    EXPECT_FALSE(std::filesystem::exists(remote("linea.csv")));
}

// Encryption alone is not enough: the configured CA file must vouch for the certificate. The
// prompt shows the same message as for an unencrypted server, and the log tells the two apart.
TEST_F(FtpExchange, AServerWhoseCertificateIsNotTrustedGetsNoLogin)
{
    start(true);
    writeBytes(remote("linea.csv"), "\"2024-03-14\",,,\"L24\",\"330\",\"BIONDA\",\"500\"\n");
    LocalFtpServer other(LocalFtpServer::Options{true});
    t.ctx.Installation.CaFile = other.caFile(); // another server's certificate
    run();
    EXPECT_EQ(t.prompt.messages(), QStringList{"Connection error!"});
    EXPECT_EQ(log.first(), QStringLiteral("ERRORE: il certificato del server 127.0.0.1 non è riconosciuto"));
    EXPECT_TRUE(std::filesystem::exists(remote("linea.csv")));
}

// One oversized file does not end the run: it is reported in the log, not through the prompt, and
// leaves no partial local copy, while the other file is imported and moved.
TEST_F(FtpExchange, AFileLongerThanSixteenMebibytesIsNotFetchedAndStaysOnTheServer)
{
    start(true);
    // Rows the old import would have read whole and registered: just over 16 MiB of them.
    const std::string row = "\"2024-03-14\",,,\"L9\",\"330\",\"ROSSA\",\"1\"\n";
    std::string huge;
    // Ends with the first row that passes 16777216 bytes: at 38 bytes a row, 441506 rows make
    // 16777228, just 12 over the limit.
    while (huge.size() <= 16u * 1024 * 1024)
        huge += row;
    writeBytes(remote("GRANDE.CSV"), huge);
    writeBytes(remote("linea.csv"), "\"2024-03-14\",,,\"L24\",\"330\",\"BIONDA\",\"500\"\n");

    run();

    EXPECT_TRUE(t.prompt.messages().isEmpty()) << t.prompt.messages().join(u'|').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("ERRORE: file GRANDE.CSV non scaricato: il server 127.0.0.1 ha inviato "
                                            "più di 16 MiB: trasferimento interrotto")))
        << log.join(u'|').toStdString();
    EXPECT_EQ(dataCsvSeen, QStringList{"0001;500;500;0;330.000;14/03/2024;14/03/2024;BIONDA;L24;L24;;;;;;;;;;;;;;;;;;;"});
    EXPECT_TRUE(std::filesystem::exists(remote("GRANDE.CSV")));
    EXPECT_FALSE(std::filesystem::exists(t.ctx.TempFolder / "INDUSTRIA40" / "GRANDE.CSV"));
    EXPECT_FALSE(std::filesystem::exists(remote("linea.csv")));
}

TEST_F(FtpExchange, TheScreenSavesTheAccountProtectedAndImportsOncePerShowing)
{
    start(true);
    writeBytes(remote("linea.csv"), "\"2024-03-14\",,,\"L24\",\"330\",\"BIONDA\",\"500\"\n");
    t.ctx.ModeLetter = QStringLiteral("I");
    plant::TFIMPORTA40_DA_FTP screen(t.ctx);
    screen.show();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Importa i dati dell'imbottigliatrice 4.0."));
    EXPECT_TRUE(screen.ST0->text().isEmpty());
    // ST0 to ST3 take the host, the user, the password and the folder.
    screen.ST0->setText(account.host);
    screen.ST1->setText(QStringLiteral(" linea "));
    screen.ST2->setText(QStringLiteral("segreta"));
    screen.ST3->setText(account.folder);
    screen.BCONF->click();
    EXPECT_FALSE(screen.BCONF->isVisible());
    EXPECT_TRUE(screen.RISULTATO->toPlainText().endsWith(QStringLiteral("Operazioni registrate: 1")));
    // The password must not stand readable in the account file. That it can still be recovered is
    // checked below, when ST2 shows it again.
    EXPECT_EQ(std::string::npos, readBytes(plant::FtpAccountFile(t.ctx, QStringLiteral("I"))).find("segreta"));

    writeBytes(remote("linea2.csv"), "\"2024-03-15\",,,\"L24\",\"330\",\"BIONDA\",\"500\"\n");
    // The button is hidden by now, so the handler is called directly and has to refuse by itself.
    screen.BCONFClick(); // a second confirmation in the same showing imports nothing
    EXPECT_TRUE(std::filesystem::exists(remote("linea2.csv")));
    screen.hide();

    t.ctx.ModeLetter = QStringLiteral("E");
    screen.show();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Importa i dati dell'etichettatrice 4.0."));
    EXPECT_TRUE(screen.ST0->text().isEmpty()); // each machine has its own account
    screen.hide();
    t.ctx.ModeLetter = QStringLiteral("I");
    screen.show();
    EXPECT_TRUE(screen.BCONF->isVisible());
    EXPECT_EQ(screen.ST1->text(), QStringLiteral("linea"));
    EXPECT_EQ(screen.ST2->text(), QStringLiteral("segreta"));
    screen.BCONF->click();
    EXPECT_FALSE(std::filesystem::exists(remote("linea2.csv")));
}

} // namespace
