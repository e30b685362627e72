#include "kit/DeletionByPeriod.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/LockFile.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordCodec.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kit {

namespace {

using store::MovementRecord;

constexpr qsizetype kSize = static_cast<qsizetype>(MovementRecord::size);

// Dates of movements compare with a tolerance of a tenth of a day.
constexpr double kTolerance = 0.1;
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2100;
// Below this a unit volume is no container at all: the product moved loose.
constexpr double kLooseVolume = 0.0001;
// An advance communication whose sending date is below this was never sent.
constexpr double kUnsentBefore = 1000;

constexpr DeletionMode kModes[] = {
    {'C', "Cancella produzioni e lavaggi ", "CTT", true},
    {'P', "Cancella i movimenti di carico e scarico delle materie prime", "MPR", true},
    {'N', "Cancella le operazioni del registro del condizionamento", "CND", true},
    {'p', "Cancella le comunicazioni preventive", "PRV", true},
    {'T', "Cancella i record tributi E,R, non ancora inviati al servizio telematico", "DER", false},
    {'t', "Cancella le rettifiche dei tributi E,R, non ancora inviate al servizio telematico", "DER", false},
};

QString number(double value, int decimals = 0)
{
    return store::FormatItalianNumber(0, decimals, value);
}

QString date(double dayNumber)
{
    return store::FormatItalianDate(dayNumber);
}

QString text(const auto& field)
{
    return field.toQString();
}

MovementRecord recordAt(const QByteArray& bytes, qsizetype k)
{
    return store::DecodeRecord<MovementRecord>(std::span<const unsigned char, MovementRecord::size>(
        reinterpret_cast<const unsigned char*>(bytes.constData() + k * kSize), MovementRecord::size));
}

MovementRecord trimmed(MovementRecord record)
{
    store::TrimMovement(record);
    return record;
}

QByteArray encoded(const MovementRecord& record)
{
    const store::RecordBytes<MovementRecord> bytes = store::EncodeRecord(record);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), kSize);
}

QString wortLine(const MovementRecord& r)
{
    if (r.TIPMOV == "C")
        return QStringLiteral(" COTTA del ") + date(r.DATMOV) + QStringLiteral(" litri ") + number(r.LITRII)
            + QStringLiteral(" | gr.pl. ") + number(r.GRAREA) + QStringLiteral(" lotto ") + text(r.LMOSTO)
            + QStringLiteral(" - ") + text(r.TBIRRA);
    return QStringLiteral(" LAVAGGIO del ") + date(r.DATMOV) + QStringLiteral(" - iniziale ") + number(r.INIZIO)
        + QStringLiteral("  finale ") + number(r.FINALE) + QStringLiteral("  litri acqua ") + number(r.LITRII);
}

QString rawMaterialLine(const MovementRecord& r)
{
    return (r.TIPMOV == "C" ? QStringLiteral(" CARICO del ") : QStringLiteral(" SCARICO del ")) + date(r.DATMOV)
        + QStringLiteral(" quantità ") + number(r.LITRII) + QStringLiteral(" | ") + text(r.TBIRRA)
        + QStringLiteral(" | ") + date(r.DATPRE) + QStringLiteral(" ") + text(r.NUMDOC) + QStringLiteral(" | ")
        + text(r.ANNOTA);
}

QString packagedLine(const MovementRecord& r)
{
    const QString head = date(r.DATMOV) + QStringLiteral(" ") + text(r.TIPMOV) + QStringLiteral(" ") + text(r.NUMDOC);
    if (r.TIPMOV == "G") // a guarantee deposit carries its amount in DATPRE
        return head + QStringLiteral(" versamento cauzione ") + number(r.DATPRE);
    const QString volume = r.LITPRE < kLooseVolume ? QStringLiteral("SFUSO") : number(r.LITPRE);
    return head + QStringLiteral(" ") + text(r.LMOSTO) + QStringLiteral(" Hlg ") + number(r.LITRII)
        + QStringLiteral(" cont. ") + number(r.FINALE) + QStringLiteral("x vol. ") + volume
        + QStringLiteral(" accisa ") + number(r.KIWATT) + QStringLiteral(" ") + text(r.TBIRRA);
}

