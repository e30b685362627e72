/*
 * Exercises the store's table functions on real files: duplicate keys, lookup by number, excise
 * rate by day, sorted insertion and deletion. The tests write .TAB and .STR files with ConfigFile,
 * call a function with the test's context, then check its result, the record left in the context
 * or the file read back. Insertion takes its input from EditTableRecord and lookups leave their
 * match in FoundTableRecord. Both outlive a call, so a later step in the same test can still see
 * the value of an earlier one.
 */
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/LockFile.h"
#include "store/RecordFile.h"
#include "store/Tables.h"
#include "ErrorText.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <limits>

using namespace store;
using testing_support::readBytes;
using testing_support::TestContext;
namespace fs = std::filesystem;

namespace {

// The texts are set before padding, so the record has the form the tables store. A number of 0
// marks an entry that has not been given one yet.
ConfigRecord entry(int number, const char* code, const char* description = "")
{
    ConfigRecord c;
    InitConfigRecord(c);
    c.Number = number;
    c.ST1250[0] = code;
    c.ST1250[1] = description;
    PadConfigRecord(c);
    return c;
}

// Number holds how many leading text fields form the key: with 1 the code alone decides, with 2
// code and description together.
ConfigRecord structure(int keyFields)
{
    ConfigRecord s;
    InitConfigRecord(s);
    s.Number = keyFields;
    s.ST2250[0] = "TA03";
    PadConfigRecord(s);
    return s;
}

// Codes come back trimmed, in file order, so an entry inserted as "B " is listed as "B".
std::vector<std::string> codesIn(const fs::path& file)
{
    std::vector<std::string> codes;
    for (ConfigRecord c : ConfigFile(file).readAll()) {
        TrimConfigRecord(c);
        codes.push_back(c.ST1250[0].str());
    }
    return codes;
}

// Takes day, month, year, the reverse of EncodeDate. The result is dereferenced unchecked, so pass
// only dates that exist.
double day(int d, int m, int y)
{
    return *EncodeDate(y, m, d);
}

// REALI1[0] is the day the rate starts, whose fraction is a time of day, and REALI1[1] is the rate
// itself.
ConfigRecord rate(int number, double date, double value)
{
    ConfigRecord c = entry(number, "");
    c.REALI1[0] = date;
    c.REALI1[1] = value;
    return c;
}

// The argument for FindExciseRate: only the date is filled in.
ConfigRecord dated(double date)
{
    ConfigRecord c;
    InitConfigRecord(c);
    c.REALI1[0] = date;
    return c;
}

} // namespace

// With one key field, "  XYZ " matches entry 2 although the descriptions differ, while "XY" shows
// that a matching beginning is not enough.
TEST(IsDuplicateKey, ComparesTheKeyFieldsTrimmedAndCaseSensitive)
{
    TestContext t;
    ConfigFile(t.data("TA03.STR")).writeAll({structure(1)});
    ConfigFile(t.data("TA03.TAB")).writeAll({entry(1, "ABC", "Ufficio A"), entry(2, "XYZ", "Ufficio X")});

    struct Case {
        const char* code;
        const char* description;
        bool duplicate;
    };
    for (const Case& c : {Case{"  XYZ ", "altro", true}, Case{"xyz", "", false}, Case{"XY", "", false}}) {
        SCOPED_TRACE(c.code);
        // Cleared for each case, so that the number 2 checked below can only come from this call.
        InitConfigRecord(t.ctx.FoundTableRecord);
        EXPECT_EQ(IsDuplicateKey(t.ctx, entry(0, c.code, c.description), QStringLiteral("TA03")), c.duplicate);
        if (c.duplicate) {
            EXPECT_EQ(t.ctx.FoundTableRecord.Number, 2);
            EXPECT_EQ(t.ctx.FoundTableRecord.ST1250[1].size(), 250u); // as stored, padded
        }
    }
    EXPECT_TRUE(t.prompt.shown().empty());
}

