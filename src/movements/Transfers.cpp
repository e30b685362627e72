/*
 * Computes, checks and saves a transfer of packaged product as linked register records.
 * CheckTransfer runs the field checks in a fixed order, stops at the first failure and gathers
 * warnings on the way. SaveTransfer checks nothing itself, so it relies on a CheckTransfer run
 * that ended with code 0. Both get a side's figures from ComputeTransferSide, so the amounts
 * checked and the amounts stored agree for the same input. The records are built in the three edit
 * records of the context, which still hold them afterwards.
 */
#include "movements/Transfers.h"

#include "movements/Packaging.h"
#include "store/ContainerTypes.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/Registers.h"

#include <filesystem>
#include <vector>

namespace movements {

namespace {

// A tenth of the last decimal kept in the 5-decimal figures: the smallest rounded amount, 0.00001,
// counts as something, while a floating-point residue counts as nothing.
constexpr double kTiny = 0.000001;

double rounded(double value, int decimals)
{
    store::RoundDecimals(value, decimals);
    return value;
}

bool unloading(TransferSideKind kind)
{
    return kind == TransferSideKind::Unload;
}

FieldCheck failed(const char* message)
{
    return {true, QString::fromUtf8(message)};
}

// A warning is a pass that carries a text; CheckTransfer tells it from a plain pass by the message
// not being empty.
FieldCheck warning(const char* message)
{
    return {false, QString::fromUtf8(message)};
}

// The figures of one side into its record.
void putSide(store::MovementRecord& m, const TransferSide& side, const TransferAmounts& amounts)
{
    m.GRAREA = side.plato;
    m.INIZIO = side.containerType;
    m.FINALE = side.containers;
    m.LITPRE = side.unitVolume;
    m.RESPRE = amounts.litres;
    m.LITRII = amounts.hectolitreDegrees;
}

} // namespace

// For example, 100 containers of 0.33 litres at 12 degrees Plato give 33 litres and 33 x 12 / 100
// = 3.96 hectolitre-degrees.
TransferAmounts ComputeTransferSide(const TransferSide& side)
{
    // The packaging arithmetic with both roundings to 5 decimals and no excise.
    PackagingInput input;
    input.containers = side.containers;
    input.unitVolume = side.unitVolume;
    input.plato = side.plato;
    const PackagingResult result = ComputePackaging(input, PackagingRoundings{false, false}, std::nullopt);
    return {result.litres, result.hectolitreDegrees};
}

TransferAmounts ProposeTransferWaste(const TransferAmounts& unload, const TransferAmounts& load)
{
    // Subtracting two rounded figures can leave a binary residue, hence the second rounding.
    // Nothing is clamped: a load above the unload gives a negative result.
    return {rounded(unload.litres - load.litres, 5), rounded(unload.hectolitreDegrees - load.hectolitreDegrees, 5)};
}

double TransferWastePlato(const TransferAmounts& waste)
{
    if (waste.litres <= kTiny)
        return 0;
    // The inverse of the hectolitre-degrees formula: 0.24 hectolitre-degrees in 2 litres give 0.24
    // x 100 / 2 = 12.0. The test above keeps zero and negative litres out of the division.
    return rounded(waste.hectolitreDegrees * 100 / waste.litres, 1);
}

bool TransferHasWaste(double wasteLitres)
{
    // The litres the waste check lets through without hectolitre-degrees are no waste.
    return wasteLitres >= kTiny;
}

FieldCheck CheckTransferPlato(TransferSideKind kind, double plato)
{
    if (plato > 99.99999)
        return failed("valore MASSIMO: 99,99999");
    if (plato < 0.1)
        return failed(unloading(kind) ? "INDICA IL GRADO PLATO PER LO SCARICO" : "INDICA IL GRADO PLATO PER IL CARICO");
    // Low but possible degrees only warn: 5.5 passes with a message, while 0.05 has already failed
    // above.
    if (plato < 6)
        return warning(unloading(kind) ? "CONTROLLA IL VALORE DEL GRADO PLATO DELLO SCARICO"
                                       : "CONTROLLA IL VALORE DEL GRADO PLATO DEL CARICO");
    return {};
}

FieldCheck CheckTransferContainerType(TransferSideKind kind, std::int32_t containerType)
{
    // A record never stores a container type that is not one of the six.
    if (!store::IsContainerType(containerType))
        return failed(unloading(kind) ? "INDICA IL TIPO DI CONTENITORE DI SCARICO"
                                      : "INDICA IL TIPO DI CONTENITORE DEL CARICO");
    return {};
}

FieldCheck CheckTransferContainers(TransferSideKind kind, std::int32_t containers, double containersLeft)
{
    if (containers <= 0)
        return failed(unloading(kind) ? "INDICA IL NUMERO DEI CONTENITORI DI SCARICO"
                                      : "INDICA IL NUMERO DEI CONTENITORI DEL CARICO");
    // Taking more than the stock holds does not fail, so CheckTransfer goes on and such an unload
    // can still be saved.
    if (unloading(kind) && containers > containersLeft)
        return warning("ATTENZIONE AL NUMERO DEI CONTENITORI DI SCARICO");
    return {};
}

FieldCheck CheckTransferUnitVolume(TransferSideKind kind, double unitVolume)
{
    if (unitVolume < kTiny)
        return failed(unloading(kind) ? "INDICA IL VOLUME UNITARIO DEL CONTENITORE DI SCARICO"
                                      : "INDICA IL VOLUME UNITARIO DEL CONTENITORE DEL CARICO");
    return {};
}

FieldCheck CheckTransferWaste(const TransferAmounts& waste)
{
    // Left-over hectolitre-degrees need litres to carry them: 0 litres with 0.5 hectolitre-degrees
    // fail. Negative litres count as none.
    if (waste.litres < kTiny && waste.hectolitreDegrees > kTiny)
        return failed("INDICA I LITRI SCARTATI");
    return {};
}

QString UnloadOverWarning(const TransferAmounts& unload, double hectolitreDegreesLeft)
{
    return unload.hectolitreDegrees > hectolitreDegreesLeft ? QStringLiteral("ATTENZIONE AGLI ETTOGRADI SCARICATI")
                                                            : QString();
}

QString LoadOverWarning(const TransferAmounts& load, const TransferAmounts& unload)
{
    // Equal figures give no text. CheckTransfer treats a non-empty text from here as a refusal, so
    // the condition decides more than a warning.
    return load.hectolitreDegrees > unload.hectolitreDegrees ? QStringLiteral("ATTENZIONE AGLI ETTOGRADI CARICATI")
                                                             : QString();
}

TransferCheck CheckTransfer(const TransferForm& form)
{
    TransferCheck result;
    // Each check in turn; false ends the run with its code.
    int code = 0;
    const auto passes = [&](bool ok) {
        // Counted before the verdict, so a check's code is its place in the calling order: adding
        // or moving one renumbers those after it.
        ++code;
        if (!ok)
            result.code = code;
        return ok;
    };
    const auto field = [&](const FieldCheck& check) {
        if (!check.failed && !check.message.isEmpty())
            result.warnings << check.message;
        if (check.failed)
            result.message = check.message;
        return passes(!check.failed);
    };
    // The four field checks of one side, then its amounts. The amounts stay at zero when a field
    // fails, and the load's comparison needs the unload to have been computed first.
    const auto side = [&](TransferSideKind kind, const TransferSide& s, TransferAmounts& amounts) {
        if (!field(CheckTransferPlato(kind, s.plato)) || !field(CheckTransferContainerType(kind, s.containerType))
            || !field(CheckTransferContainers(kind, s.containers, form.containersLeft))
            || !field(CheckTransferUnitVolume(kind, s.unitVolume)))
            return false;
        amounts = ComputeTransferSide(s);
        if (kind == TransferSideKind::Load) {
            // Racking never raises the degrees of beer: a load of more hectolitre-degrees than the
            // unload would record a negative waste, so it is refused, not only warned about.
            const QString over = LoadOverWarning(amounts, result.unload);
            if (!over.isEmpty()) {
                // No new number is taken: the count still stands at 11, the load's unit volume, so
                // this refusal shares that code and the waste check keeps 12.
                result.code = code;
                result.message = over;
                return false;
            }
        }
        return true;
    };
    // The first three checks take codes 1 to 3 and set no message; the unload then takes 4 to 7
    // and the load 8 to 11. The short-circuit keeps later checks from counting after a failure.
    if (!passes(form.dateValid) || !passes(form.hasOperationNumber) || !passes(form.lotFound)
        || !side(TransferSideKind::Unload, form.unload, result.unload)
        || !side(TransferSideKind::Load, form.load, result.load))
        return result;
    // Only the litres come from the user; the proposed litres are dropped and just the
    // hectolitre-degrees of the difference are used.
    result.waste = {form.wasteLitres, ProposeTransferWaste(result.unload, result.load).hectolitreDegrees};
    // The returned bool is not needed, as a failure has already put code 12 and its message into
    // the result.
    field(CheckTransferWaste(result.waste));
    return result;
}

void SaveTransfer(store::Context& ctx, const TransferEntry& entry, const std::optional<ReplacedTransfer>& replaced)
{
    const auto path = store::RegisterPath(ctx.RegistersFolder, store::YearText(entry.date), u"CND");
    std::vector<std::filesystem::path> registers;
    std::filesystem::path oldPath;
    if (replaced) {
        // The replaced transfer may lie in another year's register than the new date, so both
        // registers take part in the change.
        oldPath = store::RegisterPath(ctx.RegistersFolder, replaced->year, u"CND");
        registers.push_back(oldPath);
    }
    registers.push_back(path);
    const TransferAmounts unloaded = ComputeTransferSide(entry.unload);
    const TransferAmounts loaded = ComputeTransferSide(entry.load);

    // The old records out and the new ones in as one change: a failure leaves neither a lost
    // transfer nor half of a new one.
    store::ChangeRegisters(ctx, registers, [&](store::RegisterChange& change) {
        if (replaced)
            for (const std::int32_t number : {replaced->unload, replaced->load, replaced->waste})
                if (number != 0)
                    change.remove(number, oldPath);

        // A reference into the context, so the caller finds the record there afterwards. It is
        // initialised first to keep values of an earlier edit out of the new record.
        store::MovementRecord& unload = ctx.MovEdit;
        store::InitMovement(unload);
        unload.TIPMOV = "I";
        unload.DATMOV = entry.date;
        unload.NUMDOC.setQString(entry.operation.trimmed());
        unload.LMOSTO.setQString(entry.lot.trimmed());
        unload.TBIRRA.setQString(entry.beer.trimmed());
        putSide(unload, entry.unload, unloaded);
        unload.ANNOTA.setQString(entry.unloadNotes.trimmed());
        change.insert(unload, path);

        // The load is the unload as inserted with the load's own figures, under a number of its own.
        store::MovementRecord& load = ctx.MovEdit2;
        load = unload;
        load.Number = 0;
        // This needs the unload to be inserted already, since its number is only given then.
        load.LinkNumber = unload.Number;
        load.TIPMOV = "K";
        load.ANNOTA.setQString(entry.loadNotes.trimmed());
        putSide(load, entry.load, loaded);
        change.insert(load, path);

        // Cleared even when no waste follows, so that the waste of an earlier transfer does not
        // stay in the context.
        store::InitMovement(ctx.MovEdit3);
        if (TransferHasWaste(entry.wasteLitres)) {
            const TransferAmounts waste{entry.wasteLitres, ProposeTransferWaste(unloaded, loaded).hectolitreDegrees};
            store::MovementRecord& z = ctx.MovEdit3;
            // Copied from the load, so LinkNumber comes along and points to the unload, not to the
            // load.
            z = load;
            z.Number = 0;
            z.TIPMOV = "Z";
            z.ANNOTA.setQString(entry.wasteNotes);
            z.GRAREA = TransferWastePlato(waste);
            // Waste litres go into ELITRI, unlike those of the two sides, which use RESPRE. The
            // container figures copied from the load are zeroed below for the same reason.
            z.ELITRI = waste.litres;
            z.LITRII = waste.hectolitreDegrees;
            z.INIZIO = 0;
            z.FINALE = 0;
            z.LITPRE = 0;
            z.RESPRE = 0;
            change.insert(z, path);
        }
    });
}

} // namespace movements