QString advanceLine(const MovementRecord& r)
{
    // The sending date and time come back from the certified mail; LMOSTO holds the time.
    const QString sent = r.DATPRE < kUnsentBefore ? QStringLiteral("non inviata")
                                                  : date(r.DATPRE) + QStringLiteral(" ore ") + text(r.LMOSTO);
    return date(r.DATMOV) + QStringLiteral(" N° ") + number(r.NUMCTT) + QStringLiteral(" ")
        + text(r.TBIRRA) + QStringLiteral(" quantità ") + number(r.LITPRE) + QStringLiteral(" --> ") + sent;
}

QString exciseLine(const MovementRecord& r)
{
    const QString head = text(r.CODPAE) + QStringLiteral("/") + text(r.LMOSTO);
    if (r.RecKind == "R")
        return head + QStringLiteral(" ravvedimento |maggiori tributi: ") + number(r.LITPRE, 2)
            + QStringLiteral(" |sanzione: ") + number(r.LITRII, 2) + QStringLiteral(" |interessi: ")
            + number(r.KIWATT, 2);
    return head + QStringLiteral(" accisa a debito ") + number(r.KIWATT, 2) + QStringLiteral(" ") + text(r.ANNOTA);
}

// A transfer unload "I" carries its load "K" and its waste "Z" with it: they hold its number in
// `LinkNumber` and are reached only through it.
bool isTransferUnload(const MovementRecord& record)
{
    return record.TIPMOV == "I" && record.Number > 0;
}

// The packaged-register records that belong to the transfer unload `unload` (trimmed).
std::vector<MovementRecord> linkedTo(const QByteArray& bytes, const MovementRecord& unload)
{
    std::vector<MovementRecord> linked;
    if (!isTransferUnload(unload))
        return linked;
    for (qsizetype k = 0; k < bytes.size() / kSize; ++k) {
        const MovementRecord record = recordAt(bytes, k);
        if (record.LinkNumber == unload.Number)
            linked.push_back(trimmed(record));
    }
    return linked;
}

std::optional<int> yearOf(double dayNumber)
{
    const std::optional<store::CivilDate> civil = store::DecodeDate(dayNumber);
    if (!civil)
        return std::nullopt;
    return civil->year;
}

bool yearInRange(int year)
{
    return year >= kFirstYear && year <= kLastYear;
}

} // namespace

std::optional<DeletionMode> DeletionModeOf(QStringView letter)
{
    if (letter.size() != 1)
        return std::nullopt;
    for (const DeletionMode& mode : kModes)
        if (letter[0] == QLatin1Char(mode.letter))
            return mode;
    return std::nullopt;
}

bool IsListedForDeletion(const DeletionMode& mode, const MovementRecord& record, double from, double to)
{
    if (mode.dated)
        return record.DATMOV >= from - kTolerance && record.DATMOV <= to + kTolerance;
    // Excise records: not sent yet and not cancelled by a correction; "T" takes the records
    // themselves, "t" the cancelling halves of the corrections.
    if (record.FlowDate != 0 || record.CorrState == "C")
        return false;
    return (record.FlowOp == "C") == (mode.letter == 't');
}

QString DeletionLine(const DeletionMode& mode, const MovementRecord& record)
{
    switch (mode.letter) {
    case 'C':
        return wortLine(record);
    case 'P':
        return rawMaterialLine(record);
    case 'N':
        return packagedLine(record);
    case 'p':
        return advanceLine(record);
    default:
        return exciseLine(record);
    }
}

