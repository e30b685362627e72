/*
 * Drives the entry, correction and saving of one excise record in a dialog that derived screens
 * complete. The checks fill `MovEdit` and `ChosenYear`, from which save() takes the record and the
 * register file. Confirming has two stages: bringing the focus to the confirm button runs the
 * checks, and the click reuses that outcome or runs them itself. `refusedOnEntry_`,
 * `checkedOnEntry_` and `closing_` carry the state between the two. A store::IoError raised while
 * showing, checking or saving ends as a message.
 */
#include "customs/ExciseRecordScreen.h"

#include "customs/Periods.h"
#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Paths.h"
#include "store/Registers.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <utility>

namespace customs {

namespace {

const QString kAlreadySent = QStringLiteral("ATTENZIONE PERIODO GIA` INVIATO! PER MODIFICARE UTILIZZA LA RETTIFICA");
const QString kNoteRequired = QStringLiteral("Nota obbligatoria per le rettifiche");
// Another PC removed the chosen record between the choice and the save.
const QString kCorrectedMissing =
    QStringLiteral("ATTENZIONE! IL RECORD DA RETTIFICARE NON E` PIU` IN ARCHIVIO: LA RETTIFICA NON E` STATA REGISTRATA");

QLineEdit* makeField(QWidget* parent, const char* name, int maxLength)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromUtf8(name));
    f->setMaxLength(maxLength);
    kit::MoveFocusOnEnter(f);
    return f;
}

} // namespace

ExciseRecordScreen::ExciseRecordScreen(store::Context& ctx, std::string_view kind, int firstYear, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind), firstYear_(firstYear)
{
    untouched_ = new kit::UntouchedFlag(this);
    LMOSTO = makeField(this, "LMOSTO", 4);
    kit::AcceptDigits(LMOSTO);
    CODPAE = makeField(this, "CODPAE", 2);
    kit::AcceptDigits(CODPAE);
    DCODPAE = new QLineEdit(this);
    DCODPAE->setObjectName(QStringLiteral("DCODPAE"));
    DCODPAE->setReadOnly(true);
    DCODPAE->setFocusPolicy(Qt::NoFocus);
    DCODPAE->setMinimumWidth(220);
    ANNOTA = makeField(this, "ANNOTA", 250);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    for (QLineEdit* f : {LMOSTO, CODPAE, ANNOTA})
        untouched_->watch(f);

    exits_ = new kit::FieldExits(this);
    exits_->on(LMOSTO, [this](QWidget*) { LMOSTOExit(); });
    exits_->on(CODPAE, [this](QWidget*) { CODPAEExit(); });
    // The signal covers the whole application, so focusMoved has to filter out other windows.
    connect(qApp, &QApplication::focusChanged, this, &ExciseRecordScreen::focusMoved);
    connect(BCONF, &QPushButton::clicked, this, &ExciseRecordScreen::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &ExciseRecordScreen::BABBANDONAClick);
}

ExciseRecordScreen::~ExciseRecordScreen() = default;

QLabel* ExciseRecordScreen::periodLabel()
{
    auto* label = new QLabel(
        QStringLiteral("Periodo di riferimento (01..11 gennaio..novembre, 21 e 22 1^ e 2^ quindicina dicembre)"), this);
    label->setWordWrap(true);
    return label;
}

