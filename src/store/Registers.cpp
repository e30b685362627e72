#include "store/Registers.h"

#include "store/ChangeJournal.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/LockFile.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordCodec.h"
#include "store/RecordFile.h"

#include <QStringList>

#include <algorithm>
#include <bit>
#include <optional>

namespace store {

namespace {

constexpr qsizetype kSize = static_cast<qsizetype>(MovementRecord::size);

const QString kRegistersLeftAsTheyWere =
    QStringLiteral("\n\nIl salvataggio non è stato eseguito: i registri sono rimasti come erano.");

// The register a path names decides the same-day order.
enum class RegisterKind { Wort, RawMaterials, Packaged, Other };

RegisterKind kindOf(const std::filesystem::path& path)
{
    const QString name = PathText(path.filename());
    if (name.contains(QStringLiteral(".CTT")))
        return RegisterKind::Wort;
    if (name.contains(QStringLiteral(".MPR")))
        return RegisterKind::RawMaterials;
    if (name.contains(QStringLiteral(".CND")))
        return RegisterKind::Packaged;
    return RegisterKind::Other;
}

// Fields read straight from the raw content, where the whole record is not needed.
constexpr qsizetype kNumberOffset = 0;
constexpr qsizetype kLinkNumberOffset = 4;

std::int32_t int32At(const QByteArray& bytes, qsizetype k, qsizetype offset)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.constData() + k * kSize + offset);
    return static_cast<std::int32_t>(std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16
                                     | std::uint32_t(at[3]) << 24);
}

// The fields of record k that its place among the others depends on (date, type, counter reading,
// excise period and state), read straight from the bytes: inserting at the end of a large register
// must not decode every record before it.
MovementRecord placementFields(const QByteArray& bytes, qsizetype k)
{
    const char* at = bytes.constData() + k * kSize;
    const auto text = [at](auto& field, qsizetype offset) { field.setRaw(static_cast<std::uint8_t>(at[offset]), at + offset + 1); };
    MovementRecord r;
    r.FlowNumber = int32At(bytes, k, 24);
    text(r.CorrState, 28);
    text(r.FlowOp, 30);
    text(r.RecKind, 32);
    text(r.CODPAE, 34);
    std::uint64_t date = 0;
    for (int i = 0; i < 8; ++i)
        date |= std::uint64_t(static_cast<unsigned char>(at[40 + i])) << (8 * i);
    r.DATMOV = std::bit_cast<double>(date);
    text(r.TIPMOV, 52);
    r.INIZIO = int32At(bytes, k, 224);
    return r;
}

bool isLoad(const MovementRecord& r)
{
    return r.TIPMOV == "C" || r.TIPMOV == "R";
}

bool isExciseRecord(const MovementRecord& r)
{
    return r.RecKind == "E" || r.RecKind == "R";
}

// Whether the new record goes before `read` (both dated to the whole day).
bool goesBefore(RegisterKind kind, const MovementRecord& added, const MovementRecord& read)
{
    if (read.DATMOV > added.DATMOV)
        return true;
    if (read.DATMOV == added.DATMOV) {
        switch (kind) {
        case RegisterKind::RawMaterials:
            if (added.TIPMOV == "C" && read.TIPMOV == "S")
                return true;
            break;
        case RegisterKind::Wort:
            if (read.INIZIO >= added.FINALE) // records of one day follow the counter
                return true;
            break;
        case RegisterKind::Packaged:
            if (isLoad(added) && !isLoad(read))
                return true;
            break;
        case RegisterKind::Other:
            break;
        }
    }
    // Excise records stay in period order whatever their dates.
    return isExciseRecord(added) && read.CODPAE.view() > added.CODPAE.view();
}

// An unsent, uncancelled excise record of the same kind and period is replaced, not repeated.
bool replaces(const MovementRecord& added, const MovementRecord& read)
{
    return read.FlowNumber == 0 && read.CorrState != "C" && read.FlowOp == "I" && isExciseRecord(added)
        && added.RecKind == read.RecKind && added.CODPAE == read.CODPAE;
}