TEST(IsDuplicateKey, TwoKeyFieldsAndNoKeyField)
{
    TestContext t;
    ConfigFile(t.data("TA03.TAB")).writeAll({entry(1, "ABC", "Uno"), entry(2, "ABC", "Due")});
    // Both entries have the code "ABC", so the second key field decides: "Due" leads to entry 2
    // and "Tre" to none.
    ConfigFile(t.data("TA03.STR")).writeAll({structure(2)});
    EXPECT_TRUE(IsDuplicateKey(t.ctx, entry(0, "ABC", "Due"), QStringLiteral("TA03")));
    EXPECT_EQ(t.ctx.FoundTableRecord.Number, 2);
    EXPECT_FALSE(IsDuplicateKey(t.ctx, entry(0, "ABC", "Tre"), QStringLiteral("TA03")));

    // Only the structure changes. With no field left to compare, even "ZZZ", which no entry holds,
    // counts as a duplicate.
    ConfigFile(t.data("TA03.STR")).writeAll({structure(0)});
    EXPECT_TRUE(IsDuplicateKey(t.ctx, entry(0, "ZZZ"), QStringLiteral("TA03"))); // the first entry matches
    EXPECT_EQ(t.ctx.FoundTableRecord.Number, 1);
}

TEST(IsDuplicateKey, AMissingOrEmptyStructureIsReported)
{
    TestContext t;
    // No .STR file exists for this call, and the next one finds a file without records. Both
    // return false and show the same message, hence two messages below.
    EXPECT_FALSE(IsDuplicateKey(t.ctx, entry(0, "A"), QStringLiteral("TA05C")));
    ConfigFile(t.data("TA05C.STR")).writeAll({});
    EXPECT_FALSE(IsDuplicateKey(t.ctx, entry(0, "A"), QStringLiteral("TA05C")));
    EXPECT_EQ(t.prompt.messages(), (QStringList{QStringLiteral("STRUTTURA DEL FILE MANCANTE"),
                                                QStringLiteral("STRUTTURA DEL FILE MANCANTE")}));
    // A table name that climbs out of the folder throws instead of showing a message.
    EXPECT_THROW(IsDuplicateKey(t.ctx, entry(0, "A"), QStringLiteral("../TA05C")), IoError);
}

TEST(FindTableRecord, FindsByNumberTrimmed)
{
    TestContext t;
    const fs::path file = t.data("MATPRIME.TAB");
    ConfigFile(file).writeAll({entry(3, "Malto"), entry(7, "Luppolo", "Saaz")});
    EXPECT_TRUE(FindTableRecord(t.ctx, 7, file));
    EXPECT_EQ(t.ctx.FoundTableRecord.ST1250[0], "Luppolo");
    EXPECT_EQ(t.ctx.FoundTableRecord.ST1250[1], "Saaz");
    EXPECT_FALSE(FindTableRecord(t.ctx, 4, file));

    // Searching a table that does not exist returns false but leaves the file created, so a lookup
    // can change the disk.
    const fs::path missing = t.data("PRAZ.TAB");
    EXPECT_FALSE(FindTableRecord(t.ctx, 1, missing));
    EXPECT_TRUE(fs::exists(missing));
}

// Mode 1 looks for the latest entry starting on or before the day, mode 0 for an entry of exactly
// that day.
TEST(FindExciseRate, RateInForceAndExactDay)
{
    TestContext t;
    // Stored times round to the nearest day: 1/1/2023 + 0.4 stays 1/1, while 1/1/2024 + 0.6
    // becomes 2/1. So on 1/1/2024 mode 1 still gives entry 3 and mode 0 finds nothing.
    ConfigFile(t.data("ACCISE.TAB"))
        .writeAll({rate(1, day(1, 1, 2020), 2.99), rate(2, day(1, 7, 2022), 0), rate(3, day(1, 1, 2023) + 0.4, 2.98),
                   rate(4, day(1, 1, 2024) + 0.6, 2.97)});
    struct Case {
        int mode;
        double date;
        bool found;
        int number; // of FoundTableRecord; 0 = cleared
    };
    // False has two forms: a zero rate leaves its entry in FoundTableRecord (number 2), no match
    // leaves it cleared. The cases share one context, so the 0 expected right after a case that
    // left 4 shows that the call does the clearing.
    const Case cases[] = {
        {1, day(31, 12, 2019), false, 0},    // before the first entry
        {1, day(1, 1, 2020), true, 1},       // on the first entry's day
        {1, day(30, 6, 2022), true, 1},
        {1, day(1, 7, 2022), false, 2},      // a rate of 0 is no rate
        {1, day(1, 1, 2023), true, 3},       // a time before noon is that day
        {1, day(1, 1, 2024), true, 3},       // a time after noon is the next day
        {1, day(2, 1, 2024) + 0.3, true, 4},
        {0, day(1, 1, 2023), true, 3},
        {0, day(2, 1, 2024), true, 4},
        {0, day(1, 1, 2024), false, 0},
        {0, day(1, 7, 2022), true, 2},       // the exact day is found whatever the rate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatItalianDate(c.date).toStdString() + " mode " + std::to_string(c.mode));
        EXPECT_EQ(FindExciseRate(t.ctx, c.mode, dated(c.date)), c.found);
        EXPECT_EQ(t.ctx.FoundTableRecord.Number, c.number);
    }
}

