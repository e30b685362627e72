/*
 * Exercises the fixed-capacity strings of the records: assignment cuts to the capacity, padding
 * fills with blanks, trimming strips both ends, and the per-record functions apply this to the
 * fields of a record.
 */
#include "store/Records.h"

#include <gtest/gtest.h>

using namespace store;

TEST(FixedString, LongerValuesAreCutToTheCapacity)
{
    MovementRecord m;
    m.ANNOTA = std::string(300, 'x');
    EXPECT_EQ(m.ANNOTA.size(), 250u);
    // The capacity counts Windows-1252 bytes: 249 letters and two euro signs make 251, so the
    // second euro is cut and the 250th byte is 0x80.
    m.ANNOTA.setQString(QString(249, QChar('a')) + QStringLiteral("€€"));
    PadMovement(m);
    EXPECT_EQ(m.ANNOTA.size(), 250u);
    EXPECT_EQ(m.ANNOTA.view().back(), '\x80');
}

TEST(FixedString, PadFillsWithBlanksAndTrimTakesThemOff)
{
    FixedString<10> s("ab");
    s.pad();
    EXPECT_EQ(s.view(), "ab        ");
    s.trim();
    EXPECT_EQ(s.view(), "ab");
}

TEST(FixedString, TrimRemovesControlCharactersAtBothEndsOnly)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"  a b  ", "a b"},
        {"\t\r\na\x01", "a"},
        {std::string("\0x\0", 3), "x"},
        {"\xA0y\xA0", "\xA0y\xA0"}, // a non-breaking space is above 32 and stays
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        FixedString<20> s(c.in);
        s.trim();
        EXPECT_EQ(s.str(), c.out);
    }
}

TEST(FixedString, TrimAndPadCoverEveryStringFieldOfEachRecord)
{
    UserRecord u;
    // Init leaves these fields at full capacity rather than empty: TIPOIN has size 1 here and
    // becomes empty only once trimmed.
    InitUserRecord(u);
    EXPECT_EQ(u.CITTA2.size(), 50u);
    EXPECT_EQ(u.TIPOIN.size(), 1u);
    TrimUserRecord(u);
    EXPECT_TRUE(u.CACCI1.empty());
    EXPECT_TRUE(u.TIPOIN.empty());
    EXPECT_TRUE(u.DENOM2Tail.empty());

    ConfigRecord c;
    c.ST2250[9] = " x ";
    c.ST1250[4] = " y";
    TrimConfigRecord(c);
    EXPECT_EQ(c.ST2250[9], "x");
    EXPECT_EQ(c.ST1250[4], "y");
    PadConfigRecord(c);
    EXPECT_EQ(c.ST2250[9].size(), 250u);
    EXPECT_EQ(c.ST1250[0].size(), 250u);
}
