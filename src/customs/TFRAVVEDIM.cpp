/*
 * Shows, fills and reads back the screen of one late payment record, on top of the steps shared
 * through ExciseRecordScreen. FormShow sets the fields up for a new record, a modification or a
 * cancellation; CODPAEExit brings in the amounts of a record already found for the period;
 * confirmChecks copies the fields into ctx_.MovEdit and says whether the record may go on. No
 * amount is worked out from another here: each is shown, typed and stored on its own.
 */
#include "customs/TFRAVVEDIM.h"

#include "customs/ExciseRecords.h"
#include "kit/AmountField.h"
#include "kit/EntryKit.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace customs {

namespace {

QLineEdit* amountField(QWidget* parent, const char* name)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromUtf8(name));
    kit::MakeAmountField(f);
    return f;
}

// Two decimals here match the two decimals confirmChecks asks of ParseDecimalLoose, so an amount
// shown and confirmed untouched keeps its value. Change both together.
QString amountText(double value)
{
    return store::FormatItalianNumber(0, 2, value).trimmed();
}

} // namespace

TFRAVVEDIM::TFRAVVEDIM(store::Context& ctx, QWidget* parent)
    : ExciseRecordScreen(ctx, kLatePaymentKind, kFirstLatePaymentYear, parent)
{
    setObjectName(QStringLiteral("FRAVVEDIM"));
    setWindowTitle(QStringLiteral("Ravvedimento"));

    LITPRE = amountField(this, "LITPRE");
    GRAPRE = amountField(this, "GRAPRE");
    RESPRE = amountField(this, "RESPRE");
    LITRII = amountField(this, "LITRII");
    GRAREA = amountField(this, "GRAREA");
    INIZIO = new QLineEdit(this);
    INIZIO->setObjectName(QStringLiteral("INIZIO"));
    INIZIO->setMaxLength(3);
    INIZIO->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kit::AcceptDigits(INIZIO, true);
    kit::MoveFocusOnEnter(INIZIO);
    KIWATT = amountField(this, "KIWATT");
    DATPRE = new QLineEdit(this);
    DATPRE->setObjectName(QStringLiteral("DATPRE"));
    kit::MakeDateField(DATPRE);
    kit::MoveFocusOnEnter(DATPRE);
    for (QLineEdit* f : amounts())
        untouched_->watch(f);
    untouched_->watch(DATPRE);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Anno di riferimento"), this), 0, 0);
    form->addWidget(LMOSTO, 0, 1);
    form->addWidget(periodLabel(), 1, 0);
    form->addWidget(CODPAE, 1, 1);
    form->addWidget(DCODPAE, 1, 2);
    // The order of this table is the order on the screen. Rows 0 and 1 hold the year and the
    // period, so the eight entries take rows 2 to 9, the note's caption row 10 and the note itself
    // row 11.
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Importo maggiori tributi dovuti", LITPRE},
        {"Sanzione minima", GRAPRE},
        {"Percentuale di riduzione", RESPRE},
        {"Importo sanzione", LITRII},
        {"Tasso legale", GRAREA},
        {"Giorni trascorsi dal termine di pagamento", INIZIO},
        {"Importo interessi moratori dovuti", KIWATT},
        {"Data del versamento", DATPRE},
    };
    int row = 2;
    for (const auto& [label, field] : rows) {
        form->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        form->addWidget(field, row, 1);
        ++row;
    }
    form->addWidget(new QLabel(QStringLiteral("Note (max 250):"), this), row++, 0);
    form->addWidget(ANNOTA, row, 0, 1, 3);
    finishLayout(form, {LMOSTO, CODPAE, LITPRE, GRAPRE, RESPRE, LITRII, GRAREA, INIZIO, KIWATT, DATPRE, ANNOTA});
}

