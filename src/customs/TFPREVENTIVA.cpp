/*
 * Enters or edits the advance communication of a brew, saves it, writes its letter and can open
 * the mail screen. The check methods read a widget into MovEdit and put the focus back on failure;
 * the exit handlers run them as fields are left, and confirm runs them all again before saving.
 * EditExisting decides whether the form starts from MovChosen or from proposed values. untouched_
 * holds the exit checks back until the user has started work, and exits_ is suspended whenever the
 * code itself moves the focus during filling or confirming.
 */
#include "customs/TFPREVENTIVA.h"

#include "customs/AdvanceCommunications.h"
#include "kit/EntryKit.h"
#include "kit/PickList.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/Recipes.h"
#include "store/Tables.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace customs {

namespace {

// A maxLength of 0 leaves the line edit's own limit in place.
QLineEdit* field(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0)
        f->setMaxLength(maxLength);
    kit::MoveFocusOnEnter(f);
    return f;
}

// The time as typed, the mask's blanks as blanks.
QString timeText(const QLineEdit* f)
{
    // With an input mask, text() removes the blank positions: 6_:30 would come back as 6:30, while
    // this keeps the gap as "6 :30" for the time check to see.
    return f->displayText().replace(u'_', u' ');
}

} // namespace

TFPREVENTIVA::TFPREVENTIVA(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FPREVENTIVA"));
    setWindowTitle(QStringLiteral("Comunicazione preventiva"));
    untouched_ = new kit::UntouchedFlag(this);

    DATMOV = field(this, "DATMOV");
    kit::MakeDateField(DATMOV);
    NUMDOC = field(this, "NUMDOC");
    NUMDOC->setInputMask(QStringLiteral("99:99;_"));
    NUMDOC->setText(QStringLiteral("06:00"));
    NUMCTT = field(this, "NUMCTT");
    kit::AcceptDigits(NUMCTT);
    NUMCTT->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TBIRRA = field(this, "TBIRRA", 100);
    LITPRE = field(this, "LITPRE");
    kit::AcceptDecimal(LITPRE);
    LITPRE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ANNOTA = field(this, "ANNOTA", 250);
    CINVIA = new QCheckBox(QStringLiteral("Apri il form per inviare la PEC dopo la Conferma"), this);
    kit::MoveFocusOnEnter(CINVIA);
    CINVIA->setObjectName(QStringLiteral("CINVIA"));
    CINVIA->setChecked(true);
    BPRODAZ = kit::MakeButton(this, "BPRODAZ", "Elenco");
    BNPRODAZ = kit::MakeButton(this, "BNPRODAZ", "Nuovo");
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* form = new QGridLayout;
    const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    form->addWidget(label("Data della Cotta"), 0, 0);
    form->addWidget(DATMOV, 0, 1);
    form->addWidget(label("Ora d'inizio della Cotta"), 1, 0);
    form->addWidget(NUMDOC, 1, 1);
    form->addWidget(label("Numero progressivo annuale"), 2, 0);
    form->addWidget(NUMCTT, 2, 1);
    form->addWidget(label("Tipo di Birra da produrre"), 3, 0);
    auto* beerRow = new QHBoxLayout;
    beerRow->addWidget(TBIRRA, 1);
    beerRow->addWidget(BPRODAZ);
    beerRow->addWidget(BNPRODAZ);
    form->addLayout(beerRow, 3, 1, 1, 2);
    form->addWidget(label("Litri di mosto presunti"), 4, 0);
    form->addWidget(LITPRE, 4, 1);
    form->addWidget(label("Nota"), 5, 0);
    form->addWidget(ANNOTA, 5, 1, 1, 2);
    form->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CINVIA);
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addSpacing(24);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(720, 260);

    // The two buttons beside the beer field come last, so Tab goes from the beer straight on to
    // the litres.
    QWidget* order[] = {DATMOV, NUMDOC, NUMCTT, TBIRRA, LITPRE, ANNOTA, CINVIA, BCONF, BABBANDONA, BPRODAZ, BNPRODAZ};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QLineEdit* f : {DATMOV, NUMDOC, NUMCTT, TBIRRA, LITPRE, ANNOTA})
        untouched_->watch(f);

    exits_ = new kit::FieldExits(this);
    exits_->on(DATMOV, [this](QWidget* next) { onExit(next, &TFPREVENTIVA::DATMOVExit); });
    exits_->on(NUMDOC, [this](QWidget* next) { onExit(next, &TFPREVENTIVA::NUMDOCExit); });
    exits_->on(NUMCTT, [this](QWidget* next) { onExit(next, &TFPREVENTIVA::NUMCTTExit); });
    // Going to one of the beer buttons is not checked: the user is about to choose or add a beer,
    // and checkBeer would open the pick list itself for an unknown one.
    exits_->on(TBIRRA, [this](QWidget* next) {
        if (next != BPRODAZ && next != BNPRODAZ)
            onExit(next, &TFPREVENTIVA::TBIRRAExit);
    });
    exits_->on(LITPRE, [this](QWidget* next) { onExit(next, &TFPREVENTIVA::LITPREExit); });
    connect(BPRODAZ, &QPushButton::clicked, this, &TFPREVENTIVA::BPRODAZClick);
    connect(BNPRODAZ, &QPushButton::clicked, this, &TFPREVENTIVA::BNPRODAZClick);
    connect(BCONF, &QPushButton::clicked, this, &TFPREVENTIVA::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFPREVENTIVA::BABBANDONAClick);
}