PeriodCheck CheckDeletionPeriod(QStringView fromText, QStringView toText)
{
    PeriodCheck check;
    const std::optional<double> from = store::ParseItalianDate(fromText);
    if (!from) {
        check.fault = PeriodFault::StartNotDate;
        return check;
    }
    const std::optional<double> to = store::ParseItalianDate(toText);
    if (!to) {
        check.fault = PeriodFault::EndNotDate;
        return check;
    }
    const std::optional<int> fromYear = yearOf(*from);
    const std::optional<int> toYear = yearOf(*to);
    if (!fromYear || !yearInRange(*fromYear)) {
        check.fault = PeriodFault::StartYearOutside;
        return check;
    }
    if (!toYear || !yearInRange(*toYear)) {
        check.fault = PeriodFault::EndYearOutside;
        return check;
    }
    if (*fromYear != *toYear) {
        check.fault = PeriodFault::YearsDiffer;
        return check;
    }
    if (*to < *from) {
        check.fault = PeriodFault::EndBeforeStart;
        return check;
    }
    check.period = Period{*from, *to, store::YearText(*to)};
    return check;
}

std::filesystem::path DeletionListPath(const store::Context& ctx)
{
    return ctx.TempFolder / "CANCELLA.MOV";
}

DeletionByPeriod::DeletionByPeriod(store::Context& ctx) : ctx_(ctx)
{
}

void DeletionByPeriod::start()
{
    mode_ = DeletionModeOf(ctx_.ModeLetter);
    built_.reset();
}

QString DeletionByPeriod::caption() const
{
    return mode_ ? QString::fromUtf8(mode_->caption) : QString();
}

bool DeletionByPeriod::adopt(const Period& period)
{
    ctx_.WorkingYear = period.year;
    ctx_.LoadedYear = period.year;
    if (built_ && std::abs(period.from - built_->from) <= kTolerance && std::abs(period.to - built_->to) <= kTolerance)
        return false;
    build(period);
    return true;
}

void DeletionByPeriod::build(const Period& period)
{
    // Forget the old list first: should the build fail, no tick may stand for a record of it.
    lines_.clear();
    built_.reset();
    const std::filesystem::path listPath = DeletionListPath(ctx_);
    store::WriteFileAtomically(listPath, QByteArray());
    if (!mode_)
        return;

    register_ = store::RegisterPath(ctx_.RegistersFolder, period.year, QString::fromLatin1(mode_->extension));
    const store::MovementFile file(register_);
    file.createIfMissing();
    // The raw bytes, so that the work file holds each record exactly as read.
    const QByteArray bytes = store::ReadFileBytes(register_);
    const qsizetype count = bytes.size() / kSize;

    struct Listed {
        qsizetype index;
        double date;
        QString line;
    };
    std::vector<Listed> listed;
    for (qsizetype k = 0; k < count; ++k) {
        const MovementRecord record = trimmed(recordAt(bytes, k));
        if (!IsListedForDeletion(*mode_, record, period.from, period.to))
            continue;
        QString line = DeletionLine(*mode_, record);
        if (mode_->letter == 'N') {
            // What goes with a transfer unload is named on its line.
            const std::vector<MovementRecord> linked = linkedTo(bytes, record);
            for (std::size_t i = 0; i < linked.size(); ++i)
                line += (i == 0 ? QStringLiteral("  -- con: ") : QStringLiteral(" ; ")) + DeletionLine(*mode_, linked[i]);
        }
        listed.push_back({k, record.DATMOV, line});
    }
    if (mode_->dated) {
        // Newest first; the registers are kept in date order, so records of one day come last
        // entered first.
        std::reverse(listed.begin(), listed.end());
        std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.date > b.date; });
    }

    QByteArray content;
    content.reserve(static_cast<qsizetype>(listed.size()) * kSize);
    QStringList lines;
    for (const Listed& entry : listed) {
        content.append(bytes.constData() + entry.index * kSize, kSize);
        lines.push_back(entry.line);
    }
    store::WriteFileAtomically(listPath, content);
    lines_ = std::move(lines);
    built_ = period;
}

void DeletionByPeriod::deleteLines(const std::vector<int>& lines)
{
    if (!mode_ || !built_ || lines.empty())
        return;
    const store::MovementFile list(DeletionListPath(ctx_));
    try {
        for (const int line : lines) {
            const std::optional<MovementRecord> chosen = list.read(line);
            if (!chosen)
                continue;
            ctx_.MovChosen = *chosen;
            deleteOne(*chosen);
        }
    } catch (const store::IoError&) {
        // Some records may be gone already: the list no longer shows the register, so the next
        // period adopted builds it again.
        built_.reset();
        throw;
    }
}

