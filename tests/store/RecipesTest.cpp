/*
 * Exercises recipe editing on files: a work file is built from the raw-material table, a stored
 * recipe's quantities are laid over it, and a save writes the beer type and its recipe. The tests
 * rebuild the work file before loading or setting quantities, because its lines come from the
 * material table. Saving takes those lines and puts them in a recipe file named after the number
 * the beer type receives. Helpers reduce records to short pairs, so contents and their order can
 * be compared together.
 */
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "store/Recipes.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

using namespace store;
using testing_support::readBytes;
using testing_support::TestContext;
namespace fs = std::filesystem;

namespace {

// Builds a record in the padded form used on disk. Initialising comes first so the assignments
// land on a cleared record, and padding comes last so it covers the name.
ConfigRecord named(int number, const char* name, double quantity = 0)
{
    ConfigRecord c;
    InitConfigRecord(c);
    c.Number = number;
    c.ST1250[0] = name;
    c.REALI1[0] = quantity;
    PadConfigRecord(c);
    return c;
}

// The record from named() is already padded, but assigning ST2250[0] gives that field four
// characters again, so padding has to be repeated.
ConfigRecord beerType(int number, const char* name)
{
    ConfigRecord c = named(number, name, 70);
    c.ST2250[0] = "PRAZ";
    PadConfigRecord(c);
    return c;
}

using Line = std::pair<std::string, double>;

// Works on copies because trimming changes a record in place. Padded and trimmed records then
// compare alike: a 250-character MALTO PILS field shrinks to ten characters.
std::vector<Line> linesOf(const std::vector<ConfigRecord>& records)
{
    std::vector<Line> lines;
    for (ConfigRecord c : records) {
        TrimConfigRecord(c);
        lines.emplace_back(c.ST1250[0].str(), c.REALI1[0]);
    }
    return lines;
}

std::vector<Line> linesIn(const fs::path& file)
{
    return linesOf(ConfigFile(file).readAll());
}

std::vector<std::pair<int, std::string>> entriesIn(const fs::path& file)
{
    std::vector<std::pair<int, std::string>> entries;
    for (ConfigRecord c : ConfigFile(file).readAll()) {
        TrimConfigRecord(c);
        entries.emplace_back(c.Number, c.ST1250[0].str());
    }
    return entries;
}

struct Fixture {
    Fixture()
    {
        // Raw materials in table order; the quantity field of a table entry means nothing.
        ConfigFile(t.data("MATPRIME.TAB")).writeAll({named(4, "LIEVITO US-05", 9), named(1, "LUPPOLO CASCADE", 3),
                                                     named(2, "MALTO PILS")});
    }
    // Must stay declared before work, whose initialiser reads the temporary folder from it. Both
    // members exist when the constructor body writes the table.
    TestContext t;
    RecipeWorkFile work{t.ctx.TempFolder};
};

} // namespace

TEST(RecipeWorkFile, IsRebuiltFromTheRawMaterialsWithNothingUsed)
{
    Fixture f;
    f.work.rebuild(f.t.ctx.DataFolder);
    EXPECT_EQ(f.work.path(), f.t.ctx.TempFolder / "RICETTA.APP");
    EXPECT_EQ(linesIn(f.work.path()),
              (std::vector<Line>{{"LIEVITO US-05", 0}, {"LUPPOLO CASCADE", 0}, {"MALTO PILS", 0}}));
    // Written as every record file is: string fields padded to their capacity.
    EXPECT_EQ(ConfigFile(f.work.path()).readAll().front().ST1250[0].size(), 250u);

    // A missing material table is not an error: the rebuild yields no lines and creates the table
    // file.
    fs::remove(f.t.data("MATPRIME.TAB"));
    f.work.rebuild(f.t.ctx.DataFolder);
    EXPECT_TRUE(f.work.lines().empty());
    EXPECT_TRUE(fs::exists(f.t.data("MATPRIME.TAB")));
}

