/*
 * Runs the dialog that enters or modifies one guarantee movement: FormShow fills the fields, focus
 * changes check them, and confirming builds the record in the context's MovEdit and saves it. The
 * confirm checks normally run when the focus reaches BCONF, before the click arrives, so
 * focusMoved leaves their outcome in two flags that BCONFClick consumes. Derived classes supply
 * the field contents, the record and the choice to stay open. While the untouched flag is set the
 * field exits accept anything, and suspended exits let the code move the focus itself.
 */
#include "movements/GuaranteeScreen.h"

#include "kit/EntryKit.h"
#include "movements/Guarantees.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace movements {

GuaranteeScreen::GuaranteeScreen(store::Context& ctx, const char* objectName, const char* caption,
                                 const Labels& labels, QWidget* parent)
    : QDialog(parent), ctx_(ctx), caption_(QString::fromUtf8(caption))
{
    setObjectName(QString::fromUtf8(objectName));
    setWindowTitle(caption_);
    untouched_ = new kit::UntouchedFlag(this);

    LMOVIMENTO = new QLabel(caption_, this);
    LMOVIMENTO->setObjectName(QStringLiteral("LMOVIMENTO"));
    QFont big = LMOVIMENTO->font();
    big.setBold(true);
    LMOVIMENTO->setFont(big);

    DATMOV = new QLineEdit(this);
    DATMOV->setObjectName(QStringLiteral("DATMOV"));
    kit::MakeDateField(DATMOV);
    NUMDOC = new QLineEdit(this);
    NUMDOC->setObjectName(QStringLiteral("NUMDOC"));
    NUMDOC->setMaxLength(30);
    DATPRE = new QLineEdit(this);
    DATPRE->setObjectName(QStringLiteral("DATPRE"));
    DATPRE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kit::AcceptDecimal(DATPRE, true);
    ANNOTA = new QLineEdit(this);
    ANNOTA->setObjectName(QStringLiteral("ANNOTA"));
    ANNOTA->setMaxLength(250);
    for (QLineEdit* f : {DATMOV, NUMDOC, DATPRE, ANNOTA}) {
        kit::MoveFocusOnEnter(f);
        untouched_->watch(f);
    }
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* form = new QGridLayout;
    const std::pair<const char*, QLineEdit*> rows[] = {
        {labels.date, DATMOV}, {labels.number, NUMDOC}, {labels.amount, DATPRE}, {labels.note, ANNOTA}};
    int row = 0;
    for (const auto& [label, field] : rows) {
        form->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        form->addWidget(field, row++, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LMOVIMENTO);
    layout->addLayout(form);
    layout->addLayout(buttons);

    QWidget* order[] = {DATMOV, NUMDOC, DATPRE, ANNOTA, BCONF, BABBANDONA};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    exits_ = new kit::FieldExits(this);
    exits_->on(DATMOV, [this](QWidget*) { DATMOVExit(); });
    exits_->on(NUMDOC, [this](QWidget*) { NUMDOCExit(); });
    // This signal reports focus changes of the whole application, which is why focusMoved first
    // filters out other windows.
    connect(qApp, &QApplication::focusChanged, this, &GuaranteeScreen::focusMoved);
    connect(BCONF, &QPushButton::clicked, this, &GuaranteeScreen::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &GuaranteeScreen::BABBANDONAClick);
}

GuaranteeScreen::~GuaranteeScreen() = default;

bool GuaranteeScreen::modification() const
{
    return ctx_.MovChosen.Number > 0;
}

void GuaranteeScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; filling the fields again then would wipe what was typed.
    if (!event->spontaneous())
        FormShow();
}

void GuaranteeScreen::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !closing_)
        untouched_->clear();
}

void GuaranteeScreen::FormShow()
{
    // The exits stay suspended until the final setFocus, so placing the focus does not trigger a
    // field check.
    kit::SuspendedExits quiet(exits_);
    closing_ = false;
    refusedOnEntry_ = false;
    checkedOnEntry_ = false;
    untouched_->set();
    DATMOV->setText(store::FormatItalianDate(ctx_.today()));
    if (modification()) {
        // Only the copy in MovLot is trimmed; MovChosen stays as it was for the save that replaces
        // it.
        ctx_.MovLot = ctx_.MovChosen;
        store::TrimMovement(ctx_.MovLot);
        setWindowTitle(QStringLiteral("MODIFICA ") + caption_);
        LMOVIMENTO->setText(windowTitle());
        DATMOV->setText(store::FormatItalianDate(ctx_.MovLot.DATMOV));
        showExisting(ctx_.MovLot);
    } else {
        setWindowTitle(caption_);
        LMOVIMENTO->setText(caption_);
        showNew();
    }
    DATMOV->setFocus();
}

