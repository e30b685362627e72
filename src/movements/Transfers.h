#pragma once

#include "store/Records.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace store {
class Context;
} // namespace store

namespace movements {

// A working of packaged product inside the tax warehouse under suspended excise (racking from
// one container type into another), without widgets: the unload of a stock item ("I"), the load
// of what it became ("K") and, when litres are left over, the final waste of the difference
// ("Z"), as linked records of the packaged-product register. The load and the waste carry the
// unload's number in LinkNumber. No excise is computed on any of them.
//
// litres             = containers x unit volume, 5 decimals;
// hectolitre-degrees = litres x degrees Plato / 100, 5 decimals;
// waste proposal     = unload - load, litres and hectolitre-degrees;
// waste Plato        = waste hectolitre-degrees x 100 / waste litres, 1 decimal (0 without litres).

enum class TransferSideKind { Unload, Load };

// One side as typed.
struct TransferSide {
    double plato = 0;
    std::int32_t containerType = -1; // 0 to 5; anything else is not a container type
    std::int32_t containers = 0;
    double unitVolume = 0; // litres
};

struct TransferAmounts {
    double litres = 0;            // RESPRE
    double hectolitreDegrees = 0; // LITRII
};

TransferAmounts ComputeTransferSide(const TransferSide& side);

// What the waste would be: the unload less the load.
TransferAmounts ProposeTransferWaste(const TransferAmounts& unload, const TransferAmounts& load);

// The degrees Plato of a waste; 0 when it has no litres.
double TransferWastePlato(const TransferAmounts& waste);

// Whether a waste record is written.
bool TransferHasWaste(double wasteLitres);

// The check of one field: a failure with its message, or a pass with a warning or nothing.
struct FieldCheck {
    bool failed = false;
    QString message;
};

FieldCheck CheckTransferPlato(TransferSideKind kind, double plato);
FieldCheck CheckTransferContainerType(TransferSideKind kind, std::int32_t containerType);
// `containersLeft`: what the lot's stock row still holds (only the unload is checked against it).
FieldCheck CheckTransferContainers(TransferSideKind kind, std::int32_t containers, double containersLeft);
FieldCheck CheckTransferUnitVolume(TransferSideKind kind, double unitVolume);
FieldCheck CheckTransferWaste(const TransferAmounts& waste);

// Warnings given on leaving a side's unit volume: the unload takes more than the lot holds, the
// load more than the unload gave. Empty when there is nothing to say.
QString UnloadOverWarning(const TransferAmounts& unload, double hectolitreDegreesLeft);
QString LoadOverWarning(const TransferAmounts& load, const TransferAmounts& unload);

// The whole transfer as the confirm button sees it.
struct TransferForm {
    bool dateValid = false;
    bool hasOperationNumber = false;
    bool lotFound = false;
    TransferSide unload;
    TransferSide load;
    double containersLeft = 0;
    double wasteLitres = 0;
};

struct TransferCheck {
    // 0 when every check passed, else the first that failed: 1 date, 2 operation number, 3 lot,
    // 4 unload Plato, 5 unload container type, 6 unload containers, 7 unload unit volume, 8 load
    // Plato, 9 load container type, 10 load containers, 11 load unit volume (and a load of more
    // hectolitre-degrees than the unload, which would make the waste negative), 12 waste litres.
    int code = 0;
    QString message;     // the failed field's own message, when it has one
    QStringList warnings; // given by the checks that passed, in order
    TransferAmounts unload;
    TransferAmounts load;
    TransferAmounts waste; // the typed litres with the hectolitre-degrees of the difference
};

TransferCheck CheckTransfer(const TransferForm& form);

// What is saved, once the checks have passed.
struct TransferEntry {
    double date = 0;
    QString operation; // NUMDOC
    QString lot;       // LMOSTO
    QString beer;      // TBIRRA
    TransferSide unload;
    QString unloadNotes;
    TransferSide load;
    QString loadNotes;
    double wasteLitres = 0;
    QString wasteNotes; // stored as typed
};

// The three records of a transfer being modified: they leave the register of `year` first.
struct ReplacedTransfer {
    QString year; // four characters
    std::int32_t unload = 0;
    std::int32_t load = 0;
    std::int32_t waste = 0; // 0: it had none
};

// Deletes the transfer being replaced, then inserts the unload, the load and (when the waste
// litres are above 0) the waste into the register of the entry's year, in that order, each
// numbered anew, all as one change: when any of it cannot be written the registers stay as they
// were. `MovEdit`, `MovEdit2` and `MovEdit3` come back with the records as inserted (`MovEdit3`
// cleared when there is no waste). Throws IoError.
void SaveTransfer(store::Context& ctx, const TransferEntry& entry, const std::optional<ReplacedTransfer>& replaced);

} // namespace movements
