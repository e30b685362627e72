/*
 * Asks for a period, checks it and turns the register sums for it into a PDF letter, which is
 * previewed and can then be passed to the mail screen. The same periodCheck runs when the end date
 * is left, when the confirm button gains the focus and again in confirm. Because a mouse press
 * moves the focus before the click arrives, refusedOnEntry_ and checkedOnEntry_ carry the outcome
 * of the focus step over to BCONFClick. The dates and the file name travel in MovChosen.
 */
#include "customs/TFPEC_ACCISA.h"

#include "customs/ExciseStatement.h"
#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "prints/ReportFrame.h"
#include "prints/ReportOutput.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"

#include <QApplication>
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

TFPEC_ACCISA::TFPEC_ACCISA(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FPEC_ACCISA"));
    setWindowTitle(QStringLiteral("Dichiarazione imposta dovuta per periodo"));
    untouched_ = new kit::UntouchedFlag(this);

    const auto field = [this](const char* name) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QString::fromUtf8(name));
        kit::MoveFocusOnEnter(f);
        untouched_->watch(f);
        return f;
    };
    DALLA = field("DALLA");
    ALLA = field("ALLA");
    for (QLineEdit* date : {DALLA, ALLA})
        kit::MakeDateField(date);
    ANNOTA = field("ANNOTA");
    ANNOTA->setMaxLength(250);
    CINVIA = new QCheckBox(
        QStringLiteral("Apri il form per inviare la dichiarazione alla dogana tramite PEC dopo la Conferma"), this);
    kit::MoveFocusOnEnter(CINVIA);
    CINVIA->setObjectName(QStringLiteral("CINVIA"));
    CINVIA->setChecked(true);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Dalla data"), this), 0, 0);
    form->addWidget(DALLA, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Alla data"), this), 0, 2);
    form->addWidget(ALLA, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("Nota"), this), 1, 0);
    form->addWidget(ANNOTA, 1, 1, 1, 4);
    form->setColumnStretch(4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addSpacing(24);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(CINVIA);
    layout->addLayout(buttons);
    resize(640, 170);

    QWidget* order[] = {DALLA, ALLA, ANNOTA, CINVIA, BCONF, BABBANDONA};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    exits_ = new kit::FieldExits(this);
    // Leaving the end date for the confirm button with a bad period sends the focus back, but the
    // click of that same press can still arrive. The flag makes BCONFClick ignore it.
    exits_->on(ALLA, [this](QWidget* next) {
        if (!ALLAExit() && next == BCONF)
            refusedOnEntry_ = true;
    });
    connect(qApp, &QApplication::focusChanged, this, &TFPEC_ACCISA::focusMoved);
    connect(BCONF, &QPushButton::clicked, this, &TFPEC_ACCISA::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFPEC_ACCISA::BABBANDONAClick);
}

TFPEC_ACCISA::~TFPEC_ACCISA() = default;

void TFPEC_ACCISA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFPEC_ACCISA::FormShow()
{
    exits_->suspend(true);
    closing_ = false;
    refusedOnEntry_ = false;
    checkedOnEntry_ = false;
    untouched_->set();
    const QString tomorrow = store::FormatItalianDate(ctx_.today() + 1);
    ALLA->setText(tomorrow);
    // Month and year come from tomorrow, not today: on 30/04 the end date is 01/05 and the start
    // is 01/05 too, not 01/04.
    DALLA->setText(QStringLiteral("01/") + tomorrow.mid(3));
    ANNOTA->clear();
    DALLA->setFocus();
    exits_->suspend(false);
}

// A readable date goes into MovChosen even when the check then fails. Start and end may be the
// same day. A period such as 20/12/2023 to 10/01/2024 gets a message, while an unreadable date or
// a reversed period only moves the focus.
bool TFPEC_ACCISA::periodCheck()
{
    const std::optional<double> from = store::ParseItalianDate(kit::DateFieldText(DALLA));
    const std::optional<double> to = store::ParseItalianDate(kit::DateFieldText(ALLA));
    if (from)
        ctx_.MovChosen.DATMOV = *from;
    if (to)
        ctx_.MovChosen.DATPRE = *to;
    bool passed = from && to && *to >= *from;
    if (passed && store::YearText(*from) != store::YearText(*to)) {
        ctx_.prompt().showMessage(kPeriodAcrossYears);
        passed = false;
    }
    if (!passed)
        DALLA->setFocus();
    return passed;
}

