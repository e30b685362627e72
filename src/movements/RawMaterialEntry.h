#pragma once

#include "kit/ListFeed.h"
#include "movements/BrewEntry.h"
#include "store/Records.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace store {
class Context;
} // namespace store

namespace movements {

// The rules behind the raw-material load and unload screen and its chooser, without widgets.

inline const QString kDocumentAfterMovement
    = QStringLiteral("ATTENZIONE LA DATA DEL DOCUMENTO E' SUCCESSIVA A QUELLA DEL MOVIMENTO");
inline const QString kDocumentAlreadyThere = QStringLiteral("ATTENZIONE DOCUMENTO GIA` IN MEMORIA !");
// This screen's own wording ends with a blank.
inline const QString kAboveRawMaterialStock = QStringLiteral("Quantità superiore alla giacenza ");

// An unload may exceed the stock by this much (the typed quantity has 5 decimals).
inline constexpr double kUnloadSlack = 0.000009;

// The years the chooser lists.
inline constexpr int kFirstChooserYear = 2008;
inline constexpr int kLastChooserYear = 2060;

// The stock of `material` at `day`: its opening stock of the year of `day` and the loads ("C")
// and unloads ("S", subtracted) of that year's raw-materials register dated up to `day` + 0.1,
// each quantity rounded to 5 decimals, `modified` (the record being modified, known by its year
// and number) left out. Nothing when the year's opening-stock file is missing. A missing
// raw-materials register is created empty. Throws IoError.
std::optional<double> RawMaterialStock(const std::filesystem::path& registersFolder, double day, const QString& material,
                                       const std::optional<OwnRecord>& modified);

// Whether an unload of `quantity` goes beyond `stock`.
bool UnloadAboveStock(double stock, double quantity);

// Whether the raw-materials register of the movement's year already holds the same document: same
// movement and document days, same document number, same material, same type letter and a quantity
// within the slack. A missing register is created empty. Throws IoError.
bool DocumentAlreadyThere(const std::filesystem::path& registersFolder, const store::MovementRecord& movement);

// The link to its brew that a modified movement keeps. An unload that a brew wrote stays linked to
// that brew while it stays an unload in the brew's year, so that the brew's own modification or
// deletion still takes it along; anything else is a movement of its own (0).
std::int32_t KeptLink(const store::MovementRecord& chosen, const store::MovementRecord& edited);

// Saves the movement in `MovEdit` (already complete and padded) into the raw-materials register
// of its year; for a modification `MovChosen` leaves the register of its own year in the same
// change, so that a new version that cannot be written leaves the registers as they were and a
// failed modification never loses the movement. Throws IoError.
void SaveRawMaterialMovement(store::Context& ctx, bool modification);

// The chooser's list of a year's raw-material movements, in file order: the movement date, then
// "CARICO" or "SCARICO", the document number with its date, the material, the quantity and the
// notes. A missing register lists nothing.
QStringList RawMovementTitles();
std::vector<int> RawMovementMinWidths();
std::vector<kit::FeedRow> RawMovementRows(const std::filesystem::path& registersFolder, const QString& year);

} // namespace movements
