#pragma once

#include "store/Records.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace store {
class Context;
} // namespace store

namespace movements {

// The rules behind the brew and sanitisation screens, without widgets: what is proposed, the
// stock of a raw material at a date, the checks that read the registers, and the saves.

inline const QString kNoOpeningStock = QStringLiteral("Non è stata calcolata la giacenza iniziale");
inline const QString kAboveStock = QStringLiteral("Quantità superiore alla giacenza");

// Movement dates compare with this tolerance: "up to a date" is up to the date + 0.1.
inline constexpr double kDayTolerance = 0.1;
// A quantity may exceed the stock by this much (rounding of the typed quantity).
inline constexpr double kStockSlack = 0.00001;

// The earliest dates a brew takes: the advance communication and the production.
bool PecDateAccepted(double day);
bool BrewDateAccepted(double day);

// A register record known by its year and number: numbers are unique only within one file, so
// the record being modified (and the unloads linked to it) is told apart by both.
struct OwnRecord {
    QString year;
    std::int32_t number = 0;
    bool is(const QString& fileYear, std::int32_t recordNumber) const { return fileYear == year && recordNumber == number; }
};

// The record being modified, or nothing for a new entry.
std::optional<OwnRecord> OwnRecordOf(const store::Context& ctx);

// What the wort register proposes for a new entry dated `day`: the start reading (the final
// reading of the last record up to that day, this year or, when there is none or it has no final
// reading, last year; 0 when none) and the next brew number (empty when there is none to follow).
struct WortProposal {
    std::int32_t startReading = 0;
    QString brewNumber;
};
WortProposal ProposeFromWortRegister(const std::filesystem::path& registersFolder, double day);

// The number that follows a brew number: its digits in order plus 1 ("12/A" gives "13"); empty
// when it has no digits or they are all zeros of one.
QString NextBrewNumber(const QString& last);

// One row of the brew's raw materials: the quantity the brew uses and the stock at its date.
struct MaterialLine {
    QString name;
    double quantity = 0;
    double stock = 0;
};

// The materials of a recipe that use their material, with the recipe's quantity and no stock.
std::vector<MaterialLine> RecipeMaterials(const std::filesystem::path& dataFolder, std::int32_t recipeNumber);

// The stock of every raw material found in the opening stocks and the raw-materials register of
// the year of `day`, among records up to `day` (unloads subtract), in order of first appearance;
// the unloads of `own` (a brew being modified) are given back. Nothing when the opening-stock
// file of the year is missing.
using MaterialStocks = std::vector<std::pair<QString, double>>;
std::optional<MaterialStocks> StocksAtDate(const std::filesystem::path& registersFolder, double day,
                                           const std::optional<OwnRecord>& own);

// How a stock counts a record of the opening stocks or of the raw-materials register of
// `fileYear`: the quantity it adds (an unload's negative), or nothing for a record left out.
using StockCount = std::function<std::optional<double>(const QString& fileYear, const store::MovementRecord&)>;

// The same stocks at `day`, each record counted as `count` says.
std::optional<MaterialStocks> StocksAtDate(const std::filesystem::path& registersFolder, double day, const StockCount& count);

// The stock of every raw material summed over the raw-materials registers from the first year up
// to the year of `day`, among records up to `day`, with the unloads of `own` given back.
MaterialStocks StocksOverYears(const std::filesystem::path& registersFolder, double day, const std::optional<OwnRecord>& own);

// The quantities `own` (a brew) unloaded, by material.
MaterialStocks OwnUnloads(const std::filesystem::path& registersFolder, const OwnRecord& own);

double StockOf(const MaterialStocks& stocks, const QString& material);

// Each line's stock taken from `stocks`, and a quantity above its stock cut down to it.
void ApplyStocks(std::vector<MaterialLine>& lines, const MaterialStocks& stocks);

// The first line whose quantity exceeds its stock, if any.
std::optional<std::size_t> FirstAboveStock(const std::vector<MaterialLine>& lines);

// The work file RICETTA.APP of the brew screen: one record per grid row, `ST1250`[0] the material,
// `REALI1`[0] the quantity, `REALI2`[0] the stock.
std::filesystem::path BrewWorkPath(const std::filesystem::path& tempFolder);
std::vector<MaterialLine> ReadBrewWork(const std::filesystem::path& tempFolder);
void WriteBrewWork(const std::filesystem::path& tempFolder, const std::vector<MaterialLine>& lines);

// What the wort register of the brew's year says about `brew`: its lot already belongs to another
// beer type, or a brew of the same day, number and readings is already there.
struct WortScan {
    bool lotOfAnotherBeer = false;
    bool duplicate = false;
};
WortScan ScanForBrew(const std::filesystem::path& registersFolder, const store::MovementRecord& brew);

// Whether a sanitisation of the same day with the same readings is already in its year's wort
// register, `own` (the one being modified) left out.
bool SanitisationAlreadyThere(const std::filesystem::path& registersFolder, const store::MovementRecord& sanitisation,
                              const std::optional<OwnRecord>& own);

// Saves the brew held in `MovEdit` with one unload per line above 0, after removing the brew
// being modified (`MovChosen`, with its unloads) when `modification`; then the exports to the
// plant the installation has. `MovLot` gets the brew as inserted. Throws IoError; a brew being
// modified is then back in its registers as it was, with its unloads.
void SaveBrew(store::Context& ctx, const std::vector<MaterialLine>& lines, bool modification);

// Inserts the new brew held in `MovEdit` into its year's wort register and one unload per line
// above 0 into that year's raw-materials register, linked to it; `MovLot` and `MovEdit` get the
// brew as inserted. No export to the plant runs. The brew and its unloads land together or not at
// all: when an unload cannot be written, the brew and the unloads written before it leave their
// registers again and IoError is thrown with `MovEdit` as it was given.
void InsertBrewWithUnloads(store::Context& ctx, const std::vector<MaterialLine>& lines);

// Saves the sanitisation held in `MovEdit`, replacing `MovChosen` when `modification`.
void SaveSanitisation(store::Context& ctx, bool modification);

} // namespace movements
