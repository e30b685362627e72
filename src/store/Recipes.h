#pragma once

#include "store/Records.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace store {

class Context;

// Beer types and their recipes.
//
// DATI_GEN/PRAZ.TAB lists the beer types in code order: `ST1250`[0] the name, `ST2250`[0] "PRAZ",
// `REALI1`[0] the average yield in per cent, `REALI1`[1] the expected degrees Plato. Beer type n
// has its recipe in DATI_GEN/<n>.RCT: one record per raw material known when the recipe was
// saved, `ST1250`[0] the material's name as in MATPRIME, `REALI1`[0] the quantity per brew
// (0 for a material the recipe does not use).

inline const QString kBeerTypesTable = QStringLiteral("PRAZ");

// DATI_GEN/<n>.RCT.
std::filesystem::path RecipePath(const std::filesystem::path& dataFolder, std::int32_t number);

// The lines of beer type `number`'s recipe that use their material (quantity above 0), in file
// order and trimmed. A missing recipe file has none.
std::vector<ConfigRecord> ReadRecipeLines(const std::filesystem::path& dataFolder, std::int32_t number);

// The recipe being edited, kept in the work file RICETTA.APP of the work folder: one record per
// raw material, in the order of the grid that shows it. Each change is written at once, so the
// file is always what a save would store.
class RecipeWorkFile {
public:
    explicit RecipeWorkFile(const std::filesystem::path& tempFolder);

    const std::filesystem::path& path() const { return path_; }

    // Rewritten with one line for every raw material of DATI_GEN/MATPRIME.TAB, in table order,
    // with quantity 0. A missing MATPRIME.TAB is created empty.
    void rebuild(const std::filesystem::path& dataFolder);

    // Every quantity set to 0, then each line of DATI_GEN/<number>.RCT, in file order, replaces
    // the first line of the same material (names compared trimmed). Lines for materials that are
    // no longer listed are dropped; a missing recipe file leaves every quantity at 0.
    void loadRecipe(const std::filesystem::path& dataFolder, std::int32_t number);

    // Every line, trimmed.
    std::vector<ConfigRecord> lines() const;

    // The quantity of line `index` (counted from 0), rewritten in place. A line past the end is
    // left alone.
    void setQuantity(std::int64_t index, double quantity);

    // A line added at the end.
    void append(ConfigRecord line);

private:
    std::filesystem::path path_;
};

// A beer type as the editor saves it.
struct BeerType {
    QString name;
    double yield = 0;  // average yield, per cent
    double plato = 0;  // expected degrees Plato
};

// Saves `beerType` with the recipe held in `work` and returns its number.
//
// The entry numbered `replaced` (a modification) is removed and the new one takes the highest
// remaining number + 1, in code order, exactly as a delete followed by a sorted insert; both
// happen in one rewrite under the table's lock, so that no failure leaves the table without the
// beer type. DATI_GEN/<new number>.RCT gets every line of the work file, quantities 0 included,
// and is written before the table, so that an entry never stands in the table with a recipe
// file left over from a deleted beer type that had the same number. The recipe file of the
// replaced number stays on disk.
//
// `EditTableRecord` is left padded and numbered as stored. Throws IoError; the table is then
// unchanged.
std::int32_t SaveBeerType(Context& ctx, const BeerType& beerType, std::optional<std::int32_t> replaced,
                          const RecipeWorkFile& work);

} // namespace store
