/*
 * Handles one period's excise amount, as a new record or as the correction of a sent one. FormShow
 * sets the year and clears the fields, then loads the sent data when a correction is open. In a
 * new record, accepting the year proposes the next period, and leaving the period field checks it
 * and works out the amount. On confirmation confirmChecks copies the fields into ctx_.MovEdit, and
 * saved may then open the flow screen.
 */
#include "customs/TFACCISE_DA.h"

#include "customs/ExciseRecords.h"
#include "kit/AmountField.h"
#include "kit/EntryKit.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace customs {

TFACCISE_DA::TFACCISE_DA(store::Context& ctx, QWidget* parent)
    : ExciseRecordScreen(ctx, kSummaryKind, kFirstSummaryYear, parent)
{
    setObjectName(QStringLiteral("FACCISE_DA"));
    setWindowTitle(QStringLiteral("Riepilogo accisa"));

    KIWATT = new QLineEdit(this);
    KIWATT->setObjectName(QStringLiteral("KIWATT"));
    kit::MakeAmountField(KIWATT);
    untouched_->watch(KIWATT);
    CINVIA = new QCheckBox(QStringLiteral("Dopo la CONFERMA vai ad inviare il FLUSSO TELEMATICO"), this);
    kit::MoveFocusOnEnter(CINVIA);
    CINVIA->setObjectName(QStringLiteral("CINVIA"));
    CINVIA->setChecked(true);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Anno di riferimento"), this), 0, 0);
    form->addWidget(LMOSTO, 0, 1);
    form->addWidget(periodLabel(), 1, 0);
    form->addWidget(CODPAE, 1, 1);
    form->addWidget(DCODPAE, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Accisa arrotondata come da art.35 c. 1 del T.U.A."), this), 2, 0);
    form->addWidget(KIWATT, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Note (max 250):"), this), 3, 0);
    form->addWidget(ANNOTA, 4, 0, 1, 3);
    form->addWidget(CINVIA, 5, 0, 1, 3);
    finishLayout(form, {LMOSTO, CODPAE, KIWATT, ANNOTA, CINVIA});
}

void TFACCISE_DA::FormShow()
{
    beginShow({"Riepilogo accisa", "RETTIFICA: cancella riepilogo accisa inviato",
               "RETTIFICA: modifica i dati del riepilogo accisa inviato"});
    // Undoes the lock that a cancellation sets further down, since the same screen can be shown
    // again for another operation.
    KIWATT->setReadOnly(false);
    // Only a new record picks its own opening year; a correction keeps the year already in
    // ctx_.ChosenYear. This has to come before LMOSTO is filled from it.
    if (newRecord())
        ctx_.ChosenYear = SummaryOpeningYear(ctx_);
    LMOSTO->setText(ctx_.ChosenYear);
    for (QLineEdit* f : {CODPAE, DCODPAE, KIWATT, ANNOTA})
        f->clear();
    LMOSTO->setFocus();
    if (newRecord())
        return;

    const store::MovementRecord chosen = showCorrected();
    KIWATT->setText(store::FormatItalianNumber(0, 2, chosen.KIWATT).trimmed());
    // A cancellation must not alter the amount, so the field is locked and the focus goes to the
    // note.
    if (!modification()) {
        KIWATT->setReadOnly(true);
        ANNOTA->setFocus();
    }
}

void TFACCISE_DA::yearAccepted()
{
    if (newRecord())
        CODPAE->setText(ProposedNextPeriod(ctx_, ctx_.ChosenYear));
}

bool TFACCISE_DA::CODPAEExit()
{
    // While untouched_ is set the period is neither checked nor summed again, so the amount on
    // screen stays as it is.
    if (untouched_->isSet())
        return true;
    return guarded([this] {
        if (!ValidateExcisePeriod()) {
            CODPAE->setFocus();
            return false;
        }
        // Reached only after the period has passed its check. An existing record's note replaces
        // whatever was typed, and the amount is always replaced by the period's sum, so a figure
        // typed by hand is lost when this runs again.
        if (existing_)
            ANNOTA->setText(existing_->ANNOTA.toQString());
        const int code = CODPAE->text().toInt();
        KIWATT->setText(store::FormatItalianNumber(0, 2, SumPeriodExcise(ctx_, ctx_.ChosenYear, code)).trimmed());
        return true;
    });
}

// Overwrites the shared ctx_.MovEdit before it runs the checks, so a false result still leaves the
// record filled with this screen's values. The note is checked first: without it the period is not
// looked at.
bool TFACCISE_DA::confirmChecks()
{
    store::MovementRecord& m = ctx_.MovEdit;
    store::InitMovement(m);
    m.RecKind = kSummaryKind;
    m.FlowOp = "I";
    m.LMOSTO.setQString(ctx_.ChosenYear);
    m.KIWATT = store::ParseDecimalLoose(KIWATT->text(), 2);
    m.ANNOTA.setQString(ANNOTA->text());
    if (!noteGiven())
        return false;
    if (!ValidateExcisePeriod()) {
        CODPAE->setFocus();
        return false;
    }
    return true;
}

bool TFACCISE_DA::clickChecks()
{
    if (ValidateExcisePeriod())
        return true;
    CODPAE->setFocus();
    return false;
}

void TFACCISE_DA::saved()
{
    if (CINVIA->isChecked())
        OpenFlowScreen(ctx_);
}

} // namespace customs
