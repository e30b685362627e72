#include "movements/LotBalances.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/OpeningStocks.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace movements {

using store::MovementFile;
using store::MovementRecord;

namespace {

constexpr double kDateTolerance = 0.1;
constexpr double kVolumeTolerance = 0.000001;

std::string trimmedLot(const MovementRecord& r)
{
    auto lot = r.LMOSTO;
    lot.trim();
    return lot.str();
}

bool isType(const MovementRecord& r, std::string_view letters)
{
    return r.TIPMOV.size() == 1 && letters.find(r.TIPMOV.view()[0]) != std::string_view::npos;
}

bool isWortBuild(LotBuildKind kind)
{
    return kind == LotBuildKind::PackagingWort || kind == LotBuildKind::FinalWasteWort;
}

char operationLetter(LotBuildKind kind)
{
    switch (kind) {
    case LotBuildKind::FinalWasteWort:
        return 'Z';
    case LotBuildKind::TransferStock:
        return 'I';
    default:
        return 'C';
    }
}

std::vector<MovementRecord> readRegister(const std::filesystem::path& folder, const QString& year, const char* ext)
{
    std::vector<MovementRecord> records = MovementFile(store::RegisterPath(folder, year, QString::fromLatin1(ext))).readAll();
    for (MovementRecord& r : records)
        store::TrimMovement(r);
    return records;
}

// The rows being built, each found by reading them from the first.
class LotRows {
public:
    template <class Match>
    MovementRecord* find(Match&& match)
    {
        for (MovementRecord& row : rows_)
            if (match(row))
                return &row;
        return nullptr;
    }

    // A new row with the next ordinal, its lot and beer type from the record that creates it.
    MovementRecord& add(const MovementRecord& from)
    {
        MovementRecord row;
        store::InitMovement(row);
        store::TrimMovement(row);
        row.Number = static_cast<std::int32_t>(rows_.size()) + 1;
        row.LMOSTO = trimmedLot(from);
        row.TBIRRA = from.TBIRRA;
        rows_.push_back(row);
        return rows_.back();
    }

    std::vector<MovementRecord> take() { return std::move(rows_); }

private:
    std::vector<MovementRecord> rows_;
};

class Build {
public:
    Build(const std::filesystem::path& folder, LotBuildKind kind, double entryDate, const ModifiedMovement& modified)
        : folder_(folder), kind_(kind), entryDate_(entryDate), modified_(modified)
    {
    }

    LotBuildResult run()
    {
        const QString year = store::YearText(entryDate_);
        if (year.isEmpty())
            return {};
        if (isWortBuild(kind_))
            wort(year);
        else if (kind_ == LotBuildKind::PackagingReturns)
            returns(year);
        else
            stock(year);
        if (!result_.openingStockMissing) {
            const char letter = operationLetter(kind_);
            for (const MovementRecord& r : readRegister(folder_, year, "CND"))
                if (isType(r, std::string_view(&letter, 1)))
                    result_.highestOperation = std::max(result_.highestOperation, store::ParseIntLoose(r.NUMDOC.toQString()));
        }
        result_.rows = rows_.take();
        return std::move(result_);
    }

private:
    // Only the packaged-product register holds the movement being modified: numbers are unique
    // within one file, so a brew or an opening stock with the same number is not that movement.
    bool taken(const MovementRecord& r, const QString& fileYear, bool packagedRegister) const
    {
        if (r.DATMOV > entryDate_ + kDateTolerance)
            return false;
        if (!packagedRegister)
            return true;
        if (modified_.leavesOut(r, fileYear))
            return false;
        return !(kind_ == LotBuildKind::TransferStock && modified_.leavesOutLinked(r, fileYear));
    }

    bool openingStockExists(const QString& year, const char* ext) const
    {
        return MovementFile(store::RegisterPath(folder_, year, QString::fromLatin1(ext))).exists();
    }

    // The opening wort stock is already net of everything packaged or wasted in earlier years, so
    // the opening packaged stock is not read here: it would take those packagings off again.
    void wort(const QString& year)
    {
        if (!openingStockExists(year, "GMS") && kind_ == LotBuildKind::PackagingWort) {
            result_.openingStockMissing = true;
            return;
        }
        for (const char* ext : {"GMS", "CTT"})
            for (const MovementRecord& r : readRegister(folder_, year, ext))
                if (isType(r, "C") && taken(r, year, false))
                    addBrew(r);
        // A transfer's waste is of beer already packaged: it used up no more wort.
        for (const MovementRecord& r : readRegister(folder_, year, "CND"))
            if ((isType(r, "C") || store::IsWortWaste(r)) && taken(r, year, true))
                addPackagedOrWasted(r);
    }

