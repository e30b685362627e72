/*
 * Puts hand-written plant files through the readers and importers and checks the resulting
 * MovementRecords. Field conversion is tested on bytes passed straight to ReadPlantRows. The
 * import rules are tested on files written under the context's log or temp folder, with the
 * outcome read back from the year files by Filed. Each TestContext holds the state of its test:
 * source files, year files and leftover copies stay on disk between imports, so the order of
 * writing, importing and appending is part of what is checked.
 */
#include "plant/PlantFiles.h"

#include "plant/MachineDataFiles.h"
#include "plant/PlantExchange.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using plant::PlantFile;
using store::MovementRecord;
using testing_support::day;
using testing_support::TestContext;

// Creates the parent folder first, so a test can name a year folder without preparing it. Opening
// without append mode replaces earlier content, which the tests use to put a corrected file in
// place of a bad one. Binary mode keeps the \r\n pairs as given, and the temporary stream closes
// at the end of the statement, so the text is on disk before the next import.
void Write(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Continues an existing file at its exact end, as a plant program does when it completes a line it
// had begun. Unlike Write it creates no folder.
void Append(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << content;
}

// The records of LOG/<year>.<ext>, trimmed.
std::vector<MovementRecord> Filed(const TestContext& t, int year, QStringView ext)
{
    // Tests that expect nothing to be filed rely on an empty result here rather than an error.
    std::vector<MovementRecord> records = store::MovementFile(plant::MachineDataPath(t.ctx, year, ext)).readAll();
    for (MovementRecord& r : records)
        store::TrimMovement(r);
    return records;
}

// Keeps file order and repeats, so a comparison with a list of keys also checks the order of
// filing and that nothing was filed twice.
std::vector<std::string> Keys(const std::vector<MovementRecord>& records)
{
    std::vector<std::string> keys;
    for (const MovementRecord& r : records)
        keys.push_back(r.NUMDOC.str());
    return keys;
}

// Adds the line end and expects one row. A function that returns a value cannot use ASSERT, so a
// refused line gives a blank record instead of an index past the end, and the caller's checks then
// fail on their own values.
MovementRecord OnlyRow(const TestContext& t, PlantFile file, const std::string& line)
{
    const auto rows = plant::ReadPlantRows(t.ctx, file, QByteArray::fromStdString(line + "\r\n"));
    EXPECT_EQ(rows.size(), 1u) << line;
    return rows.empty() ? MovementRecord{} : rows[0];
}

// ---- The packaging line's files --------------------------------------------------------------

TEST(PlantFiles, PackagingResultsLinesAreFilteredAndConverted)
{
    TestContext t;
    // The line number comes from the installation, not from the file: no field of the CSV carries
    // it, and it is expected in INIZIO of each row read below.
    t.ctx.Installation.PackagingLine = 1;
    // Refused lines give just the text and false. The remaining members are then empty or zero and
    // are not looked at, as the loop goes on to the next case.
    struct Case {
        std::string line;
        bool read;
        std::string order, beer, finished, bulk, date;
        double unitVolume;
        int made;
    };
    // Fields go by position: order, ordered, made, rejected, millilitres, start, end, beer,
    // finished lot, bulk lot. The 4th character must be a digit, which drops the heading (an "i"
    // there) and lines that are too short. The record's date is the end date, so 1001 is dated
    // 11/01 and not 10/01. Missing trailing fields read as empty, as in 1003, and 330 and 330.000
    // both give 0.33 litres.
    const Case cases[] = {
        {"Ordine;ordinati;fatti;scarti;ml;inizio;fine;birra;lotto;sfuso", false},
        {"12", false},
        {"100;", false}, // the 4th character is the ";"
        {"1001;50;48;2;330;10/01/2024;11/01/2024;ipa chiara;lf1;ls1", true, "1001", "IPA CHIARA", "LF1", "LS1", "11/01/2024", 0.33, 48},
        {"1002;50;48;2;330.000;10/01/2024;11/01/2024;ipa;lf1;ls1", true, "1002", "IPA", "LF1", "LS1", "11/01/2024", 0.33, 48},
        {"1003;10;10;0;500;10/01/2024;12/01/2024", true, "1003", "", "", "", "12/01/2024", 0.5, 10},
        {"100 4;10;4;0;750;xx;non data;bionda", false}, // the 4th character is a blank
        {"1005;10;4;0;750;10/01/2024;12/01/2024;bionda;\t lf9 \x01;", true, "1005", "BIONDA", "LF9", "", "12/01/2024", 0.75, 4},
        {"1006;10;4;0;750;xx;non data;bionda", false}, // never filed at a made-up date
    };
    for (const Case& c : cases) {
        const auto rows = plant::ReadPlantRows(t.ctx, PlantFile::PackagingResults, QByteArray::fromStdString(c.line + "\r\n"));
        // Must stop the test on a mismatch, because rows[0] is read just below.
        ASSERT_EQ(rows.size(), c.read ? 1u : 0u) << c.line;
        if (!c.read)
            continue;
        const MovementRecord& r = rows[0];
        EXPECT_EQ(r.NUMDOC.str(), c.order) << c.line;
        EXPECT_EQ(r.TBIRRA.str(), c.beer) << c.line;
        EXPECT_EQ(r.ANNOTA.str(), c.finished) << c.line;
        EXPECT_EQ(r.LMOSTO.str(), c.bulk) << c.line;
        EXPECT_EQ(store::FormatItalianDate(r.DATMOV), QString::fromStdString(c.date)) << c.line;
        EXPECT_DOUBLE_EQ(r.LITPRE, c.unitVolume) << c.line;
        EXPECT_EQ(r.FINALE, c.made) << c.line;
        // The total volume is calculated, not read: 48 made of 0.33 litres give 15.84.
        EXPECT_DOUBLE_EQ(r.RESPRE, c.made * c.unitVolume) << c.line;
        EXPECT_EQ(r.TIPMOV.str(), "C");
        EXPECT_EQ(r.INIZIO, 1) << "the installation's packaging line";
    }
    // Covers the columns the table leaves out: 50 ordered goes to NUMCTT, 2 rejected to FlowNumber
    // and the start date to FlowDate.
    const MovementRecord full = OnlyRow(t, PlantFile::PackagingResults, "1001;50;48;2;330;10/01/2024;11/01/2024;ipa;lf1;ls1");
    EXPECT_EQ(full.NUMCTT, 50);
    EXPECT_EQ(full.FlowNumber, 2);
    EXPECT_EQ(store::FormatItalianDate(full.FlowDate), QStringLiteral("10/01/2024"));
    // Orders sent have another layout: quantity, millilitres, beer, the two lots, then a single
    // date at the end. Nothing has been made yet, so the total volume stays 0.
    const MovementRecord sent = OnlyRow(t, PlantFile::OrdersSent, "2001;120;330;ipa;lf1;ls1;09/01/2024");
    EXPECT_EQ(sent.NUMCTT, 120);
    EXPECT_DOUBLE_EQ(sent.LITPRE, 0.33);
    EXPECT_EQ(sent.ANNOTA.str(), "LF1");
    EXPECT_EQ(sent.LMOSTO.str(), "LS1");
    EXPECT_EQ(sent.RESPRE, 0);
    EXPECT_EQ(store::FormatItalianDate(sent.DATMOV), QStringLiteral("09/01/2024"));
}

// Over-long text loses its tail and the row is still read. The 34-digit order keeps its first 30
// characters, and the 24-character lot keeps 20 after being put in capitals.
TEST(PlantFiles, TextFieldsAreCutToTheirRecordFields)
{
    TestContext t;
    const MovementRecord r
        = OnlyRow(t, PlantFile::OrdersSent, "1234567890123456789012345678901234;1;330;b;f;lot456789012345678901234;01/02/2024");
    EXPECT_EQ(r.NUMDOC.str(), "123456789012345678901234567890");
    EXPECT_EQ(r.LMOSTO.str(), "LOT45678901234567890");
}

// The year file is chosen by the row's own date, not by the current year or the source file. The
// order number is the key that makes a repeated import harmless, which matters because the plant
// file is left in place and is read again in full.
TEST(PlantFiles, ImportingTwiceAddsNothingAndEachRowGoesToItsDatesYear)
{
    TestContext t;
    Write(t.ctx.LogFolder / "DATA.CSV", "Ordine;...\r\n"
                                        "0001;10;10;0;330;31/12/2023;31/12/2023;ipa;f1;s1\r\n"
                                        "0002;10;9;1;330;01/01/2024;01/01/2024;ipa;f2;s2\r\n"
                                        "0003;10;9;1;330;01/01/2024;02/01/2024;ipa;f3;s3\r\n");
    // Order 0002 is in both source files. Sent orders and results have separate year files, so
    // neither blocks the other.
    Write(t.ctx.LogFolder / "DATASEND.CSV", "0002;10;330;ipa;f2;s2;01/01/2024\r\n");
    plant::ImportPackagingPlcData(t.ctx);
    EXPECT_EQ(Keys(Filed(t, 2023, plant::PackagingResultExt)), (std::vector<std::string>{"0001"}));
    EXPECT_EQ(Keys(Filed(t, 2024, plant::PackagingResultExt)), (std::vector<std::string>{"0002", "0003"}));
    EXPECT_EQ(Keys(Filed(t, 2024, plant::SentPackagingExt)), (std::vector<std::string>{"0002"}));

    // The same file again, with a later line for an order already filed: nothing is added.
    Append(t.ctx.LogFolder / "DATA.CSV", " 0002 ;99;99;0;500;03/01/2024;03/01/2024;altra;f9;s9\r\n");
    // The appended " 0002 " still has a digit as its 4th character, so it passes the line filter
    // and is refused as a duplicate. The blanks around the number do not make it a new order, and
    // its different date and count do not replace the filed ones.
    plant::ImportPackagingPlcData(t.ctx);
    const auto filed = Filed(t, 2024, plant::PackagingResultExt);
    ASSERT_EQ(filed.size(), 2u);
    EXPECT_EQ(filed[0].FINALE, 9) << "the first row of an order stays";
    EXPECT_EQ(Filed(t, 2023, plant::PackagingResultExt).size(), 1u);
    EXPECT_EQ(Filed(t, 2024, plant::SentPackagingExt).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(t.ctx.LogFolder / "DATA.CSV")) << "the plant file stays as it is";
}

// A last line without a line end is left alone, even when its start could be read. Here
// "0002;10;1" would give 1 piece made, and as the first row of an order stays, the later full line
// could not correct it.
TEST(PlantFiles, ALineStillBeingWrittenWaitsForTheNextImport)
{
    TestContext t;
    const auto data = t.ctx.LogFolder / "DATA.CSV";
    Write(data, "0001;10;10;0;330;02/01/2024;02/01/2024;ipa;f1;s1\r\n0002;10;1");
    plant::ImportPackagingPlcData(t.ctx);
    EXPECT_EQ(Keys(Filed(t, 2024, plant::PackagingResultExt)), (std::vector<std::string>{"0001"}));
    // The two pieces join into "0002;10;10;0;330;...", so the made count is 10.
    Append(data, "0;0;330;02/01/2024;02/01/2024;ipa;f2;s2\r\n");
    plant::ImportPackagingPlcData(t.ctx);
    const auto filed = Filed(t, 2024, plant::PackagingResultExt);
    ASSERT_EQ(filed.size(), 2u);
    EXPECT_EQ(filed[1].FINALE, 10) << "filed whole, once complete";
}

TEST(PlantFiles, MissingPlantFilesAreSkippedSilently)
{
    TestContext t;
    // Fills the context's Plant hooks, so the imports run here as the program calls them, through
    // runPlant, which shows a failure as a message instead of letting it out.
    plant::InstallPlantExchange(t.ctx);
    t.ctx.runPlant(t.ctx.Plant.ImportPackagingPlcData);
    t.ctx.runPlant(t.ctx.Plant.ImportBrewhousePlcData);
    t.ctx.runPlant(t.ctx.Plant.ImportLabellerData);
    t.ctx.runPlant(t.ctx.Plant.ImportTemperatures);
    EXPECT_TRUE(t.prompt.shown().empty());
    // is_empty throws when the folder does not exist, so this line also requires the 2024 folder
    // to be there.
    EXPECT_TRUE(std::filesystem::is_empty(t.ctx.LogFolder / "2024")) << "only the year folders of the log";
}

// ---- The brewhouse's files -------------------------------------------------------------------

TEST(PlantFiles, BrewsMadeAreReadYearFirstWithWholeLitres)
{
    TestContext t;
    // Dates are year first, with "-" or "/", and decimals take either a point or a comma.
    // Quantities are rounded to the nearest whole: 1250.4 gives 1250, 300,6 gives 301 and 1000.6
    // gives 1001.
    const MovementRecord r
        = OnlyRow(t, PlantFile::BrewsMade, "17;ipa;2023-05-12;1250.4;300,6;2023/05/13;1000.6;2250.4;l5;c15");
    EXPECT_EQ(r.NUMCTT, 17);
    EXPECT_EQ(r.TBIRRA.str(), "IPA");
    EXPECT_EQ(store::FormatItalianDate(r.DATMOV), QStringLiteral("12/05/2023"));
    EXPECT_EQ(store::FormatItalianDate(r.DATPRE), QStringLiteral("13/05/2023"));
    EXPECT_EQ(r.LITRII, 1250);
    EXPECT_EQ(r.LITPRE, 301);
    EXPECT_EQ(r.INIZIO, 1001);
    EXPECT_EQ(r.FINALE, 2250);
    EXPECT_EQ(r.LMOSTO.str(), "L5");
    EXPECT_EQ(r.NUMDOC.str(), "C15");
    // A point is a decimal sign, so 1.250 is one and a quarter and rounds to 1, not 1250.
    EXPECT_EQ(OnlyRow(t, PlantFile::BrewsMade, "1;a;2023-05-12;1.250;0;2023-05-12;0;0;l;1").LITRII, 1)
        << "no thousands separator";
    // Brews sent are day first, unlike brews made, and their number goes to NUMDOC rather than
    // NUMCTT. The heading has to be dropped before its date field is read, since an unreadable
    // date here is an error.
    const MovementRecord sent = OnlyRow(t, PlantFile::BrewsSent, "21;bionda;02/03/2024;l7");
    EXPECT_EQ(sent.NUMDOC.str(), "21");
    EXPECT_EQ(store::FormatItalianDate(sent.DATMOV), QStringLiteral("02/03/2024"));
    EXPECT_TRUE(plant::ReadPlantRows(t.ctx, PlantFile::BrewsSent, "Numero;birra;data;lotto\r\n").empty());
}

// For brews a bad date is an error, where a packaging line with a bad date is just skipped. The
// sent brews are read before the brews made, so an error in the first file also holds back the
// second.
TEST(PlantFiles, AnUnreadableBrewDateStopsTheWholeImportAndFilesNothingOfThatFile)
{
    TestContext t;
    // No day, a day February does not have, a year too far back, and no date at all. The empty one
    // comes last on purpose: its file is still there after the loop and causes the message quoting
    // '' below.
    for (const char* date : {"3/2024", "31/02/2024", "01/01/1850", ""}) {
        // The good brew 21 stands before the bad line. Its absence from the year file shows that
        // the whole file is read before any row is filed.
        Write(t.ctx.LogFolder / "DATAINVIATI.CSV",
              std::string("21;bionda;02/03/2024;l7\r\n22;ipa;") + date + ";l8\r\n");
        Write(t.ctx.LogFolder / "DATACOTTA.CSV", "17;ipa;2024-03-02;1000;0;2024-03-02;0;1000;l7;21\r\n");
        EXPECT_THROW(plant::ImportBrewhousePlcData(t.ctx), store::IoError) << date;
        EXPECT_TRUE(Filed(t, 2024, plant::SentBrewExt).empty()) << date;
        EXPECT_TRUE(Filed(t, 2024, plant::BrewhouseResultExt).empty()) << "the later file is not read";
    }
    // Through the exchange the message is shown; once the line is corrected both files are filed.
    plant::InstallPlantExchange(t.ctx);
    t.ctx.runPlant(t.ctx.Plant.ImportBrewhousePlcData);
    ASSERT_EQ(t.prompt.messages().size(), 1);
    EXPECT_EQ(t.prompt.messages()[0], QStringLiteral("'' non è una data valida"));
    Write(t.ctx.LogFolder / "DATAINVIATI.CSV", "21;bionda;02/03/2024;l7\r\n22;ipa;03/03/2024;l8\r\n");
    t.ctx.runPlant(t.ctx.Plant.ImportBrewhousePlcData);
    EXPECT_EQ(Keys(Filed(t, 2024, plant::SentBrewExt)), (std::vector<std::string>{"21", "22"}));
    EXPECT_EQ(Keys(Filed(t, 2024, plant::BrewhouseResultExt)), (std::vector<std::string>{"21"}));
    // Still the one message from the failed run: the corrected run adds none.
    EXPECT_EQ(t.prompt.messages().size(), 1);
}

// ---- The labeller's jobs ---------------------------------------------------------------------

TEST(PlantFiles, LabellerJobsAreOneJobPerDateAndTime)
{
    TestContext t;
    // The change of "-" to "/" applies to the whole line, not just the date. It makes 23-05-2024
    // readable, turns -1200 into 1200 and also alters the lot text. The time is cut to its first 8
    // characters, so fractions of a second do not make a different job.
    const MovementRecord r = OnlyRow(t, PlantFile::LabellerJobs, "23-05-2024;10:15:30.5;33cl;-1200;800;x;y;23-05");
    EXPECT_EQ(store::FormatItalianDate(r.DATMOV), QStringLiteral("23/05/2024"));
    EXPECT_EQ(r.NUMDOC.str(), "10:15:30");
    EXPECT_EQ(r.TBIRRA.str(), "33CL");
    EXPECT_EQ(r.INIZIO, 1200) << "every \"-\" became \"/\": no count is negative";
    EXPECT_EQ(r.FINALE, 800);
    EXPECT_EQ(r.LMOSTO.str(), "23/05");

    // The second line repeats the date and time of the first with another format and count, and is
    // dropped. The third has the same time on another day and is kept. The key is therefore date
    // and time together, and the second import adds nothing.
    Write(t.ctx.TempFolder / "temp.txt", "Data;ora;formato\r\n"
                                         "23-05-2024;10:15:30;33CL;100;800;;;L1\r\n"
                                         "23-05-2024;10:15:30;50CL;200;800;;;L2\r\n"
                                         "24-05-2024;10:15:30;33CL;300;800;;;L3\r\n");
    plant::ImportLabellerData(t.ctx);
    plant::ImportLabellerData(t.ctx);
    const auto filed = Filed(t, 2024, plant::LabellerJobExt);
    ASSERT_EQ(filed.size(), 2u);
    EXPECT_EQ(filed[0].LMOSTO.str(), "L1");
    EXPECT_EQ(filed[1].LMOSTO.str(), "L3");
}

// ---- The temperature log ---------------------------------------------------------------------

TEST(PlantFiles, TemperatureLinesAreReadWithTheirTimeAndSign)
{
    TestContext t;
    // The sensor goes to NUMDOC and the time of day to TBIRRA. The value keeps its sign and is
    // rounded to two decimals, -1.257 to -1.26.
    const MovementRecord r = OnlyRow(t, PlantFile::Temperatures, "3;14/03/2024 08:30:15;-1.257");
    EXPECT_EQ(r.NUMDOC.str(), "3");
    EXPECT_EQ(store::FormatItalianDate(r.DATMOV), QStringLiteral("14/03/2024"));
    EXPECT_EQ(r.TBIRRA.str(), "08:30:15");
    EXPECT_DOUBLE_EQ(r.GRAREA, -1.26);

    struct Case {
        const char* line;
        bool letters;
        bool read;
    };
    // A line starting with a digit is read with the setting off. A capital S is read just when the
    // setting is on, and a small s is refused even then.
    for (const Case& c : {Case{"3;14/03/2024 08:30:15;12", false, true}, Case{"S;14/03/2024 08:30:15;60", false, false},
                          Case{"S;14/03/2024 08:30:15;60", true, true}, Case{"s;14/03/2024 08:30:15;60", true, false},
                          Case{"Fermentatore;data;temp", false, false}}) {
        t.ctx.Installation.LetterTemperatureLines = c.letters;
        EXPECT_EQ(plant::ReadPlantRows(t.ctx, PlantFile::Temperatures, QByteArray(c.line) + "\r\n").size(), c.read ? 1u : 0u)
            << c.line << " " << c.letters;
    }
}

TEST(PlantFiles, TemperaturesOfLastYearAndThisYearGoToTheirFolderYearsFilesEveryTime)
{
    TestContext t;
    Write(t.ctx.LogFolder / "2023" / "FERM.CSV", "1;31/12/2023 23:59:00;10\r\n");
    // Four lines: two identical ones, one with an incomplete date, and one ended by \n alone,
    // which still counts as a finished line.
    Write(t.ctx.LogFolder / "2024" / "FERM.CSV",
          "1;14/03/2024 08:00:00;11\r\n1;14/03/2024 08:00:00;11\r\n2;12/2024 08:00:00;9\r\n2;14/03/2024 09:00:00;9.5\n");
    plant::ImportTemperatures(t.ctx);
    EXPECT_EQ(Filed(t, 2023, plant::TemperatureExt).size(), 1u);
    const auto filed = Filed(t, 2024, plant::TemperatureExt);
    ASSERT_EQ(filed.size(), 3u) << "the same line twice is stored twice; the unreadable one is set aside";
    EXPECT_DOUBLE_EQ(filed[2].GRAREA, 9.5);
    for (const char* year : {"2023", "2024"}) {
        // The log and its pending copy must both be gone after a complete import. Temperature rows
        // have no key against duplicates, so a file left behind would be filed again.
        EXPECT_FALSE(std::filesystem::exists(t.ctx.LogFolder / year / "FERM.CSV")) << year;
        EXPECT_FALSE(std::filesystem::exists(t.ctx.LogFolder / year / plant::FermPendingName)) << year;
    }
    // The refused line is kept byte for byte, with its line end, in a file of its own, so the
    // reading is not lost.
    EXPECT_EQ(store::ReadFileBytes(t.ctx.LogFolder / "2024" / plant::FermUnreadableName),
              QByteArray("2;12/2024 08:00:00;9\r\n"));

    // A reading equal to filed ones is added once more: 3 rows become 4.
    Write(t.ctx.LogFolder / "2024" / "FERM.CSV", "1;14/03/2024 08:00:00;11\r\n");
    plant::ImportTemperatures(t.ctx);
    EXPECT_EQ(Filed(t, 2024, plant::TemperatureExt).size(), 4u);
}

// The menu's load says when it loaded nothing: no log where the thermometers' program should write
// it, or a log with nothing new; a load that filed temperatures says nothing.
TEST(PlantFiles, TheMenuLoadOfTemperaturesSaysWhenThereWasNothing)
{
    const struct {
        const char* log; // nullptr: no FERM.CSV
        std::size_t filed;
        const char* message; // %1 this year's folder
    } cases[] = {
        {nullptr, 0, "Nessuna temperatura da caricare: il programma delle temperature non ha scritto il file FERM.CSV "
                     "nella cartella %1"},
        {"", 0, "Nessuna nuova temperatura da caricare"},
        {"Fermentatore;data;temp\r\n", 0, "Nessuna nuova temperatura da caricare"},
        {"1;14/03/2024 08:00:00;11\r\n", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log ? c.log : "no log");
        // A new context for each case, so that no row or log of an earlier case can affect the
        // count or the message.
        TestContext t;
        if (c.log)
            Write(t.ctx.LogFolder / "2024" / "FERM.CSV", c.log);
        plant::LoadTemperatures(t.ctx);
        EXPECT_EQ(Filed(t, 2024, plant::TemperatureExt).size(), c.filed);
        // An absent log and an empty one give different messages: the first names the folder where
        // the file was expected, the second just says there was nothing new.
        const QStringList expected
            = c.message ? QStringList{QString::fromUtf8(c.message)
                                          .replace(QStringLiteral("%1"), store::PathText(t.ctx.LogFolder / "2024"))}
                        : QStringList{};
        EXPECT_EQ(t.prompt.messages(), expected) << t.prompt.messages().join(u'|').toStdString();
    }
}

// The plant program may still be writing the last line of its log when the import takes it over:
// that line waits for its end, whether the program finishes it in the copy it still holds open or
// writes the rest into the new log it starts, and is then filed once, whole.
TEST(PlantFiles, AnUnfinishedTemperatureLineIsFiledOnceComplete)
{
    const struct {
        const char* name;
        bool intoTheTakenCopy;
    } cases[] = {{"finished in the copy held open", true}, {"finished in the new log", false}};
    for (const auto& c : cases) {
        TestContext t;
        const auto folder = t.ctx.LogFolder / "2025";
        Write(folder / "FERM.CSV", "3;17/12/2025 11:55:00;14\r\n4;17/12/2025 12:0");
        // The year is passed directly, so the test does not depend on which years
        // ImportTemperatures covers.
        plant::ImportTemperatureYear(t.ctx, 2025);
        EXPECT_EQ(Keys(Filed(t, 2025, plant::TemperatureExt)), (std::vector<std::string>{"3"})) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder / "FERM.CSV")) << c.name;

        // The pending copy now holds just "4;17/12/2025 12:0". Running again must neither file
        // that piece nor discard it.
        plant::ImportTemperatureYear(t.ctx, 2025); // still no line end: nothing more yet
        EXPECT_EQ(Filed(t, 2025, plant::TemperatureExt).size(), 1u) << c.name;

        // Either way the pieces join to "12:00:00;13.5". In the second case the start is in the
        // pending copy and the rest in a new FERM.CSV, so the import has to join the two files
        // before it splits lines.
        if (c.intoTheTakenCopy)
            Append(folder / plant::FermPendingName, "0:00;13.5\r\n5;17/12/2025 12:05:00;13\r\n");
        else
            Write(folder / "FERM.CSV", "0:00;13.5\r\n5;17/12/2025 12:05:00;13\r\n");
        plant::ImportTemperatureYear(t.ctx, 2025);
        // The repeated run shows that the completed line is not filed again.
        plant::ImportTemperatureYear(t.ctx, 2025);
        const auto filed = Filed(t, 2025, plant::TemperatureExt);
        ASSERT_EQ(Keys(filed), (std::vector<std::string>{"3", "4", "5"})) << c.name;
        EXPECT_EQ(filed[1].TBIRRA.str(), "12:00:00") << c.name;
        EXPECT_DOUBLE_EQ(filed[1].GRAREA, 13.5) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.name << ": no copy is left behind";
    }
}

