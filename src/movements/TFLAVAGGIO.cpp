/*
 * Entry form for one washing movement: a date, two meter readings, the litres of water and a note.
 * FormShow either proposes a start reading for a new movement or loads the chosen one. Leaving a
 * field checks it, while reaching the confirm button runs all the checks and fills ctx_.MovEdit
 * before the click arrives. The click then saves only if those checks passed, using two flags left
 * by the focus change. Field exits are suspended while the code itself fills the form, checks it
 * or saves.
 */
#include "movements/TFLAVAGGIO.h"

#include "kit/EntryKit.h"
#include "movements/BrewEntry.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace movements {

namespace {

const QString kAboveZero = QStringLiteral("IL VALORE DEVE ESSERE MAGGIORE DI ZERO");
const QString kMeterOrder = QStringLiteral("IL VALORE FINALE DEL MISURATORE DEVE ESSERE MAGGIORE DI QUELLO INIZIALE");
const QString kNoWater = QStringLiteral("Attenzione non è stata indicata la quantità d'acqua");
const QString kAlreadyThere = QStringLiteral("ATTENZIONE LAVAGGIO GIA` IN MEMORIA !");

QLineEdit* digitsField(QWidget* parent, const char* name)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromUtf8(name));
    f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kit::AcceptDigits(f);
    kit::MoveFocusOnEnter(f);
    return f;
}

} // namespace

TFLAVAGGIO::TFLAVAGGIO(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FLAVAGGIO"));
    setWindowTitle(QStringLiteral("Lavaggio / sanificazione"));
    untouched_ = new kit::UntouchedFlag(this);

    LMOVIMENTO = new QLabel(QStringLiteral("Lavaggio / sanificazione"), this);
    LMOVIMENTO->setObjectName(QStringLiteral("LMOVIMENTO"));
    QFont big = LMOVIMENTO->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    LMOVIMENTO->setFont(big);

    DATMOV = new QLineEdit(this);
    DATMOV->setObjectName(QStringLiteral("DATMOV"));
    kit::MakeDateField(DATMOV);
    kit::MoveFocusOnEnter(DATMOV);
    INIZIO = digitsField(this, "INIZIO");
    FINALE = digitsField(this, "FINALE");
    MTOTALE = digitsField(this, "MTOTALE");
    MTOTALE->setReadOnly(true);
    MTOTALE->setFocusPolicy(Qt::ClickFocus); // shown only: Enter and Tab pass over it
    LITRII = digitsField(this, "LITRII");
    ANNOTA = new QLineEdit(this);
    ANNOTA->setObjectName(QStringLiteral("ANNOTA"));
    ANNOTA->setMaxLength(200);
    kit::MoveFocusOnEnter(ANNOTA);
    LINTER1 = new QLabel(QStringLiteral("Misuratore della produzione di birra:  "), this);
    LINTER1->setObjectName(QStringLiteral("LINTER1"));
    LLITRII = new QLabel(QStringLiteral("Litri d'acqua di sanificazione utilizzati"), this);
    LLITRII->setObjectName(QStringLiteral("LLITRII"));
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Data del lavaggio"), this), 0, 0);
    form->addWidget(DATMOV, 0, 1);
    form->addWidget(LINTER1, 1, 0, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Lettura iniziale "), this), 2, 0);
    form->addWidget(INIZIO, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Lettura finale"), this), 3, 0);
    form->addWidget(FINALE, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("Pari a:"), this), 4, 0);
    form->addWidget(MTOTALE, 4, 1);
    form->addWidget(LLITRII, 5, 0);
    form->addWidget(LITRII, 5, 1);
    form->addWidget(new QLabel(QStringLiteral("Nota"), this), 6, 0);
    form->addWidget(ANNOTA, 6, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LMOVIMENTO);
    layout->addLayout(form);
    layout->addLayout(buttons);

    QWidget* order[] = {DATMOV, INIZIO, FINALE, MTOTALE, LITRII, ANNOTA, BCONF, BABBANDONA};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QLineEdit* f : {DATMOV, INIZIO, FINALE, MTOTALE, LITRII, ANNOTA})
        untouched_->watch(f);

    exits_ = new kit::FieldExits(this);
    exits_->on(DATMOV, [this](QWidget*) { DATMOVExit(); });
    exits_->on(FINALE, [this](QWidget*) { FINALEExit(); });
    // The total can still get the focus by a click, so leaving it repeats the check of the
    // readings.
    exits_->on(MTOTALE, [this](QWidget*) { FINALEExit(); });
    connect(qApp, &QApplication::focusChanged, this, &TFLAVAGGIO::focusMoved);
    connect(BCONF, &QPushButton::clicked, this, &TFLAVAGGIO::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFLAVAGGIO::BABBANDONAClick);
}