    void addBrew(const MovementRecord& r)
    {
        const double hectolitreDegrees = r.LITRII * r.GRAREA / 100;
        MovementRecord* row = wortRow(r);
        if (!row)
            row = &rows_.add(r);
        row->MECUBI += hectolitreDegrees;
        row->ELITRI += r.LITRII;
    }

    void addPackagedOrWasted(const MovementRecord& r)
    {
        MovementRecord* row = wortRow(r);
        if (!row)
            row = &rows_.add(r);
        row->KILOGR += r.LITRII;
        // The waste screen keeps the litres of a final waste in ELITRI.
        if (kind_ == LotBuildKind::FinalWasteWort)
            row->RESPRE += store::IsWortWaste(r) ? r.ELITRI : r.RESPRE;
    }

    MovementRecord* wortRow(const MovementRecord& r)
    {
        const std::string lot = trimmedLot(r);
        return rows_.find([&](const MovementRecord& row) { return row.LMOSTO.view() == lot; });
    }

    void stock(const QString& year)
    {
        if (!openingStockExists(year, "GCN") && kind_ == LotBuildKind::TransferStock) {
            result_.openingStockMissing = true;
            return;
        }
        for (const MovementRecord& r : readRegister(folder_, year, "GCN"))
            addPackaged(openingStockLeft(r), year, false);
        for (const MovementRecord& r : readRegister(folder_, year, "CND"))
            addPackaged(r, year, true);
    }

    // An opening packaged stock holds every hectolitre-degree ever loaded for its item, while its
    // containers are those still in store: what is really left is what those containers hold.
    static MovementRecord openingStockLeft(MovementRecord r)
    {
        r.LITRII = r.FINALE * r.LITPRE * r.GRAREA / 100;
        store::RoundDecimals(r.LITRII, 5);
        return r;
    }

    // Products sold in earlier years can come back: every year's register, no opening stock.
    void returns(const QString& year)
    {
        for (int y = store::kFirstRegisterYear; y <= year.toInt(); ++y) {
            const QString fileYear = QString::number(y);
            for (const MovementRecord& r : readRegister(folder_, fileYear, "CND"))
                addPackaged(r, fileYear, true);
        }
    }

    void addPackaged(const MovementRecord& r, const QString& fileYear, bool packagedRegister)
    {
        const bool transfer = kind_ == LotBuildKind::TransferStock;
        if (!isType(r, transfer ? "CIKRS" : "CEIKRS") || !taken(r, fileYear, packagedRegister))
            return;
        // Degrees closer than the tolerance are one item; the difference of two typed degrees carries
        // binary noise, so exactly 0.06 apart must not slip under the limit by a hair.
        const double platoTolerance = (transfer ? 0.001 : 0.06) - 1e-9;
        const std::string lot = trimmedLot(r);
        MovementRecord* row = rows_.find([&](const MovementRecord& candidate) {
            return candidate.LMOSTO.view() == lot && candidate.INIZIO == r.INIZIO
                && std::fabs(candidate.GRAREA - r.GRAREA) < platoTolerance
                && std::fabs(candidate.LITPRE - r.LITPRE) < kVolumeTolerance;
        });
        if (!row) {
            row = &rows_.add(r);
            row->INIZIO = r.INIZIO;
            row->GRAREA = r.GRAREA;
            row->LITPRE = r.LITPRE;
        }
        // In or out by the registers' shared rule; what left the brewery (or came back) is kept
        // apart from what was packaged and racked.
        const int sign = store::PackagedStockSign(r);
        row->FINALE += sign * r.FINALE;
        if (isType(r, "ESR"))
            row->KILOGR -= sign * r.LITRII;
        else
            row->MECUBI += sign * r.LITRII;
    }

    const std::filesystem::path& folder_;
    LotBuildKind kind_;
    double entryDate_;
    const ModifiedMovement& modified_;
    LotRows rows_;
    LotBuildResult result_;
};

std::vector<MovementRecord> readLotFile(const store::Context& ctx, LotBuildKind kind)
{
    try {
        std::vector<MovementRecord> rows = MovementFile(LotFilePath(ctx.TempFolder, kind)).readAll();
        for (MovementRecord& row : rows)
            store::TrimMovement(row);
        return rows;
    } catch (const store::IoError&) {
        return {};
    }
}

} // namespace