TFPREVENTIVA::~TFPREVENTIVA() = default;

void TFPREVENTIVA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFPREVENTIVA::FormShow()
{
    exits_->suspend(true);
    closing_ = false;
    refusedOnExit_ = false;
    // Both memories are emptied, so a reopened form proposes a number again even for the same day
    // and looks up a repeated number afresh.
    proposedFor_.reset();
    checkedNumber_.reset();
    if (!ctx_.EditExisting) {
        untouched_->set();
        ctx_.MovChosen.Number = 0;
        DATMOV->setText(store::FormatItalianDate(ctx_.today() + 1));
        store::InitMovement(ctx_.MovEdit);
        // The start time is not cleared: it keeps the constructor's 06:00, or the last time typed
        // if this same dialog is shown again.
        for (QLineEdit* f : {TBIRRA, LITPRE, NUMCTT, ANNOTA})
            f->clear();
        if (const std::optional<double> day = store::ParseItalianDate(kit::DateFieldText(DATMOV))) {
            ctx_.MovEdit.DATMOV = *day;
            try {
                propose(*day);
            } catch (const store::IoError& error) {
                ctx_.prompt().showMessage(error.text());
            }
        }
    } else {
        // An existing record needs no first touch: its exit checks work at once, and the first
        // press on confirm goes on to the checks.
        untouched_->clear();
        store::TrimMovement(ctx_.MovChosen);
        const store::MovementRecord& m = ctx_.MovChosen;
        DATMOV->setText(store::FormatItalianDate(m.DATMOV));
        NUMDOC->setText(m.NUMDOC.toQString());
        TBIRRA->setText(m.TBIRRA.toQString());
        LITPRE->setText(store::FormatItalianNumber(0, 0, m.LITPRE));
        NUMCTT->setText(QString::number(m.NUMCTT));
        ANNOTA->setText(m.ANNOTA.toQString());
    }
    DATMOV->setFocus();
    exits_->suspend(false);
}

// Proposes once per day, so a number typed by the user survives another pass through the date
// field. If 8 is proposed for the 12th and the user types 9, leaving the date unchanged keeps 9,
// while changing it to the 13th brings a new proposal. The day is noted before the registers are
// read, so a read that throws is not repeated for it.
void TFPREVENTIVA::propose(double day)
{
    if (ctx_.EditExisting || proposedFor_ == day)
        return;
    proposedFor_ = day;
    const AdvanceNumberProposal proposal = ProposeAdvanceNumber(ctx_.RegistersFolder, day);
    NUMCTT->setText(QString::number(proposal.number));
    if (proposal.lastUnsent)
        ctx_.prompt().showMessage(kLastAdvanceUnsent);
}

