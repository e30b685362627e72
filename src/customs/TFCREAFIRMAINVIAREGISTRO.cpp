/*
 * Prepares a flow for an outside signing program and hands over to it, instead of signing and
 * sending by itself. FormShow proposes date, number and list; BCONFClick checks them, writes the
 * flow file into the to-sign folder and then either starts the signing program and the follow-up
 * screen or, with signing unticked, marks the records as sent at once. The signing settings are
 * read by position: 0 is the program, 1 the to-sign folder, 2 the folder of signed copies. The
 * follow-up screen is shown after the flow's name, paths, date and number have been put into the
 * context.
 */
#include "customs/TFCREAFIRMAINVIAREGISTRO.h"

#include "customs/CheckList.h"
#include "customs/FlowFile.h"
#include "customs/FlowMaintenance.h"
#include "customs/SigningAdapter.h"
#include "kit/EntryKit.h"
#include "kit/Preconditions.h"
#include "kit/SafeOpen.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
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

// A folder of the signing settings; the file name goes below it.
std::filesystem::path SettingFolder(const store::ConfigRecord& settings, int index)
{
    // Trimmed, because a blank around the stored text would become part of the path.
    return store::PathFromText(settings.ST1250[index].toQString().trimmed());
}

// The signed copy of an earlier flow would be lost to a mistyped number: it goes only when the
// user says so, and Enter alone keeps it.
QString ReplaceSignedCopyQuestion()
{
    return QStringLiteral("IL FILE E' GIA' PRESENTE NELLA CARTELLA \"FIRMATI\": VERRA' SOSTITUITO\r\rSOSTITUIRE IL FILE FIRMATO?");
}

} // namespace