TEST(InsertTableRecordSorted, KeepsCodeOrderAndNumbersNewEntries)
{
    TestContext t;
    const fs::path file = t.data("TA05C.TAB");
    for (const char* code : {"B", "a", "AB", "A", "B "}) {
        // Set again for each insert, because the assigned number is written back here and a number
        // other than 0 would be kept.
        t.ctx.EditTableRecord = entry(0, code);
        InsertTableRecordSorted(t.ctx, file);
    }
    // Capitals sort before small letters, so "a" comes last. "B " equals "B" once trimmed and goes
    // after the one already there.
    EXPECT_EQ(codesIn(file), (std::vector<std::string>{"A", "AB", "B", "B", "a"}));
    std::vector<int> numbers;
    for (const ConfigRecord& c : ConfigFile(file).readAll())
        numbers.push_back(c.Number);
    // Numbers follow the order of insertion, not of the file: B 1, a 2, AB 3, A 4, "B " 5.
    EXPECT_EQ(numbers, (std::vector<int>{4, 3, 1, 5, 2}));
    // Byte 4 comes right after the four-byte number and is the length of the first text. The cast
    // is needed where char is signed, as 250 would read as -6.
    EXPECT_EQ(static_cast<unsigned char>(readBytes(file)[4]), 250u); // stored padded
    EXPECT_FALSE(fs::exists(LockPath(file)));

    // An entry that already has a number keeps it, and "0" sorts before "A", so it becomes the
    // first record.
    t.ctx.EditTableRecord = entry(77, "0");
    InsertTableRecordSorted(t.ctx, file);
    EXPECT_EQ(ConfigFile(file).read(0)->Number, 77);
}

TEST(DeleteTableRecord, RemovesTheFirstEntryWithTheNumber)
{
    TestContext t;
    const fs::path file = t.data("TA03.TAB");
    // Two entries share number 2: deleting it once removes B and leaves C. Number 9 is absent, and
    // deleting it leaves the bytes as they were.
    ConfigFile(file).writeAll({entry(1, "A"), entry(2, "B"), entry(2, "C"), entry(3, "D")});
    const std::string before = readBytes(file);
    DeleteTableRecord(t.ctx, 9, file);
    EXPECT_EQ(readBytes(file), before);
    DeleteTableRecord(t.ctx, 2, file);
    EXPECT_EQ(codesIn(file), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_FALSE(fs::exists(LockPath(file)));
}

// The last number an entry can hold is given once; the insert after it is refused with a clear
// message instead of two entries sharing a wrapped-round number (two beer types, one recipe file).
TEST(InsertTableRecordSorted, NumbersThatRunOutAreRefused)
{
    TestContext t;
    const fs::path file = t.data("PRAZ.TAB");
    // One below the largest 32-bit number, so B still gets 2147483647 and C has nothing left.
    ConfigFile(file).writeAll({entry(std::numeric_limits<std::int32_t>::max() - 1, "A")});
    t.ctx.EditTableRecord = entry(0, "B");
    InsertTableRecordSorted(t.ctx, file);
    EXPECT_EQ(t.ctx.EditTableRecord.Number, std::numeric_limits<std::int32_t>::max());
    const std::string before = readBytes(file);

    t.ctx.EditTableRecord = entry(0, "C");
    const QString error = testing_support::IoErrorText([&] { InsertTableRecordSorted(t.ctx, file); });
    EXPECT_TRUE(error.contains(PathText(file))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("2147483647"))) << error.toStdString();
    EXPECT_EQ(readBytes(file), before);
    // The lock file must be gone after a refused insert too, when the function leaves by an
    // exception.
    EXPECT_FALSE(fs::exists(LockPath(file)));
}