void GuaranteeScreen::focusMoved(QWidget* old, QWidget* now)
{
    // The last condition drops a stale notification: another handler may already have moved the
    // focus on.
    if (closing_ || !old || !now || old->window() != this || now->window() != this
        || QApplication::focusWidget() != now)
        return;
    // The fields can be edited once the focus leaves the button, so an earlier successful check no
    // longer counts.
    if (old == BCONF)
        checkedOnEntry_ = false;
    if (now == NUMDOC && !exits_->suspended() && NUMDOC->text().trimmed().isEmpty()) {
        NUMDOCEnter();
        return;
    }
    if (now != BCONF)
        return;
    // A diverted confirm counts as refused, so the click that brought the focus here does nothing
    // more.
    if (untouched_->divertConfirm(DATMOV)) {
        refusedOnEntry_ = true;
        return;
    }
    refusedOnEntry_ = !BCONFEnter();
    checkedOnEntry_ = !refusedOnEntry_;
}

bool GuaranteeScreen::DATMOVExit()
{
    if (untouched_->isSet())
        return true;
    if (GuaranteeDate(kit::DateFieldText(DATMOV)))
        return true;
    DATMOV->setFocus();
    return false;
}

void GuaranteeScreen::NUMDOCEnter()
{
    if (untouched_->isSet())
        return;
    // Without the suspension, sending the focus back to DATMOV would count as leaving the empty
    // NUMDOC, whose own exit check would pull it back.
    kit::SuspendedExits quiet(exits_);
    DATMOVExit();
}

bool GuaranteeScreen::NUMDOCExit()
{
    if (untouched_->isSet() || !NUMDOC->text().trimmed().isEmpty())
        return true;
    NUMDOC->setFocus();
    return false;
}

bool GuaranteeScreen::BCONFEnter()
{
    kit::SuspendedExits quiet(exits_);
    return confirmChecks();
}

bool GuaranteeScreen::confirmChecks()
{
    store::MovementRecord& m = ctx_.MovEdit;
    // The record is cleared before the checks, so a refusal leaves no data of an earlier entry in
    // MovEdit.
    store::InitMovement(m);
    const std::optional<double> date = GuaranteeDate(kit::DateFieldText(DATMOV));
    if (!date) {
        DATMOV->setFocus();
        return false;
    }
    if (numberRequired() && NUMDOC->text().trimmed().isEmpty()) {
        NUMDOC->setFocus();
        return false;
    }
    makeRecord(m, *date);
    return true;
}

void GuaranteeScreen::BCONFClick()
{
    // The exchange makes a refusal swallow one click only; the next one is checked afresh.
    if (std::exchange(refusedOnEntry_, false) || closing_)
        return;
    if (untouched_->divertConfirm(DATMOV))
        return;
    // A click with no preceding focus entry, such as a second press on the focused button, has no
    // check to rely on and runs it here.
    if (!std::exchange(checkedOnEntry_, false) && !BCONFEnter())
        return;
    // Set before saving so that focus changes meanwhile are not checked. On failure it is cleared
    // and the dialog stays open with its fields, and the next confirm builds the record again.
    untouched_->set();
    const bool replacing = modification();
    try {
        kit::WaitCursor wait;
        SaveGuaranteeMovement(ctx_, replacing);
    } catch (const store::IoError& error) {
        untouched_->clear();
        ctx_.prompt().showMessage(error.text());
        return;
    }
    if (replacing || !staysForNext()) {
        closing_ = true;
        accept();
        return;
    }
    kit::SuspendedExits quiet(exits_);
    // The date is kept for the next entry. The untouched flag is still set here, so the emptied
    // number is not refused at once.
    for (QLineEdit* f : {NUMDOC, DATPRE, ANNOTA})
        f->clear();
    DATMOV->setFocus();
}

void GuaranteeScreen::BABBANDONAClick()
{
    // Set before reject() so that focus changes while the dialog closes are ignored.
    closing_ = true;
    reject();
}

} // namespace movements