// Runs a field's check as the focus leaves for next. If the check fails on the way to the confirm
// button, the focus goes back but the click of that press can still follow, so the refusal is
// noted for BCONFClick. Any other outcome clears the note, so that an old refusal cannot swallow a
// later click.
void TFPREVENTIVA::onExit(QWidget* next, bool (TFPREVENTIVA::*check)())
{
    if (closing_ || untouched_->isSet())
        return;
    const bool passed = (this->*check)();
    refusedOnExit_ = !passed && next == BCONF;
}

// Only an unreadable date fails. A production date that is not ahead of today brings a warning and
// still passes.
bool TFPREVENTIVA::checkDate()
{
    const std::optional<double> day = store::ParseItalianDate(kit::DateFieldText(DATMOV));
    if (!day) {
        DATMOV->setFocus();
        return false;
    }
    ctx_.MovEdit.DATMOV = *day;
    if (ProductionDateNotAhead(*day, ctx_.today()))
        ctx_.prompt().showMessage(kProductionDateNotAhead);
    return true;
}

bool TFPREVENTIVA::checkTime()
{
    const QString text = timeText(NUMDOC).trimmed();
    ctx_.MovEdit.NUMDOC.setQString(text);
    ctx_.MovEdit.NUMDOC.pad();
    const StartTimeCheck check = CheckStartTime(text);
    // Messages are shown whether or not the check passed; only passed decides if the focus
    // returns.
    for (const QString& message : check.messages)
        ctx_.prompt().showMessage(message);
    if (!check.passed)
        NUMDOC->setFocus();
    return check.passed;
}

// A number already in use brings only a warning; the check fails for zero or less. The number is
// remembered, so confirming after leaving the field does not repeat the same warning. Existing
// records skip the lookup, which gets just the day and the number and so could not tell the
// record's own entry from another.
bool TFPREVENTIVA::checkNumber()
{
    const std::int32_t number = store::ParseIntLoose(NUMCTT->text());
    ctx_.MovEdit.NUMCTT = number;
    if (!ctx_.EditExisting && checkedNumber_ != number) {
        checkedNumber_ = number;
        // checkDate comes first because it puts the day now in the field into MovEdit, where the
        // lookup reads it.
        if (checkDate() && AdvanceNumberInUse(ctx_.RegistersFolder, ctx_.MovEdit.DATMOV, number))
            ctx_.prompt().showMessage(kAdvanceNumberTaken);
    }
    if (number > 0)
        return true;
    NUMCTT->setFocus();
    return false;
}

// The beer must exist in the beer types table, so here a duplicate key is the good case. An
// unknown beer opens the pick list and still fails, even if the user picks one: the chosen beer is
// checked when the field is next left or the form is confirmed.
bool TFPREVENTIVA::checkBeer()
{
    ctx_.MovEdit.TBIRRA.setQString(TBIRRA->text());
    store::InitConfigRecord(ctx_.EditTableRecord);
    ctx_.EditTableRecord.ST1250[0].setQString(TBIRRA->text());
    store::PadConfigRecord(ctx_.EditTableRecord);
    if (!store::IsDuplicateKey(ctx_, ctx_.EditTableRecord, store::kBeerTypesTable)) {
        BPRODAZClick();
        TBIRRA->setFocus();
        return false;
    }
    // Relies on the lookup above having found the beer, as the value comes from the table record
    // it matched.
    ctx_.MovEdit.GRAPRE = ctx_.FoundTableRecord.REALI1[1];
    return true;
}

bool TFPREVENTIVA::checkLitres()
{
    ctx_.MovEdit.LITPRE = store::ParseDecimalLoose(LITPRE->text(), 5);
    // Zero, negative amounts and anything else below 0.000001 are refused.
    if (ctx_.MovEdit.LITPRE >= 0.000001)
        return true;
    LITPRE->setFocus();
    return false;
}

// A field left with a valid date proposes the number for it.
bool TFPREVENTIVA::DATMOVExit()
{
    try {
        if (!checkDate())
            return false;
        propose(ctx_.MovEdit.DATMOV);
    } catch (const store::IoError& error) {
        // The date has already been read when this error comes up, so the exit still passes; only
        // the number proposal is lost.
        ctx_.prompt().showMessage(error.text());
    }
    return true;
}

bool TFPREVENTIVA::NUMDOCExit()
{
    return checkTime();
}