TEST(RecipeWorkFile, LoadingLaysTheRecipeOverTheMaterialsByName)
{
    Fixture f;
    f.work.rebuild(f.t.ctx.DataFolder);
    // Names as an older recipe may hold them, blank-padded on both sides; a material that has
    // since left the table; the materials in another order than the table's.
    ConfigRecord padded = named(0, "  MALTO PILS  ", 250);
    // The record numbers are all 0, so only the names can match. LUPPOLO SAAZ has no line in the
    // work file and is dropped, while MALTO PILS is found despite its blanks and puts 250 on the
    // third line.
    ConfigFile(RecipePath(f.t.ctx.DataFolder, 7)).writeAll({padded, named(0, "LUPPOLO SAAZ", 2), named(0, "LIEVITO US-05", 0.5)});
    ConfigFile(RecipePath(f.t.ctx.DataFolder, 8)).writeAll({named(0, "LUPPOLO CASCADE", 1.5)});

    f.work.loadRecipe(f.t.ctx.DataFolder, 7);
    EXPECT_EQ(linesOf(f.work.lines()),
              (std::vector<Line>{{"LIEVITO US-05", 0.5}, {"LUPPOLO CASCADE", 0}, {"MALTO PILS", 250}}));

    // A second recipe starts from nothing: no quantity of the first is left behind.
    f.work.loadRecipe(f.t.ctx.DataFolder, 8);
    EXPECT_EQ(linesOf(f.work.lines()),
              (std::vector<Line>{{"LIEVITO US-05", 0}, {"LUPPOLO CASCADE", 1.5}, {"MALTO PILS", 0}}));

    // A beer type without a recipe file uses nothing.
    f.work.loadRecipe(f.t.ctx.DataFolder, 9);
    EXPECT_EQ(linesOf(f.work.lines()),
              (std::vector<Line>{{"LIEVITO US-05", 0}, {"LUPPOLO CASCADE", 0}, {"MALTO PILS", 0}}));
    EXPECT_FALSE(fs::exists(RecipePath(f.t.ctx.DataFolder, 9)));
}

TEST(RecipeWorkFile, QuantitiesAndNewMaterialsAreWrittenAtOnce)
{
    Fixture f;
    f.work.rebuild(f.t.ctx.DataFolder);
    f.work.setQuantity(1, 0.0005);
    f.work.append(named(9, "ZUCCHERO"));
    f.work.setQuantity(3, 12);
    f.work.setQuantity(4, 99); // no such line
    EXPECT_EQ(linesIn(f.work.path()), (std::vector<Line>{{"LIEVITO US-05", 0},
                                                         {"LUPPOLO CASCADE", 0.0005},
                                                         {"MALTO PILS", 0},
                                                         {"ZUCCHERO", 12}}));
}

TEST(ReadRecipeLines, GivesTheUsedMaterialsInFileOrder)
{
    TestContext t;
    // A material counts as used when its quantity is above zero: 250 and 0.0001 are kept, while 0
    // and -1 are left out. Small amounts are not rounded away.
    ConfigFile(RecipePath(t.ctx.DataFolder, 12))
        .writeAll({named(1, "MALTO PILS", 250), named(2, "LUPPOLO CASCADE", 0), named(3, "LIEVITO US-05", 0.0001),
                   named(4, "ACQUA", -1)});
    EXPECT_EQ(RecipePath(t.ctx.DataFolder, 12), t.data("12.RCT"));
    const std::vector<ConfigRecord> used = ReadRecipeLines(t.ctx.DataFolder, 12);
    EXPECT_EQ(linesOf(used), (std::vector<Line>{{"MALTO PILS", 250}, {"LIEVITO US-05", 0.0001}}));
    ASSERT_FALSE(used.empty());
    EXPECT_EQ(used.front().ST1250[0].size(), std::string("MALTO PILS").size()); // trimmed

    EXPECT_TRUE(ReadRecipeLines(t.ctx.DataFolder, 13).empty());
}