QByteArray encoded(const MovementRecord& r)
{
    const RecordBytes<MovementRecord> bytes = EncodeRecord(r);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), kSize);
}

// Where a record goes in a register's content: over record `index` (an unsent excise record of
// its period), or before it (`index` = the count appends).
struct Placement {
    qsizetype index = 0;
    bool replaces = false;
};

// Pads `added`, rounds its date to the day, numbers it when its number is 0 and finds its place.
Placement place(const QByteArray& bytes, const std::filesystem::path& path, MovementRecord& added)
{
    PadMovement(added);
    RoundDecimals(added.DATMOV, 0);
    const qsizetype count = bytes.size() / kSize;
    if (added.Number == 0) {
        std::int32_t highest = 0;
        for (qsizetype k = 0; k < count; ++k)
            highest = std::max(highest, int32At(bytes, k, kNumberOffset));
        added.Number = NextRecordNumber(highest, path);
    }
    const RegisterKind kind = kindOf(path);
    for (qsizetype k = 0; k < count; ++k) {
        MovementRecord read = placementFields(bytes, k);
        RoundDecimals(read.DATMOV, 0);
        const bool before = goesBefore(kind, added, read);
        if (replaces(added, read))
            return {k, true};
        if (before)
            return {k, false};
    }
    return {count, false};
}

// The first record numbered `number`.
std::optional<qsizetype> indexOfNumber(const QByteArray& bytes, std::int32_t number)
{
    for (qsizetype k = 0; k < bytes.size() / kSize; ++k)
        if (int32At(bytes, k, kNumberOffset) == number)
            return k;
    return std::nullopt;
}

std::filesystem::path rawMaterialsPathOf(const std::filesystem::path& wortPath)
{
    QString name = PathText(wortPath.filename());
    name.replace(name.indexOf(QStringLiteral(".CTT"), 0, Qt::CaseInsensitive), 4, QStringLiteral(".MPR"));
    return wortPath.parent_path() / PathFromText(name);
}

// The records of a register's bytes that are not linked to record `number`.
QByteArray withoutLinked(const QByteArray& bytes, std::int32_t number)
{
    QByteArray kept;
    kept.reserve(bytes.size());
    for (qsizetype k = 0; k < bytes.size() / kSize; ++k)
        if (int32At(bytes, k, kLinkNumberOffset) != number)
            kept.append(bytes.constData() + k * kSize, kSize);
    return kept;
}

MovementRecord openingStock(double date)
{
    MovementRecord r;
    InitMovement(r);
    r.Number = kOpeningStockNumber;
    r.TIPMOV = "C";
    r.DATMOV = date;
    return r;
}

} // namespace

void InsertMovementByDate(Context& ctx, const std::filesystem::path& path)
{
    MovementRecord& added = ctx.MovEdit;
    FileLock lock(ctx.prompt(), path);
    const MovementFile file(path);
    file.createIfMissing();
    const QByteArray bytes = file.readBytesForRewrite();
    const Placement placement = place(bytes, path, added);

    if (placement.replaces) {
        file.writeAt(placement.index, added);
    } else if (placement.index < bytes.size() / kSize) {
        const QByteArrayView all(bytes);
        const QByteArray record = encoded(added);
        file.replaceBytes({all.first(placement.index * kSize), record, all.sliced(placement.index * kSize)});
    } else {
        file.append(added);
    }
    lock.release();
}

void DeleteMovement(Context& ctx, std::int32_t number, const std::filesystem::path& path)
{
    // A brew's automatic unloads go with it, in the same change: the brew and its unloads leave
    // both registers, or neither (a missing raw-materials register has none to lose).
    if (kindOf(path) == RegisterKind::Wort && ctx.MovChosen.TIPMOV == "C"
        && MovementFile(rawMaterialsPathOf(path)).exists()) {
        const std::filesystem::path rawMaterials = rawMaterialsPathOf(path);
        MovementFile(path).createIfMissing();
        ChangeRegisters(ctx, {path, rawMaterials}, [&](RegisterChange& change) {
            change.remove(number, path);
            change.removeLinked(number, rawMaterials);
        });
        return;
    }
    FileLock lock(ctx.prompt(), path);
    const MovementFile file(path);
    file.createIfMissing();
    const QByteArray bytes = file.readBytesForRewrite();
    if (const std::optional<qsizetype> k = indexOfNumber(bytes, number)) {
        const QByteArrayView all(bytes);
        file.replaceBytes({all.first(*k * kSize), all.sliced((*k + 1) * kSize)});
    }
    lock.release();
}

