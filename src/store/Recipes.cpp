/*
 * Keeps beer recipes as files of ConfigRecord lines and edits them through a work file. An edit
 * starts with rebuild, which lays out one line per raw material, then loadRecipe fills in the
 * quantities of a saved recipe, and setQuantity and append change single lines. SaveBeerType
 * finally copies the work file to the recipe file of the number the table entry receives. Lines
 * are trimmed for display and comparison and padded again before they are written.
 */
#include "store/Recipes.h"

#include "store/Tables.h"

#include "store/Context.h"
#include "store/LockFile.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <algorithm>
#include <string>

namespace store {

namespace {

constexpr std::size_t kNameLength = decltype(ConfigRecord::ST1250)::value_type::capacity;

// Takes the string by value, so trimming leaves the caller's record padded.
std::string trimmedName(FixedString<kNameLength> name)
{
    name.trim();
    return name.str();
}

ConfigRecord padded(ConfigRecord record)
{
    PadConfigRecord(record);
    return record;
}

} // namespace

std::filesystem::path RecipePath(const std::filesystem::path& dataFolder, std::int32_t number)
{
    return dataFolder / (std::to_string(number) + ".RCT");
}

std::vector<ConfigRecord> ReadRecipeLines(const std::filesystem::path& dataFolder, std::int32_t number)
{
    std::vector<ConfigRecord> used;
    // Each line is a copy, so trimming it does not touch the recipe file.
    for (ConfigRecord line : ConfigFile(RecipePath(dataFolder, number)).readAll()) {
        if (line.REALI1[0] > 0) {
            TrimConfigRecord(line);
            used.push_back(line);
        }
    }
    return used;
}

RecipeWorkFile::RecipeWorkFile(const std::filesystem::path& tempFolder) : path_(tempFolder / "RICETTA.APP") {}

void RecipeWorkFile::rebuild(const std::filesystem::path& dataFolder)
{
    const ConfigFile materials(TablePath(dataFolder, u"MATPRIME", u"TAB"));
    materials.createIfMissing();
    std::vector<ConfigRecord> lines = materials.readAll();
    for (ConfigRecord& line : lines) {
        // In the work file this field holds the quantity per brew, so whatever the materials table
        // has there must not come through.
        line.REALI1[0] = 0;
        PadConfigRecord(line);
    }
    ConfigFile(path_).writeAll(lines);
}

// Needs the work file laid out by rebuild: with no lines in it no name can match, and the result
// is empty.
void RecipeWorkFile::loadRecipe(const std::filesystem::path& dataFolder, std::int32_t number)
{
    const ConfigFile work(path_);
    std::vector<ConfigRecord> lines = work.readAll();
    std::vector<std::string> names;
    names.reserve(lines.size());
    // names[i] belongs to lines[i]. It stays valid during the replacements below, because a line
    // is replaced only by one with the same trimmed name.
    for (ConfigRecord& line : lines) {
        line.REALI1[0] = 0;
        names.push_back(trimmedName(line.ST1250[0]));
    }
    for (const ConfigRecord& saved : ConfigFile(RecipePath(dataFolder, number)).readAll()) {
        const auto same = std::find(names.begin(), names.end(), trimmedName(saved.ST1250[0]));
        // The whole record is taken over, not just its quantity. If the recipe lists a material
        // twice, both land on the same line and the later one stays.
        if (same != names.end())
            lines[static_cast<std::size_t>(same - names.begin())] = padded(saved);
    }
    work.writeAll(lines);
}

std::vector<ConfigRecord> RecipeWorkFile::lines() const
{
    std::vector<ConfigRecord> lines = ConfigFile(path_).readAll();
    for (ConfigRecord& line : lines)
        TrimConfigRecord(line);
    return lines;
}

void RecipeWorkFile::setQuantity(std::int64_t index, double quantity)
{
    const ConfigFile work(path_);
    // A negative index also gives nothing here and is ignored.
    std::optional<ConfigRecord> line = work.read(index);
    if (!line)
        return;
    line->REALI1[0] = quantity;
    work.writeAt(index, padded(*line));
}

void RecipeWorkFile::append(ConfigRecord line)
{
    ConfigFile(path_).append(padded(line));
}

std::int32_t SaveBeerType(Context& ctx, const BeerType& beerType, std::optional<std::int32_t> replaced,
                          const RecipeWorkFile& work)
{
    ConfigRecord& entry = ctx.EditTableRecord;
    // The record is shared through the context, so values from an earlier edit are cleared before
    // the new ones are set.
    InitConfigRecord(entry);
    entry.ST1250[0].setQString(beerType.name);
    entry.ST2250[0].setQString(kBeerTypesTable);
    entry.REALI1[0] = beerType.yield;
    entry.REALI1[1] = beerType.plato;
    PadConfigRecord(entry);

    // The recipe file is written under the table's lock before the entry exists, so that a new entry
    // never meets a recipe left behind by a deleted beer type of the same number.
    ReplaceTableRecord(ctx, TablePath(ctx.DataFolder, kBeerTypesTable, u"TAB"), replaced, CodeSortsAfter,
                       [&](std::int32_t number) {
                           std::vector<ConfigRecord> recipe = ConfigFile(work.path()).readAll();
                           for (ConfigRecord& line : recipe)
                               PadConfigRecord(line);
                           ConfigFile(RecipePath(ctx.DataFolder, number)).writeAll(recipe);
                       });
    // The number was cleared above and is known only once ReplaceTableRecord has run, so it is
    // read last.
    return entry.Number;
}

} // namespace store