TFLAVAGGIO::~TFLAVAGGIO() = default;

void TFLAVAGGIO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example after minimising. Filling the
    // form again then would wipe what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void TFLAVAGGIO::FormShow()
{
    exits_->suspend(true);
    closing_ = false;
    refusedOnEntry_ = false;
    checkedOnEntry_ = false;
    // Zero matches no real day, so each showing asks for a fresh proposal even if the date is the
    // same as last time.
    proposalDate_ = 0;
    MTOTALE->clear();
    if (!ctx_.EditExisting) {
        ctx_.MovChosen.Number = 0;
        // While this flag is set, leaving the date or the final reading checks nothing and a
        // confirm does not save.
        untouched_->set();
        for (QLineEdit* f : {DATMOV, INIZIO, FINALE, LITRII, ANNOTA})
            f->clear();
        DATMOV->setText(store::FormatItalianDate(ctx_.today()));
        // Without the energy meter the litres cannot be typed: readings() fills them with the
        // meter difference.
        LITRII->setEnabled(ctx_.EnergyMeter);
        try {
            propose(ctx_.today());
        } catch (const store::IoError& error) {
            // A register that cannot be read costs only the proposal; the form still opens for
            // typing.
            ctx_.prompt().showMessage(error.text());
        }
    } else {
        untouched_->clear();
        // Trimming works on a copy, so the chosen record itself stays as it was.
        store::MovementRecord m = ctx_.MovChosen;
        store::TrimMovement(m);
        DATMOV->setText(store::FormatItalianDate(m.DATMOV));
        INIZIO->setText(QString::number(m.INIZIO));
        FINALE->setText(QString::number(m.FINALE));
        MTOTALE->setText(QString::number(static_cast<qint64>(m.FINALE) - m.INIZIO));
        LITRII->setText(store::FormatItalianNumber(0, 0, m.LITRII).trimmed());
        LITRII->setEnabled(ctx_.EnergyMeter);
        ANNOTA->setText(m.ANNOTA.toQString());
    }
    DATMOV->setFocus();
    exits_->suspend(false);
}

void TFLAVAGGIO::propose(double day)
{
    // Rounding makes 45000.2 and 45000 the same day in the comparison below.
    day = std::round(day);
    if (ctx_.EditExisting || day == proposalDate_)
        return;
    // Noted before the register is read, so leaving an unchanged date does not overwrite a start
    // reading typed by hand. A failed read is likewise not repeated for the same day.
    proposalDate_ = day;
    const WortProposal proposal = ProposeFromWortRegister(ctx_.RegistersFolder, day);
    if (proposal.startReading > 0)
        INIZIO->setText(QString::number(proposal.startReading));
}

void TFLAVAGGIO::focusMoved(QWidget* old, QWidget* now)
{
    // Only moves between two widgets of this window count. The last test drops a notice that is
    // out of date because another handler has already moved the focus on.
    if (closing_ || !old || !now || old->window() != this || now->window() != this || QApplication::focusWidget() != now)
        return;
    // A pass holds only while the button keeps the focus, since the values may change once it is
    // left.
    if (old == BCONF)
        checkedOnEntry_ = false;
    if (now != BCONF)
        return;
    if (untouched_->divertConfirm(DATMOV)) {
        refusedOnEntry_ = true;
        return;
    }
    // With the mouse, the press moves the focus here before the release makes the click. The
    // result is kept in the two flags so that the click neither repeats the messages nor saves
    // after a refusal.
    refusedOnEntry_ = !BCONFEnter();
    checkedOnEntry_ = !refusedOnEntry_;
}