RegisterChange::RegisterChange(Context& ctx, const std::vector<std::filesystem::path>& registers)
{
    for (const std::filesystem::path& path : registers)
        if (std::none_of(registers_.begin(), registers_.end(), [&](const Register& r) { return r.path == path; }))
            registers_.push_back({path, false, {}, false});
    std::vector<std::filesystem::path> lockOrder;
    for (const Register& r : registers_)
        lockOrder.push_back(r.path);
    std::sort(lockOrder.begin(), lockOrder.end());
    for (const std::filesystem::path& path : lockOrder)
        locks_.push_back(std::make_unique<FileLock>(ctx.prompt(), path));
    for (Register& r : registers_) {
        const MovementFile file(r.path);
        r.existed = file.exists();
        r.content = file.readBytesForRewrite();
    }
}

RegisterChange::~RegisterChange() = default;

RegisterChange::Register& RegisterChange::named(const std::filesystem::path& path)
{
    for (Register& r : registers_)
        if (r.path == path)
            return r;
    throw IoError(QStringLiteral("Il registro %1 non fa parte della modifica").arg(PathText(path)));
}

void RegisterChange::remove(std::int32_t number, const std::filesystem::path& path)
{
    Register& r = named(path);
    if (const std::optional<qsizetype> k = indexOfNumber(r.content, number)) {
        r.content.remove(*k * kSize, kSize);
        r.changed = true;
    }
}

void RegisterChange::removeLinked(std::int32_t number, const std::filesystem::path& path)
{
    Register& r = named(path);
    QByteArray kept = withoutLinked(r.content, number);
    if (kept.size() != r.content.size()) {
        r.content = std::move(kept);
        r.changed = true;
    }
}

void RegisterChange::insert(MovementRecord& record, const std::filesystem::path& path)
{
    Register& r = named(path);
    const Placement placement = place(r.content, path, record);
    const QByteArray bytes = encoded(record);
    if (placement.replaces)
        r.content.replace(placement.index * kSize, kSize, bytes);
    else
        r.content.insert(placement.index * kSize, bytes);
    r.changed = true;
}

void RegisterChange::rewrite(const std::filesystem::path& path, const std::function<void(QByteArray&)>& change)
{
    Register& r = named(path);
    const QByteArray before = r.content;
    change(r.content);
    if (r.content.size() % kSize != 0)
        throw IoError(QStringLiteral("Errore di scrittura del file %1: contenuto non composto da record interi")
                          .arg(PathText(path)));
    r.changed = r.changed || r.content != before;
}

void RegisterChange::write()
{
    std::vector<const Register*> changed;
    for (const Register& r : registers_)
        if (r.changed)
            changed.push_back(&r);
    if (changed.size() == 1) {
        // One file renamed over the old one: there is no half way to undo.
        try {
            MovementFile(changed.front()->path).replaceBytes({changed.front()->content});
        } catch (const IoError& error) {
            throw IoError(error.text() + kRegistersLeftAsTheyWere);
        }
    } else if (changed.size() > 1) {
        writeSeveral(changed);
    }
    for (const std::unique_ptr<FileLock>& lock : locks_)
        lock->release();
}