std::optional<LotBuildKind> PackagingBuildKind(const QString& mode)
{
    if (mode == u"1")
        return LotBuildKind::PackagingWort;
    if (mode == u"2" || mode == u"4")
        return LotBuildKind::PackagingStock;
    if (mode == u"3")
        return LotBuildKind::PackagingReturns;
    return std::nullopt;
}

std::filesystem::path LotFilePath(const std::filesystem::path& tempFolder, LotBuildKind kind)
{
    return tempFolder / (isWortBuild(kind) ? "MOSTO.DAT" : "VENDITE.DAT");
}

ModifiedMovement ModifiedMovement::fromChosen(const MovementRecord& chosen)
{
    if (chosen.Number <= 0)
        return {};
    return {chosen.Number, store::YearText(chosen.DATMOV)};
}

bool ModifiedMovement::leavesOut(const MovementRecord& record, const QString& fileYear) const
{
    return number > 0 && record.Number == number && fileYear == year;
}

bool ModifiedMovement::leavesOutLinked(const MovementRecord& record, const QString& fileYear) const
{
    return number > 0 && record.LinkNumber == number && fileYear == year;
}

LotBuildResult BuildLotRows(const std::filesystem::path& registersFolder, LotBuildKind kind, double entryDate,
                            const ModifiedMovement& modified)
{
    return Build(registersFolder, kind, entryDate, modified).run();
}

void WriteLotFile(const std::filesystem::path& lotFile, const std::vector<MovementRecord>& rows)
{
    std::vector<MovementRecord> padded = rows;
    for (MovementRecord& row : padded)
        store::PadMovement(row);
    MovementFile(lotFile).writeAll(padded);
}

void LotBuilder::setKind(LotBuildKind kind)
{
    if (kind != kind_)
        reset();
    kind_ = kind;
}

LotBuilder::Outcome LotBuilder::build(store::Context& ctx)
{
    const double entryDate = ctx.MovEdit.DATMOV;
    if (lastBuildDate_ >= 0 && std::fabs(entryDate - lastBuildDate_) <= kDateTolerance)
        return {};
    const LotBuildResult result
        = BuildLotRows(ctx.RegistersFolder, kind_, entryDate, ModifiedMovement::fromChosen(ctx.MovChosen));
    WriteLotFile(LotFilePath(ctx.TempFolder, kind_), result.rows);
    if (result.openingStockMissing)
        return {true, true}; // built again once the opening stocks are there
    // The operation numbers start again each year: a build for another year than the last one
    // forgets the highest number found so far.
    const QString year = store::YearText(entryDate);
    if (year != lastBuildYear_)
        highestOperation_ = 0;
    lastBuildYear_ = year;
    lastBuildDate_ = entryDate;
    highestOperation_ = std::max(highestOperation_, result.highestOperation);
    return {true, false};
}

bool PickLot(store::Context& ctx, LotBuildKind kind, int rowNumber)
{
    if (rowNumber < 0)
        return false;
    for (const MovementRecord& row : readLotFile(ctx, kind))
        if (row.Number == rowNumber) {
            ctx.MovLot = row;
            return true;
        }
    return false;
}

bool FindTypedLot(store::Context& ctx, LotBuildKind kind, const QString& lot, std::optional<double> unitVolume)
{
    const QString wanted = lot.trimmed();
    for (const MovementRecord& row : readLotFile(ctx, kind))
        if (row.LMOSTO.toQString() == wanted
            && (!unitVolume || std::fabs(row.LITPRE - *unitVolume) < kVolumeTolerance)) {
            ctx.MovLot = row;
            return true;
        }
    return false;
}

void LoadModifiedLot(store::Context& ctx, LotBuildKind kind, const MovementRecord& record,
                     std::optional<double> unitVolume)
{
    if (!FindTypedLot(ctx, kind, record.LMOSTO.toQString(), unitVolume))
        ctx.MovLot = record;
}

double HectolitreDegreesLeft(const MovementRecord& row)
{
    return row.MECUBI - row.KILOGR;
}

double LitresLeft(const MovementRecord& row)
{
    return row.ELITRI - row.RESPRE;
}

double AveragePlato(const MovementRecord& row)
{
    if (row.ELITRI == 0)
        return 0;
    double plato = row.MECUBI * 100 / row.ELITRI;
    store::RoundDecimals(plato, 1);
    return plato;
}

} // namespace movements
