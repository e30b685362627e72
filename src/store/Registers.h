#pragma once

#include "store/Records.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace store {

class Context;

// The yearly register files REGISTRI/<yyyy>.<ext> of movements: CTT wort, MPR raw materials,
// CND packaged product, DER excise records, PRV advance communications, and the opening stocks
// GMP, GMS and GCN. Numbers are unique within one file; a missing file reads as empty.

// Inserts `MovEdit` into the register `path` under its lock, in date order with the register's
// tie-breaks; an excise record replaces an unsent one of the same period. A `Number` of 0 becomes
// the highest in the file plus 1; any other number is kept. `MovEdit` comes back padded, with
// its date rounded to the day and its final number. Throws IoError; the register is then as it was.
void InsertMovementByDate(Context& ctx, const std::filesystem::path& path);

// Deletes the first record numbered `number` from the register `path` under its lock. When the
// register is a wort register and `MovChosen` (the record being deleted, loaded by the caller)
// is a brew, the brew's automatic unloads (same `LinkNumber`) leave the raw-materials register
// of the same year. Throws IoError; each register is then either as it was or fully rewritten.
void DeleteMovement(Context& ctx, std::int32_t number, const std::filesystem::path& path);

class FileLock;

// A change of one or more registers that stands or falls whole: a modification (the old records
// out, the new ones in, maybe in the register of another year) or a movement made of linked
// records. Every register is locked for the whole change and changed in memory by the same rules as
// InsertMovementByDate and DeleteMovement; each is then written once. Should one of them fail to be
// written, or the program die before the last is written, those already written get their old content
// back, so a save never loses the old movement nor leaves half of a new one.
class RegisterChange {
public:
    // Locks each register (each once, in name order, so that two computers changing the same two
    // registers never wait for each other) and reads it. Throws IoError.
    RegisterChange(Context& ctx, const std::vector<std::filesystem::path>& registers);
    ~RegisterChange();
    RegisterChange(const RegisterChange&) = delete;
    RegisterChange& operator=(const RegisterChange&) = delete;

    // Removes the first record numbered `number`, as DeleteMovement does. No brew's unloads go with it:
    // this is for the registers without a cascade.
    void remove(std::int32_t number, const std::filesystem::path& path);
    // Removes every record linked to record `number` (`LinkNumber`): a brew's automatic unloads.
    void removeLinked(std::int32_t number, const std::filesystem::path& path);
    // Places `record` as InsertMovementByDate places `MovEdit`; it comes back padded, its date
    // rounded to the day, with its final number. Throws IoError.
    void insert(MovementRecord& record, const std::filesystem::path& path);
    // Changes the raw content of a register by a rule of its own (a register kept in another order).
    // The content stays whole records.
    void rewrite(const std::filesystem::path& path, const std::function<void(QByteArray&)>& change);

    // Writes every register that changed, in the order they were named, and releases the locks.
    // Throws IoError; its text then says whether the registers were left as they were. When more
    // than one register changes, a rollback journal beside them is on the disk before the first is
    // replaced and goes after the last: a change cut short by a kill, a power cut or a lost share is
    // undone whole by the next lock of any of its registers (see ChangeJournal).
    void write();

private:
    struct Register {
        std::filesystem::path path;
        bool existed = false;
        QByteArray content; // as read, then as changed; the old content stays in the file until it is replaced
        bool changed = false;
    };
    Register& named(const std::filesystem::path& path);
    void writeSeveral(const std::vector<const Register*>& changed);

    std::vector<std::unique_ptr<FileLock>> locks_;
    std::vector<Register> registers_;
};

// Runs `steps` on the registers named and writes them, all or nothing (see RegisterChange). Any
// failure is an IoError whose text tells the user what became of the registers.
void ChangeRegisters(Context& ctx, const std::vector<std::filesystem::path>& registers,
                     const std::function<void(RegisterChange&)>& steps);

// Saves the movement entered in `MovEdit` into the register `extension` of its date's year,
// numbered anew; a modification also removes `MovChosen` from the register of its own year, in the
// same change, so the old record stays when the new one cannot be written.
void SaveEnteredMovement(Context& ctx, QStringView extension, bool modification);

// Opening stocks of a year: every record numbered -100, `TIPMOV` "C".
inline constexpr std::int32_t kOpeningStockNumber = -100;

// GMP: one raw material's net quantity at 1 January.
MovementRecord RawMaterialOpeningStock(const QString& material, double kilograms, double firstOfJanuary);

// GMS: one wort lot not yet packaged or wasted; the degrees are kept to 1 decimal.
MovementRecord WortOpeningStock(const QString& lot, const QString& beer, double litres, double hectolitreDegrees,
                                double degreesPlato, double firstBrewDate);

// GCN: one packaged lot, container type, degrees and unit volume.
struct PackagedStock {
    QString lot;
    QString beer;
    std::int32_t containerType = 0; // 0 bottle, 1 can, 2 keg, 3 cask, 4 tank, 5 other
    double degreesPlato = 0;
    double unitVolume = 0;          // litres
    std::int32_t containers = 0;    // loaded minus unloaded
    double hectolitreDegreesLoaded = 0;
    double litres = 0;              // of the first movement plus those loaded after it
};
MovementRecord PackagedOpeningStock(const PackagedStock& stock, double firstOfJanuary);

// A waste record "Z" of the packaged-product register that takes its litres off the wort: a final
// waste entered on its own. The "Z" a transfer writes for the beer lost while racking carries the
// unload's number in `LinkNumber`; that beer left the wort when it was packaged, so it belongs
// with the packaged product (its register's waste column, its stock) and never with the wort.
bool IsWortWaste(const MovementRecord& record);

// How a movement of the packaged-product register moves the packaged stock (its litres,
// hectolitre-degrees and containers): +1 it brings them in, -1 it takes them out, 0 it leaves the
// stock alone. Packaging "C", a transfer's load "K" and a return "R" bring beer in; a sale "S", an
// e-AD transfer "E" and a transfer's unload "I" take it out. No waste "Z" moves it: a final waste
// is wort, and what a transfer lost is already its unload less its load. Guarantee deposits "G"
// and receipt notes "e" move no beer. Every figure that sums the packaged stock counts through
// this, so that a racking moves each of them once, by the beer it lost.
int PackagedStockSign(const MovementRecord& record);

} // namespace store
