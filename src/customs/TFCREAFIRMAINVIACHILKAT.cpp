/*
 * Takes a flow from the choice of records to the customs service's answer within one dialog.
 * BCONFClick checks the entries, writes the flow file, signs it and starts a wait; when the signed
 * copy appears, signedFileFound sends it and shows the outcome. Name, paths, date and number
 * travel between these steps in the context, while listYear_ keeps the register the rows came
 * from. After the file is written the inputs stay locked until FormShow resets the screen, and
 * leaving the dialog in any of the usual ways goes through done, which stops the wait.
 */
#include "customs/TFCREAFIRMAINVIACHILKAT.h"

#include "customs/CheckList.h"
#include "customs/FlowFile.h"
#include "customs/FlowTransmission.h"
#include "customs/SigningAdapter.h"
#include "kit/EntryKit.h"
#include "kit/SafeOpen.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace customs {

namespace {

// Used both to insert the heading and to look for it, so the two cannot drift apart.
const QString kSentHeading = QStringLiteral("FLUSSO INVIATO: ");

} // namespace

TFCREAFIRMAINVIACHILKAT::TFCREAFIRMAINVIACHILKAT(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FCREAFIRMAINVIACHILKAT"));
    setWindowTitle(QStringLiteral("Crea il flusso - Firma - Invia nell'Ambiente Telematico della Dogana"));
    resize(900, 640);
    untouched_ = new kit::UntouchedFlag(this);
    wait_ = new SignedFileWait(this);

    LANNO = new QLineEdit(this);
    LANNO->setObjectName(QStringLiteral("LANNO"));
    LANNO->setMaxLength(4);
    kit::AcceptDigits(LANNO);
    DATFLU = new QLineEdit(this);
    DATFLU->setObjectName(QStringLiteral("DATFLU"));
    kit::MakeDateField(DATFLU);
    NUMFLU = new QLineEdit(this);
    NUMFLU->setObjectName(QStringLiteral("NUMFLU"));
    // The number is worked out by recomputeNumber from the archive and the date and is never
    // typed, so the field is neither watched for changes nor given an exit handler.
    NUMFLU->setReadOnly(true);
    NUMFLU->setMaxLength(2);
    NUMFLU->setToolTip(QStringLiteral("indicare un valore compreso tra 1 e 99"));
    CELENCO = new QListWidget(this);
    CELENCO->setObjectName(QStringLiteral("CELENCO"));
    BTUTTI = kit::MakeButton(this, "BTUTTI", "Tutti");
    BNESSUNO = kit::MakeButton(this, "BNESSUNO", "Nessuno");
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    RICHED = new QPlainTextEdit(this);
    RICHED->setObjectName(QStringLiteral("RICHED"));
    RICHED->setReadOnly(true);
    BSTAMPA = kit::MakeButton(this, "BSTAMPA", "Stampa");
    BEDI = kit::MakeButton(this, "BEDI", "Interroga E.D.I.");
    BPSW = kit::MakeButton(this, "BPSW", "Cambio Password del S.T.D.");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    for (QLineEdit* field : {LANNO, DATFLU, NUMFLU})
        kit::MoveFocusOnEnter(field);
    for (QPushButton* button : {BTUTTI, BNESSUNO, BCONF, BSTAMPA, BEDI, BPSW, BABBANDONA}) {
        // Keeps Enter in a field from pressing a button, which QDialog would do by default; a flow
        // must not go out through a stray Enter.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Movimenti nell'anno:"), this), 0, 0);
    form->addWidget(LANNO, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Data del  Flusso"), this), 1, 0);
    form->addWidget(DATFLU, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Numero del  Flusso"), this), 2, 0);
    form->addWidget(NUMFLU, 2, 1);
    form->setColumnStretch(2, 1);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(BTUTTI);
    ticks->addWidget(BNESSUNO);
    ticks->addStretch();
    auto* reply = new QHBoxLayout;
    reply->addWidget(BSTAMPA);
    reply->addWidget(BEDI);
    reply->addStretch();
    reply->addWidget(BPSW);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(CELENCO, 1);
    layout->addLayout(ticks);
    layout->addLayout(buttons);
    layout->addWidget(RICHED, 1);
    layout->addLayout(reply);

    // Starts with the date, where FormShow puts the focus, although the year stands above it on
    // the screen.
    QWidget* order[] = {DATFLU, NUMFLU, LANNO, CELENCO, BTUTTI, BNESSUNO, BCONF, RICHED, BSTAMPA, BEDI, BPSW, BABBANDONA};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QLineEdit* field : {LANNO, DATFLU})
        untouched_->watch(field);

    exits_ = new kit::FieldExits(this);
    exits_->on(LANNO, [this](QWidget*) { LANNOExit(); });
    exits_->on(DATFLU, [this](QWidget*) { DATFLUExit(); });
    EnterLeavesCheckList(CELENCO, BCONF); // Space ticks a record, Enter moves on
    connect(BTUTTI, &QPushButton::clicked, this, &TFCREAFIRMAINVIACHILKAT::BTUTTIClick);
    connect(BNESSUNO, &QPushButton::clicked, this, &TFCREAFIRMAINVIACHILKAT::BNESSUNOClick);
    connect(BCONF, &QPushButton::clicked, this, &TFCREAFIRMAINVIACHILKAT::BCONFClick);
    connect(BSTAMPA, &QPushButton::clicked, this, &TFCREAFIRMAINVIACHILKAT::BSTAMPAClick);
    connect(BEDI, &QPushButton::clicked, this, &TFCREAFIRMAINVIACHILKAT::BEDIClick);
    connect(BPSW, &QPushButton::clicked, this, &TFCREAFIRMAINVIACHILKAT::BPSWClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFCREAFIRMAINVIACHILKAT::BABBANDONAClick);
}

// Defined here because the header only forward-declares SigningAdapter, and the unique_ptr needs
// the complete type to delete it.
TFCREAFIRMAINVIACHILKAT::~TFCREAFIRMAINVIACHILKAT() = default;

void TFCREAFIRMAINVIACHILKAT::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show asked for by the program resets the screen; one from the window system, such as
    // a restore after minimizing, would otherwise unlock a flow already written.
    if (!event->spontaneous())
        FormShow();
}

void TFCREAFIRMAINVIACHILKAT::FormShow()
{
    // Held until the method ends, so that the focus changes made here do not run the year and date
    // checks.
    kit::SuspendedExits suspended(exits_);
    // A wait left over from an earlier flow must not send anything once the context below is given
    // a new date and number.
    wait_->stop();
    untouched_->set();
    listYear_.clear();
    // True only while today falls in January: 31 January gives true, 1 February false. It is
    // settled here once and handed to ListPendingRecords with each listing.
    januaryFallback_ = store::DateFromDayNumber(ctx_.today()).month() == 1;
    RICHED->hide();
    BEDI->hide();
    BSTAMPA->hide();
    RICHED->clear();
    // Undoes the locking done by BCONFClick once a flow file had been written.
    for (QWidget* control : std::initializer_list<QWidget*>{BCONF, LANNO, DATFLU, CELENCO, BTUTTI, BNESSUNO})
        control->setEnabled(true);
    CELENCO->clear();
    try {
        store::MovementFile(FlowListPath(ctx_)).writeAll({});
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    DATFLU->setText(store::FormatItalianDate(ctx_.today()));
    // Has to precede recomputeNumber, which reads the date from the context and not from the
    // field.
    ctx_.MovEdit.FlowDate = ctx_.today();
    recomputeNumber();
    LANNO->setText(ctx_.WorkingYear);
    loadList();
    DATFLU->setFocus();
}

bool TFCREAFIRMAINVIACHILKAT::waiting() const
{
    return wait_->running();
}

void TFCREAFIRMAINVIACHILKAT::loadList()
{
    ListPendingRecords(ctx_, CELENCO, LANNO, listYear_, januaryFallback_);
}

// Puts the next number for the context's date into the context and the field. On a read error the
// field stays empty and false is returned, at which BCONFClick stops.
bool TFCREAFIRMAINVIACHILKAT::recomputeNumber()
{
    NUMFLU->clear();
    try {
        // Flow numbers start at 1: an answer of 0 becomes 1, while 7 stays 7.
        ctx_.MovEdit.FlowNumber = std::max(1, NextFlowNumberInArchive(ctx_, ctx_.MovEdit.FlowDate));
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return false;
    }
    NUMFLU->setText(QString::number(ctx_.MovEdit.FlowNumber));
    return true;
}

void TFCREAFIRMAINVIACHILKAT::LANNOExit()
{
    ctx_.WorkingYear = LANNO->text().trimmed();
    // An untouched screen lets a bad year pass instead of holding the user in the field; the list
    // is loaded in either case.
    if (!untouched_->isSet() && !IsFlowListYear(ctx_.WorkingYear)) {
        LANNO->setFocus();
        return;
    }
    loadList();
}

void TFCREAFIRMAINVIACHILKAT::DATFLUExit()
{
    const std::optional<double> date = store::ParseItalianDate(kit::DateFieldText(DATFLU));
    if (!date && !untouched_->isSet()) {
        DATFLU->setFocus();
        return;
    }
    // Without a readable date on an untouched screen, the date already in the context stays and
    // the number is worked out for that one.
    if (date)
        ctx_.MovEdit.FlowDate = *date;
    recomputeNumber();
}

void TFCREAFIRMAINVIACHILKAT::BTUTTIClick()
{
    // Ticking counts as input, so from here on the year and date exits insist on valid values.
    untouched_->clear();
    TickAll(CELENCO, true);
}

void TFCREAFIRMAINVIACHILKAT::BNESSUNOClick()
{
    untouched_->clear();
    TickAll(CELENCO, false);
}

// Runs the whole chain up to the wait. Each refusal before the file is written leaves the inputs
// open for correction; after that only reopening the screen allows another flow.
void TFCREAFIRMAINVIACHILKAT::BCONFClick()
{
    // The method is public and can be called without the button; a disabled BCONF marks a flow
    // already under way or finished.
    if (!BCONF->isEnabled())
        return;
    kit::SuspendedExits suspended(exits_);
    // Returns nothing, which lets the checks below report and leave in one statement.
    const auto refuse = [this](const QString& message, QWidget* field) {
        field->setFocus();
        ctx_.prompt().showMessage(message);
    };

    // The flow's name and paths; nothing is written until all of them hold.
    const QString year = LANNO->text().trimmed();
    ctx_.WorkingYear = year;
    if (!IsFlowListYear(year))
        return refuse(QStringLiteral("Anno errato"), LANNO);
    // The list is brought into line with the year in the field before the ticks are read, since
    // those row numbers go into the flow file.
    loadList();
    const std::vector<int> ticked = TickedRows(CELENCO);
    if (ticked.empty())
        return refuse(QStringLiteral("Seleziona almeno un messaggio"), CELENCO);
    const std::optional<double> date = store::ParseItalianDate(kit::DateFieldText(DATFLU));
    if (!date)
        return refuse(QStringLiteral("Data errata"), DATFLU);
    ctx_.MovEdit.FlowDate = *date;
    // Worked out again at the last moment, because the archive may have gained a flow since the
    // number was shown.
    if (!recomputeNumber())
        return;
    // Date and number are frozen together, so that the file's name and its contents rest on the
    // same pair.
    const FlowStamp stamp{*date, ctx_.MovEdit.FlowNumber};
    try {
        ctx_.FlowName = FlowName(ctx_, stamp.date, stamp.number);
        // The signed copy's path is derived from the flow's own path, so FlowPath has to be set
        // first.
        ctx_.FlowPath = FlowArchiveFolder(ctx_, stamp.date) / store::PathFromText(ctx_.FlowName);
        ctx_.SignedFlowPath = SignedCopyPath(ctx_.FlowPath);
    } catch (const store::IoError& error) {
        return refuse(error.text(), DATFLU);
    }

    // Once the flow file is written the flow is fixed: the list, its year and the date stay as
    // they are until the screen is opened again, so that the stamps go to the records sent.
    BCONF->setEnabled(false);
    try {
        // Declared inside the try block, so it is gone before the handler runs and the error
        // message appears with the normal cursor.
        kit::WaitCursor busy;
        WriteFlowFile(ctx_, ctx_.FlowPath, stamp, ticked);
    } catch (const store::IoError& error) {
        // No flow came about, so the user may confirm again with the inputs still open.
        BCONF->setEnabled(true);
        ctx_.prompt().showMessage(error.text());
        return;
    }
    for (QWidget* control : std::initializer_list<QWidget*>{LANNO, DATFLU, CELENCO, BTUTTI, BNESSUNO})
        control->setEnabled(false);
    RICHED->show();
    BSTAMPA->show();
    BEDI->show();
    RICHED->clear();

    // One signer for the flow: a PIN refused by the card is not tried again on this flow.
    signer_ = std::make_unique<SigningAdapter>(ctx_);
    SigningResult signing;
    {
        kit::WaitCursor busy;
        signing = signer_->Sign(ctx_.FlowPath);
    }
    if (!signing.ok) {
        // No signed file will come: the wait does not start and nothing is sent.
        RICHED->setPlainText(signing.reason);
        ctx_.prompt().showMessage(signing.reason);
        RICHED->setFocus();
        return;
    }
    // Sending does not happen here: the callback takes over once the signed copy is found. It uses
    // this dialog, which is why done stops the wait.
    wait_->start(ctx_.SignedFlowPath, {}, [this] { signedFileFound(); });
    RICHED->setFocus();
}

// Second half of the confirmation, called by the wait. It relies on the names and paths BCONFClick
// left in the context and passes listYear_, because LANNO is no longer the measure of which
// register was listed.
void TFCREAFIRMAINVIACHILKAT::signedFileFound()
{
    RICHED->clear();
    FlowSendResult result;
    try {
        kit::WaitCursor busy;
        result = SendFlow(ctx_, true, listYear_, outcomePause);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    if (result.sent)
        RICHED->setPlainText(result.details);
    // Tested apart from sent: a flow may have been delivered while some work after the delivery is
    // still undone, and the user has to be told of that too.
    if (!result.unfinished.isEmpty())
        ctx_.prompt().showMessage(DeliveredButUnfinishedMessage(ctx_.FlowName, result.unfinished));
    RICHED->setFocus();
}

void TFCREAFIRMAINVIACHILKAT::BSTAMPAClick()
{
    // The text is handed over as a function that also puts the heading into RICHED, so screen and
    // print agree. It begins with four line breaks, then "FLUSSO INVIATO: ", the flow's name, " il
    // " and today's date, a blank line and the reply.
    PrintFlowText(ctx_, ctx_.FlowName, [this] {
        // The heading goes in once: a second print finds it already there.
        QString text = RICHED->toPlainText();
        if (!text.contains(kSentHeading)) {
            text = QStringLiteral("\n\n\n\n") + kSentHeading + ctx_.FlowName + QStringLiteral(" il ")
                 + store::FormatItalianDate(ctx_.today()) + QStringLiteral("\n\n") + text;
            RICHED->setPlainText(text);
        }
        return text;
    });
}

void TFCREAFIRMAINVIACHILKAT::BEDIClick()
{
    kit::OpenWebAddress(ctx_, ctx_.WebCfg.ST1250[3].toQString().trimmed());
}

void TFCREAFIRMAINVIACHILKAT::BPSWClick()
{
    ctx_.screens().show(QStringLiteral("TFCAMBIAPSW"));
}

void TFCREAFIRMAINVIACHILKAT::BABBANDONAClick()
{
    reject();
}

// QDialog leads accept, reject, Escape and the window's close button through here, so this one
// override covers them. The wait is stopped before the base class closes the dialog, as its
// callback would still act on it.
void TFCREAFIRMAINVIACHILKAT::done(int result)
{
    // Leaving ends a running wait: nothing is sent after the screen has gone.
    wait_->stop();
    QDialog::done(result);
}

} // namespace customs