void ExciseRecordScreen::finishLayout(QGridLayout* form, std::initializer_list<QWidget*> order)
{
    form->setColumnMinimumWidth(1, 150);
    form->setColumnStretch(0, 3);
    form->setColumnStretch(2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(760);
    QWidget* before = nullptr;
    for (QWidget* w : order) {
        if (before)
            setTabOrder(before, w);
        before = w;
    }
    setTabOrder(before, BCONF);
    setTabOrder(BCONF, BABBANDONA);
}

void ExciseRecordScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only when the screen is opened: coming back to it from a message box or another window
    // keeps what was typed.
    if (event->spontaneous())
        return;
    // FormShow may fill fields and move the focus, so field exits stay off meanwhile. The catch
    // keeps an error from leaving a Qt event handler and lets the exits come back on.
    exits_->suspend(true);
    try {
        FormShow();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    exits_->suspend(false);
}

void ExciseRecordScreen::beginShow(const Captions& captions)
{
    mode_ = ctx_.ModeLetter;
    setWindowTitle(QString::fromUtf8(newRecord() ? captions.insert : modification() ? captions.modify : captions.cancel));
    ctx_.ChosenYear = store::YearText(ctx_.today());
    // The same dialog can be shown again, so the state of the last showing is cleared; a
    // `closing_` still true would make the confirm click do nothing.
    closing_ = false;
    refusedOnEntry_ = false;
    checkedOnEntry_ = false;
    existing_.reset();
    untouched_->set();
    LMOSTO->setReadOnly(false);
    CODPAE->setReadOnly(false);
}

store::MovementRecord ExciseRecordScreen::showCorrected()
{
    store::MovementRecord chosen = ctx_.MovChosen;
    store::TrimMovement(chosen);
    // The period's name shows the year of the record being corrected.
    ctx_.ChosenYear = chosen.LMOSTO.toQString();
    LMOSTO->setText(ctx_.ChosenYear);
    CODPAE->setText(chosen.CODPAE.toQString());
    ValidateExcisePeriod();
    ANNOTA->setText(chosen.ANNOTA.toQString());
    LMOSTO->setReadOnly(true);
    CODPAE->setReadOnly(true);
    return chosen;
}

bool ExciseRecordScreen::guarded(const std::function<bool()>& step)
{
    try {
        return step();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return false;
    }
}

bool ExciseRecordScreen::takeYear()
{
    // `ChosenYear` takes the typed text even when it is then refused. With `firstYear_` at 2019,
    // 2018 is refused and 2060 still accepted.
    ctx_.ChosenYear = LMOSTO->text().trimmed();
    const int year = ctx_.ChosenYear.toInt();
    if (store::IsValidYear(ctx_.ChosenYear) && year >= firstYear_ && year <= kLastExciseYear)
        return true;
    LMOSTO->setFocus();
    return false;
}

bool ExciseRecordScreen::LMOSTOExit()
{
    if (untouched_->isSet())
        return true;
    if (!takeYear())
        return false;
    return guarded([this] {
        yearAccepted();
        return true;
    });
}

bool ExciseRecordScreen::ValidateExcisePeriod()
{
    // Emptied first, so a refused period cannot leave behind the record found for an earlier one.
    existing_.reset();
    ctx_.MovEdit.CODPAE.setQString(CODPAE->text());
    const PeriodCheck check = CheckExcisePeriod(ctx_, CODPAE->text(), ctx_.ChosenYear, kind_, newRecord());
    if (!check.code) {
        DCODPAE->clear();
        return false;
    }
    const QString code = PeriodCodeText(*check.code);
    ctx_.MovEdit.CODPAE.setQString(code);
    if (CODPAE->text() != code)
        CODPAE->setText(code);
    DCODPAE->setText(PeriodCaption(*check.code, ctx_.ChosenYear));
    // A sent record leaves `existing_` empty, though the code and caption stay in their fields.
    if (check.alreadySent()) {
        ctx_.prompt().showMessage(kAlreadySent);
        return false;
    }
    existing_ = check.existing;
    return true;
}

bool ExciseRecordScreen::noteGiven()
{
    if (newRecord() || !ANNOTA->text().trimmed().isEmpty())
        return true;
    ctx_.prompt().showMessage(kNoteRequired);
    ANNOTA->setFocus();
    return false;
}

void ExciseRecordScreen::focusMoved(QWidget* old, QWidget* now)
{
    // Moves that enter or leave the window are ignored, and so is a notification overtaken by a
    // later move: `now` must still hold the focus.
    if (closing_ || !old || !now || old->window() != this || now->window() != this
        || QApplication::focusWidget() != now)
        return;
    // Fields can change once the button is left, so a passed check no longer counts.
    if (old == BCONF)
        checkedOnEntry_ = false;
    if (now != BCONF)
        return;
    if (untouched_->divertConfirm(LMOSTO)) {
        refusedOnEntry_ = true;
        return;
    }
    // A failed check may itself move the focus, which calls this method again before BCONFEnter
    // returns; the flags are therefore set after it.
    refusedOnEntry_ = !BCONFEnter();
    checkedOnEntry_ = !refusedOnEntry_;
}

bool ExciseRecordScreen::BCONFEnter()
{
    exits_->suspend(true);
    const bool passed = guarded([this] {
        // A year typed but never left is taken here too: no record goes to a year the field refuses.
        return takeYear() && confirmChecks();
    });
    exits_->suspend(false);
    return passed;
}

void ExciseRecordScreen::BCONFClick()
{
    // A mouse press moves the focus before the click arrives, so a refusal on entry uses up that
    // click instead of repeating the checks and their message.
    if (std::exchange(refusedOnEntry_, false) || closing_)
        return;
    if (untouched_->divertConfirm(LMOSTO))
        return;
    // A pass on entry is used once; a further click without leaving the button runs the checks
    // again.
    if (!std::exchange(checkedOnEntry_, false) && !BCONFEnter())
        return;
    exits_->suspend(true);
    bool written = false;
    try {
        if (!clickChecks()) {
            exits_->suspend(false);
            return;
        }
        untouched_->set(); // a second click saves nothing
        written = save();
    } catch (const store::IoError& error) {
        exits_->suspend(false);
        untouched_->clear();
        ctx_.prompt().showMessage(error.text());
        return;
    }
    closing_ = true;
    accept();
    // When the corrected record was gone, save() has already shown its message; the dialog still
    // closes but saved() is skipped.
    if (written)
        saved();
}

bool ExciseRecordScreen::save()
{
    // For a correction the read-only year field holds the corrected record's own year, so the
    // change goes to that year's file.
    const std::filesystem::path path = store::RegisterPath(ctx_.RegistersFolder, ctx_.ChosenYear, u"DER");
    store::PadMovement(ctx_.MovEdit);
    if (newRecord()) {
        store::InsertMovementByDate(ctx_, path);
        return true;
    }
    if (SaveExciseCorrection(ctx_, path, modification() ? Correction::Modify : Correction::Cancel))
        return true;
    ctx_.prompt().showMessage(kCorrectedMissing);
    return false;
}

void ExciseRecordScreen::BABBANDONAClick()
{
    closing_ = true;
    reject();
}

} // namespace customs
