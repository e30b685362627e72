/*
 * Derives the degrees Plato and the excise of a final waste, then copies input and result into a
 * movement record. The overload taking a context only looks up the rate at the input's date and
 * hands it to the one that computes. FillFinalWasteFields tests for no refusal, so canSave() has
 * to be checked before its record is kept.
 */
#include "movements/FinalWaste.h"

#include "movements/PackagedEntryParts.h"
#include "movements/Packaging.h"
#include "store/Numbers.h"

namespace movements {

namespace {

constexpr double kNoLitres = 0.000000001;
constexpr double kNoHectolitreDegrees = 0.000001;

} // namespace

QString FinalWasteResult::refusal() const
{
    if (litresMissing)
        return kWasteLitresForExcise;
    if (noRateInForce)
        return kNoRateInForce;
    return {};
}

FinalWasteResult ComputeFinalWaste(const FinalWasteInput& input, std::optional<double> rate)
{
    FinalWasteResult result;
    if (input.litres <= kNoLitres) {
        // Nothing can be derived; a waste on which excise is due would be stored with none.
        result.litresMissing = input.exciseDue && input.hectolitreDegrees > kNoHectolitreDegrees;
        return result;
    }
    // 24 hectolitre-degrees in 200 litres give 24 x 100 / 200 = 12.0; the return above keeps zero
    // litres out of this division.
    result.plato = input.hectolitreDegrees * 100 / input.litres;
    store::RoundDecimals(result.plato, 1);
    if (!rate) {
        // Never a rate of another date.
        result.noRateInForce = input.exciseDue;
        return result;
    }
    result.rate = *rate;
    result.excise = ExciseAmount(input.hectolitreDegrees, *rate);
    // The computed excise stays in the result for display even when only 0 is stored.
    result.storedExcise = input.exciseDue ? result.excise : 0.0;
    return result;
}

FinalWasteResult ComputeFinalWaste(store::Context& ctx, const FinalWasteInput& input)
{
    return ComputeFinalWaste(input, TableRateInForce(ctx, input.date));
}

void FillFinalWasteFields(const FinalWasteInput& input, const FinalWasteResult& result, store::MovementRecord& record)
{
    record.TIPMOV = "Z";
    record.ELITRI = input.litres;
    record.LITRII = input.hectolitreDegrees;
    record.GRAREA = result.plato;
    record.GRAPRE = result.rate;
    record.NUMCTT = input.exciseDue ? 1 : 0;
    record.KIWATT = result.storedExcise;
}

QString WasteClosesLotQuestion(const QString& lot, double litres, double litresLeft, double hectolitreDegrees,
                               double hectolitreDegreesLeft)
{
    // The 0.00001 slack absorbs binary noise in both comparisons. With 150 litres and 18
    // hectolitre-degrees left, a waste of 100 and 18 asks the question, while 100 and 17 does not.
    if (litres + 0.00001 >= litresLeft || hectolitreDegrees + 0.00001 < hectolitreDegreesLeft)
        return {};
    return QStringLiteral("Lo scarto chiude il lotto %1 scaricando tutti i suoi %2 ettogradi, ma il lotto ha ancora "
                          "%3 litri e lo scarto ne indica %4.\rConfermi lo scarto?")
        .arg(lot.trimmed(), ShownFigure(hectolitreDegrees), ShownFigure(litresLeft), ShownFigure(litres));
}

} // namespace movements
