/*
 * Entry screen that writes off what is left of a lot as final waste, stored as a movement of type
 * "Z". The date comes first: checkDate sets date_, buildLots builds the lots for it, and
 * showLotRow shows what the lot in ctx_.MovLot has left. Leaving the litres or changing the excise
 * choice runs compute, which fills ctx_.MovEdit. BCONFClick starts again from an empty MovEdit and
 * repeats date, lots and figures before saving, so the result does not depend on which field exits
 * have run.
 */
#include "movements/TFSCARTO.h"

#include "kit/EntryKit.h"
#include "movements/FinalWaste.h"
#include "movements/PackagedEntryParts.h"
#include "movements/Packaging.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Registers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace movements {

namespace {

const QString kCaption = QStringLiteral("SCARTO FINALE");
const QString kOperation = QStringLiteral("Scarto finale");
const QString kHlgOver = QStringLiteral("ATTENZIONE AGLI ETTOGRADI MOVIMENTATI");

} // namespace

TFSCARTO::TFSCARTO(store::Context& ctx, QWidget* parent)
    : LotEntryScreen(ctx, LotBuildKind::FinalWasteWort, "1", "FSCARTO", "Hlg di mosto prodotti",
                     "Hlg già condizionati", parent)
{
    ELITRI = EntryField(this, "ELITRI");
    kit::AcceptDecimal(ELITRI);
    LMAXELITRI = EntryLabel(this, "", "LMAXELITRI");
    LITRII = EntryField(this, "LITRII", 0, true);
    LMAXHLG = EntryLabel(this, "", "LMAXHLG");
    NUMCTT = new QGroupBox(QStringLiteral("Accisa"), this);
    NUMCTT->setObjectName(QStringLiteral("NUMCTT"));
    NUMCTTNonDovuta = new QRadioButton(QStringLiteral("NON DOVUTA"), NUMCTT);
    NUMCTTDaPagare = new QRadioButton(QStringLiteral("DA PAGARE"), NUMCTT);
    KIWATT = EntryField(NUMCTT, "KIWATT", 0, true);
    kit::RadioGroupKeys({NUMCTTNonDovuta, NUMCTTDaPagare}, [this] { NUMCTTClick(); });
    auto* exciseRow = new QHBoxLayout(NUMCTT);
    exciseRow->addWidget(NUMCTTNonDovuta);
    exciseRow->addWidget(NUMCTTDaPagare);
    exciseRow->addWidget(KIWATT);
    ANNOTA = EntryField(this, "ANNOTA", 250);
    kit::ForceCapitals(ANNOTA);

    QGridLayout* form = headLayout();
    int row = form->rowCount();
    form->addWidget(EntryLabel(this, "Litri di scarto finale"), row, 0);
    form->addWidget(ELITRI, row, 1);
    form->addWidget(LMAXELITRI, row++, 2);
    form->addWidget(EntryLabel(this, "Ettogradi di scarto finale"), row, 0);
    form->addWidget(LITRII, row, 1);
    form->addWidget(LMAXHLG, row++, 2);
    form->addWidget(NUMCTT, row++, 0, 1, 4);
    form->addWidget(EntryLabel(this, "Note"), row, 0);
    form->addWidget(ANNOTA, row++, 1, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonsLayout());

    for (QLineEdit* typed : {ANNOTA, ELITRI})
        untouched_->watch(typed);

    exits_->on(DATMOV, [this](QWidget*) { DATMOVExit(); });
    exits_->on(ELITRI, [this](QWidget*) { ELITRIExit(); });

    // Entering the operation number by the user's hand; connected after the field exits, so the
    // check of the field left runs first.
    NUMDOC->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    // clicked follows the user's action and not setChecked, so FormShow and fillFromChosen can set
    // the choice without starting a computation.
    connect(NUMCTTNonDovuta, &QRadioButton::clicked, this, &TFSCARTO::NUMCTTClick);
    connect(NUMCTTDaPagare, &QRadioButton::clicked, this, &TFSCARTO::NUMCTTClick);
    connect(BCONF, &QPushButton::clicked, this, &TFSCARTO::BCONFClick);
}

TFSCARTO::~TFSCARTO() = default;

bool TFSCARTO::event(QEvent* event)
{
    // While the flag is set, focusMoved and NUMCTTClick do nothing. Clearing it on activation
    // makes both react again, for example after a message box over the screen has closed.
    if (event->type() == QEvent::WindowActivate)
        untouched_->clear();
    return QDialog::event(event);
}

bool TFSCARTO::eventFilter(QObject* watched, QEvent* event)
{
    // FocusIn arrives before QApplication emits focusChanged, so the reason noted here is ready
    // for focusMoved. A plain setFocus() from code carries OtherFocusReason and does not count as
    // the user's entry.
    if (watched == NUMDOC && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool byUser = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        enteredByUser_ = byUser ? NUMDOC : nullptr;
    }
    return QDialog::eventFilter(watched, event);
}

