/*
 * Computes the quantities, excise and guarantee of a packaged-product movement and copies them
 * into its register record. The context overload of ComputePackaging fetches the roundings and the
 * rate, then hands them to the other overload, which needs no files. Each figure is computed from
 * the one before it after rounding, so the stored values agree with each other.
 */
#include "movements/Packaging.h"

#include "store/SettingsFiles.h"
#include "store/Context.h"
#include "store/Numbers.h"
#include "store/Tables.h"

#include <filesystem>

namespace movements {

namespace {

double rounded(double value, int decimals)
{
    store::RoundDecimals(value, decimals);
    return value;
}

// A sale under suspension can do without a rate, but a transfer cannot, even with exciseDue false,
// because its guarantee is derived from the excise.
bool needsRate(const PackagingInput& input)
{
    return input.exciseDue || input.kind == PackagingKind::Transfer;
}

} // namespace

const char* PackagingTypeLetter(PackagingKind kind)
{
    switch (kind) {
    case PackagingKind::Packaging:
        return "C";
    case PackagingKind::Sale:
        return "S";
    case PackagingKind::Return:
        return "R";
    case PackagingKind::Transfer:
        return "E";
    }
    return "C";
}

PackagingRoundings LoadPackagingRoundings(const store::Context& ctx)
{
    std::error_code error;
    // Tested before loading, so that a missing file gives the defaults of PackagingRoundings. With
    // the error code, a failing test counts as missing instead of throwing.
    if (!std::filesystem::exists(store::RoundingsFile(ctx), error))
        return {};
    const store::Roundings r = store::LoadRoundings(ctx);
    return {r.litres, r.hectolitreDegrees};
}

std::optional<double> TableRateInForce(store::Context& ctx, double date)
{
    store::ConfigRecord query;
    store::InitConfigRecord(query);
    // In these records REALI1[0] carries the date to search for and REALI1[1] the rate.
    query.REALI1[0] = date;
    if (!store::FindExciseRate(ctx, 1, query))
        return std::nullopt;
    return ctx.FoundTableRecord.REALI1[1];
}

std::optional<double> RateInForce(store::Context& ctx, double date)
{
    const std::optional<double> rate = TableRateInForce(ctx, date);
    if (!rate)
        return std::nullopt;
    return rounded(*rate, 4);
}

double ExciseAmount(double hectolitreDegrees, double rate)
{
    return rounded(hectolitreDegrees * rate, 2);
}

double ExciseAt(PackagingKind kind, double hectolitreDegrees, double rate)
{
    const double excise = ExciseAmount(hectolitreDegrees, rate);
    // The sign is applied after rounding, so a return credits exactly the amount that the same
    // quantity is charged.
    return kind == PackagingKind::Return ? -excise : excise;
}

PackagingResult ComputePackaging(const PackagingInput& input, const PackagingRoundings& roundings,
                                 std::optional<double> rate)
{
    PackagingResult result;
    // With whole litres, 101 containers of 0.33 give 33.33, kept as 33. At 12 degrees that makes
    // 3.96 hectolitre-degrees; a rate of 3 gives an excise of 11.88 and, for a transfer, a
    // guarantee of 1.19.
    result.litres = rounded(static_cast<double>(input.containers) * input.unitVolume, roundings.litres ? 0 : 5);
    result.hectolitreDegrees = rounded(result.litres * input.plato / 100.0, roundings.hectolitreDegrees ? 0 : 5);

    if (!rate) {
        // No rate in force at this date: never one from another date.
        result.noRateInForce = needsRate(input);
        return result;
    }
    result.rateFound = true;
    // Rounded here too, since a caller may pass a rate that did not come through RateInForce.
    result.rate = rounded(*rate, 4);
    result.excise = ExciseAt(input.kind, result.hectolitreDegrees, result.rate);
    result.storedExcise = input.exciseDue ? result.excise : 0.0;
    if (input.kind == PackagingKind::Transfer) {
        result.transferExcise = result.excise;
        result.guarantee = rounded(result.excise / 10.0, 2);
    }
    return result;
}

PackagingResult ComputePackaging(store::Context& ctx, const PackagingInput& input)
{
    return ComputePackaging(input, LoadPackagingRoundings(ctx), RateInForce(ctx, input.date));
}

void FillPackagingFields(const PackagingInput& input, const PackagingResult& result, store::MovementRecord& record)
{
    record.TIPMOV = PackagingTypeLetter(input.kind);
    record.NUMCTT = input.exciseDue ? 1 : 0;
    record.RESPRE = result.litres;
    record.LITRII = result.hectolitreDegrees;
    record.GRAPRE = result.rate;
    record.KIWATT = result.storedExcise;
    if (input.kind == PackagingKind::Transfer) {
        // For a transfer these two fields hold amounts of money, not dates.
        record.FlowDate = result.transferExcise;
        record.DATPRE = result.guarantee;
    }
}

} // namespace movements