TFCREAFIRMAINVIAREGISTRO::TFCREAFIRMAINVIAREGISTRO(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FCREAFIRMAINVIAREGISTRO"));
    setWindowTitle(QStringLiteral("Crea il flusso - Firma - Invia nell'Ambiente Telematico della Dogana"));
    resize(900, 600);

    LANNO = new QLineEdit(this);
    LANNO->setObjectName(QStringLiteral("LANNO"));
    LANNO->setMaxLength(4);
    kit::AcceptDigits(LANNO);
    DATFLU = new QLineEdit(this);
    DATFLU->setObjectName(QStringLiteral("DATFLU"));
    kit::MakeDateField(DATFLU);
    NUMFLU = new QLineEdit(this);
    NUMFLU->setObjectName(QStringLiteral("NUMFLU"));
    NUMFLU->setMaxLength(2);
    NUMFLU->setToolTip(QStringLiteral("indicare un valore compreso tra 1 e 99"));
    // Unlike a number worked out for display only, this one is a proposal the user may overwrite;
    // BCONFClick checks it, as the field has no exit handler of its own.
    kit::AcceptDigits(NUMFLU, true);
    CELENCO = new QListWidget(this);
    CELENCO->setObjectName(QStringLiteral("CELENCO"));
    BTUTTI = kit::MakeButton(this, "BTUTTI", "Tutti");
    BNESSUNO = kit::MakeButton(this, "BNESSUNO", "Nessuno");
    CFIRMA = new QCheckBox(QStringLiteral("Esegue Firma e Verifica "), this);
    kit::MoveFocusOnEnter(CFIRMA);
    CFIRMA->setObjectName(QStringLiteral("CFIRMA"));
    LFLUSSO = new QLabel(this);
    LFLUSSO->setObjectName(QStringLiteral("LFLUSSO"));
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    for (QLineEdit* field : {LANNO, DATFLU, NUMFLU})
        kit::MoveFocusOnEnter(field);
    EnterLeavesCheckList(CELENCO, CFIRMA); // Space ticks a record, Enter moves on
    for (QPushButton* button : {BTUTTI, BNESSUNO, BCONF, BABBANDONA}) {
        // QDialog would let Enter in a field press an auto-default button; here Enter only moves
        // on to the next field.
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
    ticks->addWidget(CFIRMA);
    auto* folder = new QHBoxLayout;
    folder->addWidget(new QLabel(QString::fromUtf8("Il FLUSSO sarà generato nella cartella:  "), this));
    folder->addWidget(LFLUSSO, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(CELENCO, 1);
    layout->addLayout(ticks);
    layout->addLayout(folder);
    layout->addLayout(buttons);

    // Begins with the date, which gets the focus on opening, and passes the number before the year
    // that stands at the top.
    QWidget* order[] = {DATFLU, NUMFLU, LANNO, CELENCO, BTUTTI, BNESSUNO, CFIRMA, BCONF, BABBANDONA};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    exits_ = new kit::FieldExits(this);
    exits_->on(LANNO, [this](QWidget*) { LANNOExit(); });
    exits_->on(DATFLU, [this](QWidget*) { DATFLUExit(); });
    connect(BTUTTI, &QPushButton::clicked, this, &TFCREAFIRMAINVIAREGISTRO::BTUTTIClick);
    connect(BNESSUNO, &QPushButton::clicked, this, &TFCREAFIRMAINVIAREGISTRO::BNESSUNOClick);
    connect(BCONF, &QPushButton::clicked, this, &TFCREAFIRMAINVIAREGISTRO::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFCREAFIRMAINVIAREGISTRO::BABBANDONAClick);
}

TFCREAFIRMAINVIAREGISTRO::~TFCREAFIRMAINVIAREGISTRO() = default;

void TFCREAFIRMAINVIAREGISTRO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system, such as a restore after minimizing, keep the
    // entries; only an opening by the program resets them.
    if (!event->spontaneous())
        FormShow();
}

// Resets the screen for a new flow, or has it close again when the signing folders are not set.
// The context's date is set along with the field, so both start from today.
void TFCREAFIRMAINVIAREGISTRO::FormShow()
{
    kit::SuspendedExits suspended(exits_);
    if (!kit::HasSigningFolders(ctx_.ApplCfg)) {
        // The flow file would go nowhere the signing program looks, and the signed copy be waited
        // for in vain. The precondition check does not ask for the folders when integrated signing
        // is chosen, yet this screen also serves it when the signing module is missing.
        ctx_.prompt().showMessage(kit::kSigningFoldersMissing);
        // Closed as soon as it has opened: rejecting from within the showing would leave the
        // dialog's own loop waiting.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        // The fields are left unfilled, since the queued reject closes the dialog as soon as the
        // event loop runs again.
        return;
    }
    listYear_.clear();
    // True only in January, so 15 January gives true and 1 February false; passed on with each
    // listing.
    januaryFallback_ = store::DateFromDayNumber(ctx_.today()).month() == 1;
    CELENCO->clear();
    CFIRMA->setChecked(true);
    try {
        // Clears the list's work file of rows from an earlier use. An error is shown but does not
        // keep the screen from opening.
        store::MovementFile(FlowListPath(ctx_)).writeAll({});
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    // Shows the same setting from which BCONFClick builds the flow's path, so the user sees where
    // the file will go.
    LFLUSSO->setText(ctx_.ApplCfg.ST1250[1].toQString().trimmed());
    DATFLU->setText(store::FormatItalianDate(ctx_.today()));
    ctx_.MovEdit.FlowDate = ctx_.today();
    proposeNumber(ctx_.today());
    // Filled before loadList, which hands this field to the listing.
    LANNO->setText(ctx_.WorkingYear);
    loadList();
    DATFLU->setFocus();
}

void TFCREAFIRMAINVIAREGISTRO::loadList()
{
    ListPendingRecords(ctx_, CELENCO, LANNO, listYear_, januaryFallback_);
}

// Replaces whatever number is shown with the next one for the date. On a read error the field
// stays empty for the user to fill in.
void TFCREAFIRMAINVIAREGISTRO::proposeNumber(double date)
{
    NUMFLU->clear();
    try {
        NUMFLU->setText(QString::number(NextFlowNumber(ctx_, date)));
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
}

// Checks the year each time the field is left, with no exception for an untouched screen, and
// lists again only when it is accepted.
void TFCREAFIRMAINVIAREGISTRO::LANNOExit()
{
    ctx_.WorkingYear = LANNO->text().trimmed();
    if (!IsFlowListYear(ctx_.WorkingYear)) {
        LANNO->setFocus();
        return;
    }
    loadList();
}

void TFCREAFIRMAINVIAREGISTRO::DATFLUExit()
{
    const std::optional<double> date = store::ParseItalianDate(kit::DateFieldText(DATFLU));
    if (!date) {
        DATFLU->setFocus();
        return;
    }
    ctx_.MovEdit.FlowDate = *date;
    // A number typed earlier is overwritten here, because the proposal depends on the date; in the
    // tab order the date therefore comes before the number.
    proposeNumber(*date);
}

void TFCREAFIRMAINVIAREGISTRO::BTUTTIClick()
{
    TickAll(CELENCO, true);
}

void TFCREAFIRMAINVIAREGISTRO::BNESSUNOClick()
{
    TickAll(CELENCO, false);
}

// Checks everything first, then clears away an old signed copy, writes the file and only then
// turns to signing or marking. A failed check returns with the dialog open, in most cases with the
// focus on the field to correct.
void TFCREAFIRMAINVIAREGISTRO::BCONFClick()
{
    kit::SuspendedExits suspended(exits_);
    const std::vector<int> ticked = TickedRows(CELENCO);
    if (ticked.empty()) {
        ctx_.prompt().showMessage(kNothingTickedMessage);
        CELENCO->setFocus();
        return;
    }
    // With a list built for 2023 and 2024 typed in the field, the ticked row numbers would point
    // into the wrong register, so the confirmation stops here.
    if (listYear_.isEmpty() || LANNO->text().trimmed() != listYear_) {
        // The ticks shown belong to another year's list (or to none): the year typed is listed first.
        LANNO->setFocus();
        return;
    }
    // Stands in the context until a proper name is found, so that a confirmation refused below
    // does not leave the previous flow's name behind.
    ctx_.FlowName = QStringLiteral("ERRORE");
    const int number = store::ParseIntLoose(NUMFLU->text());
    if (number <= 0) {
        NUMFLU->setFocus();
        return;
    }
    const std::optional<double> date = store::ParseItalianDate(kit::DateFieldText(DATFLU));
    if (!date) {
        DATFLU->setFocus();
        return;
    }
    const FlowStamp stamp{*date, number};
    QString name;
    try {
        // Building the name can fail too; it goes into a local first, and the context takes it
        // over only once it is complete.
        name = FlowName(ctx_, stamp.date, stamp.number);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        NUMFLU->setFocus();
        return;
    }
    ctx_.MovEdit.FlowNumber = number;
    ctx_.MovEdit.FlowDate = *date;
    ctx_.FlowName = name;
    // Both paths come from the same name: the flow below setting 1, its signed copy below setting
    // 2. The follow-up thus looks for exactly the copy that belongs to this flow.
    ctx_.FlowPath = SettingFolder(ctx_.ApplCfg, 1) / store::PathFromText(name);
    ctx_.SignedFlowPath = SignedCopyPath(SettingFolder(ctx_.ApplCfg, 2) / store::PathFromText(name));
    // Equal to the year in the field after the check above; the context may still hold another
    // one.
    ctx_.WorkingYear = listYear_;

    QFile oldSigned(store::PathText(ctx_.SignedFlowPath));
    // Dealt with before anything is written: an old signed copy of the same name could otherwise
    // be taken for the signature of the new flow.
    if (oldSigned.exists()) {
        if (!ctx_.prompt().askYesNoDefaultNo(ReplaceSignedCopyQuestion())) {
            // Back to the number, since a different one gives the flow another name and spares the
            // existing copy.
            NUMFLU->setFocus();
            return;
        }
        if (!oldSigned.remove()) {
            ctx_.prompt().showMessage(QStringLiteral("Errore di cancellazione del file %1: %2")
                                          .arg(store::PathText(ctx_.SignedFlowPath), oldSigned.errorString()));
            // Nothing has been written yet, so the records and the to-sign folder are as they
            // were.
            return;
        }
    }

    try {
        kit::WaitCursor busy;
        // Written before the records are marked: if this throws, the marking is skipped and the
        // records stay pending.
        WriteFlowFile(ctx_, ctx_.FlowPath, stamp, ticked);
        // Without signing no outcome is awaited: the records count as sent from now on.
        if (!CFIRMA->isChecked())
            MarkRecordsAsSent(ctx_, listYear_, stamp, ticked);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }

    if (CFIRMA->isChecked()) {
        // An empty setting means there is no program to start from here; the follow-up screen
        // opens directly. Otherwise it opens only if the program has started.
        const QString program = ctx_.ApplCfg.ST1250[0].toQString().trimmed();
        if (program.isEmpty()) {
            ctx_.screens().show(QStringLiteral("TFTELEMATICO"));
        } else if (kit::StartProgramFile(ctx_, program) == kit::ProgramStart::Started) {
            ctx_.screens().show(QStringLiteral("TFTELEMATICO"));
        } else {
            // The flow file waits in the to-sign folder; the user learns why nothing else happens.
            ctx_.prompt().showMessage(QStringLiteral("Impossibile avviare il programma di firma: ") + program);
        }
    }
    // Reached even when the signing program could not be started, because the flow file has been
    // written by then and the work of this screen is done.
    accept();
}

void TFCREAFIRMAINVIAREGISTRO::BABBANDONAClick()
{
    reject();
}

} // namespace customs