void TFSCARTO::focusMoved(QWidget* now)
{
    // After the check of the field left, and only when the focus is still on the field entered.
    const bool entered = enteredByUser_ && now == enteredByUser_ && QApplication::focusWidget() == now;
    enteredByUser_ = nullptr;
    if (!entered || closing_ || untouched_->isSet())
        return;
    kit::SuspendedExits suspended(exits_);
    NUMDOCEnter();
}

void TFSCARTO::FormShow()
{
    ctx_.ModeLetter = QStringLiteral("1");
    NUMCTTNonDovuta->setChecked(true);
    // A chosen movement numbered 1 or more is modified, 0 means a new entry. The flag is passed to
    // the save and decides whether the screen closes afterwards.
    modifying_ = ctx_.MovChosen.Number >= 1;
    showForEntry(kCaption, kOperation);
}

// Fills the screen from a trimmed copy of the chosen movement, leaving ctx_.MovChosen as it is.
// When the date is refused, the movement itself serves as ctx_.MovLot, so that showLotRow still
// has a row to show.
void TFSCARTO::fillFromChosen()
{
    store::MovementRecord c = ctx_.MovChosen;
    store::TrimMovement(c);
    DATMOV->setText(store::FormatItalianDate(c.DATMOV));
    // The row of the waste's lot, as it is without the waste modified.
    if (checkDate() && buildLots())
        LoadModifiedLot(ctx_, builder_.kind(), c);
    else
        ctx_.MovLot = c;
    NUMDOC->setText(c.NUMDOC.toQString());
    LMOSTO->setText(c.LMOSTO.toQString());
    // Must come before the movement's own figures, because it writes the lot's remainder into
    // ELITRI and LITRII. With 300 litres left and a waste of 120, ELITRI gets 300 here and 120
    // just below.
    showLotRow();
    TBIRRA->setText(c.TBIRRA.toQString());
    ELITRI->setText(ShownFigure(c.ELITRI));
    LITRII->setText(ShownFigure(c.LITRII));
    KIWATT->setText(ShownFigure(c.KIWATT, 2));
    (c.NUMCTT == 1 ? NUMCTTDaPagare : NUMCTTNonDovuta)->setChecked(true);
    ANNOTA->setText(c.ANNOTA.toQString());
    untouched_->clear();
    DATMOV->setFocus();
}

// The result rests on readEntryDate alone: a date without a rate in the table still passes. The
// rate found goes into the title of the box; compute hands over the date, not rate_.
bool TFSCARTO::checkDate()
{
    if (!readEntryDate())
        return false;
    if (const std::optional<double> rate = TableRateInForce(ctx_, date_)) {
        rate_ = *rate;
        NUMCTT->setTitle(QStringLiteral("Accisa (") + ShownFigure(rate_) + QStringLiteral(")"));
    }
    return true;
}

// Needs date_ from a successful checkDate. The constant true lets it stand in a condition; a
// failure leaves as an exception.
bool TFSCARTO::buildLots()
{
    ctx_.MovEdit.DATMOV = date_;
    builder_.build(ctx_); // a missing opening stock counts as empty here
    return true;
}

// Proposes a number only into an empty field, so one typed or loaded from a movement survives a
// change of date. The builder is asked after it has built the lots for that date.
void TFSCARTO::dateStep()
{
    buildLots();
    if (NUMDOC->text().trimmed().isEmpty())
        NUMDOC->setText(QString::number(builder_.proposedOperationNumber()));
}

bool TFSCARTO::DATMOVExit()
{
    if (checksSuspended())
        return true;
    if (!checkDate()) {
        DATMOV->setFocus();
        return false;
    }
    try {
        dateStep();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return false;
    }
    return true;
}

// An empty number suggests that the date step has not run yet, so it is made up for here.
void TFSCARTO::NUMDOCEnter()
{
    if (NUMDOC->text().trimmed().isEmpty())
        DATMOVExit();
}

bool TFSCARTO::lotDate()
{
    return checkDate();
}

// Proposes writing off the whole remainder: the same figures go into the entry fields and into the
// maximum labels. hlgLeft_ is kept for the warning in ELITRIExit.
void TFSCARTO::showLotRow()
{
    const store::MovementRecord& r = ctx_.MovLot;
    hlgLeft_ = showLotHead(r);
    LITRII->setText(ShownFigure(hlgLeft_));
    LMAXHLG->setText(MaxText(hlgLeft_));
    const double litresLeft = LitresLeft(r);
    ELITRI->setText(ShownFigure(litresLeft));
    LMAXELITRI->setText(MaxText(litresLeft));
}

