/*
 * Asks the customs service for the outcome of a flow sent to production, named by its date and
 * number, and lists the records that flow holds. Leaving the year, date or number checks that
 * field and rebuilds the list; BCONFClick builds the flow's name and shows the answer. The parsed
 * date lives in date_, shared by the list and the name, so readDate must succeed before either can
 * be relied on. Register entries are only read for display.
 */
#include "customs/TFVERIFICA_FLUSSO.h"

#include "customs/FlowFile.h"
#include "customs/FlowOutcome.h"
#include "customs/FlowMaintenance.h"
#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/FlowNames.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace customs {

namespace {

// Both limits are accepted by LANNOExit: 2008 and 2060 pass, 2007 and 2061 do not.
constexpr int kFirstYear = 2008;
constexpr int kLastYear = 2060;

QLabel* caption(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

TFVERIFICA_FLUSSO::TFVERIFICA_FLUSSO(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FVERIFICA_FLUSSO"));
    setWindowTitle(QStringLiteral("Verifica l'esito di invio di un flusso in ambiente reale"));
    untouched_ = new kit::UntouchedFlag(this);

    LANNO = new QLineEdit(this);
    LANNO->setObjectName(QStringLiteral("LANNO"));
    LANNO->setMaxLength(4);
    kit::AcceptDigits(LANNO);
    kit::MoveFocusOnEnter(LANNO);
    MDARI = new QLineEdit(this);
    MDARI->setObjectName(QStringLiteral("MDARI"));
    kit::MakeDateField(MDARI);
    kit::MoveFocusOnEnter(MDARI);
    INUCO = new QLineEdit(this);
    INUCO->setObjectName(QStringLiteral("INUCO"));
    INUCO->setMaxLength(4);
    kit::AcceptDigits(INUCO);
    kit::MoveFocusOnEnter(INUCO);
    MOVIMENTI = new QListWidget(this);
    MOVIMENTI->setObjectName(QStringLiteral("MOVIMENTI"));
    // The list is for reading only; no action depends on a selected row.
    MOVIMENTI->setSelectionMode(QAbstractItemView::NoSelection);
    ESITO = new QPlainTextEdit(this);
    ESITO->setObjectName(QStringLiteral("ESITO"));
    ESITO->setReadOnly(true);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* form = new QGridLayout;
    form->addWidget(caption(this, "Movimenti nell'anno:"), 0, 0);
    form->addWidget(LANNO, 0, 1);
    form->addWidget(caption(this, "Data del flusso"), 1, 0);
    form->addWidget(MDARI, 1, 1);
    form->addWidget(caption(this, "Numero del flusso"), 2, 0);
    form->addWidget(INUCO, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MOVIMENTI);
    layout->addWidget(caption(this, "Esito dal Sistema Telematico Doganale"));
    layout->addWidget(ESITO);
    layout->addLayout(buttons);
    resize(720, 520);

    // The buttons come before the two output panes, so Tab goes from the number straight to the
    // confirmation.
    QWidget* order[] = {LANNO, MDARI, INUCO, BCONF, BABBANDONA, MOVIMENTI, ESITO};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QLineEdit* f : {LANNO, MDARI, INUCO})
        untouched_->watch(f);

    exits_ = new kit::FieldExits(this);
    exits_->on(LANNO, [this](QWidget*) { LANNOExit(); });
    exits_->on(MDARI, [this](QWidget*) { MDARIExit(); });
    exits_->on(INUCO, [this](QWidget*) { INUCOExit(); });
    // The signal covers the whole application, so focusMoved has to sort out the moves that
    // concern this window.
    connect(qApp, &QApplication::focusChanged, this, &TFVERIFICA_FLUSSO::focusMoved);
    connect(BCONF, &QPushButton::clicked, this, &TFVERIFICA_FLUSSO::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFVERIFICA_FLUSSO::BABBANDONAClick);
}

TFVERIFICA_FLUSSO::~TFVERIFICA_FLUSSO() = default;

void TFVERIFICA_FLUSSO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Skipped when the window system shows the window again, so the outcome on the screen survives
    // minimising.
    if (!event->spontaneous())
        FormShow();
}