void RegisterChange::writeSeveral(const std::vector<const Register*>& changed)
{
    std::vector<ReplacedFile> files;
    QStringList names;
    for (const Register* r : changed) {
        files.push_back({r->path, r->existed});
        names << PathText(r->path.filename());
    }
    // The journal is on the disk before the first register is replaced: from then on, a kill, a
    // power cut or a lost share leaves every register to be put back by the next lock of any of them.
    std::optional<ChangeJournal> journal;
    try {
        journal.emplace(ChangeJournal::Replacing(files));
    } catch (const IoError& error) {
        throw IoError(error.text() + kRegistersLeftAsTheyWere);
    }
    const auto undo = [&](const IoError& error) {
        try {
            journal->rollBack();
        } catch (const IoError&) {
            // The journal stays: the locks go, and whoever locks one of these registers next
            // (this program included) puts them all back before reading them.
            throw IoError(error.text() + kPutBackAtNextLock.arg(names.join(QStringLiteral(", "))));
        }
        throw IoError(error.text() + kRegistersLeftAsTheyWere);
    };
    try {
        for (const Register* r : changed) {
            MovementFile(r->path).replaceBytes({r->content});
            JournalStep("renamed");
        }
    } catch (const IoError& error) {
        undo(error);
    }
    try {
        journal->commit();
    } catch (const IoError& error) {
        // A journal left behind would undo the change at the next lock: it is undone now, and
        // the clerk told that it was not saved.
        undo(error);
    }
}

void ChangeRegisters(Context& ctx, const std::vector<std::filesystem::path>& registers,
                     const std::function<void(RegisterChange&)>& steps)
{
    std::optional<RegisterChange> change;
    try {
        change.emplace(ctx, registers);
        steps(*change);
    } catch (const IoError& error) {
        // Nothing has been written yet.
        throw IoError(error.text() + kRegistersLeftAsTheyWere);
    }
    change->write();
}

void SaveEnteredMovement(Context& ctx, QStringView extension, bool modification)
{
    const std::filesystem::path insertPath = RegisterPath(ctx.RegistersFolder, YearText(ctx.MovEdit.DATMOV), extension);
    ctx.MovEdit.Number = 0;
    if (!modification) {
        InsertMovementByDate(ctx, insertPath);
        return;
    }
    const std::filesystem::path deletePath =
        RegisterPath(ctx.RegistersFolder, YearText(ctx.MovChosen.DATMOV), extension);
    ChangeRegisters(ctx, {deletePath, insertPath}, [&](RegisterChange& change) {
        change.remove(ctx.MovChosen.Number, deletePath);
        change.insert(ctx.MovEdit, insertPath);
    });
}

MovementRecord RawMaterialOpeningStock(const QString& material, double kilograms, double firstOfJanuary)
{
    MovementRecord r = openingStock(firstOfJanuary);
    r.TBIRRA.setQString(material);
    r.LITRII = kilograms;
    PadMovement(r);
    return r;
}

MovementRecord WortOpeningStock(const QString& lot, const QString& beer, double litres, double hectolitreDegrees,
                                double degreesPlato, double firstBrewDate)
{
    MovementRecord r = openingStock(firstBrewDate);
    r.LMOSTO.setQString(lot);
    r.TBIRRA.setQString(beer);
    r.LITRII = litres;
    r.MECUBI = hectolitreDegrees;
    r.GRAREA = degreesPlato;
    RoundDecimals(r.GRAREA, 1);
    PadMovement(r);
    return r;
}

MovementRecord PackagedOpeningStock(const PackagedStock& stock, double firstOfJanuary)
{
    MovementRecord r = openingStock(firstOfJanuary);
    r.LMOSTO.setQString(stock.lot);
    r.TBIRRA.setQString(stock.beer);
    r.INIZIO = stock.containerType;
    r.GRAREA = stock.degreesPlato;
    r.LITPRE = stock.unitVolume;
    r.FINALE = stock.containers;
    r.LITRII = stock.hectolitreDegreesLoaded;
    r.RESPRE = stock.litres;
    PadMovement(r);
    return r;
}

bool IsWortWaste(const MovementRecord& record)
{
    return record.TIPMOV == "Z" && record.LinkNumber == 0;
}

int PackagedStockSign(const MovementRecord& record)
{
    const std::string_view type = record.TIPMOV.view();
    if (type == "C" || type == "K" || type == "R")
        return +1;
    if (type == "S" || type == "E" || type == "I")
        return -1;
    return 0;
}

} // namespace store
