/*
 * Stamps records chosen by hand with the date and number of a flow. FormShow lists the pending
 * records of the working year; leaving the year lists them again, and leaving the date proposes
 * the next flow number of that day. BCONFClick repeats the checks on all fields and hands the
 * ticked rows to MarkRecordsAsSent. Those rows are positions in the list built for listYear_, so
 * list and year must belong together when marking starts. While the code itself moves the focus,
 * exits_ is suspended so that the field checks stay quiet.
 */
#include "customs/TFSEGNA_INVIATO.h"

#include "customs/CheckList.h"
#include "customs/FlowMaintenance.h"
#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace customs {

namespace {

const QString kCheckYear = QStringLiteral("Controlla l'anno");
const QString kCheckDate = QStringLiteral("Controlla la data del flusso");
const QString kCheckNumber = QStringLiteral("Controlla il numero del flusso");

// Both ends are included, and 0 is refused. The proposal, the exit check and the confirmation
// share this test, so they agree on the range.
bool IsFlowNumber(int number)
{
    return number >= 1 && number <= kMaxFlowNumber;
}

} // namespace

TFSEGNA_INVIATO::TFSEGNA_INVIATO(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FSEGNA_INVIATO"));
    setWindowTitle(QString::fromUtf8("Segna i record come già inviati al Servizio Telematico della Dogana"));
    resize(900, 560);
    untouched_ = new kit::UntouchedFlag(this);

    DATFLU = new QLineEdit(this);
    DATFLU->setObjectName(QStringLiteral("DATFLU"));
    kit::MakeDateField(DATFLU);
    NUMFLU = new QLineEdit(this);
    NUMFLU->setObjectName(QStringLiteral("NUMFLU"));
    // One digit more than a flow number has: 100 typed must be refused, not cut to flow 10.
    NUMFLU->setMaxLength(3);
    NUMFLU->setToolTip(QStringLiteral("indicare un valore compreso tra 1 e 99"));
    kit::AcceptDigits(NUMFLU);
    LLANNO = new QLabel(QStringLiteral("Movimenti nell'anno:"), this);
    LLANNO->setObjectName(QStringLiteral("LLANNO"));
    LANNO = new QLineEdit(this);
    LANNO->setObjectName(QStringLiteral("LANNO"));
    LANNO->setMaxLength(4);
    kit::AcceptDigits(LANNO);
    CELENCO = new QListWidget(this);
    CELENCO->setObjectName(QStringLiteral("CELENCO"));
    BTUTTI = kit::MakeButton(this, "BTUTTI", "Tutti");
    BNESSUNO = kit::MakeButton(this, "BNESSUNO", "Nessuno");
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    for (QLineEdit* field : {DATFLU, NUMFLU, LANNO})
        kit::MoveFocusOnEnter(field);
    EnterLeavesCheckList(CELENCO, BCONF); // Space ticks a record, Enter moves on
    // QDialog makes its push buttons auto-default, and Enter in a field would then press one of
    // them. Here Enter has to move the focus on instead.
    for (QPushButton* button : {BTUTTI, BNESSUNO, BCONF, BABBANDONA}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* flow = new QHBoxLayout;
    flow->addWidget(new QLabel(QString::fromUtf8("Data e numero del  Flusso già inviato e acquisito dal Servizio Telematico Doganale"), this));
    flow->addWidget(DATFLU);
    flow->addWidget(new QLabel(QString::fromUtf8("N°"), this));
    flow->addWidget(NUMFLU);
    flow->addStretch();
    auto* year = new QHBoxLayout;
    year->addWidget(LLANNO);
    year->addWidget(LANNO);
    year->addStretch();
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(BTUTTI);
    ticks->addWidget(BNESSUNO);
    ticks->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);
    auto* warning = new QLabel(QStringLiteral("ATTENZIONE, prima di confermare accertarsi che la comunicazione sia stata acquisita dal S.T.D."), this);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(flow);
    layout->addLayout(year);
    layout->addWidget(CELENCO, 1);
    layout->addLayout(ticks);
    layout->addWidget(warning);
    layout->addLayout(buttons);

    QWidget* order[] = {DATFLU, NUMFLU, LANNO, CELENCO, BTUTTI, BNESSUNO, BCONF, BABBANDONA};
    // Links each widget to the next: eight widgets give seven pairs, and the loop ends before
    // reading past the last one.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QLineEdit* field : {DATFLU, NUMFLU, LANNO})
        untouched_->watch(field);

    exits_ = new kit::FieldExits(this);
    exits_->on(LANNO, [this](QWidget*) { LANNOExit(); });
    exits_->on(DATFLU, [this](QWidget*) { DATFLUExit(); });
    exits_->on(NUMFLU, [this](QWidget*) { NUMFLUExit(); });
    connect(BTUTTI, &QPushButton::clicked, this, &TFSEGNA_INVIATO::BTUTTIClick);
    connect(BNESSUNO, &QPushButton::clicked, this, &TFSEGNA_INVIATO::BNESSUNOClick);
    connect(BCONF, &QPushButton::clicked, this, &TFSEGNA_INVIATO::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFSEGNA_INVIATO::BABBANDONAClick);
}

TFSEGNA_INVIATO::~TFSEGNA_INVIATO() = default;

