/*
 * Reads and rewrites the yearly register files behind brewing: CTT holds brews and sanitisations,
 * MPR the raw-material movements, GMP the opening stocks. Stocks are sums over MPR, with or
 * without GMP, in which a StockCount decides what a record adds. The saves pass records to the
 * store functions through `MovEdit` and `MovChosen` of the context, so the code sets these aside
 * and restores them around nested work. A brew is inserted before its unloads because they carry
 * its number as their link, and a failure on the way takes out what was written.
 */
#include "movements/BrewEntry.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/OpeningStocks.h"
#include "store/Paths.h"
#include "store/Recipes.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

#include <algorithm>
#include <cmath>

namespace movements {

namespace {

using store::MovementFile;
using store::MovementRecord;

// Tolerance of the cut in ApplyStocks, ten times finer than `kStockSlack`, so a quantity that
// ApplyStocks leaves alone also passes FirstAboveStock.
constexpr double kSmallestQuantity = 0.000001;

double dayOf(int year, int month, int day)
{
    return store::EncodeDate(year, month, day).value_or(0);
}

QString trimmed(const auto& field)
{
    return field.toQString().trimmed();
}

// The records of a register, created empty when it is missing, as the wort register is read for
// the proposals and the checks.
std::vector<MovementRecord> readCreating(const std::filesystem::path& path)
{
    const MovementFile file(path);
    file.createIfMissing();
    return file.readAll();
}

// Padded to four digits like the other year texts: "1000" gives "0999". The caller checks the
// result with IsValidYear before using it.
QString previousYear(const QString& year)
{
    return QString::number(year.toInt() - 1).rightJustified(4, u'0');
}

// A new material goes to the end, which keeps the list in order of first appearance. Names compare
// exactly, so callers trim them first.
void addTo(MaterialStocks& stocks, const QString& material, double quantity)
{
    for (auto& [name, stock] : stocks) {
        if (name == material) {
            stock += quantity;
            return;
        }
    }
    stocks.emplace_back(material, quantity);
}

// Adds the quantities of `records` up to `day` as `count` takes them.
void addMovements(MaterialStocks& stocks, const std::vector<MovementRecord>& records, const QString& fileYear, double day,
                  const StockCount& count)
{
    for (const MovementRecord& m : records) {
        if (m.DATMOV > day + kDayTolerance)
            continue;
        // A record left out does not even enter its material, so a material known only from such
        // records is missing from the list and StockOf gives 0 for it.
        if (const std::optional<double> quantity = count(fileYear, m))
            addTo(stocks, trimmed(m.TBIRRA), *quantity);
    }
}

// Unloads subtract; what `own` (a brew) unloaded is left out when the file is of its year.
StockCount leavingOutUnloadsOf(const std::optional<OwnRecord>& own)
{
    // `own` is captured by value because the function returned outlives this call. With a load of
    // 50, an unload of 10 by another brew and one of 20 by `own`, the stock comes to 40, not 20.
    return [own](const QString& fileYear, const MovementRecord& m) -> std::optional<double> {
        if (own && own->is(fileYear, m.LinkNumber))
            return std::nullopt;
        return trimmed(m.TIPMOV) == QStringLiteral("S") ? -m.LITRII : m.LITRII;
    };
}

} // namespace

bool PecDateAccepted(double day)
{
    return day >= dayOf(2019, 5, 1);
}

bool BrewDateAccepted(double day)
{
    return day >= dayOf(2019, 6, 1);
}

std::optional<OwnRecord> OwnRecordOf(const store::Context& ctx)
{
    // Number 0 stands for no chosen record. The year comes from the stored date in `MovChosen`,
    // not from the date being edited, since it has to name the file the record is in now.
    if (!ctx.EditExisting || ctx.MovChosen.Number == 0)
        return std::nullopt;
    return OwnRecord{store::YearText(ctx.MovChosen.DATMOV), ctx.MovChosen.Number};
}

// "Last" means last in file order: each record up to the day overwrites the one before. The brew
// number comes from this year's records of type C alone, so before the first brew of a year it
// stays empty, even when the reading is taken from the year before.
WortProposal ProposeFromWortRegister(const std::filesystem::path& registersFolder, double day)
{
    const QString year = store::YearText(day);
    WortProposal proposal;
    if (!store::IsValidYear(year))
        return proposal;
    // The final reading of the reference record, the last one up to the day.
    bool found = false;
    std::int32_t finalReading = 0;
    QString lastBrew;
    for (const MovementRecord& m : readCreating(store::RegisterPath(registersFolder, year, u"CTT"))) {
        if (m.DATMOV > day + kDayTolerance)
            continue;
        // Set for a record of either type, because a sanitisation moves the reading on just as a
        // brew does.
        found = true;
        finalReading = m.FINALE;
        if (trimmed(m.TIPMOV) == QStringLiteral("C"))
            lastBrew = trimmed(m.NUMDOC);
    }
    if (!found || finalReading == 0) {
        const QString before = previousYear(year);
        if (store::IsValidYear(before)) {
            finalReading = 0;
            for (const MovementRecord& m : readCreating(store::RegisterPath(registersFolder, before, u"CTT")))
                if (m.DATMOV <= day + kDayTolerance)
                    finalReading = m.FINALE;
        }
    }
    if (finalReading > 0)
        proposal.startReading = finalReading;
    proposal.brewNumber = NextBrewNumber(lastBrew);
    return proposal;
}

QString NextBrewNumber(const QString& last)
{
    QString digits;
    for (const QChar c : last)
        if (c >= u'0' && c <= u'9')
            digits += c;
    // This compares text, not numbers: "0" is refused, but "00" sorts after "0" and goes on to
    // give "1".
    if (digits.isEmpty() || !(digits > QStringLiteral("0")))
        return {};
    bool ok = false;
    // Digits on both sides of a separator join up, so "12/3" is read as 123 and gives "124". A run
    // too long for 64 bits clears `ok` and gives an empty number.
    const qulonglong value = digits.toULongLong(&ok);
    return ok ? QString::number(value + 1) : QString();
}

std::vector<MaterialLine> RecipeMaterials(const std::filesystem::path& dataFolder, std::int32_t recipeNumber)
{
    std::vector<MaterialLine> lines;
    // The stock stays 0 until ApplyStocks fills it in; checking the lines before that would find
    // each quantity above its stock.
    for (const store::ConfigRecord& c : store::ReadRecipeLines(dataFolder, recipeNumber))
        lines.push_back({c.ST1250[0].toQString().trimmed(), c.REALI1[0], 0});
    return lines;
}

std::optional<MaterialStocks> StocksAtDate(const std::filesystem::path& registersFolder, double day,
                                           const std::optional<OwnRecord>& own)
{
    // The opening stocks carry no link, so they are never taken for an unload of the brew in hand.
    return StocksAtDate(registersFolder, day, leavingOutUnloadsOf(own));
}

std::optional<MaterialStocks> StocksAtDate(const std::filesystem::path& registersFolder, double day, const StockCount& count)
{
    const QString year = store::YearText(day);
    if (!store::IsValidYear(year))
        return std::nullopt;
    const MovementFile opening(store::RegisterPath(registersFolder, year, u"GMP"));
    // The opening file is tested and not created: an empty one made here would pass for calculated
    // opening stocks on the next call.
    if (!opening.exists())
        return std::nullopt;
    MaterialStocks stocks;
    // The opening stocks are read first, so their materials lead the list and those known only
    // from the register follow.
    addMovements(stocks, opening.readAll(), year, day, count);
    addMovements(stocks, readCreating(store::RegisterPath(registersFolder, year, u"MPR")), year, day, count);
    return stocks;
}

// Leaves out the opening stocks and adds up the movements of all the years instead: 100 loaded and
// 30 unloaded in the first year, then 20 unloaded in the next, give 50.
MaterialStocks StocksOverYears(const std::filesystem::path& registersFolder, double day, const std::optional<OwnRecord>& own)
{
    MaterialStocks stocks;
    const QString last = store::YearText(day);
    for (int y = store::kFirstRegisterYear; y <= last.toInt(); ++y) {
        const QString year = QString::number(y);
        addMovements(stocks, MovementFile(store::RegisterPath(registersFolder, year, u"MPR")).readAll(), year, day,
                     leavingOutUnloadsOf(own));
    }
    return stocks;
}

MaterialStocks OwnUnloads(const std::filesystem::path& registersFolder, const OwnRecord& own)
{
    MaterialStocks unloads;
    if (!store::IsValidYear(own.year))
        return unloads;
    for (const MovementRecord& m : MovementFile(store::RegisterPath(registersFolder, own.year, u"MPR")).readAll()) {
        // The quantities are returned as positive amounts, unlike in the stock sums. Unloads no
        // larger than the slack are passed over.
        if (m.LinkNumber == own.number && trimmed(m.TIPMOV) == QStringLiteral("S") && m.LITRII > kStockSlack)
            addTo(unloads, trimmed(m.TBIRRA), m.LITRII);
    }
    return unloads;
}

double StockOf(const MaterialStocks& stocks, const QString& material)
{
    for (const auto& [name, stock] : stocks)
        if (name == material)
            return stock;
    return 0;
}

// With a stock of 20, a quantity of 25 becomes 20, while 20.0000005 stays as it is. A material
// missing from `stocks` has stock 0, so its quantity drops to 0 and the save then writes no unload
// for it.
void ApplyStocks(std::vector<MaterialLine>& lines, const MaterialStocks& stocks)
{
    for (MaterialLine& line : lines) {
        line.stock = StockOf(stocks, line.name);
        if (line.quantity > line.stock + kSmallestQuantity)
            line.quantity = line.stock;
    }
}

std::optional<std::size_t> FirstAboveStock(const std::vector<MaterialLine>& lines)
{
    // A quantity of 0 passes even over a negative stock, as no unload is written for it. With a
    // stock of 20, 20.000005 passes and 20.001 is reported.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].quantity > 0 && lines[i].quantity > lines[i].stock + kStockSlack)
            return i;
    return std::nullopt;
}

std::filesystem::path BrewWorkPath(const std::filesystem::path& tempFolder)
{
    return tempFolder / "RICETTA.APP";
}

std::vector<MaterialLine> ReadBrewWork(const std::filesystem::path& tempFolder)
{
    std::vector<MaterialLine> lines;
    for (const store::ConfigRecord& c : store::ConfigFile(BrewWorkPath(tempFolder)).readAll())
        lines.push_back({c.ST1250[0].toQString().trimmed(), c.REALI1[0], c.REALI2[0]});
    return lines;
}

// The field positions must match ReadBrewWork, which restores the same three values in the same
// row order.
void WriteBrewWork(const std::filesystem::path& tempFolder, const std::vector<MaterialLine>& lines)
{
    std::vector<store::ConfigRecord> records;
    for (const MaterialLine& line : lines) {
        store::ConfigRecord c;
        store::InitConfigRecord(c);
        c.ST1250[0].setQString(line.name);
        c.REALI1[0] = line.quantity;
        c.REALI2[0] = line.stock;
        store::PadConfigRecord(c);
        records.push_back(c);
    }
    store::ConfigFile(BrewWorkPath(tempFolder)).writeAll(records);
}

// Has no `own` to leave out, so an unchanged brew that is already in the register finds itself as
// a duplicate; callers must allow for that when modifying.
WortScan ScanForBrew(const std::filesystem::path& registersFolder, const MovementRecord& brew)
{
    WortScan scan;
    const QString year = store::YearText(brew.DATMOV);
    if (!store::IsValidYear(year))
        return scan;
    MovementRecord padded = brew;
    // The text fields of both sides are padded before they are compared, so that a difference in
    // trailing filler alone does not hide a duplicate.
    store::PadMovement(padded);
    const QString lot = trimmed(brew.LMOSTO);
    const QString beer = trimmed(brew.TBIRRA);
    for (const MovementRecord& m : readCreating(store::RegisterPath(registersFolder, year, u"CTT"))) {
        if (trimmed(m.LMOSTO) == lot && trimmed(m.TBIRRA) != beer)
            scan.lotOfAnotherBeer = true;
        MovementRecord stored = m;
        store::PadMovement(stored);
        // The day compares within the tolerance, the readings exactly: the same number with a
        // final reading one higher is not a duplicate.
        if (std::abs(m.DATMOV - brew.DATMOV) <= kDayTolerance && stored.TIPMOV == padded.TIPMOV
            && stored.NUMDOC == padded.NUMDOC && m.INIZIO == brew.INIZIO && m.FINALE == brew.FINALE)
            scan.duplicate = true;
    }
    return scan;
}

bool SanitisationAlreadyThere(const std::filesystem::path& registersFolder, const MovementRecord& sanitisation,
                              const std::optional<OwnRecord>& own)
{
    const QString year = store::YearText(sanitisation.DATMOV);
    if (!store::IsValidYear(year))
        return false;
    // Whole days are compared after rounding, so 43799.6 and 43800.4 count as the same day.
    const double day = std::round(sanitisation.DATMOV);
    for (const MovementRecord& m : readCreating(store::RegisterPath(registersFolder, year, u"CTT"))) {
        // `own` is matched by the record's own number, not by its link as for unloads, since here
        // the record itself is the one being modified.
        if (std::round(m.DATMOV) == day && trimmed(m.TIPMOV) == QStringLiteral("S") && m.INIZIO == sanitisation.INIZIO
            && m.FINALE == sanitisation.FINALE && !(own && own->is(year, m.Number)))
            return true;
    }
    return false;
}

namespace {

// The record being modified leaves its register (a brew takes its unloads with it).
void removeChosen(store::Context& ctx)
{
    // The register is that of the stored date, so a record moved from one year to the next leaves
    // the file of the old year.
    const QString year = store::YearText(ctx.MovChosen.DATMOV);
    store::DeleteMovement(ctx, ctx.MovChosen.Number, store::RegisterPath(ctx.RegistersFolder, year, u"CTT"));
}

// Declared ahead because SaveBrew and InsertBrewWithUnloads call it before its definition.
void insertBrewWithUnloads(store::Context& ctx, const std::vector<MaterialLine>& lines,
                           const std::filesystem::path& wortPath, const std::filesystem::path& materialsPath);

// Clears the number and the link so that the insert numbers the record afresh. putBack does
// without this step, as its records must keep their numbers.
void prepareForInsert(MovementRecord& m, const char* type)
{
    m.Number = 0;
    m.LinkNumber = 0;
    m.Reserved8 = 0;
    m.TIPMOV = type;
    store::PadMovement(m);
}

// A brew as it stands in its registers: the brew and the unloads linked to it.
struct StoredBrew {
    std::filesystem::path wortPath;
    std::filesystem::path materialsPath;
    std::optional<MovementRecord> brew;
    std::vector<MovementRecord> unloads;
};

// Must run before the removal, which takes these records out of the files. `brew` stays empty when
// the number is not found, and putBack then restores only the unloads.
StoredBrew storedBrew(const store::Context& ctx, std::int32_t number, double day)
{
    const QString year = store::YearText(day);
    StoredBrew stored{store::RegisterPath(ctx.RegistersFolder, year, u"CTT"),
                      store::RegisterPath(ctx.RegistersFolder, year, u"MPR"), std::nullopt, {}};
    for (const MovementRecord& m : readCreating(stored.wortPath)) {
        if (m.Number == number) {
            stored.brew = m;
            break;
        }
    }
    for (const MovementRecord& m : readCreating(stored.materialsPath))
        if (m.LinkNumber == number)
            stored.unloads.push_back(m);
    return stored;
}

bool holdsNumber(const std::filesystem::path& path, std::int32_t number)
{
    const std::vector<MovementRecord> records = readCreating(path);
    return std::any_of(records.begin(), records.end(), [number](const MovementRecord& m) { return m.Number == number; });
}

// Puts back, with their own numbers, the records of a brew that are no longer in its registers.
void putBack(store::Context& ctx, const StoredBrew& stored)
{
    // The removal may have stopped part way, so each record is looked for first; inserting one
    // that is still there would double it.
    if (stored.brew && !holdsNumber(stored.wortPath, stored.brew->Number)) {
        ctx.MovEdit = *stored.brew;
        store::InsertMovementByDate(ctx, stored.wortPath);
    }
    for (const MovementRecord& unload : stored.unloads) {
        if (holdsNumber(stored.materialsPath, unload.Number))
            continue;
        ctx.MovEdit = unload;
        store::InsertMovementByDate(ctx, stored.materialsPath);
    }
}

// Takes out again exactly what a save wrote: the unloads numbered `unloads`, then the brew. The brew
// goes last so that a withdrawal stopped half way never leaves unloads without their brew.
void withdrawBrew(store::Context& ctx, std::int32_t brew, const std::filesystem::path& wortPath,
                  const std::vector<std::int32_t>& unloads, const std::filesystem::path& materialsPath)
{
    const MovementRecord chosen = ctx.MovChosen;
    store::InitMovement(ctx.MovChosen); // not a brew: each record goes alone
    try {
        for (const std::int32_t unload : unloads)
            store::DeleteMovement(ctx, unload, materialsPath);
        store::DeleteMovement(ctx, brew, wortPath);
    } catch (...) {
        // `MovChosen` is restored on failure as well as on success, since the caller still needs
        // to know which record is being modified.
        ctx.MovChosen = chosen;
        throw;
    }
    ctx.MovChosen = chosen;
}

} // namespace

void SaveBrew(store::Context& ctx, const std::vector<MaterialLine>& lines, bool modification)
{
    const QString year = store::YearText(ctx.MovEdit.DATMOV);
    // The paths are checked before anything is removed, so that a bad date cannot lose the old brew.
    const auto wortPath = store::RegisterPath(ctx.RegistersFolder, year, u"CTT");
    const auto materialsPath = store::RegisterPath(ctx.RegistersFolder, year, u"MPR");
    std::optional<StoredBrew> previous;
    try {
        if (modification) {
            // The chosen record's own date is used, which may lie in another year than the paths
            // above.
            previous = storedBrew(ctx, ctx.MovChosen.Number, ctx.MovChosen.DATMOV);
            removeChosen(ctx);
        }
        insertBrewWithUnloads(ctx, lines, wortPath, materialsPath);
    } catch (...) {
        // A modification that cannot be saved leaves the brew it modifies as it was.
        if (previous) {
            // putBack uses `MovEdit` to carry the records it inserts, so the user's edited brew is
            // kept aside and returned afterwards.
            const MovementRecord edited = ctx.MovEdit;
            try {
                putBack(ctx, *previous);
            } catch (...) {
                // The first error is the one to report.
            }
            ctx.MovEdit = edited;
        }
        throw;
    }

    // The plant exports stand outside the try block: they run only after a completed save, and an
    // error in them does not undo it.
    if (ctx.Installation.PackagingPlc)
        ctx.runPlant(ctx.Plant.BuildLotAvailability);
    if (ctx.Installation.BrewhousePlc)
        ctx.runPlant(ctx.Plant.ExportPendingPreventive);
}

void InsertBrewWithUnloads(store::Context& ctx, const std::vector<MaterialLine>& lines)
{
    // Both paths are worked out before the first insert, so a date that RegisterPath refuses
    // changes no register.
    const QString year = store::YearText(ctx.MovEdit.DATMOV);
    insertBrewWithUnloads(ctx, lines, store::RegisterPath(ctx.RegistersFolder, year, u"CTT"),
                          store::RegisterPath(ctx.RegistersFolder, year, u"MPR"));
}

namespace {

void insertBrewWithUnloads(store::Context& ctx, const std::vector<MaterialLine>& lines,
                           const std::filesystem::path& wortPath, const std::filesystem::path& materialsPath)
{
    // Kept as received, before the type and number are changed, to hand back if an unload fails.
    const MovementRecord given = ctx.MovEdit;
    prepareForInsert(ctx.MovEdit, "C");
    store::InsertMovementByDate(ctx, wortPath);
    ctx.MovLot = ctx.MovEdit;

    // A separate copy, because `MovEdit` is overwritten by each unload while the brew's number,
    // date and name are still needed.
    MovementRecord brew = ctx.MovEdit;
    store::TrimMovement(brew);
    // For brew number 13 of a beer named PILS the note reads "COTTA N. 13 PILS".
    const QString notes = QStringLiteral("COTTA N. ") + trimmed(brew.NUMDOC) + u' ' + trimmed(brew.TBIRRA);
    std::vector<std::int32_t> written;
    try {
        for (const MaterialLine& line : lines) {
            // Written as a negation so that a quantity that is not a number is skipped along with
            // zero and negative ones.
            if (!(line.quantity > 0))
                continue;
            MovementRecord& unload = ctx.MovEdit;
            store::InitMovement(unload);
            unload.LinkNumber = brew.Number;
            unload.TIPMOV = "S";
            unload.DATMOV = brew.DATMOV;
            unload.DATPRE = brew.DATMOV;
            unload.NUMDOC = brew.NUMDOC;
            unload.TBIRRA.setQString(line.name);
            unload.LITRII = line.quantity;
            unload.LMOSTO = "VIA";
            unload.ANNOTA.setQString(notes);
            store::PadMovement(unload);
            store::InsertMovementByDate(ctx, materialsPath);
            // The number is known only after the insert. Collecting it lets withdrawBrew remove
            // just these records and no others.
            written.push_back(unload.Number);
        }
    } catch (...) {
        // A brew short of some of its unloads would stand as saved, and as registered for the plant,
        // with the raw materials' stock wrong: it leaves again with the unloads written so far.
        try {
            withdrawBrew(ctx, brew.Number, wortPath, written, materialsPath);
        } catch (...) {
            // The first error is the one to report.
        }
        ctx.MovEdit = given;
        throw;
    }
    // `MovEdit` holds the last unload at this point; the caller gets the brew back, with its new
    // number.
    ctx.MovEdit = ctx.MovLot;
}

} // namespace

void SaveSanitisation(store::Context& ctx, bool modification)
{
    // The path comes before the removal, so a date that RegisterPath refuses leaves the old record
    // in place.
    const auto wortPath = store::RegisterPath(ctx.RegistersFolder, store::YearText(ctx.MovEdit.DATMOV), u"CTT");
    if (modification)
        removeChosen(ctx);
    // In the wort register S marks a sanitisation, while in the raw-materials register the same
    // letter marks an unload.
    prepareForInsert(ctx.MovEdit, "S");
    store::InsertMovementByDate(ctx, wortPath);
}

} // namespace movements