void DeletionByPeriod::deleteOne(const MovementRecord& chosen)
{
    // DeleteMovement takes a brew's automatic raw-material unloads with it; a transfer unload
    // takes its load and waste; the other registers have no cascade.
    if (mode_->letter == 'N' && isTransferUnload(trimmed(chosen)))
        DeleteTransfer(ctx_, register_, chosen.Number);
    else if (mode_->letter == 't')
        UndoCorrection(ctx_, register_, chosen);
    else
        store::DeleteMovement(ctx_, chosen.Number, register_);
    const store::InstallationSettings& plant = ctx_.Installation;
    switch (mode_->letter) {
    case 'C':
        if (plant.PackagingPlc)
            ctx_.runPlant(ctx_.Plant.BuildLotAvailability);
        if (plant.BrewhousePlc)
            ctx_.runPlant(ctx_.Plant.ExportPendingPreventive);
        break;
    case 'N':
        if (plant.PackagingPlc)
            ctx_.runPlant(ctx_.Plant.BuildLotAvailability);
        break;
    case 'p':
        if (plant.BrewhousePlc)
            ctx_.runPlant(ctx_.Plant.ExportPendingPreventive);
        break;
    default:
        break;
    }
}

void DeleteTransfer(store::Context& ctx, const std::filesystem::path& path, std::int32_t unload)
{
    store::FileLock lock(ctx.prompt(), path);
    const store::MovementFile file(path);
    file.createIfMissing();
    const QByteArray bytes = file.readBytesForRewrite();
    const qsizetype count = bytes.size() / kSize;
    QByteArray kept;
    kept.reserve(bytes.size());
    bool unloadGone = false;
    for (qsizetype k = 0; k < count; ++k) {
        const MovementRecord record = recordAt(bytes, k);
        if (!unloadGone && record.Number == unload) {
            unloadGone = true;
            continue;
        }
        if (record.LinkNumber == unload)
            continue;
        kept.append(bytes.constData() + k * kSize, kSize);
    }
    // One rewrite: the three parts of the transfer go together or not at all.
    if (kept.size() != count * kSize)
        file.replaceBytes({kept});
    lock.release();
}

void UndoCorrection(store::Context& ctx, const std::filesystem::path& path, const MovementRecord& cancelling)
{
    store::FileLock lock(ctx.prompt(), path);
    const store::MovementFile file(path);
    file.createIfMissing();
    const QByteArray bytes = file.readBytesForRewrite();
    const qsizetype count = bytes.size() / kSize;
    const std::int32_t correction = cancelling.LinkNumber;

    std::optional<qsizetype> self;
    std::optional<qsizetype> corrected;
    std::optional<qsizetype> replacement;
    for (qsizetype k = 0; k < count; ++k) {
        const MovementRecord record = trimmed(recordAt(bytes, k));
        if (!self && record.Number == cancelling.Number)
            self = k;
        else if (!corrected && record.Number == correction && record.CorrState == "C")
            corrected = k;
        else if (!replacement && record.LinkNumber == correction && record.CorrState == "R")
            replacement = k;
    }
    if (!self && !corrected && !replacement) {
        lock.release();
        return;
    }

    // The three changes in one rewrite of the whole file: the cancelling record and the
    // replacement go and the corrected record keeps its place, or nothing happens. Two rewrites
    // would leave, after a kill between them, a correction half undone.
    QByteArray content;
    content.reserve(bytes.size());
    for (qsizetype k = 0; k < count; ++k) {
        if ((self && k == *self) || (replacement && k == *replacement))
            continue;
        if (corrected && k == *corrected) {
            MovementRecord restored = recordAt(bytes, k);
            restored.CorrState = " ";
            content.append(encoded(restored));
        } else {
            content.append(bytes.constData() + k * kSize, kSize);
        }
    }
    file.replaceBytes({content});
    lock.release();
}

} // namespace kit
