/*
 * Reads a year's excise registers, finds the record that stands for a period and writes
 * corrections of sent records. ReadYearRegister supplies trimmed records, and IsLiveInsert is the
 * common test behind proposing the next period and checking a typed one. SaveExciseCorrection
 * works on the raw bytes under a lock and sets the states that IsLiveInsert later tells apart. The
 * last two functions lead from a saved summary to the flow screen.
 */
#include "customs/ExciseRecords.h"

#include "customs/Periods.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/LockFile.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordCodec.h"
#include "store/RecordFile.h"
#include "store/SigningModule.h"

#include <cmath>
#include <vector>

namespace customs {

namespace {

QByteArray encoded(const store::MovementRecord& r)
{
    const store::RecordBytes<store::MovementRecord> bytes = store::EncodeRecord(r);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

std::vector<store::MovementRecord> ReadYearRegister(const store::Context& ctx, QStringView year, QStringView extension)
{
    const store::MovementFile file(store::RegisterPath(ctx.RegistersFolder, year, extension));
    file.createIfMissing();
    std::vector<store::MovementRecord> records = file.readAll();
    for (store::MovementRecord& record : records)
        store::TrimMovement(record);
    return records;
}

bool IsLiveInsert(const store::MovementRecord& r, std::string_view kind)
{
    // After a modification three records share the period: the corrected one (`FlowOp` I,
    // `CorrState` C) and the cancel record (`FlowOp` C) fail here, the replacement (`FlowOp` I,
    // `CorrState` R) passes. After a plain cancel neither remaining record passes, so the period
    // can be entered anew.
    return r.RecKind == kind && r.FlowOp == "I" && r.CorrState != "C";
}

QString SummaryOpeningYear(const store::Context& ctx)
{
    const QDate today = store::DateFromDayNumber(ctx.today());
    const QString thisYear = QString::number(today.year());
    if (today.month() != 1)
        return thisYear;
    const QString lastYear = QString::number(today.year() - 1);
    const store::MovementFile file(store::RegisterPath(ctx.RegistersFolder, lastYear, u"DER"));
    const std::vector<store::MovementRecord> records = file.readAll();
    if (records.empty())
        return thisYear;
    for (store::MovementRecord r : records) {
        store::TrimMovement(r);
        if (PeriodCodeValue(r.CODPAE.toQString()) == kSecondHalfOfDecember)
            return thisYear;
    }
    return lastYear;
}

QString ProposedNextPeriod(const store::Context& ctx, QStringView year)
{
    int last = 0;
    for (const store::MovementRecord& r : ReadYearRegister(ctx, year, u"DER")) {
        // The last match in file order wins, not the highest code.
        if (IsLiveInsert(r, kSummaryKind))
            last = PeriodCodeValue(r.CODPAE.toQString()).value_or(0);
    }
    // From 3 comes 04; 11 gives 12, which is no period and turns into 21; 21 gives 22, and 22
    // gives 23, which is held at 22.
    int next = last + 1;
    if (next == 12)
        next = kFirstHalfOfDecember;
    else if (next > kSecondHalfOfDecember)
        next = kSecondHalfOfDecember;
    return PeriodCodeText(next);
}

QString PeriodCaption(int code, QStringView year)
{
    return PeriodName(code).trimmed() + QStringLiteral(" - ") + year.toString();
}

PeriodCheck CheckExcisePeriod(const store::Context& ctx, QStringView typed, QStringView year, std::string_view kind,
                              bool newRecord)
{
    PeriodCheck check;
    const std::optional<int> code = PeriodCodeValue(typed);
    if (!code || !IsPeriodCode(*code))
        return check;
    check.code = code;
    // A correction stops here: the search could find the very record being corrected and report it
    // as already sent.
    if (!newRecord)
        return check;
    const std::string period = PeriodCodeText(*code).toStdString();
    for (const store::MovementRecord& r : ReadYearRegister(ctx, year, u"DER")) {
        if (IsLiveInsert(r, kind) && r.CODPAE == period) {
            check.existing = r;
            break;
        }
    }
    return check;
}

double SumPeriodExcise(const store::Context& ctx, QStringView year, int code)
{
    const std::optional<PeriodDays> days = PeriodDaysInYear(code, year.toInt());
    double amount = 0;
    const std::vector<store::MovementRecord> packaged = ReadYearRegister(ctx, year, u"CND");
    if (!days)
        return amount;
    for (const store::MovementRecord& r : packaged) {
        // The time of day is dropped, so a movement at 45000.75 still falls in a period whose last
        // day is 45000.
        const double day = std::floor(r.DATMOV);
        if (day >= days->first && day <= days->last) {
            // Rounding comes before adding, so the total is a sum of rounded amounts.
            double excise = r.KIWATT;
            store::RoundDecimals(excise, 5);
            amount += excise;
        }
    }
    return amount;
}

bool SaveExciseCorrection(store::Context& ctx, const std::filesystem::path& path, Correction correction)
{
    constexpr qsizetype kSize = static_cast<qsizetype>(store::MovementRecord::size);
    const std::int32_t corrected = ctx.MovChosen.Number;
    store::MovementRecord& edited = ctx.MovEdit;
    edited.Number = 0;
    store::PadMovement(edited);

    // Taken before reading, so the numbers worked out from `highest` stay free until the rewrite
    // is done.
    store::FileLock lock(ctx.prompt(), path);
    const store::MovementFile file(path);
    file.createIfMissing();
    const QByteArray bytes = file.readBytesForRewrite();
    // Bytes beyond the last whole record are not decoded, yet the rewrite carries them over with
    // the tail.
    const qsizetype count = bytes.size() / kSize;

    std::int32_t highest = 0;
    std::optional<qsizetype> at;
    store::MovementRecord cancelled;
    for (qsizetype k = 0; k < count; ++k) {
        const store::MovementRecord r = store::DecodeRecord<store::MovementRecord>(
            std::span<const unsigned char, store::MovementRecord::size>(
                reinterpret_cast<const unsigned char*>(bytes.constData() + k * kSize), store::MovementRecord::size));
        // The scan goes on past the match, because a higher number may stand further down.
        highest = std::max(highest, r.Number);
        if (!at && r.Number == corrected) {
            at = k;
            cancelled = r;
        }
    }
    if (!at) {
        lock.release();
        return false;
    }

    // The corrected record keeps every byte but its state.
    cancelled.CorrState = "C";

    store::MovementRecord cancel = cancelled;
    cancel.Number = highest + 1;
    cancel.LinkNumber = corrected;
    cancel.CorrState = " ";
    cancel.FlowDate = 0;
    cancel.FlowNumber = 0;
    cancel.FlowOp = "C";
    cancel.ANNOTA = edited.ANNOTA;
    store::PadMovement(cancel);

    QByteArray added = encoded(cancel);
    if (correction == Correction::Modify) {
        // With 40 as the highest number and record 12 corrected, the cancel record gets 41 and the
        // replacement 42, both linked to 12.
        edited.Number = highest + 2;
        edited.LinkNumber = corrected;
        edited.CorrState = "R";
        edited.FlowOp = "I";
        store::PadMovement(edited);
        added += encoded(edited);
    }

    const QByteArrayView all(bytes);
    // Pieces in file order: the records before the corrected one, that record with its new state,
    // the added ones, then the rest. The first and last are views into `bytes`, which must stay
    // unchanged until the call returns.
    file.replaceBytes({all.first(*at * kSize), encoded(cancelled), added, all.sliced((*at + 1) * kSize)});
    lock.release();
    return true;
}

QString FlowScreenName(const store::Context& ctx)
{
    return ctx.ApplCfg.INTERI[0] > 0 && store::SigningModulePresent(ctx) ? QStringLiteral("TFCREAFIRMAINVIACHILKAT")
                                                                         : QStringLiteral("TFCREAFIRMAINVIAREGISTRO");
}

void OpenFlowScreen(store::Context& ctx)
{
    // Set even when the program has no such screen to show.
    ctx.WorkingYear = ctx.ChosenYear;
    const QString screen = FlowScreenName(ctx);
    if (ctx.screens().has(screen))
        ctx.screens().show(screen);
}

} // namespace customs
