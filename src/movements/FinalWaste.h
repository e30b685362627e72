#pragma once

#include "store/Records.h"

#include <QString>

#include <optional>

namespace store {
class Context;
} // namespace store

namespace movements {

// The final waste of a wort lot, without widgets: the wort that will not be packaged leaves the
// lot's balance as one "Z" record of the packaged-product register, with its litres, its
// hectolitre-degrees, the degrees Plato derived from them and, when the user says so, the excise.
//
// degrees Plato = hectolitre-degrees x 100 / litres, 1 decimal;
// excise        = hectolitre-degrees x the rate in force at the date (as the table holds it), 2 decimals.
// Without litres nothing is derived: the waste keeps its hectolitre-degrees only.

// A waste whose excise is due cannot be worked out without its litres.
inline const QString kWasteLitresForExcise
    = QStringLiteral("INDICA I LITRI DI SCARTO FINALE: SENZA I LITRI NON SI CALCOLA L'ACCISA DA PAGARE");

struct FinalWasteInput {
    double date = 0;              // day number of the waste
    double litres = 0;            // ELITRI
    double hectolitreDegrees = 0; // LITRII
    bool exciseDue = false;       // "DA PAGARE"
};

struct FinalWasteResult {
    double plato = 0;        // GRAREA; 0 without litres
    double rate = 0;         // GRAPRE: the rate in force at the date, 0 when there is none or without litres
    double excise = 0;       // what the screen shows, due or not
    double storedExcise = 0; // KIWATT: the excise when due, else 0
    // Refusals: the excise is due but there is no rate in force at the date, or there are
    // hectolitre-degrees but no litres to work the excise out from.
    bool noRateInForce = false;
    bool litresMissing = false;

    bool canSave() const { return !noRateInForce && !litresMissing; }
    // The message that refuses the save (empty when it can be saved).
    QString refusal() const;
};

// The computation with a given rate (nothing: none in force at the date).
FinalWasteResult ComputeFinalWaste(const FinalWasteInput& input, std::optional<double> rate);
// The computation at the rate in force at the input's date.
FinalWasteResult ComputeFinalWaste(store::Context& ctx, const FinalWasteInput& input);

// The question asked before a waste that writes off all the hectolitre-degrees its lot has left, but
// with fewer litres than the lot has left, is saved: it still closes the lot, which the clerk
// confirms. Empty when the litres are not fewer or some hectolitre-degrees stay in the lot.
QString WasteClosesLotQuestion(const QString& lot, double litres, double litresLeft, double hectolitreDegrees,
                               double hectolitreDegreesLeft);

// Writes the waste's own fields into `record`: TIPMOV "Z", ELITRI, LITRII, GRAREA, GRAPRE, NUMCTT and
// KIWATT. The other fields are left as they are.
void FillFinalWasteFields(const FinalWasteInput& input, const FinalWasteResult& result, store::MovementRecord& record);

} // namespace movements