void TFSEGNA_INVIATO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Starting over then would wipe what the user has typed and ticked.
    if (!event->spontaneous())
        FormShow();
}

void TFSEGNA_INVIATO::FormShow()
{
    // Resetting the fields moves the focus, which must not run the exit checks on half-filled
    // values.
    exits_->suspend(true);
    untouched_->set();
    // Forgets the year of an earlier showing; ListPendingRecords sets it again when it builds the
    // list.
    listYear_.clear();
    // Worked out afresh at each showing: opened on 15 January it is true, on 1 February false.
    januaryFallback_ = store::DateFromDayNumber(ctx_.today()).month() == 1;
    CELENCO->clear();
    DATFLU->setText(store::FormatItalianDate(ctx_.today()));
    NUMFLU->clear();
    LANNO->setText(ctx_.WorkingYear);
    // Empties the flow list file before the pending records are listed. A failure is reported, but
    // the screen still opens.
    try {
        store::MovementFile(FlowListPath(ctx_)).writeAll({});
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    buildList();
    DATFLU->setFocus();
    exits_->suspend(false);
}

// Opening, leaving LANNO and confirming with a different year all list through this call, so the
// rows shown and listYear_ change together.
void TFSEGNA_INVIATO::buildList()
{
    ListPendingRecords(ctx_, CELENCO, LANNO, listYear_, januaryFallback_);
}

void TFSEGNA_INVIATO::LANNOExit()
{
    // Until something has been typed, the field can be left without a check or a new listing.
    if (untouched_->isSet())
        return;
    ctx_.WorkingYear = LANNO->text().trimmed();
    if (!IsFlowListYear(ctx_.WorkingYear)) {
        LANNO->setFocus();
        return;
    }
    buildList();
}

void TFSEGNA_INVIATO::DATFLUExit()
{
    if (untouched_->isSet())
        return;
    const std::optional<double> date = store::ParseItalianDate(kit::DateFieldText(DATFLU));
    if (!date) {
        DATFLU->setFocus();
        return;
    }
    ctx_.MovEdit.FlowDate = *date;
    // A flow number belongs to its day, so leaving the date drops the number on the screen, even
    // one typed by hand. If the next number is 4 the field gets 4; if it is 100 the field stays
    // empty.
    NUMFLU->clear();
    try {
        const int next = NextFlowNumber(ctx_, *date);
        // A day that already has 99 flows proposes nothing: the number must then be typed.
        if (IsFlowNumber(next))
            NUMFLU->setText(QString::number(next));
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
}

void TFSEGNA_INVIATO::NUMFLUExit()
{
    if (untouched_->isSet())
        return;
    // Only the range is checked here: 0 or 100 brings the focus back, while 7 passes without
    // asking whether that day already has a flow 7.
    if (!IsFlowNumber(store::ParseIntLoose(NUMFLU->text())))
        NUMFLU->setFocus();
}

void TFSEGNA_INVIATO::BTUTTIClick()
{
    TickAll(CELENCO, true);
}

void TFSEGNA_INVIATO::BNESSUNOClick()
{
    TickAll(CELENCO, false);
}

void TFSEGNA_INVIATO::BCONFClick()
{
    // The exit checks stay off for the whole confirmation, so the user gets one message and not a
    // field check on top of it. Every return below that keeps the screen open must switch them on
    // again; after accept() the next FormShow does it.
    exits_->suspend(true);
    const auto refuse = [this](const QString& message, QWidget* field) {
        ctx_.prompt().showMessage(message);
        // The focus moves before the checks are switched on again, so that this move does not set
        // one off.
        field->setFocus();
        exits_->suspend(false);
    };
    const QString year = LANNO->text().trimmed();
    if (!IsFlowListYear(year))
        return refuse(kCheckYear, LANNO);
    const std::optional<double> date = store::ParseItalianDate(kit::DateFieldText(DATFLU));
    if (!date)
        return refuse(kCheckDate, DATFLU);
    const int number = store::ParseIntLoose(NUMFLU->text());
    if (!IsFlowNumber(number))
        return refuse(kCheckNumber, NUMFLU);
    const std::vector<int> ticked = TickedRows(CELENCO);
    if (ticked.empty())
        return refuse(kNothingTickedMessage, CELENCO);
    // With the 2023 list on the screen and 2024 typed, row 3 would mark an unrelated record of
    // 2024. Nothing is marked in this pass: the user looks at the new list and confirms again.
    if (year != listYear_) {
        // The ticks shown belong to another year's list: list the year typed first.
        buildList();
        CELENCO->setFocus();
        exits_->suspend(false);
        return;
    }
    if (untouched_->isSet()) {
        exits_->suspend(false);
        return;
    }
    // The flag goes up before the marking, so another confirmation of the same entry stops at the
    // test above. A failure lowers it again, and the same values can then be retried.
    untouched_->set();
    try {
        MarkRecordsAsSent(ctx_, listYear_, {*date, number}, ticked);
    } catch (const store::IoError& error) {
        untouched_->clear();
        ctx_.prompt().showMessage(error.text());
        exits_->suspend(false);
        return;
    }
    accept();
}

void TFSEGNA_INVIATO::BABBANDONAClick()
{
    reject();
}

} // namespace customs
