/*
 * Works out stock, finds repeated documents and saves movements in the raw-material registers, one
 * register for each year. The year in a register's path is taken from the movement's date, so the
 * stock count, the search for a repeated document and the save depend on that date being right.
 * Stock comes from a rule applied record by record inside the year count shared with other
 * movements. Saving is handed to the store, which gets the context rather than a record.
 */
#include "movements/RawMaterialEntry.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

#include <cmath>

namespace movements {

namespace {

using store::MovementRecord;

QString trimmed(const auto& field)
{
    return field.toQString().trimmed();
}

bool sameDay(double a, double b)
{
    // Dates are day numbers held as reals, so they are rounded to whole days first: 45000.0 and
    // 45000.2 match, 45000.4 and 45000.6 do not.
    return std::round(a) == std::round(b);
}

std::filesystem::path materialsRegister(const std::filesystem::path& registersFolder, double day)
{
    return store::RegisterPath(registersFolder, store::YearText(day), u"MPR");
}

} // namespace

std::optional<double> RawMaterialStock(const std::filesystem::path& registersFolder, double day, const QString& material,
                                       const std::optional<OwnRecord>& modified)
{
    // The rule gives a signed quantity, or nothing to leave the record out of the sum. The
    // modified record is matched by year and number together, because a number alone could belong
    // to another year's register.
    const StockCount count = [&modified](const QString& fileYear, const MovementRecord& m) -> std::optional<double> {
        const bool unload = m.TIPMOV == "S";
        if (!unload && m.TIPMOV != "C")
            return std::nullopt;
        if (modified && modified->is(fileYear, m.Number))
            return std::nullopt;
        double quantity = m.LITRII;
        store::RoundDecimals(quantity, 5);
        return unload ? -quantity : quantity;
    };
    const std::optional<MaterialStocks> stocks = StocksAtDate(registersFolder, day, count);
    if (!stocks)
        return std::nullopt;
    return StockOf(*stocks, material.trimmed());
}

bool UnloadAboveStock(double stock, double quantity)
{
    // With a stock of 10, an unload of 10.000005 passes and one of 10.00001 is refused.
    return stock + kUnloadSlack < quantity;
}

bool DocumentAlreadyThere(const std::filesystem::path& registersFolder, const MovementRecord& movement)
{
    // Document number and type letter are compared as whole fixed fields, so both records are
    // padded alike first. The material is compared trimmed instead.
    MovementRecord padded = movement;
    store::PadMovement(padded);
    const QString material = trimmed(movement.TBIRRA);
    const store::MovementFile file(materialsRegister(registersFolder, movement.DATMOV));
    file.createIfMissing();
    for (MovementRecord m : file.readAll()) {
        store::PadMovement(m);
        if (sameDay(m.DATMOV, movement.DATMOV) && sameDay(m.DATPRE, movement.DATPRE) && m.NUMDOC == padded.NUMDOC
            && trimmed(m.TBIRRA) == material && m.TIPMOV == padded.TIPMOV
            && std::abs(m.LITRII - movement.LITRII) <= kUnloadSlack)
            return true;
    }
    return false;
}

std::int32_t KeptLink(const MovementRecord& chosen, const MovementRecord& edited)
{
    // Changing the letter to "C", or moving the date from 31 December to 1 January, breaks the
    // link.
    const bool stillTheBrewsUnload = chosen.TIPMOV == "S" && edited.TIPMOV == "S"
        && store::YearText(chosen.DATMOV) == store::YearText(edited.DATMOV);
    return stillTheBrewsUnload ? chosen.LinkNumber : 0;
}

void SaveRawMaterialMovement(store::Context& ctx, bool modification)
{
    store::SaveEnteredMovement(ctx, u"MPR", modification);
}

QStringList RawMovementTitles()
{
    return {QStringLiteral("DATA MOV."), QStringLiteral("TIPO MOV."), QStringLiteral("N. e DATA DOCUMENTO"),
            QStringLiteral("MATERIA PR."), QStringLiteral("Quantità"), QStringLiteral("Note")};
}

std::vector<int> RawMovementMinWidths()
{
    return {11, 10, 20, 12, 9, 5};
}

std::vector<kit::FeedRow> RawMovementRows(const std::filesystem::path& registersFolder, const QString& year)
{
    std::vector<kit::FeedRow> rows;
    // The year becomes part of a path, so an invalid one ends here with an empty list.
    if (!store::IsValidYear(year))
        return rows;
    for (MovementRecord m : store::MovementFile(store::RegisterPath(registersFolder, year, u"MPR")).readAll()) {
        store::TrimMovement(m);
        const QString type = m.TIPMOV == "C" ? QStringLiteral("CARICO") : QStringLiteral("SCARICO");
        rows.push_back({{store::FormatItalianDate(m.DATMOV), type,
                         m.NUMDOC.toQString() + QStringLiteral(" del ") + store::FormatItalianDate(m.DATPRE),
                         m.TBIRRA.toQString(), store::FormatItalianNumber(0, 0, m.LITRII), m.ANNOTA.toQString()},
                        m.Number});
    }
    return rows;
}

} // namespace movements
