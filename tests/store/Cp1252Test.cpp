/*
 * Converts between Windows-1252 bytes and Unicode text in both directions, checking that bytes
 * survive the round trip and that characters with no byte of their own become a question mark.
 */
#include "store/Cp1252.h"

#include <gtest/gtest.h>

using namespace store;

TEST(Cp1252, EveryByteValueRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // Five values, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, have no character in Windows-1252, yet they
    // must still convert back to the same byte.
    const QString text = Cp1252ToUnicode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(UnicodeToCp1252(text), all);
}

TEST(Cp1252, KnownCharacters)
{
    struct Case {
        QString unicode;
        std::string bytes;
    };
    const Case cases[] = {
        {QStringLiteral("€"), "\x80"},
        {QStringLiteral("à"), "\xE0"},
        {QStringLiteral("È"), "\xC8"},
        {QStringLiteral("’"), "\x92"},
        {QStringLiteral("Œ"), "\x8C"},
        {QStringLiteral("ÿ"), "\xFF"},
        {QStringLiteral("Birra 5,0° – già"), "Birra 5,0\xB0 \x96 gi\xE0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unicode.toStdString());
        EXPECT_EQ(UnicodeToCp1252(c.unicode), c.bytes);
        EXPECT_EQ(Cp1252ToUnicode(c.bytes), c.unicode);
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach)
{
    EXPECT_EQ(UnicodeToCp1252(QStringLiteral("a\u4E2Db")), "a?b");
    EXPECT_EQ(UnicodeToCp1252(QStringLiteral("a\U0001F37Ab")), "a?b"); // one character, two UTF-16 units
}