bool TFPEC_ACCISA::ALLAExit()
{
    if (closing_ || untouched_->isSet())
        return true;
    return periodCheck();
}

void TFPEC_ACCISA::focusMoved(QWidget* old, QWidget* now)
{
    // Skips moves to or from other windows, such as a message box, and signals already out of date
    // because a handler has moved the focus on.
    if (closing_ || !old || !now || old->window() != this || now->window() != this || QApplication::focusWidget() != now)
        return;
    // A pass holds only while the button keeps the focus, since the dates can be edited once it is
    // left.
    if (old == BCONF)
        checkedOnEntry_ = false;
    if (now != BCONF)
        return;
    if (untouched_->divertConfirm(DALLA)) {
        refusedOnEntry_ = true;
        return;
    }
    refusedOnEntry_ = !BCONFEnter();
    checkedOnEntry_ = !refusedOnEntry_;
}

// The exits are suspended because periodCheck can open a message and move the focus, which must
// not start the check on ALLA again.
bool TFPEC_ACCISA::BCONFEnter()
{
    exits_->suspend(true);
    const bool passed = periodCheck();
    exits_->suspend(false);
    return passed;
}

// The flags are used up with exchange, so they count for one click: a refused entry swallows it, a
// passed entry spares it a second check here, and a further click with no new focus change is
// checked again.
void TFPEC_ACCISA::BCONFClick()
{
    if (std::exchange(refusedOnEntry_, false) || closing_)
        return;
    if (untouched_->divertConfirm(DALLA))
        return;
    if (!std::exchange(checkedOnEntry_, false) && !BCONFEnter())
        return;
    exits_->suspend(true);
    try {
        confirm();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    exits_->suspend(false);
}

void TFPEC_ACCISA::confirm()
{
    store::InitMovement(ctx_.MovChosen);
    // InitMovement has just reset the record, so this call is needed to put the two dates back as
    // well as to check them.
    if (!periodCheck())
        return;
    const double from = ctx_.MovChosen.DATMOV;
    const double to = ctx_.MovChosen.DATPRE;
    const store::UserRecord company = ReadLetterCompany(ctx_.DataFolder);
    const QString name = StatementFileName(company.CACCI1.toQString(), from, to);
    ctx_.MovChosen.TBIRRA.setQString(name);
    // Summed while the dialog is still open: an IoError here reaches BCONFClick, which shows it
    // and leaves the user on the screen to try again.
    const StatementSums sums = SumExciseStatement(ctx_.RegistersFolder, from, to, company.TIPOIN == "S");

    closing_ = true;
    hide();
    const QImage signature = ReadSignature(ctx_.DataFolder);
    const QString note = ANNOTA->text();
    std::error_code error;
    std::filesystem::create_directories(ctx_.TempFolder, error);
    // Without a letter there is nothing to mail, so a failure here closes the screen before the
    // mail step.
    try {
        const prints::ReportDocument letter =
            prints::WriteLetterPdf(ctx_.TempFolder / store::PathFromText(name), [&](prints::ReportCanvas& canvas) {
                DrawExciseStatement(canvas, company, signature, from, to, sums, note);
            });
        ctx_.reportPreview().show(letter);
    } catch (const store::IoError& failure) {
        ctx_.prompt().showMessage(failure.text());
        accept();
        return;
    }
    if (CINVIA->isChecked()) {
        // Must be set before the mail screen opens, as that screen takes its document from
        // ModeLetter and MovChosen.
        ctx_.ModeLetter = QStringLiteral("A");
        ctx_.screens().show(QStringLiteral("TFINVIA_PEC"));
    }
    accept();
}

void TFPEC_ACCISA::BABBANDONAClick()
{
    // Set before reject, so that focus changes during closing do not start a check.
    closing_ = true;
    reject();
}

} // namespace customs
