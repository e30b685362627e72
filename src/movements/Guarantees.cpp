/*
 * Builds the deposit and receipt-note records of the guarantee and passes them to the registers'
 * shared save. Both makers begin with fillCommon, which clears the record, so amount, excise and
 * description have to be set after it. The save takes no record of its own: MovEdit must have been
 * filled beforehand.
 */
#include "movements/Guarantees.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Registers.h"

#include <cmath>

namespace movements {

namespace {

constexpr int kAmountDecimals = 5;

void fillCommon(store::MovementRecord& m, const char* type, double date, const QString& number, const QString& note)
{
    store::InitMovement(m);
    m.TIPMOV = type;
    m.DATMOV = date;
    m.NUMDOC.setQString(number.trimmed());
    m.ANNOTA.setQString(note.trimmed());
}

} // namespace

std::optional<double> GuaranteeDate(QStringView text)
{
    const std::optional<double> day = store::ParseItalianDate(text);
    const std::optional<double> first = store::EncodeDate(2019, 7, 1);
    // 01/07/2019 itself is accepted and 30/06/2019 is refused, in the same way as text that is no
    // date.
    if (!day || !first || *day < *first)
        return std::nullopt;
    return day;
}

QString DepositDescription(const QString& amountText)
{
    return QStringLiteral("cauzione di € ") + amountText.trimmed();
}

QString ReceiptNoteDescription(const QString& amountText)
{
    return QStringLiteral("Nota ricevimento, svincolo ") + amountText.trimmed();
}

void MakeDeposit(store::MovementRecord& m, double date, const QString& number, const QString& amountText,
                 const QString& note)
{
    fillCommon(m, "G", date, number, note);
    m.DATPRE = store::ParseDecimalLoose(amountText, kAmountDecimals);
    m.TBIRRA.setQString(DepositDescription(amountText));
}

void MakeReceiptNote(store::MovementRecord& m, double date, const QString& arc, const QString& consignee,
                     const QString& amountText, double transferExcise)
{
    // The ARC code is kept in NUMDOC and the consignee in ANNOTA.
    fillCommon(m, "e", date, arc, consignee);
    // Taking the absolute value first makes 100 and -100 both store -100.
    m.DATPRE = -std::fabs(store::ParseDecimalLoose(amountText, kAmountDecimals));
    m.FlowDate = transferExcise;
    m.TBIRRA.setQString(ReceiptNoteDescription(amountText));
}

QString ReleasedAmountText(const store::MovementRecord& record)
{
    // The text has fewer decimals than the stored amount can have: -12.34567 is shown as 12.35, in
    // Italian notation.
    return store::FormatItalianNumber(0, 2, std::fabs(record.DATPRE)).trimmed();
}

void SaveGuaranteeMovement(store::Context& ctx, bool modification)
{
    store::SaveEnteredMovement(ctx, u"CND", modification);
}

} // namespace movements