bool TFPREVENTIVA::NUMCTTExit()
{
    try {
        return checkNumber();
    } catch (const store::IoError& error) {
        // Unlike the date, the number is refused when the registers cannot be read, because its
        // check did not finish.
        ctx_.prompt().showMessage(error.text());
        NUMCTT->setFocus();
        return false;
    }
}

bool TFPREVENTIVA::TBIRRAExit()
{
    try {
        return checkBeer();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        TBIRRA->setFocus();
        return false;
    }
}

bool TFPREVENTIVA::LITPREExit()
{
    return checkLitres();
}

// Also called by checkBeer. Clearing untouched_ turns the exit checks on even if nothing is
// picked; when no code comes back, the field keeps its text.
void TFPREVENTIVA::BPRODAZClick()
{
    untouched_->clear();
    try {
        // An entry no longer in the table empties the field.
        if (const std::optional<QString> code = kit::PickTableCode(ctx_, store::kBeerTypesTable))
            TBIRRA->setText(*code);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    TBIRRA->setFocus();
}

void TFPREVENTIVA::BNPRODAZClick()
{
    // Mode and table are passed through the context, so both must be set before the screen is
    // shown.
    ctx_.PickMode = true;
    ctx_.TableName = store::kBeerTypesTable;
    ctx_.screens().show(QStringLiteral("TFPRODAZ"));
}

void TFPREVENTIVA::BCONFClick()
{
    if (std::exchange(refusedOnExit_, false) || closing_)
        return;
    // The first press on an untouched form only leads to the date, so that proposed values are not
    // confirmed unseen. The flag is now cleared, and a second press goes on to the checks.
    if (untouched_->isSet()) {
        untouched_->clear();
        DATMOV->setFocus();
        return;
    }
    // The checks in confirm move the focus themselves, which must not set off the exit checks as
    // well.
    exits_->suspend(true);
    try {
        confirm();
    } catch (const store::IoError& error) {
        // confirm sets the flag before saving. After a failed save it has to be cleared, or the
        // next press would go to the date instead of trying again.
        untouched_->clear();
        ctx_.prompt().showMessage(error.text());
    }
    exits_->suspend(false);
}

void TFPREVENTIVA::confirm()
{
    store::MovementRecord& m = ctx_.MovEdit;
    // An existing record is copied whole, so values without a field on the form are kept. m refers
    // to MovEdit itself, so the checks below fill this same record.
    if (ctx_.EditExisting)
        m = ctx_.MovChosen;
    else
        store::InitMovement(m);
    m.Number = 0;
    m.ANNOTA.setQString(ANNOTA->text());
    // The first failure stops here with nothing saved. The checks must run again even for fields
    // already passed, because the record was just replaced and they put the typed values, and
    // GRAPRE from the beer table, back into it.
    for (bool (TFPREVENTIVA::*check)() : {&TFPREVENTIVA::checkDate, &TFPREVENTIVA::checkTime,
                                           &TFPREVENTIVA::checkNumber, &TFPREVENTIVA::checkBeer,
                                           &TFPREVENTIVA::checkLitres})
        if (!(this->*check)())
            return;
    store::PadMovement(m);
    untouched_->set();

    SaveAdvanceCommunication(ctx_, ctx_.EditExisting);

    // The communication is saved: from here on the screen closes whatever happens to the letter.
    closing_ = true;
    // Stays false when no letter was written, which keeps the mail screen closed below even with
    // the box ticked.
    bool letter = false;
    try {
        letter = WriteAdvanceLetter(ctx_, ctx_.MovChosen);
        if (!letter)
            ctx_.prompt().showMessage(kNoA4Printer);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    // Follows from the save, not from the letter, so it runs even when the letter could not be
    // written.
    if (ctx_.Installation.BrewhousePlc)
        ctx_.runPlant(ctx_.Plant.ExportPendingPreventive);
    if (letter && CINVIA->isChecked()) {
        // Set before the mail screen opens; the excise statement uses "A" in the same place.
        ctx_.ModeLetter = QStringLiteral("P");
        ctx_.screens().show(QStringLiteral("TFINVIA_PEC"));
    }
    accept();
}

void TFPREVENTIVA::BABBANDONAClick()
{
    closing_ = true;
    reject();
}

} // namespace customs