bool TFLAVAGGIO::DATMOVExit()
{
    if (untouched_->isSet())
        return true;
    const std::optional<double> day = store::ParseItalianDate(kit::DateFieldText(DATMOV));
    if (!day) {
        DATMOV->setFocus();
        return false;
    }
    try {
        propose(*day);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    return true;
}

bool TFLAVAGGIO::readings()
{
    const std::int32_t start = store::ParseIntLoose(INIZIO->text());
    const std::int32_t end = store::ParseIntLoose(FINALE->text());
    // Both tests run before returning, so the total is refreshed even for wrong readings. With
    // start 50 and end 0 the total shows -50 and both messages appear.
    bool passed = true;
    if (end <= 0) {
        ctx_.prompt().showMessage(kAboveZero);
        passed = false;
    }
    // The subtraction is done in 64 bits because the difference of two 32-bit readings may not fit
    // in 32.
    const QString difference = QString::number(static_cast<qint64>(end) - start);
    MTOTALE->setText(difference);
    if (!ctx_.EnergyMeter)
        LITRII->setText(difference);
    // Equal readings are refused too, so a passed check means a difference of at least 1.
    if (start >= end) {
        ctx_.prompt().showMessage(kMeterOrder);
        passed = false;
    }
    if (!passed)
        INIZIO->setFocus();
    return passed;
}

bool TFLAVAGGIO::FINALEExit()
{
    if (untouched_->isSet())
        return true;
    return readings();
}

bool TFLAVAGGIO::BCONFEnter()
{
    // The checks move the focus and open messages, which would otherwise set off the exit checks
    // of the fields.
    exits_->suspend(true);
    bool passed = false;
    try {
        passed = confirmChecks();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        DATMOV->setFocus();
    }
    exits_->suspend(false);
    return passed;
}

bool TFLAVAGGIO::confirmChecks()
{
    store::MovementRecord& m = ctx_.MovEdit;
    if (ctx_.EditExisting) {
        // A modification starts from the chosen record, so values that the form does not show are
        // carried over.
        m = ctx_.MovChosen;
        store::TrimMovement(m);
    } else {
        store::InitMovement(m);
    }
    m.Number = 0;
    m.LinkNumber = 0;
    m.Reserved8 = 0;
    m.TIPMOV = "S";
    m.ANNOTA.setQString(ANNOTA->text());
    const std::optional<double> day = store::ParseItalianDate(kit::DateFieldText(DATMOV));
    if (!day) {
        DATMOV->setFocus();
        return false;
    }
    m.DATMOV = *day;
    if (!readings())
        return false;
    m.INIZIO = store::ParseIntLoose(INIZIO->text());
    m.FINALE = store::ParseIntLoose(FINALE->text());
    m.LITRII = store::ParseDecimalLoose(LITRII->text(), 0);
    // This message and the next only warn: the checks still pass. 0.5 litres brings the warning, 1
    // does not.
    if (m.LITRII < 1)
        ctx_.prompt().showMessage(kNoWater);
    if (SanitisationAlreadyThere(ctx_.RegistersFolder, m, OwnRecordOf(ctx_)))
        ctx_.prompt().showMessage(kAlreadyThere);
    return true;
}

void TFLAVAGGIO::BCONFClick()
{
    // The refusal is used up here, so it swallows only the click that came with it.
    if (std::exchange(refusedOnEntry_, false) || closing_ || untouched_->isSet())
        return;
    // The pass serves one click. If the save fails and the button is clicked again, the checks run
    // anew.
    if (!std::exchange(checkedOnEntry_, false) && !BCONFEnter())
        return;
    // Set before saving, so a further click in the meantime returns at the top of this method.
    untouched_->set();
    exits_->suspend(true);
    try {
        SaveSanitisation(ctx_, ctx_.EditExisting);
    } catch (const store::IoError& error) {
        // After a failed save the form becomes live again with its values, ready for another
        // attempt.
        exits_->suspend(false);
        untouched_->clear();
        ctx_.prompt().showMessage(error.text());
        return;
    }
    // Set before the dialog closes, so focus changes during closing do not start the confirm
    // checks. FormShow lowers it again.
    closing_ = true;
    accept();
}

void TFLAVAGGIO::BABBANDONAClick()
{
    closing_ = true;
    reject();
}

} // namespace movements
