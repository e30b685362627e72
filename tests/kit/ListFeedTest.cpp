/*
 * Pins the list feed's file format byte for byte and then its round trip: rows written to a file
 * and read back must match, except that tabs and line breaks return as blanks. Rows are compared
 * as one block of text, so a failure shows them readably. Each scenario works in its own temporary
 * folder.
 */
#include "kit/ListFeed.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace testing_support;
using kit::FeedRow;

namespace {

// Gives one "number:column|column" line per row. A null and an empty text come out alike here, so
// comparisons do not tell them apart.
std::string describe(const std::vector<FeedRow>& rows)
{
    std::string text;
    for (const FeedRow& row : rows)
        text += std::to_string(row.number) + ":" + row.columns.join(u'|').toStdString() + "\n";
    return text;
}

} // namespace

TEST(ListFeedTest, WritesOneLinePerColumnWithTheNumberAfterTheFirstInCodePage1252)
{
    TempDir dir;
    const auto file = dir / "TABELLA.TXT";
    // The first column has a line to itself, then "@" and the number, then each further column
    // behind a tab. In this code page the euro sign is the single byte 80 and "à" is E0; the empty
    // third column still leaves a bare tab line.
    kit::WriteListFeed(file, {{{QStringLiteral("MALTO"), QStringLiteral("Pils 3,5 €")}, 7},
                              {{QStringLiteral("LUPPOLO"), QStringLiteral("Città"), QString()}, 12}});
    EXPECT_EQ(readBytes(file), "MALTO\r\n@7\r\n\tPils 3,5 \x80\r\n"
                               "LUPPOLO\r\n@12\r\n\tCitt\xE0\r\n\t\r\n");
}

TEST(ListFeedTest, RowsComeBackAsTheyWereWritten)
{
    const struct {
        const char* name;
        std::vector<FeedRow> written;
        // Kept apart from the written rows because separators are replaced one character at a
        // time: "\r\n" comes back as two blanks.
        std::vector<FeedRow> read;
    } cases[] = {
        {"empty feed", {}, {}},
        {"one column", {{{QStringLiteral("TA03")}, 1}}, {{{QStringLiteral("TA03")}, 1}}},
        {"code beginning with @ and a tab-like start kept as text",
         {{{QStringLiteral("@5"), QStringLiteral("@ chiocciola")}, 3}, {{QStringLiteral("B"), QStringLiteral("x")}, -100}},
         {{{QStringLiteral("@5"), QStringLiteral("@ chiocciola")}, 3}, {{QStringLiteral("B"), QStringLiteral("x")}, -100}}},
        {"code page 1252 letters",
         {{{QStringLiteral("Perché"), QStringLiteral("€ à è ì ò ù"), QStringLiteral("«»“”")}, 2}},
         {{{QStringLiteral("Perché"), QStringLiteral("€ à è ì ò ù"), QStringLiteral("«»“”")}, 2}}},
        {"tabs and line breaks inside texts become blanks",
         {{{QStringLiteral("A\tB"), QStringLiteral("riga\r\nseconda\nterza\r")}, 4}, {{QStringLiteral("dopo")}, 5}},
         {{{QStringLiteral("A B"), QStringLiteral("riga  seconda terza ")}, 4}, {{QStringLiteral("dopo")}, 5}}},
        {"empty texts keep their columns",
         {{{QString(), QString(), QStringLiteral("z")}, 9}},
         {{{QString(), QString(), QStringLiteral("z")}, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "TABELLA.TXT";
        kit::WriteListFeed(file, c.written);
        EXPECT_EQ(describe(kit::ReadListFeed(file)), describe(c.read));
    }
}

TEST(ListFeedTest, AnEmptyFeedEmptiesTheFileAndAMissingFileReadsAsNoRows)
{
    TempDir dir;
    const auto file = dir / "TABELLA.TXT";
    EXPECT_TRUE(kit::ReadListFeed(file).empty());
    kit::WriteListFeed(file, {{{QStringLiteral("VECCHIO")}, 1}});
    // Writing no rows must truncate the file, or "VECCHIO" would survive from the write before.
    kit::WriteListFeed(file, {});
    EXPECT_EQ(readBytes(file), "");
    EXPECT_TRUE(kit::ReadListFeed(file).empty());
}