// The log is moved to the pending copy before the year file is touched, and the copy goes away
// after the rows are stored. A failure in between therefore leaves the lines on disk for the next
// import.
TEST(PlantFiles, ATemperatureImportInterruptedLosesNoLine)
{
    TestContext t;
    const auto folder = t.ctx.LogFolder / "2024";
    Write(folder / "FERM.CSV", "1;14/03/2024 08:00:00;11\r\n2;14/03/2024 08:00:00;12\r\n");
    // A damaged year file: the import ends with its error and appends nothing.
    const auto tfr = plant::MachineDataPath(t.ctx, 2024, plant::TemperatureExt);
    // 13 bytes are less than one record, so the year file cannot be read as whole records and the
    // append is refused.
    Write(tfr, "half a record");
    EXPECT_THROW(plant::ImportTemperatureYear(t.ctx, 2024), store::IoError);
    EXPECT_FALSE(std::filesystem::exists(folder / "FERM.CSV")) << "the plant program starts a new log";
    EXPECT_TRUE(std::filesystem::exists(folder / plant::FermPendingName)) << "the lines wait in the pending copy";

    // The plant goes on writing; the file is mended; the next import files the old lines first.
    Write(folder / "FERM.CSV", "3;14/03/2024 08:05:00;13\r\n");
    std::filesystem::remove(tfr);
    plant::ImportTemperatureYear(t.ctx, 2024);
    std::vector<std::string> sensors = Keys(Filed(t, 2024, plant::TemperatureExt));
    EXPECT_EQ(sensors, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(std::filesystem::exists(folder / plant::FermPendingName));
    EXPECT_FALSE(std::filesystem::exists(folder / "FERM.CSV"));
}

} // namespace
