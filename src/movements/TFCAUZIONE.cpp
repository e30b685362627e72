/*
 * Serves the deposit entry of the guarantee screen: it hands the captions to the GuaranteeScreen
 * base and moves number, amount and note between the fields and a movement record.
 */
#include "movements/TFCAUZIONE.h"

#include "movements/Guarantees.h"
#include "store/Numbers.h"

#include <QLineEdit>

namespace movements {

TFCAUZIONE::TFCAUZIONE(store::Context& ctx, QWidget* parent)
    : GuaranteeScreen(ctx, "FCAUZIONE", "VERSAMENTO NUOVA CAUZIONE TRASFERIMENTI IN ACCISA SOSPESA",
                      {"Data", "Numero identificativo dell'operazione", "Importo cauzione versato", "Note"}, parent)
{
}

void TFCAUZIONE::showNew()
{
    for (QLineEdit* f : {NUMDOC, DATPRE, ANNOTA})
        f->clear();
}

void TFCAUZIONE::showExisting(const store::MovementRecord& record)
{
    NUMDOC->setText(record.NUMDOC.toQString());
    // The paid amount is held in DATPRE, as a number and not a date.
    DATPRE->setText(store::FormatItalianNumber(0, 0, record.DATPRE).trimmed());
    ANNOTA->setText(record.ANNOTA.toQString());
}

void TFCAUZIONE::makeRecord(store::MovementRecord& record, double date) const
{
    MakeDeposit(record, date, NUMDOC->text(), DATPRE->text(), ANNOTA->text());
}

} // namespace movements