void TFVERIFICA_FLUSSO::FormShow()
{
    exits_->suspend(true);
    untouched_->set();
    LANNO->setText(ctx_.WorkingYear);
    MDARI->setText(store::FormatItalianDate(ctx_.today()));
    MOVIMENTI->clear();
    ESITO->clear();
    // Fills date_ at once, because leaving LANNO lists the records by that date even if MDARI has
    // not been left yet.
    readDate();
    INUCO->clear();
    MDARI->setFocus();
    exits_->suspend(false);
}

void TFVERIFICA_FLUSSO::focusMoved(QWidget* /*old*/, QWidget* now)
{
    // An outcome belongs to the flow it was asked for, so going back to the date or number removes
    // it. The year is not part of the flow's name and does not count. The focus widget is null
    // when the application loses the focus.
    if (now && now->window() == this && (now == INUCO || now == MDARI))
        ESITO->clear();
}

// On a bad date the focus returns to the field and date_ keeps the last valid day, so callers must
// stop on false.
bool TFVERIFICA_FLUSSO::readDate()
{
    const std::optional<double> day = store::ParseItalianDate(kit::DateFieldText(MDARI));
    if (!day) {
        MDARI->setFocus();
        return false;
    }
    date_ = *day;
    return true;
}

void TFVERIFICA_FLUSSO::rebuildList()
{
    // Cleared before reading, so that a failure leaves an empty list and not the records of the
    // previous flow.
    MOVIMENTI->clear();
    try {
        // Dates are kept as floating-point days, hence a match within a tenth of a day and not an
        // exact comparison.
        MOVIMENTI->addItems(ListFlowRecords(ctx_, ctx_.WorkingYear, date_, store::ParseIntLoose(INUCO->text()), FlowDateMatch::WithinTenthOfDay).entries);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
}

bool TFVERIFICA_FLUSSO::LANNOExit()
{
    // True means the focus may move on; an untouched screen lets it go without a check.
    if (untouched_->isSet())
        return true;
    const QString year = LANNO->text().trimmed();
    const int value = store::ParseIntLoose(year);
    // Only a year that names a register file becomes the working year.
    if (!store::IsValidYear(year) || value < kFirstYear || value > kLastYear) {
        LANNO->setFocus();
        return false;
    }
    ctx_.WorkingYear = year;
    rebuildList();
    return true;
}

bool TFVERIFICA_FLUSSO::MDARIExit()
{
    if (untouched_->isSet())
        return true;
    if (!readDate())
        return false;
    rebuildList();
    return true;
}

bool TFVERIFICA_FLUSSO::INUCOExit()
{
    if (untouched_->isSet())
        return true;
    if (store::ParseIntLoose(INUCO->text()) <= 0) {
        INUCO->setFocus();
        return false;
    }
    rebuildList();
    return true;
}

void TFVERIFICA_FLUSSO::BCONFClick()
{
    ESITO->clear();
    // The flow's name needs its date: a date that is not one would ask for a flow of day 0000.
    exits_->suspend(true);
    // Reads the field again so that date_ matches what is on the screen now. A failure moves the
    // focus, which is why the exit checks are off around it.
    const bool dated = readDate();
    exits_->suspend(false);
    if (!dated)
        return;
    // FetchOutcomeForCheck receives nothing but the context, so the endpoint and the flow's name
    // must both be set before the call. The endpoint stays on production afterwards.
    ctx_.UseProductionEndpoint = true;
    const int number = store::ParseIntLoose(INUCO->text());
    try {
        // A wrong user code would ask the service for another brewery's flow, or for none.
        ctx_.FlowName = RequireUserCode(ctx_) + store::FlowFileSuffix(number, date_);
        ESITO->setPlainText(FetchOutcomeForCheck(ctx_).details);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    // The focus must not go to MDARI or INUCO here: focusMoved would wipe the outcome just shown.
    ESITO->setFocus();
}

void TFVERIFICA_FLUSSO::BABBANDONAClick()
{
    reject();
}

} // namespace customs
