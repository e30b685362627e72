#pragma once

#include "store/Records.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace store {
class Context;
} // namespace store

namespace movements {

// The guarantee of the transfers under suspended excise, in the packaged-product register: a
// deposit ("G") adds to it, the receipt note of an e-AD ("e") releases that e-AD's share, stored as
// a negative amount together with the e-AD's excise.

// The date of a guarantee movement, when the text is a date not before 01/07/2019.
std::optional<double> GuaranteeDate(QStringView text);

// The text kept with a deposit and with a receipt note: a fixed lead followed by the amount as
// it was typed.
QString DepositDescription(const QString& amountText);
QString ReceiptNoteDescription(const QString& amountText);

// A deposit of the amount typed (any sign, 0 included), into a cleared record.
void MakeDeposit(store::MovementRecord& m, double date, const QString& number, const QString& amountText,
                 const QString& note);

// The receipt note of an e-AD (its ARC code and the consignee's excise code): the released amount
// is stored negative whatever sign was typed; `transferExcise` is the excise of the e-AD.
void MakeReceiptNote(store::MovementRecord& m, double date, const QString& arc, const QString& consignee,
                     const QString& amountText, double transferExcise);

// The amount proposed for the note of an open e-AD, or shown again for a note being modified:
// without sign, 2 decimals.
QString ReleasedAmountText(const store::MovementRecord& record);

// Saves `MovEdit` into REGISTRI/<year of its date>.CND; a modification first removes `MovChosen`
// from the register of its own year, in the same change: should the new version fail to be
// written, the registers stay as they were, so a failed modification never loses the movement.
// Throws IoError.
void SaveGuaranteeMovement(store::Context& ctx, bool modification);

} // namespace movements
