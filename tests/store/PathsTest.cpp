/*
 * Checks that text becomes part of a file path only after validation, first through a table of
 * inputs for three predicates and then through the two path builders. Where a part is rejected,
 * the builders are expected to throw IoError instead of returning a path.
 */
#include "store/IoError.h"
#include "store/Paths.h"

#include <gtest/gtest.h>

using namespace store;

TEST(Paths, OnlyValidatedPartsMakeAPath)
{
    struct Case {
        const char16_t* text;
        bool year;
        bool table;
        bool plainFile;
    };
    // The predicates get looser from left to right: 24 is no year but can name a table, and ta03
    // cannot name a table but is still a plain file name.
    const Case cases[] = {
        {u"2024", true, true, true},
        {u"24", false, true, true},
        {u"20245", false, true, true},
        {u"../1", false, false, false},
        {u"MATPRIME", false, true, true},
        {u"TA05C", false, true, true},
        {u"ta03", false, false, true},
        {u"A/B", false, false, false},
        {u"A\\B", false, false, false},
        {u"..", false, false, false},
        {u"", false, false, false},
        {u"C:X", false, false, false},
        {u"EXP_DATA.CSV", false, false, true},
        {u"２０２４", false, false, true}, // full-width digits are not a year
    };
    for (const Case& c : cases) {
        const QStringView text(c.text);
        SCOPED_TRACE(text.toString().toStdString());
        EXPECT_EQ(IsValidYear(text), c.year);
        EXPECT_EQ(IsValidTableName(text), c.table);
        EXPECT_EQ(IsPlainFileName(text), c.plainFile);
    }
}

TEST(Paths, RegisterAndTablePaths)
{
    const std::filesystem::path folder("/x/REGISTRI");
    EXPECT_EQ(RegisterPath(folder, u"2024", u"CTT"), folder / "2024.CTT");
    // Blanks around the table name do not reach the file name.
    EXPECT_EQ(TablePath("/x/DATI_GEN", u" TA03 ", u"STR"), std::filesystem::path("/x/DATI_GEN/TA03.STR"));
    EXPECT_THROW(RegisterPath(folder, u"../../etc/x", u"CTT"), IoError);
    EXPECT_THROW(RegisterPath(folder, u"2024", u"C/T"), IoError);
    EXPECT_THROW(TablePath("/x", u"../UTENTE", u"TAB"), IoError);
}