// A modification takes the old entry out before numbering the new one, which gets one more than
// the highest number left. Replacing 3 among 1 to 5 leaves 5 as the highest and gives 6; replacing
// 2 among 1 and 2 leaves 1 and gives 2 again. The position follows the name, so IPA with number 6
// stands between BIONDA and ROSSA.
TEST(SaveBeerType, NumbersTheEntryAsADeleteAndASortedInsertWould)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> before;
        std::optional<int> replaced;
        int number;
        std::vector<std::pair<int, std::string>> after;
    };
    const Case cases[] = {
        {"first beer type", {}, std::nullopt, 1, {{1, "IPA"}}},
        {"new beer type", {{2, "BIONDA"}, {1, "ROSSA"}}, std::nullopt, 3, {{2, "BIONDA"}, {3, "IPA"}, {1, "ROSSA"}}},
        {"modification below the highest",
         {{1, "AMBRATA"}, {2, "BIONDA"}, {3, "BOCK"}, {4, "ROSSA"}, {5, "WEISS"}},
         3,
         6,
         {{1, "AMBRATA"}, {2, "BIONDA"}, {6, "IPA"}, {4, "ROSSA"}, {5, "WEISS"}}},
        {"modification of the highest", {{1, "BIONDA"}, {2, "ROSSA"}}, 2, 2, {{1, "BIONDA"}, {2, "IPA"}}},
        {"renamed to sort before a longer name", {{1, "IPA"}, {2, "IPA DOPPIA"}}, 1, 3, {{3, "IPA"}, {2, "IPA DOPPIA"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        std::vector<ConfigRecord> entries;
        for (const auto& [number, name] : c.before)
            entries.push_back(beerType(number, name.c_str()));
        // The first case writes an empty table here, and numbering then starts at 1.
        ConfigFile(f.t.data("PRAZ.TAB")).writeAll(entries);
        f.work.rebuild(f.t.ctx.DataFolder);
        f.work.setQuantity(2, 250);

        const int number = SaveBeerType(f.t.ctx, {QStringLiteral("IPA"), 72.5, 14}, c.replaced, f.work);

        EXPECT_EQ(number, c.number);
        EXPECT_EQ(entriesIn(f.t.data("PRAZ.TAB")), c.after);
        // Stays a default record if no entry has the returned number, and the PRAZ check then
        // fails.
        ConfigRecord saved;
        for (ConfigRecord e : ConfigFile(f.t.data("PRAZ.TAB")).readAll())
            if (e.Number == number)
                saved = e;
        TrimConfigRecord(saved);
        EXPECT_EQ(saved.ST2250[0].str(), "PRAZ");
        EXPECT_EQ(saved.REALI1[0], 72.5);
        EXPECT_EQ(saved.REALI1[1], 14);
        EXPECT_EQ(f.t.ctx.EditTableRecord.Number, number);
        // Every material of the recipe, used or not.
        EXPECT_EQ(linesIn(RecipePath(f.t.ctx.DataFolder, number)),
                  (std::vector<Line>{{"LIEVITO US-05", 0}, {"LUPPOLO CASCADE", 0}, {"MALTO PILS", 250}}));
    }
}

TEST(SaveBeerType, LeavesTheReplacedRecipeFileAndStartsFromACleanRecord)
{
    Fixture f;
    ConfigFile(f.t.data("PRAZ.TAB")).writeAll({beerType(3, "IPA"), beerType(5, "ROSSA")});
    ConfigFile(RecipePath(f.t.ctx.DataFolder, 3)).writeAll({named(0, "MALTO PILS", 200)});
    const std::string oldRecipe = readBytes(f.t.data("3.RCT"));
    f.work.rebuild(f.t.ctx.DataFolder);
    // Left over from another table's editor (a raw material just created): none of it may reach
    // the beer type.
    f.t.ctx.EditTableRecord = named(9, "ZUCCHERO");
    f.t.ctx.EditTableRecord.ST1250[1] = "descrizione";
    f.t.ctx.EditTableRecord.ST2250[0] = "MATPRIME";

    // Without entry 3 the highest number is 5, hence 6. The new recipe gets its own file under
    // that number, so 3.RCT must stay byte for byte.
    EXPECT_EQ(SaveBeerType(f.t.ctx, {QStringLiteral("IPA"), 70, 0}, 3, f.work), 6);

    EXPECT_EQ(readBytes(f.t.data("3.RCT")), oldRecipe);
    ConfigRecord saved = ConfigFile(f.t.data("PRAZ.TAB")).readAll().front();
    TrimConfigRecord(saved);
    EXPECT_EQ(saved.Number, 6);
    EXPECT_EQ(saved.ST1250[1].str(), "");
    EXPECT_EQ(saved.ST2250[0].str(), "PRAZ");
}

TEST(SaveBeerType, ADamagedTableIsRefusedBeforeAnythingIsWritten)
{
    Fixture f;
    ConfigFile(f.t.data("PRAZ.TAB")).writeAll({beerType(1, "BIONDA")});
    {
        // The inner block closes the stream, so the three bytes are on disk before the snapshot is
        // read. They form a partial record after the whole one.
        std::ofstream tail(f.t.data("PRAZ.TAB"), std::ios::binary | std::ios::app);
        tail << "xyz";
    }
    const std::string before = readBytes(f.t.data("PRAZ.TAB"));
    f.work.rebuild(f.t.ctx.DataFolder);

    EXPECT_THROW(SaveBeerType(f.t.ctx, {QStringLiteral("IPA"), 70, 0}, std::nullopt, f.work), IoError);

    EXPECT_EQ(readBytes(f.t.data("PRAZ.TAB")), before);
    // The highest existing number is 1, so 2.RCT is the recipe file a successful save would have
    // written.
    EXPECT_FALSE(fs::exists(f.t.data("2.RCT")));
    EXPECT_FALSE(fs::exists(f.t.data("PRAZ.TAB$"))); // the lock is given back
}