void TFRAVVEDIM::FormShow()
{
    beginShow({"Ravvedimento", "RETTIFICA: cancella ravvedimento inviato",
               "RETTIFICA: modifica i dati del ravvedimento inviato"});
    // An earlier cancellation may have left these fields read-only, so they are unlocked before
    // the kind of entry is looked at.
    for (QLineEdit* f : amounts())
        f->setReadOnly(false);
    DATPRE->setReadOnly(false);
    LMOSTO->setText(ctx_.ChosenYear);
    for (QLineEdit* f : {CODPAE, DCODPAE, ANNOTA})
        f->clear();
    for (QLineEdit* f : amounts())
        f->clear();
    DATPRE->setText(store::FormatItalianDate(ctx_.today()));
    LMOSTO->setFocus();
    // A new record stops here, with empty amounts and today as the payment date. A correction goes
    // on and overwrites both with the stored values.
    if (newRecord())
        return;

    const store::MovementRecord chosen = showCorrected();
    showAmounts(chosen);
    DATPRE->setText(store::FormatItalianDate(chosen.DATPRE));
    if (modification()) {
        LITPRE->setFocus();
        return;
    }
    // What is left is a cancellation: the amounts and the date are shown but locked, and the focus
    // goes to the note.
    for (QLineEdit* f : amounts())
        f->setReadOnly(true);
    DATPRE->setReadOnly(true);
    ANNOTA->setFocus();
}

// DATPRE is not among these, so code that clears, locks or watches the amounts must deal with the
// date separately.
std::array<QLineEdit*, 7> TFRAVVEDIM::amounts() const
{
    return {LITPRE, GRAPRE, RESPRE, LITRII, GRAREA, INIZIO, KIWATT};
}

// The payment date is left alone: FormShow sets it itself, while CODPAEExit keeps the one already
// on the screen. INIZIO is a whole number of days and is shown without decimals.
void TFRAVVEDIM::showAmounts(const store::MovementRecord& r)
{
    LITPRE->setText(amountText(r.LITPRE));
    GRAPRE->setText(amountText(r.GRAPRE));
    RESPRE->setText(amountText(r.RESPRE));
    LITRII->setText(amountText(r.LITRII));
    GRAREA->setText(amountText(r.GRAREA));
    INIZIO->setText(QString::number(r.INIZIO));
    KIWATT->setText(amountText(r.KIWATT));
    ANNOTA->setText(r.ANNOTA.toQString());
}

// Checked even before anything is typed: the period alone brings back an unsent record to edit.
bool TFRAVVEDIM::CODPAEExit()
{
    return guarded([this] {
        if (!ValidateExcisePeriod()) {
            CODPAE->setFocus();
            return false;
        }
        if (existing_) {
            // A copy is trimmed for display, so existing_ keeps the record as it was found.
            store::MovementRecord found = *existing_;
            store::TrimMovement(found);
            showAmounts(found);
        }
        return true;
    });
}

bool TFRAVVEDIM::confirmChecks()
{
    store::MovementRecord& m = ctx_.MovEdit;
    // The record is initialised before anything is written to it; done later, this would undo the
    // values set below.
    store::InitMovement(m);
    if (!ValidateExcisePeriod()) {
        CODPAE->setFocus();
        return false;
    }
    const std::optional<double> paid = store::ParseItalianDate(kit::DateFieldText(DATPRE));
    if (!paid) {
        DATPRE->setFocus();
        return false;
    }
    m.DATPRE = *paid;
    m.RecKind = kLatePaymentKind;
    m.FlowOp = "I";
    m.LMOSTO.setQString(ctx_.ChosenYear);
    m.LITPRE = store::ParseDecimalLoose(LITPRE->text(), 2);
    m.GRAPRE = store::ParseDecimalLoose(GRAPRE->text(), 2);
    m.RESPRE = store::ParseDecimalLoose(RESPRE->text(), 2);
    m.LITRII = store::ParseDecimalLoose(LITRII->text(), 2);
    m.GRAREA = store::ParseDecimalLoose(GRAREA->text(), 2);
    m.INIZIO = store::ParseIntLoose(INIZIO->text());
    m.KIWATT = store::ParseDecimalLoose(KIWATT->text(), 2);
    m.ANNOTA.setQString(ANNOTA->text());
    // The note is tested last, so MovEdit is already filled when this returns false. The record
    // counts only on true.
    return noteGiven();
}

} // namespace customs
