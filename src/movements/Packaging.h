#pragma once

#include "store/Records.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace store {
class Context;
} // namespace store

namespace movements {

// The arithmetic of one movement of the packaged-product register, without widgets: the packaging
// screen and the registration of the plant's packaging results both compute through here.
//
// litres              = containers x unit volume, rounded to whole or to 5 decimals;
// hectolitre-degrees  = litres x degrees Plato / 100, rounded to whole or to 5 decimals;
// rate                = the rate in force at the movement's date, rounded to 4 decimals;
// excise              = hectolitre-degrees x rate, negative for a return, rounded to 2 decimals;
// e-AD guarantee      = excise / 10, rounded to 2 decimals.
//
// A movement whose excise is due, and every e-AD (whose guarantee needs the excise), is never
// computed with a rate that is not in force at its own date: when the rate table has none for that
// date the result says so and the movement must not be saved. A rate found for another date is
// never carried over.

// Shown by the screen that refuses to save a movement without a rate in force at its date.
inline const QString kNoRateInForce = QStringLiteral("MANCA L'ALIQUOTA D'ACCISA IN VIGORE ALLA DATA DEL MOVIMENTO");

// The four movements the packaging screen enters, with their type letters.
enum class PackagingKind {
    Packaging, // "C" packaging of a wort lot
    Sale,      // "S" sale, extraction from the tax warehouse
    Return,    // "R" return of products already sold (excise credit)
    Transfer,  // "E" transfer under suspended excise with e-AD
};

// The register's type letter of a kind ("C", "S", "R", "E").
const char* PackagingTypeLetter(PackagingKind kind);

struct PackagingInput {
    PackagingKind kind = PackagingKind::Packaging;
    double date = 0;             // day number of the movement
    std::int32_t containers = 0; // number of containers
    double unitVolume = 0;       // litres per container
    double plato = 0;            // degrees Plato
    bool exciseDue = false;      // excise paid with this movement ("Assolta"); an e-AD is always suspended
};

// Whether litres and hectolitre-degrees are rounded to whole numbers (otherwise to 5 decimals).
struct PackagingRoundings {
    bool litres = true;
    bool hectolitreDegrees = false;
};

struct PackagingResult {
    double litres = 0;             // RESPRE
    double hectolitreDegrees = 0;  // LITRII
    // The rate in force at the date, 4 decimals (GRAPRE); 0 when there is none.
    double rate = 0;
    bool rateFound = false;
    // The excise at that rate, 2 decimals, negative for a return, whether due or not (what the
    // screen shows); 0 without a rate.
    double excise = 0;
    // What the record stores (the fields the register names).
    double storedExcise = 0;   // KIWATT: the excise when due, else 0
    double transferExcise = 0; // FlowDate: the excise of an e-AD, else 0
    double guarantee = 0;      // DATPRE: an e-AD's guarantee, else 0
    // True when the movement needs a rate (excise due, or an e-AD) and none is in force at its
    // date: the movement must not be saved, and no excise or guarantee is given.
    bool noRateInForce = false;

    bool canSave() const { return !noRateInForce; }
};

// The roundings the packagings use: DATI_GEN/ARROTONDAMENTI.TAB, or when it is missing litres to
// whole numbers and hectolitre-degrees not (the file is not created here).
PackagingRoundings LoadPackagingRoundings(const store::Context& ctx);

// The rate in force at `date` (ACCISE.TAB, the last entry not dated after the day), rounded to 4
// decimals; nothing when the table has none above 0.001. Leaves the entry in `FoundTableRecord`.
std::optional<double> RateInForce(store::Context& ctx, double date);
// The same rate as the table holds it, not rounded (the final waste keeps it so).
std::optional<double> TableRateInForce(store::Context& ctx, double date);

// The excise of `hectolitreDegrees` at `rate`, rounded to 2 decimals.
double ExciseAmount(double hectolitreDegrees, double rate);

// The excise of a movement's hectolitre-degrees at a rate (already to 4 decimals): negative for a
// return, rounded to 2 decimals.
double ExciseAt(PackagingKind kind, double hectolitreDegrees, double rate);

// The computation from given roundings and rate (nothing = no rate in force at the date).
PackagingResult ComputePackaging(const PackagingInput& input, const PackagingRoundings& roundings,
                                 std::optional<double> rate);

// The computation with the installation's roundings and the rate in force at the input's date.
PackagingResult ComputePackaging(store::Context& ctx, const PackagingInput& input);

// Writes the computed fields into `record`: TIPMOV, NUMCTT, RESPRE, LITRII, GRAPRE, KIWATT, and for
// an e-AD FlowDate and DATPRE. The other fields are left as they are.
void FillPackagingFields(const PackagingInput& input, const PackagingResult& result, store::MovementRecord& record);

} // namespace movements