// Works on the typed figures and puts the outcome into ctx_.MovEdit even when it is refused. Only
// with forSave does a refusal show its message and return false.
bool TFSCARTO::compute(bool forSave)
{
    FinalWasteInput input;
    input.date = date_;
    input.litres = TypedFigure(ELITRI);
    input.hectolitreDegrees = TypedFigure(LITRII);
    input.exciseDue = NUMCTTDaPagare->isChecked();
    const FinalWasteResult result = ComputeFinalWaste(ctx_, input);
    FillFinalWasteFields(input, result, ctx_.MovEdit);
    // Without litres the two fields keep their text; the tiny limit stands in for a comparison
    // with zero.
    if (input.litres > 0.000000001) {
        LITRII->setText(ShownFigure(input.hectolitreDegrees));
        KIWATT->setText(ShownFigure(result.excise, 2));
    }
    if (forSave && !result.canSave()) {
        ctx_.prompt().showMessage(result.refusal());
        return false;
    }
    return true;
}

bool TFSCARTO::ELITRIExit()
{
    if (checksSuspended())
        return true;
    compute(false);
    // Compares with the value compute has just put into MovEdit. This only warns and keeps nobody
    // in the field. The margin absorbs rounding: with 36 left, 36.000001 passes silently and 36.01
    // brings the message.
    if (hlgLeft_ + 0.00001 < ctx_.MovEdit.LITRII)
        ctx_.prompt().showMessage(kHlgOver);
    return true;
}

void TFSCARTO::NUMCTTClick()
{
    if (!untouched_->isSet() && checkDate())
        compute(false);
}

void TFSCARTO::BCONFClick()
{
    if (untouched_->divertConfirm(DATMOV))
        return;
    // Tells which check stopped the confirmation: 1 date, 2 operation number, 3 lot, 4 figures
    // refused or closing question declined. It stays 0 otherwise, also after an IoError.
    lastCode_ = 0;
    // Has to precede buildLots and compute, which both write into MovEdit; emptying it later would
    // lose their values.
    store::InitMovement(ctx_.MovEdit);
    ctx_.MovEdit.TIPMOV = "Z";
    kit::SuspendedExits suspended(exits_);
    QWidget* focus = nullptr;
    try {
        if (!checkDate()) {
            lastCode_ = 1;
            focus = DATMOV;
        } else if (NUMDOC->text().trimmed().isEmpty()) {
            lastCode_ = 2;
            focus = NUMDOC;
        } else {
            buildLots();
            if (!FindTypedLot(ctx_, builder_.kind(), LMOSTO->text())) {
                lastCode_ = 3;
                focus = LMOSTO;
            } else if (!compute(true)) {
                lastCode_ = 4;
                focus = ELITRI;
            }
        }
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    if (focus) {
        focus->setFocus();
        return;
    }
    // Fewer litres than the lot has left still write off all its hectolitre-degrees and close it.
    const QString closesLot = WasteClosesLotQuestion(LMOSTO->text(), TypedFigure(ELITRI), LitresLeft(ctx_.MovLot),
                                                     ctx_.MovEdit.LITRII, HectolitreDegreesLeft(ctx_.MovLot));
    if (!closesLot.isEmpty() && !ctx_.prompt().askYesNoDefaultNo(closesLot, platform::PromptIcon::Confirmation)) {
        lastCode_ = 4;
        ELITRI->setFocus();
        return;
    }
    store::MovementRecord& e = ctx_.MovEdit;
    e.Number = 0;
    e.DATMOV = date_;
    e.NUMDOC.setQString(NUMDOC->text().trimmed());
    e.LMOSTO.setQString(LMOSTO->text().trimmed());
    e.TBIRRA.setQString(TBIRRA->text().trimmed());
    e.ANNOTA.setQString(ANNOTA->text().trimmed());

    {
        kit::WaitCursor wait;
        // Keeps focusMoved and NUMCTTClick quiet during the save. A failed save clears it again,
        // leaving the entry on screen for another attempt.
        untouched_->set();
        try {
            store::SaveEnteredMovement(ctx_, u"CND", modifying_);
        } catch (const store::IoError& error) {
            // This handler lies inside the cursor's scope, so the cursor is restored by hand
            // before the message appears.
            wait.restore();
            untouched_->clear();
            ctx_.prompt().showMessage(error.text());
            return;
        }
        if (ctx_.Installation.PackagingPlc)
            ctx_.runPlant(ctx_.Plant.BuildLotAvailability);
    }
    if (modifying_) {
        // Set before accept, since closing can move the focus and focusMoved must then do nothing.
        closing_ = true;
        accept();
        return;
    }
    // After a new entry the screen stays open for the next one. clearEntry leaves the date in
    // place and empties the number, so the next date step proposes a fresh one.
    builder_.reset();
    clearEntry();
    DATMOV->setFocus();
}

void TFSCARTO::clearEntry()
{
    for (QLabel* l : {LMAXHLG, LMAXELITRI})
        l->clear();
    for (QLineEdit* f : {NUMDOC, LMOSTO, MECUBI, KILOGR, TBIRRA, ELITRI, LITRII, KIWATT, ANNOTA})
        f->clear();
    hlgLeft_ = 0;
    NUMCTT->setTitle(QStringLiteral("Accisa"));
}

} // namespace movements
