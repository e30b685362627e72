/*
 * Runs a modal-style dialog that gathers a register's print options, checks them, stores the
 * stamping settings and sends the register to a report. A non-spontaneous show event resets the
 * form through FormShow, so a reused dialog starts from freshly proposed values. Field exits and
 * the approach to the confirm button give early checks that only move the focus; BCONFClick
 * repeats the checks that decide whether to print. Derived screens plug in through the own-field
 * hooks and printRegister.
 */
#include "prints/RegisterScreen.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace prints {

RegisterScreen::RegisterScreen(store::Context& ctx, RegisterKind kind, const QString& objectName, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(std::move(kind))
{
    setObjectName(objectName);

    options = new RegisterOptionsBlock(kind_, this);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BCONF);
    buttons->addStretch();
    buttons->addWidget(BABBANDONA);
    ownFields = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addLayout(ownFields);
    layout->addStretch();
    layout->addLayout(buttons);

    setTabOrder(options->CMANUALE, BCONF);
    setTabOrder(BCONF, BABBANDONA);
    BCONF->setAutoDefault(true);
    BABBANDONA->setAutoDefault(false);

    exits_ = new kit::FieldExits(this);
    exits_->on(options->MDAAL, [this](QWidget* next) {
        // Going to either button skips this check: abandoning must stay possible with a wrong
        // date, and the confirm button has its own checks.
        if (next != BABBANDONA && next != BCONF)
            checkDates();
    });
    exits_->on(options->MFOGLI, [this](QWidget*) { MFOGLIExit(); });
    kit::OnConfirmReached(this, BCONF, [this] { checkForConfirm(); });
    connect(options->rtipoGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            refreshOwnFields();
    });
    connect(BCONF, &QPushButton::clicked, this, &RegisterScreen::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &RegisterScreen::BABBANDONAClick);
}

RegisterScreen::~RegisterScreen() = default;

void RegisterScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt also sends show events when the window system restores the window; resetting then would
    // discard what the user had entered.
    if (!event->spontaneous())
        FormShow();
}

void RegisterScreen::applyVisibility()
{
    kit::SuspendedExits quiet(exits_);
    options->applyVisibility();
    refreshOwnFields();
}

void RegisterScreen::FormShow()
{
    kit::SuspendedExits quiet(exits_);
    busy_.clear();
    setWindowTitle(caption());
    RegisterOptionValues values;
    try {
        // If this throws, values keeps its defaults and the form is still filled and shown after
        // the message.
        values = ProposeOptions(ctx_, kind_);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    // "Versione MANUALE" is the user's choice and stays as it was left.
    options->showProposal(values);
    clearOwnFields();
    applyVisibility();
    checkDates();
}

bool RegisterScreen::checkDates()
{
    const OptionsField fault = CheckDates(options->values(), kind_);
    kit::SuspendedExits quiet(exits_);
    options->focusField(fault);
    return fault == OptionsField::None;
}

bool RegisterScreen::checkForConfirm()
{
    const OptionsField fault = CheckForConfirm(options->values(), kind_);
    kit::SuspendedExits quiet(exits_);
    options->focusField(fault);
    // The screen's own checks run only once the shared ones pass, so they cannot pull the focus
    // away from a faulty shared field.
    return fault == OptionsField::None && checkOwnFields();
}

void RegisterScreen::MFOGLIExit()
{
    options->DIFOGLI->setText(SheetsSuffixText(options->values()));
}

void RegisterScreen::BCONFClick()
{
    if (busy_.busy())
        return;
    // A register is printed only for a period the checks accept, whatever the focus did before.
    // A sheet count below 1 only moves the focus: confirmed anyway, the cover states that count.
    if (!checkDates() || !checkOwnFields())
        return;
    // Taken after the checks, so a refused confirmation never sets the flag; the guard's scope
    // covers the save, the report and the early return on a failed save.
    BusyGuard busy(busy_);
    const RegisterOptionValues values = options->values();
    try {
        // Saving comes before printing, and a failed save stops here: no register is printed with
        // settings that were not stored.
        SaveStampingSettings(ctx_, kind_, values);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    const RegisterJob job = MakeRegisterJob(values, kind_);
    RunReport(
        ctx_, {Orientation::Landscape}, [&](ReportCanvas& canvas) { printRegister(canvas, job); }, measurer);
    if (job.mode == PrintMode::TestPage)
        options->setOption(0);
    clearOwnFields();
    applyVisibility();
}

void RegisterScreen::BABBANDONAClick()
{
    reject();
}

} // namespace prints
