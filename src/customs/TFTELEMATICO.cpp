/*
 * Waits for the signed copy of a flow, then sends it where the user chooses. FormShow starts the
 * wait with the choices hidden; fileFound ends that phase and reveals them; BCONFClick then runs
 * the chosen route: test, production or the customs web site. An accepted test can go straight on
 * to production within the same click. The flags found_ and sentToProduction_ hold the state
 * between clicks and are reset at each showing, while done() stops the wait however the dialog is
 * closed.
 */
#include "customs/TFTELEMATICO.h"

#include "customs/FlowFile.h"
#include "customs/FlowTransmission.h"
#include "kit/EntryKit.h"
#include "kit/SafeOpen.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace customs {

namespace {

// The parent matters: Qt makes radio buttons exclusive among those with the same parent, so the
// three choices must all be created inside GAMBIENTE.
QRadioButton* choice(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QRadioButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

TFTELEMATICO::TFTELEMATICO(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FTELEMATICO"));
    setWindowTitle(QStringLiteral("SERVIZIO TELEMATICO DOGANALE - TRASMISSIONE FILE"));
    resize(820, 560);
    wait_ = new SignedFileWait(this);

    LFIRMATO = new QLabel(QStringLiteral("File Firmato da Inviare: "), this);
    LFIRMATO->setObjectName(QStringLiteral("LFIRMATO"));
    LNOMEFLUSSO = new QLabel(this);
    LNOMEFLUSSO->setObjectName(QStringLiteral("LNOMEFLUSSO"));
    LATTESA = new QLabel(QStringLiteral("Attesa del file firmato: "), this);
    LATTESA->setObjectName(QStringLiteral("LATTESA"));
    LPROGRESSO = new QLabel(this);
    LPROGRESSO->setObjectName(QStringLiteral("LPROGRESSO"));
    BFIRMA = kit::MakeButton(this, "BFIRMA", "Riavvia il software della firma digitale");
    GAMBIENTE = new QGroupBox(this);
    GAMBIENTE->setObjectName(QStringLiteral("GAMBIENTE"));
    // Lets the frame itself hold the focus, so BCONFClick can point at the missing choice without
    // landing on one of the buttons.
    GAMBIENTE->setFocusPolicy(Qt::StrongFocus);
    RPROVA = choice(GAMBIENTE, "RPROVA", "Invia nell'ambiente di PROVA ");
    RREALE = choice(GAMBIENTE, "RREALE", "Invia nell'ambiente REALE");
    RSITO = choice(GAMBIENTE, "RSITO", "Vai al SITO delle DOGANE per l'invio manuale");
    auto* choices = new QVBoxLayout(GAMBIENTE);
    for (QRadioButton* button : {RPROVA, RREALE, RSITO})
        choices->addWidget(button);
    RICHED = new QPlainTextEdit(this);
    RICHED->setObjectName(QStringLiteral("RICHED"));
    RICHED->setReadOnly(true);
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BSTAMPA = kit::MakeButton(this, "BSTAMPA", "Stampa");
    BPSW = kit::MakeButton(this, "BPSW", "Cambio Password");
    BEDI = kit::MakeButton(this, "BEDI", "Interroga E.D.I.");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    // Without this, Enter could press a button of the dialog, and a flow must not leave on a stray
    // key.
    for (QPushButton* button : {BFIRMA, BCONF, BSTAMPA, BPSW, BEDI, BABBANDONA}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* signedFile = new QHBoxLayout;
    signedFile->addWidget(LFIRMATO);
    signedFile->addWidget(LNOMEFLUSSO, 1);
    auto* waiting = new QHBoxLayout;
    waiting->addWidget(LATTESA);
    waiting->addWidget(LPROGRESSO, 1);
    waiting->addWidget(BFIRMA);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BSTAMPA);
    buttons->addWidget(BPSW);
    buttons->addWidget(BEDI);
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(signedFile);
    layout->addLayout(waiting);
    layout->addWidget(GAMBIENTE);
    layout->addWidget(RICHED, 1);
    layout->addLayout(buttons);

    connect(BFIRMA, &QPushButton::clicked, this, &TFTELEMATICO::BFIRMAClick);
    connect(BCONF, &QPushButton::clicked, this, &TFTELEMATICO::BCONFClick);
    connect(BSTAMPA, &QPushButton::clicked, this, &TFTELEMATICO::BSTAMPAClick);
    connect(BEDI, &QPushButton::clicked, this, &TFTELEMATICO::BEDIClick);
    connect(BPSW, &QPushButton::clicked, this, &TFTELEMATICO::BPSWClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFTELEMATICO::BABBANDONAClick);
}

TFTELEMATICO::~TFTELEMATICO() = default;

void TFTELEMATICO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show asked for by the program starts over. Restoring a minimised window must not
    // restart the wait or forget that the flow was sent.
    if (!event->spontaneous())
        FormShow();
}

void TFTELEMATICO::untickChoices()
{
    for (QRadioButton* button : {RPROVA, RREALE, RSITO}) {
        // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
        // lifted for a moment. Without this the choice of the last showing would stay ticked.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

void TFTELEMATICO::FormShow()
{
    LNOMEFLUSSO->setText(ctx_.FlowName);
    untickChoices();
    RICHED->clear();
    RICHED->setFocus();
    GAMBIENTE->hide();
    LFIRMATO->hide();
    LNOMEFLUSSO->hide();
    BFIRMA->show();
    LATTESA->show();
    LPROGRESSO->show();
    found_ = false;
    sentToProduction_ = false;
    // Taken now because the working year can change while the screen is open, and the stamp must
    // go to the register the flow came from.
    stampYear_ = ctx_.WorkingYear;
    const QString looked = store::PathText(ctx_.SignedFlowPath);
    // Both callbacks run after FormShow has returned, so the path text is captured by value. The
    // progress shows that path and the round, ending in " - 3" on round 3. The wait is a child of
    // the dialog and does not outlive it.
    wait_->start(
        ctx_.SignedFlowPath, [this, looked](int round) { LPROGRESSO->setText(looked + QStringLiteral(" - ") + QString::number(round)); },
        [this] { fileFound(); });
}

bool TFTELEMATICO::waiting() const
{
    return wait_->running();
}

// Swaps the waiting widgets for the sending ones. Nothing is sent here: the user still has to
// choose and confirm.
void TFTELEMATICO::fileFound()
{
    found_ = true;
    LFIRMATO->show();
    LNOMEFLUSSO->show();
    GAMBIENTE->show();
    LATTESA->hide();
    LPROGRESSO->hide();
    BFIRMA->hide();
}

void TFTELEMATICO::BFIRMAClick()
{
    const QString program = ctx_.ApplCfg.ST1250[0].toQString().trimmed();
    // With no program configured the button does nothing. The wait for the signed file carries on
    // whether or not the program starts.
    if (!program.isEmpty() && kit::StartProgramFile(ctx_, program) != kit::ProgramStart::Started)
        ctx_.prompt().showMessage(QStringLiteral("Impossibile avviare il programma di firma: ") + program);
}

void TFTELEMATICO::BCONFClick()
{
    bool ready = true;
    // A flow sent to production blocks every choice, the test one included, until the screen is
    // shown again.
    if (sentToProduction_) {
        ctx_.prompt().showMessage(QString::fromUtf8("Flusso già inviato !"));
        RICHED->setFocus();
        ready = false;
    }
    // The choice is asked for only once the file is there, since GAMBIENTE is hidden until then
    // and could not be answered.
    if (!found_) {
        ctx_.prompt().showMessage(QString::fromUtf8("Il flusso non è stato firmato !"));
        RICHED->setFocus();
        ready = false;
    } else if (!RPROVA->isChecked() && !RREALE->isChecked() && !RSITO->isChecked()) {
        ctx_.prompt().showMessage(QStringLiteral("Non è stato selezionato l'ambiente per l'invio"));
        GAMBIENTE->setFocus();
        ready = false;
    }
    if (!ready)
        return;

    RICHED->clear();
    try {
        // Stamping comes before opening the site: if it fails, the exception skips the page and
        // the user is not sent to upload a flow whose records are still unstamped.
        if (RSITO->isChecked()) {
            // Sent by hand on the customs site: the records count as sent from now on.
            if (ctx_.FlowWritten == u"C")
                StampFlowRecords(ctx_, stampYear_);
            kit::OpenWebAddress(ctx_, ctx_.WebCfg.ST1250[3].toQString().trimmed());
        }
        // The order of these two tests matters. When the user accepts the offer at the end of
        // sendToTest, RREALE becomes ticked and the next test sends to production in this same
        // click.
        if (RPROVA->isChecked())
            sendToTest();
        if (RREALE->isChecked())
            sendToProduction();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    RICHED->setFocus();
}

void TFTELEMATICO::sendToTest()
{
    FlowSendResult result;
    {
        // The inner block ends the busy cursor before any message is shown. No stamp year is
        // passed, because a test must not mark records as sent.
        kit::WaitCursor busy;
        result = SendFlow(ctx_, false, std::nullopt, outcomePause);
    }
    if (!result.sent)
        return;
    RICHED->setPlainText(result.details);
    if (!result.unfinished.isEmpty()) {
        // A flow of the test environment may be sent there again: nothing to finish elsewhere.
        ctx_.prompt().showMessage(result.unfinished);
        return;
    }
    // A negative outcome ends here, so production is offered only for a flow the test environment
    // did not turn down.
    if (IsNegativeOutcome(result.outcome)) {
        ctx_.prompt().showMessage(QStringLiteral("Il file contiene errori."));
        return;
    }
    if (ctx_.prompt().askNoOk(QString::fromUtf8("Il file è stato accettato nell'ambiente di prova!  PREMI \"OK\" PER "
                                                "INVIARLO NELL'AMBIENTE REALE")))
        RREALE->setChecked(true);
}

void TFTELEMATICO::sendToProduction()
{
    // The year goes along only under the same FlowWritten condition as in BCONFClick; otherwise
    // nothing is to be stamped. The explicit optional is needed because QString and nullopt have
    // no common type.
    const std::optional<QString> stampYear = ctx_.FlowWritten == u"C" ? std::optional<QString>(stampYear_) : std::nullopt;
    FlowSendResult result;
    {
        kit::WaitCursor busy;
        result = SendFlow(ctx_, true, stampYear, outcomePause);
    }
    // Once the service took the flow it is never put again, even when its outcome or its stamping
    // failed afterwards.
    sentToProduction_ = result.sent;
    if (result.sent)
        RICHED->setPlainText(result.details);
    // The flow has been delivered but a later step failed. The message names the flow so that the
    // user finishes that step and does not send it again.
    if (!result.unfinished.isEmpty())
        ctx_.prompt().showMessage(DeliveredButUnfinishedMessage(ctx_.FlowName, result.unfinished));
}

void TFTELEMATICO::BSTAMPAClick()
{
    // The text is passed as a function, so it is read when PrintFlowText asks for it.
    PrintFlowText(ctx_, ctx_.FlowName, [this] { return RICHED->toPlainText(); });
}

void TFTELEMATICO::BEDIClick()
{
    // The page follows the endpoint set in the context, not the radio button ticked. Entry 3 is
    // also the one opened for sending by hand.
    const int page = ctx_.UseProductionEndpoint ? 3 : 5;
    kit::OpenWebAddress(ctx_, ctx_.WebCfg.ST1250[page].toQString().trimmed());
}

void TFTELEMATICO::BPSWClick()
{
    ctx_.screens().show(QStringLiteral("TFCAMBIAPSW"));
}

void TFTELEMATICO::BABBANDONAClick()
{
    reject();
}

// Accepting, rejecting and closing the window all come through here in QDialog, which makes it the
// one place to stop the wait.
void TFTELEMATICO::done(int result)
{
    // Leaving ends the wait: nothing is sent once the screen has gone.
    wait_->stop();
    QDialog::done(result);
}

} // namespace customs
