/*
 * Fills the receipt-note form from a movement record, be it the open e-AD in `MovRead` or a saved
 * note, and builds the record to save from the fields plus the excise kept aside.
 */
#include "movements/TFNOTARICEVIMENTO.h"

#include "movements/Guarantees.h"
#include "store/Context.h"

#include <QLineEdit>

namespace movements {

TFNOTARICEVIMENTO::TFNOTARICEVIMENTO(store::Context& ctx, QWidget* parent)
    : GuaranteeScreen(ctx, "FNOTARICEVIMENTO", "NOTA DI RICEVIMENTO",
                      {"Data del registro", "ARC e-AD", "Importo garanzia svincolata", "Codice accisa destinatario"},
                      parent)
{
    NUMDOC->setReadOnly(true);
    ANNOTA->setReadOnly(true);
}

void TFNOTARICEVIMENTO::showTransfer(const store::MovementRecord& record)
{
    NUMDOC->setText(record.NUMDOC.toQString().trimmed());
    ANNOTA->setText(record.ANNOTA.toQString().trimmed());
    DATPRE->setText(ReleasedAmountText(record));
    // The excise has no field on the form, so it waits here for makeRecord; showTransfer must have
    // run before that.
    transferExcise_ = record.FlowDate;
}

void TFNOTARICEVIMENTO::showNew()
{
    showTransfer(ctx_.MovRead);
}

void TFNOTARICEVIMENTO::showExisting(const store::MovementRecord& record)
{
    showTransfer(record);
}

void TFNOTARICEVIMENTO::makeRecord(store::MovementRecord& record, double date) const
{
    MakeReceiptNote(record, date, NUMDOC->text(), ANNOTA->text(), DATPRE->text(), transferExcise_);
}

} // namespace movements
