#include "prints/TFSTAREGCARSCA.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "prints/WortRegister.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace prints {

TFSTAREGCARSCA::TFSTAREGCARSCA(store::Context& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(WortRegisterKind())
{
    setObjectName(QStringLiteral("FSTAREGCARSCA"));

    options = new RegisterOptionsBlock(kind_, this);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BCONF);
    buttons->addStretch();
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addStretch();
    layout->addLayout(buttons);

    setTabOrder(options->CMANUALE, BCONF);
    setTabOrder(BCONF, BABBANDONA);
    BCONF->setAutoDefault(true);
    BABBANDONA->setAutoDefault(false);

    exits_ = new kit::FieldExits(this);
    exits_->on(options->MDAAL, [this](QWidget* next) {
        if (next != BABBANDONA && next != BCONF)
            checkDates();
    });
    exits_->on(options->MFOGLI, [this](QWidget*) { MFOGLIExit(); });
    BCONF->installEventFilter(this);
    connect(BCONF, &QPushButton::clicked, this, &TFSTAREGCARSCA::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFSTAREGCARSCA::BABBANDONAClick);
}

TFSTAREGCARSCA::~TFSTAREGCARSCA() = default;

void TFSTAREGCARSCA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TFSTAREGCARSCA::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == BCONF && event->type() == QEvent::FocusIn)
        checkForConfirm();
    return QDialog::eventFilter(watched, event);
}

void TFSTAREGCARSCA::FormShow()
{
    exits_->suspend(true);
    busy_.clear();
    setWindowTitle(ctx_.ActionMode == kWortPerDay ? QStringLiteral("Registro del Mosto per GIORNO")
                                                  : QStringLiteral("Registro del Mosto per PERIODO"));
    RegisterOptionValues values;
    try {
        values = ProposeOptions(ctx_, kind_);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    options->showProposal(values);
    options->applyVisibility();
    checkDates();
    exits_->suspend(false);
}

bool TFSTAREGCARSCA::checkDates()
{
    const OptionsField fault = CheckDates(options->values(), kind_);
    exits_->suspend(true);
    options->focusField(fault);
    exits_->suspend(false);
    return fault == OptionsField::None;
}

bool TFSTAREGCARSCA::checkForConfirm()
{
    const OptionsField fault = CheckForConfirm(options->values(), kind_);
    exits_->suspend(true);
    options->focusField(fault);
    exits_->suspend(false);
    return fault == OptionsField::None;
}

void TFSTAREGCARSCA::MFOGLIExit()
{
    options->DIFOGLI->setText(SheetsSuffixText(options->values()));
}

void TFSTAREGCARSCA::BCONFClick()
{
    BusyGuard busy(busy_);
    if (!busy)
        return;
    const RegisterOptionValues values = options->values();
    // A register is printed only for a period the checks accept, whatever the focus did before.
    // A sheet count below 1 only moves the focus: confirmed anyway, the cover states that count.
    if (!checkDates())
        return;
    try {
        SaveStampingSettings(ctx_, kind_, values);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    const RegisterJob job = MakeRegisterJob(values, kind_);
    const int actionMode = ctx_.ActionMode;
    RunReport(
        ctx_, {Orientation::Landscape},
        [&](ReportCanvas& canvas) { PrintWortRegister(canvas, ctx_, job, actionMode); }, measurer);
    if (job.mode == PrintMode::TestPage)
        options->setOption(0);
    exits_->suspend(true);
    options->applyVisibility();
    exits_->suspend(false);
}

void TFSTAREGCARSCA::BABBANDONAClick()
{
    reject();
}

} // namespace prints
