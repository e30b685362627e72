/*
 * Recalculates the rate and the excise of the movements in one year's CND register that fall
 * within a span of dates. The whole file is read under a lock and walked record by record: the
 * company's regime and the movement type select the records, RateInForce gives the rate and
 * ExciseAt the amount. Only those two fields are patched into the bytes, so everything else in the
 * file stays as it was read.
 */
#include "movements/ExciseRecalculation.h"

#include "movements/Packaging.h"
#include "store/Context.h"
#include "store/LockFile.h"
#include "store/Paths.h"
#include "store/RecordCodec.h"
#include "store/RecordFile.h"
#include "store/Records.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

namespace movements {

namespace {

constexpr double kTolerance = 0.1;

constexpr std::size_t kRealSize = 8;

// The offset in the file of a real field of a movement, from the record's own offset table.
std::size_t offsetOf(double store::MovementRecord::*field)
{
    store::MovementRecord r;
    std::size_t offset = 0;
    store::forEachField(r, [&](auto at, auto& value) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, double>) {
            if (&value == &(r.*field))
                offset = static_cast<std::size_t>(at);
        }
    });
    return offset;
}

// Nothing means the record is left untouched. The regime decides how a type is read: C counts only
// under A, S and R only under S.
std::optional<PackagingKind> recalculatedKind(const store::MovementRecord& r, std::string_view regime)
{
    if (r.NUMCTT != 1)
        return std::nullopt;
    if (regime == "A" && r.TIPMOV == "C")
        return PackagingKind::Packaging;
    if (regime == "S" && r.TIPMOV == "S")
        return PackagingKind::Sale;
    if (regime == "S" && r.TIPMOV == "R")
        return PackagingKind::Return;
    return std::nullopt;
}

// Copies the bytes of one real field of `encoded` over the same field of the record in `bytes`.
void patchField(QByteArray& bytes, qsizetype recordStart, const store::RecordBytes<store::MovementRecord>& encoded,
                std::size_t offset)
{
    std::memcpy(bytes.data() + recordStart + static_cast<qsizetype>(offset), encoded.data() + offset, kRealSize);
}

} // namespace

int RecalculateExcise(store::Context& ctx, double from, double to, const QString& year)
{
    const store::MovementFile file(store::RegisterPath(ctx.RegistersFolder, year, u"CND"));
    if (!file.exists())
        return 0;
    const std::string regime(ctx.CompanyData.TIPOIN.view());
    constexpr qsizetype size = store::MovementRecord::size;

    store::FileLock lock(ctx.prompt(), file.path());
    QByteArray bytes = file.readBytesForRewrite();
    int rewritten = 0;
    // An incomplete record at the end is neither decoded nor changed.
    for (qsizetype start = 0; start + size <= bytes.size(); start += size) {
        const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData() + start);
        store::MovementRecord r = store::DecodeRecord<store::MovementRecord>(std::span<const unsigned char, size>(raw, size));
        const std::optional<PackagingKind> kind = recalculatedKind(r, regime);
        // Only the lower limit is widened: from 100 to 130, a date of 99.95 is taken and 130.05 is
        // not.
        if (!kind || r.DATMOV < from - kTolerance || r.DATMOV > to)
            continue;
        const std::optional<double> rate = RateInForce(ctx, r.DATMOV);
        // Without a rate for its date a record keeps its old figures and is not counted.
        if (!rate)
            continue;
        r.GRAPRE = *rate;
        r.KIWATT = ExciseAt(*kind, r.LITRII, *rate);
        const auto encoded = store::EncodeRecord(r);
        patchField(bytes, start, encoded, offsetOf(&store::MovementRecord::GRAPRE));
        patchField(bytes, start, encoded, offsetOf(&store::MovementRecord::KIWATT));
        ++rewritten;
    }
    if (rewritten > 0)
        file.replaceBytes({QByteArrayView(bytes)});
    // Held until after the write, so that no one sharing the lock changes the file between reading
    // and replacing it.
    lock.release();
    return rewritten;
}

} // namespace movements
