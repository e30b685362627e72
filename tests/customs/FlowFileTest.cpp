/*
 * Follows customs records from the yearly DER register into a flow file and back.
 * LoadPendingRecords lists the unsent records and saves copies of them in a list file;
 * WriteFlowFile takes ticked positions in that list, writes the flow and stamps the copies;
 * StampFlowRecords then carries the stamps from the copies to the register. The three calls depend
 * on that order, since the list file is what they share. The other tests cover the parts a flow is
 * built from: amounts, dates, the user code and the next free number.
 */
#include "customs/FlowFile.h"

#include "store/Dates.h"
#include "store/LockFile.h"
#include "store/RecordFile.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include <QDate>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace customs;
using store::MovementRecord;
using testing_support::day;
using testing_support::readBytes;
using testing_support::readRegister;
using testing_support::TestContext;
using testing_support::writeBytes;
using testing_support::writeRegister;
namespace fs = std::filesystem;

namespace {

void company(store::Context& ctx, const char* userCode = "ABCD")
{
    store::InitUserRecord(ctx.CompanyData);
    ctx.CompanyData.CODUTE = userCode;
    // Fifteen characters on purpose: the golden lines hold IT00ABC12345X, so a flow that copied
    // the whole code would shift every later column.
    ctx.CompanyData.CACCI1 = "IT00ABC12345XYZ"; // the flow takes its first 13 characters
    ctx.CompanyData.PARIVA = "01234567890";
    // The header expects the digits alone, 123456, without the country letters.
    ctx.CompanyData.UFFDO1 = "IT123456";
    store::TrimUserRecord(ctx.CompanyData);
}

MovementRecord summary(int number, const char* period, double amount, const char* op = "I", const char* note = "ok",
                       const char* year = "2024")
{
    // FlowDate and FlowNumber stay as InitMovement leaves them, zero, and that is what makes the
    // record pending.
    MovementRecord m;
    store::InitMovement(m);
    m.Number = number;
    m.RecKind = "E";
    m.FlowOp = op;
    m.CODPAE = period;
    m.LMOSTO = year;
    m.KIWATT = amount;
    m.ANNOTA = note;
    store::PadMovement(m);
    return m;
}

MovementRecord latePayment(int number)
{
    MovementRecord m;
    store::InitMovement(m);
    m.Number = number;
    m.RecKind = "R";
    m.FlowOp = "I";
    m.CODPAE = "07";
    m.LMOSTO = "2024";
    // Each amount is different, so that two fields swapped in the written line show up in the
    // comparison with kLate. LITRII comes out as the penalty and KIWATT as the interest in the
    // pending list.
    m.LITPRE = 100;
    m.GRAPRE = 3.75;
    m.RESPRE = 12.5;
    m.LITRII = 15.25;
    m.GRAREA = 2.5;
    m.INIZIO = 45;
    m.KIWATT = 0.31;
    m.DATPRE = day("05/03/2024");
    m.ANNOTA = "Caff\xe8 pagato"; // "è" in code page 1252
    store::PadMovement(m);
    return m;
}

// Takes the record by value and returns the stamped copy, so a call can be wrapped around
// summary() inside a register's initialiser list.
MovementRecord sent(MovementRecord m, const char* date, int number)
{
    m.FlowDate = day(date);
    m.FlowNumber = number;
    return m;
}

// Two records E (one a cancel record whose note holds a TAB and a line break), one record R, and a
// record E that stays unticked.
void fixtureRegister(const store::Context& ctx)
{
    // Record 3 is already sent, so the pending list holds records 1, 2, 4 and 5 at positions 0 to
    // 3. Ticks are positions, not record numbers: tick 2 means record 4.
    writeRegister(ctx, "2024", "DER",
                  {summary(1, "03", 1234.5), latePayment(2), sent(summary(3, "02", 10), "01/03/2024", 1),
                   summary(4, "04", -10.5, "C", "a\tb\r\nc"), summary(5, "05", 7)});
}

const std::string kExciseCode = "IT00ABC12345X";
// The file name inside the header is user code, month and day, then the flow number in two digits:
// ABCD, 1216, C03. The closing 00005 equals the lines of the whole file, header included, and has
// to change if the test ticks another number of records.
const std::string kHeader = "ABCD            ABCD1216.C03            123456    01234567890     001 00005\r\n";
// The date in front is DATPRE as year, month and day. The amounts follow as LITPRE, GRAPRE,
// RESPRE, LITRII and GRAREA, then INIZIO without decimals and KIWATT. The note keeps its single
// code page 1252 byte for "è"; UTF-8 would write two.
const std::string kLate = "20240305RI\t2024\t07\t100.00\t3.75\t12.50\t15.25\t2.50\t45\t0.31\t1402\tNOTA: Caff\xe8 pagato\t\r\n";
// The note "a<TAB>b<CR><LF>c" comes out as "a b  c": each of the three control characters turns
// into one blank. Left in place, the TAB would add a field and the line break would split the
// record in two.
const std::string kCancel = "00000000EC\t2024\t04\t\t\t\t-10.50\t1402\tNOTA: a b  c\t\r\n";

// The prefix changes more than the start of the lines. With ALCODA a record E gives its amount
// twice with 0.00 in two fields between, while with ALCOMB the first three amount fields stay
// empty; the record R has the same fields under both.
std::string goldenFlow(const std::string& prefix)
{
    const std::string first = prefix == "ALCODA" ? "00000000EI\t2024\t03\t1234.50\t0.00\t0.00\t1234.50\t1402\tNOTA: ok\t\r\n"
                                                 : "00000000EI\t2024\t03\t\t\t\t1234.50\t1402\tNOTA: ok\t\r\n";
    const std::string cancel = prefix == "ALCODA" ? "00000000EC\t2024\t04\t-10.50\t0.00\t0.00\t-10.50\t1402\tNOTA: a b  c\t\r\n"
                                                  : kCancel;
    // The 2, the 1 and the 4 agree with the two records E, the one record R and the four lines
    // after the header. New ticks in the test need new figures here.
    return kHeader + prefix + kExciseCode + "00000000A01234567890     \t0\t0\t2\t0\t0\t1\t4\t\r\n" + prefix + kExciseCode
         + first + prefix + kExciseCode + kLate + prefix + kExciseCode + cancel;
}

TEST(FlowFile, WrittenByteForByteWithBothRecordPrefixes)
{
    for (const char* prefix : {"ALCOMB", "ALCODA"}) {
        TestContext t;
        company(t.ctx);
        t.ctx.Installation.FlowRecordPrefix = QString::fromLatin1(prefix);
        fixtureRegister(t.ctx);
        bool fallback = false;
        // Needed for more than the count below: this call saves the list file from which
        // WriteFlowFile takes the records behind positions 0, 1 and 2.
        const PendingList pending = LoadPendingRecords(t.ctx, QStringLiteral("2024"), fallback);
        ASSERT_EQ(pending.entries.size(), 4);
        const fs::path path = t.dir / "XFIRMA" / "2024" / "ABCD1216.C03";
        WriteFlowFile(t.ctx, path, {day("16/12/2024"), 3}, {0, 1, 2});
        const std::string written = readBytes(path);
        EXPECT_EQ(written, goldenFlow(prefix)) << prefix;
        // The summary line's fixed part fills columns 1-44; its first TAB is column 45.
        const std::string summaryLine = written.substr(kHeader.size(), 46);
        // Prefix 6, excise code 13, eight zeros, the letter A and 16 columns for the 11-digit
        // PARIVA make 44. Index 39 is therefore the first of five filling blanks and index 44 the
        // TAB.
        EXPECT_EQ(summaryLine.substr(39, 6), "     \t") << prefix;
        EXPECT_EQ(summaryLine[45], '0') << prefix;
        EXPECT_EQ(t.ctx.CompanyData.OfficeDigits.str(), "123456");
    }
}

TEST(FlowFile, PendingListShowsUnsentRecordsInFileOrder)
{
    TestContext t;
    fixtureRegister(t.ctx);
    bool fallback = true;
    const PendingList pending = LoadPendingRecords(t.ctx, QStringLiteral("2024"), fallback);
    EXPECT_EQ(pending.year, QStringLiteral("2024"));
    EXPECT_TRUE(fallback) << "records were found: the fall-back stays armed";
    // Amounts here are for reading, with a comma and grouped thousands, unlike in the flow. A
    // record R shows two amounts and its note, the note converted from code page 1252; a record E
    // shows no note.
    EXPECT_EQ(pending.entries,
              (QStringList{QStringLiteral("2024 03 <INS>  Riepilogo accisa | Importo 1.234,50"),
                           QString::fromUtf8("2024 07 <INS>  Ravvedimento | Importo sanzione 15,25| Importo interessi 0,31 | Caffè pagato"),
                           QStringLiteral("2024 04 <CANCELLA>  Riepilogo accisa | Importo -10,50"),
                           QStringLiteral("2024 05 <INS>  Riepilogo accisa | Importo 7,00")}));
    // The saved copies have to stand in the same order as the entries on screen, because a ticked
    // position is looked up in this file. Record 3 is absent from both.
    const std::vector<MovementRecord> copies = store::MovementFile(FlowListPath(t.ctx)).readAll();
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ((std::vector<int>{copies[0].Number, copies[1].Number, copies[2].Number, copies[3].Number}),
              (std::vector<int>{1, 2, 4, 5}));
}

TEST(FlowFile, AmountsHaveTwoDecimalsAPointAndNoGrouping)
{
    // 0.125 is exact in binary and lies halfway between two results: it must go up to 0.13, where
    // rounding half to even would give 0.12. Thousands stay ungrouped and the sign is kept below
    // 1, as in -0.50.
    const struct {
        double amount;
        const char* text;
    } cases[] = {{1234.5, "1234.50"}, {0, "0.00"}, {-3.2, "-3.20"}, {1234567.891, "1234567.89"},
                 {1000000, "1000000.00"}, {0.125, "0.13"}, {-0.5, "-0.50"}};
    for (const auto& c : cases)
        EXPECT_EQ(FlowAmountText(c.amount), c.text) << c.amount;
}

TEST(FlowFile, DatesAsYearMonthDay)
{
    EXPECT_EQ(DateToYyyymmdd(day("05/03/2024")), QStringLiteral("20240305"));
    // The fraction is the time of day and must not push the date on: 0.75 is six in the evening of
    // the same day.
    EXPECT_EQ(DateToYyyymmdd(day("05/03/2024") + 0.75), QStringLiteral("20240305"));
    // Zero is a real day in this count, 30/12/1899, so it does not give eight zeros. Those stand
    // for values that are no usable date, too large or not a number.
    EXPECT_EQ(DateToYyyymmdd(0), QStringLiteral("18991230"));
    EXPECT_EQ(DateToYyyymmdd(1e12), QStringLiteral("00000000"));
    EXPECT_EQ(DateToYyyymmdd(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("00000000"));
}

TEST(FlowFile, UserCodeMustBeFourCapitalsOrDigits)
{
    // The code becomes the start of file names, so a wildcard, a slash, a dot or a blank is
    // refused. "0000" passes this check, although the signature cleanup turns it down.
    const struct {
        const char* code;
        bool valid;
    } cases[] = {{"ABCD", true}, {"AB12", true}, {"0000", true}, {"abcd", false}, {"ABC", false},
                 {"ABCDE", false}, {"", false}, {"AB*D", false}, {"A/.D", false}, {"AB D", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUserCode(QString::fromLatin1(c.code)), c.valid) << c.code;
}

TEST(FlowFile, NumberingCountsTheFilesOfTheSameCodeAndDay)
{
    // The next number is the highest one found plus 1, so gaps are not filled: C01 and C04 give 5.
    // A signed copy ending in .p7m counts like the flow itself, while C09 of the day before, C07
    // of another code and C08 behind an extra letter do not. After 99 the answer is 100, and it is
    // WriteFlowFile that refuses it.
    const struct {
        std::vector<std::string> files;
        int next;
    } cases[] = {
        {{}, 1},
        {{"ABCD1216.C01", "ABCD1216.C01.p7m", "ABCD1216.C04.p7m", "ABCD1215.C09", "WXYZ1216.C07", "XABCD1216.C08"}, 5},
        {{"ABCD1216.C12.p7m", "ABCD1216.C3x", "ABCD1216.Cx9"}, 13},
        {{"abcd1216.c06"}, 7}, // a folder that ignores letter case would take it for number 6
        {{"ABCD1216.C99.p7m"}, 100},
    };
    for (const auto& c : cases) {
        TestContext t;
        const fs::path folder = t.dir / "FIRMATI";
        fs::create_directories(folder);
        for (const std::string& name : c.files)
            writeBytes(folder / name, "x");
        EXPECT_EQ(NextFlowNumberIn(folder, u"ABCD", day("16/12/2024")), c.next) << testing::PrintToString(c.files);
    }
    TestContext t;
    // A folder that does not exist counts as an empty one.
    EXPECT_EQ(NextFlowNumberIn(t.dir / "missing", u"ABCD", day("16/12/2024")), 1);
}

TEST(FlowFile, NumberingInTheSignedFolderAndInTheArchive)
{
    TestContext t;
    company(t.ctx);
    const fs::path signedFolder = t.dir / "FIRMATI";
    fs::create_directories(signedFolder);
    writeBytes(signedFolder / "ABCD0203.C02.p7m", "x");
    // The signed folder is configured as text, here with a slash at the end, which must make no
    // difference to the search.
    t.ctx.ApplCfg.ST1250[2] = (store::PathText(signedFolder) + QStringLiteral("/")).toStdString();
    EXPECT_EQ(NextFlowNumber(t.ctx, day("03/02/2024")), 3);

    // The two numberings are separate: C02 in the signed folder gives 3 there, but the archive is
    // still empty and starts at 1. Asking also creates the archive folder of the date's year.
    EXPECT_EQ(NextFlowNumberInArchive(t.ctx, day("03/02/2024")), 1);
    EXPECT_TRUE(fs::is_directory(t.dir / "XFIRMA" / "2024"));
    writeBytes(t.dir / "XFIRMA" / "2024" / "ABCD0203.C07", "x");
    EXPECT_EQ(NextFlowNumberInArchive(t.ctx, day("03/02/2024")), 8);
    EXPECT_EQ(NextFlowNumberInArchive(t.ctx, day("03/02/2025")), 1) << "each year has its folder";

    company(t.ctx, "AB*D");
    // Both ways of numbering check the code themselves and throw, so a bad code does not get as
    // far as a file name.
    EXPECT_THROW(NextFlowNumber(t.ctx, day("03/02/2024")), FlowRefused);
    EXPECT_THROW(NextFlowNumberInArchive(t.ctx, day("03/02/2024")), FlowRefused);
}

TEST(FlowFile, RefusedFlowsWriteNothing)
{
    // Flow numbers run from 1 to 99, so 0 and 100 are both refused. The list has positions 0 to 3,
    // which makes 4 and -1 as good as no tick at all.
    const struct {
        const char* userCode;
        int number;
        std::vector<int> ticked;
        QString message;
    } cases[] = {{"ABCD", 100, {0}, kTooManyFlowsMessage}, {"ABCD", 0, {0}, kTooManyFlowsMessage},
                 {"AB?D", 3, {0}, kBadUserCodeMessage}, {"", 3, {0}, kBadUserCodeMessage},
                 {"ABCD", 3, {}, kNothingTickedMessage}, {"ABCD", 3, {4, -1}, kNothingTickedMessage}};
    for (const auto& c : cases) {
        TestContext t;
        company(t.ctx, c.userCode);
        fixtureRegister(t.ctx);
        bool fallback = false;
        LoadPendingRecords(t.ctx, QStringLiteral("2024"), fallback);
        const std::string listBefore = readBytes(FlowListPath(t.ctx));
        const fs::path path = t.dir / "ABCD1216.C10";
        try {
            WriteFlowFile(t.ctx, path, {day("16/12/2024"), c.number}, c.ticked);
            ADD_FAILURE() << c.userCode << " " << c.number << " was written";
        } catch (const FlowRefused& refused) {
            EXPECT_EQ(refused.text(), c.message);
        }
        EXPECT_FALSE(fs::exists(path));
        // A stamp left in the list by a refused flow would be carried to the register by the next
        // StampFlowRecords, marking as sent a record that is in no file.
        EXPECT_EQ(readBytes(FlowListPath(t.ctx)), listBefore) << "the list keeps its copies unstamped";
    }
}

TEST(FlowFile, StampsLandOnTheTickedRecordsOnly)
{
    TestContext t;
    company(t.ctx);
    fixtureRegister(t.ctx);
    bool fallback = false;
    LoadPendingRecords(t.ctx, QStringLiteral("2024"), fallback);
    // Positions 0 and 2 are records 1 and 4, because the sent record 3 is not in the list. Writing
    // stamps the copies alone; the register changes with StampFlowRecords below.
    WriteFlowFile(t.ctx, t.dir / "ABCD1216.C03", {day("16/12/2024"), 3}, {0, 2});

    const std::vector<MovementRecord> copies = store::MovementFile(FlowListPath(t.ctx)).readAll();
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ((std::vector<int>{copies[0].FlowNumber, copies[1].FlowNumber, copies[2].FlowNumber, copies[3].FlowNumber}),
              (std::vector<int>{3, 0, 3, 0}));

    EXPECT_EQ(StampFlowRecords(t.ctx, QStringLiteral("2024")), 2);
    const auto excise = readRegister(t.ctx, "2024", "DER");
    ASSERT_EQ(excise.size(), 5u);
    // One pair for each register record. Record 3 was not in the list and has to keep its stamp of
    // 01/03/2024.
    const std::vector<std::pair<int, double>> stamps = {{3, day("16/12/2024")}, {0, 0}, {1, day("01/03/2024")},
                                                        {3, day("16/12/2024")}, {0, 0}};
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        EXPECT_EQ(excise[i].FlowNumber, stamps[i].first) << i;
        EXPECT_DOUBLE_EQ(excise[i].FlowDate, stamps[i].second) << i;
    }
    EXPECT_EQ(excise[3].FlowOp.str(), "C");
    // The lock taken for the update has to be gone afterwards, or the next user of the register
    // would wait for nobody.
    EXPECT_FALSE(fs::exists(store::LockPath(t.registers("2024.DER"))));

    // A second stamping finds them sent already.
    EXPECT_EQ(StampFlowRecords(t.ctx, QStringLiteral("2024")), 0);
}

TEST(FlowFile, JanuaryFallBackListsAndStampsLastYear)
{
    TestContext t;
    company(t.ctx);
    // The fall-back belongs to January, so the clock has to stand there. Record number 5 exists in
    // both years on purpose, so that a stamp applied by number to the wrong register can be
    // noticed.
    t.clock.set(QDateTime(QDate(2025, 1, 10), QTime(9, 0)));
    writeRegister(t.ctx, "2024", "DER", {sent(summary(4, "21", 50), "20/12/2024", 1), summary(5, "22", 80)});
    writeRegister(t.ctx, "2025", "DER", {sent(summary(5, "01", 9, "I", "ok", "2025"), "05/01/2025", 1)});

    bool fallback = true;
    // The only record of 2025 is sent, so the list moves to 2024 and the flag passed by reference
    // is switched off. The caller has to go on with pending.year, not with the year it asked for.
    const PendingList pending = LoadPendingRecords(t.ctx, QStringLiteral("2025"), fallback);
    EXPECT_EQ(pending.year, QStringLiteral("2024"));
    EXPECT_FALSE(fallback);
    EXPECT_EQ(pending.entries, QStringList{QStringLiteral("2024 22 <INS>  Riepilogo accisa | Importo 80,00")});

    // This year's record 5 becomes unsent meanwhile: a stamp meant for last year's record 5 never reaches it.
    writeRegister(t.ctx, "2025", "DER", {summary(5, "01", 9, "I", "ok", "2025")});
    WriteFlowFile(t.ctx, t.dir / "ABCD0110.C01", {day("10/01/2025"), 1}, {0});
    // Both registers now hold an unsent record 5, so the number alone does not identify the
    // record. The stamp stays out of 2025 and lands in 2024 only when that year is given.
    EXPECT_EQ(StampFlowRecords(t.ctx, QStringLiteral("2025")), 0);
    EXPECT_EQ(StampFlowRecords(t.ctx, pending.year), 1);
    EXPECT_EQ(readRegister(t.ctx, "2024", "DER")[1].FlowNumber, 1);
    EXPECT_EQ(readRegister(t.ctx, "2025", "DER")[0].FlowNumber, 0);

    // The fall-back happens once: an empty list stays empty afterwards.
    writeRegister(t.ctx, "2025", "DER", {});
    // The flag is now off. By this point 2024 has nothing unsent either, so it is the year in the
    // answer, 2025, that shows the fall-back did not run. The saved list is emptied too, leaving
    // no old copies to tick.
    const PendingList again = LoadPendingRecords(t.ctx, QStringLiteral("2025"), fallback);
    EXPECT_EQ(again.year, QStringLiteral("2025"));
    EXPECT_TRUE(again.entries.isEmpty());
    EXPECT_TRUE(store::MovementFile(FlowListPath(t.ctx)).readAll().empty());
}

TEST(FlowFile, StampingWaitsForTheRegisterLock)
{
    TestContext t;
    company(t.ctx);
    fixtureRegister(t.ctx);
    bool fallback = false;
    LoadPendingRecords(t.ctx, QStringLiteral("2024"), fallback);
    WriteFlowFile(t.ctx, t.dir / "ABCD1216.C03", {day("16/12/2024"), 3}, {0});
    const fs::path lock = store::LockPath(t.registers("2024.DER"));
    // A lock file that nobody will remove, as after a program that stopped halfway.
    writeBytes(lock, "");
    t.prompt.answer(true); // after ten waits: nobody else is using it
    EXPECT_EQ(StampFlowRecords(t.ctx, QStringLiteral("2024")), 1);
    // Ten waiting messages and then the question. After the yes the old lock is overridden, the
    // stamp is written and the lock file is removed.
    EXPECT_EQ(t.prompt.messages().size(), 11);
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_EQ(readRegister(t.ctx, "2024", "DER")[0].FlowNumber, 3);
}

TEST(FlowFile, StampingKeepsTheOtherRecordsBytes)
{
    TestContext t;
    company(t.ctx);
    fixtureRegister(t.ctx);
    // A record as an older program left it: bytes past a string's length that are not blanks.
    std::string bytes = readBytes(t.registers("2024.DER"));
    // Records are 552 bytes long, so the fifth starts at 2208. Its period has a length byte at 34
    // and its text from 35; two characters are in use, which makes 37 the first byte past them.
    bytes[552 * 4 + 34 + 1 + 2] = 'Z'; // record 5, behind its two-character period
    bytes[552 * 4 + 29] = '\x7f';      // an alignment gap
    writeBytes(t.registers("2024.DER"), bytes);
    bool fallback = false;
    LoadPendingRecords(t.ctx, QStringLiteral("2024"), fallback);
    WriteFlowFile(t.ctx, t.dir / "ABCD1216.C03", {day("16/12/2024"), 3}, {0});
    StampFlowRecords(t.ctx, QStringLiteral("2024"));
    const std::string after = readBytes(t.registers("2024.DER"));
    // Position 0 is record 1, the first 552 bytes, and that is where the change must stay.
    // Rewriting the whole file from padded records would turn the odd bytes of record 5 into clean
    // ones.
    EXPECT_EQ(after.substr(552), bytes.substr(552));
    EXPECT_NE(after.substr(0, 552), bytes.substr(0, 552));
}

} // namespace
