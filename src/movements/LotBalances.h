#pragma once

#include "store/Records.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace store {
class Context;
} // namespace store

namespace movements {

// The lot work files of the work folder, rebuilt from the registers of one year whenever a
// packaged-product screen needs to know what a lot still holds; the movement chooser lists them.
//
// MOSTO.DAT, one row per wort lot: `Number` ordinal, `LMOSTO` lot, `TBIRRA` beer type,
// `MECUBI` hectolitre-degrees brewed, `ELITRI` litres brewed, `KILOGR` hectolitre-degrees packaged
// or wasted, `RESPRE` litres packaged or wasted (final-waste build only).
//
// VENDITE.DAT, one row per packaged lot, container type, degrees Plato and unit volume: `Number`
// ordinal, `LMOSTO`, `TBIRRA`, `INIZIO` container type, `GRAREA` degrees, `LITPRE` unit volume,
// `MECUBI` hectolitre-degrees in, `KILOGR` hectolitre-degrees out, `FINALE` containers in stock.

// Which screen builds, and for what.
enum class LotBuildKind {
    PackagingWort,    // packaging: wort lots to package (mode "1")
    PackagingStock,   // packaging: products in stock for a sale or an e-AD (modes "2" and "4")
    PackagingReturns, // packaging: every product packaged since the first register year (mode "3")
    FinalWasteWort,   // final waste: wort lots, with litres
    TransferStock,    // transfers in suspension: products in stock
};

// The build of the packaging screen in a mode ("1" to "4"); nothing for any other mode.
std::optional<LotBuildKind> PackagingBuildKind(const QString& mode);

// MOSTO.DAT or VENDITE.DAT in the work folder.
std::filesystem::path LotFilePath(const std::filesystem::path& tempFolder, LotBuildKind kind);

// The packaged-product movement being modified, left out of every build: only a stored record
// (number above 0), and only in the packaged-product register of its own year. New entries (0) and imported rows
// (-100, the number every opening stock also carries) leave nothing out.
struct ModifiedMovement {
    std::int32_t number = 0;
    QString year; // four characters

    static ModifiedMovement fromChosen(const store::MovementRecord& chosen);
    bool leavesOut(const store::MovementRecord& record, const QString& fileYear) const;
    // The transfer screen also leaves out the load and waste parts linked to the unload modified.
    bool leavesOutLinked(const store::MovementRecord& record, const QString& fileYear) const;
};

struct LotBuildResult {
    std::vector<store::MovementRecord> rows; // trimmed, numbered 1, 2, 3 ...
    // The highest operation number (`NUMDOC`) of the year's packaged-product register among the
    // records of the screen's own type: "C" packaging, "Z" final waste, "I" transfer unload.
    // 0 when there is none; the screen proposes one more.
    std::int32_t highestOperation = 0;
    // The year's opening stock the build cannot do without is missing: the packaging screen
    // (wort) and the transfer screen (products) tell the user and open the opening stocks. The
    // rows then are what was built before the missing file (none: it is read first).
    bool openingStockMissing = false;
};

// The rows of a build for an entry dated `entryDate` (register records dated more than 0.1 day
// after it do not count), from the registers of the entry's year (the return build: of every year
// from the first register year on). Missing registers count as empty. Throws IoError.
LotBuildResult BuildLotRows(const std::filesystem::path& registersFolder, LotBuildKind kind, double entryDate,
                            const ModifiedMovement& modified);

// Replaces the lot file with `rows` as a whole (padded as the registers hold them). Throws IoError.
void WriteLotFile(const std::filesystem::path& lotFile, const std::vector<store::MovementRecord>& rows);

// One screen's builder: rebuilds its lot file in the work folder for the entry date in `MovEdit`,
// leaving out `MovChosen`, but not again for an entry date within 0.1 day of its last build.
class LotBuilder {
public:
    explicit LotBuilder(LotBuildKind kind) : kind_(kind) {}

    LotBuildKind kind() const { return kind_; }
    // The packaging screen changes its build with its mode; the next build then runs in any case.
    void setKind(LotBuildKind kind);

    struct Outcome {
        bool rebuilt = false;
        bool openingStockMissing = false; // see LotBuildResult
    };
    // Throws IoError.
    Outcome build(store::Context& ctx);

    // Forgets the last build date: when the screen is shown and after each save.
    void reset() { lastBuildDate_ = -1; }
    double lastBuildDate() const { return lastBuildDate_; }

    // The operation number the screen proposes: one more than the highest found so far.
    std::int32_t proposedOperationNumber() const { return highestOperation_ + 1; }

private:
    LotBuildKind kind_;
    double lastBuildDate_ = -1;
    QString lastBuildYear_;
    std::int32_t highestOperation_ = 0;
};

// Loads the row numbered `rowNumber` (the chooser's `ChosenRecordNo`) of the lot file into
// `MovLot`, trimmed. False, `MovLot` untouched, for a negative number, a row that is not there or
// a file that cannot be read.
bool PickLot(store::Context& ctx, LotBuildKind kind, int rowNumber);

// The first row of the lot file whose lot is `lot` (both trimmed) and, when `unitVolume` is given,
// whose unit volume is that one, into `MovLot`. False when there is none or the file cannot be
// read: the screen then opens the list.
bool FindTypedLot(store::Context& ctx, LotBuildKind kind, const QString& lot, std::optional<double> unitVolume = {});

// The lot row a modification shows as its screen opens, into `MovLot`: the row of the modified
// record's lot (and unit volume, when given) in the lot file just built, which leaves the record out,
// so that its figures are what the lot has for the modification; the record itself when its lot is no
// longer in the file. Showing the record (whose lot figures are 0) read "max 0" until the lot field
// was left.
void LoadModifiedLot(store::Context& ctx, LotBuildKind kind, const store::MovementRecord& record,
                     std::optional<double> unitVolume = {});

// Figures of a row as the screens show and check them.
double HectolitreDegreesLeft(const store::MovementRecord& row); // MECUBI - KILOGR
double LitresLeft(const store::MovementRecord& row);            // ELITRI - RESPRE (final waste)
double AveragePlato(const store::MovementRecord& row);          // of a wort lot, 1 decimal; 0 without litres

} // namespace movements
