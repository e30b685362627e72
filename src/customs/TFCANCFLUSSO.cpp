/*
 * Undoes the sent state of a flow's records in a dialog driven by focus changes rather than by an
 * OK button. Leaving the year, date or number field checks it and rebuilds the list; entering the
 * confirmation field turns the user away while there is nothing to confirm, and leaving it with
 * the right word does the work and closes. The untouched flag, listYear_ and closing_ are shared
 * by these handlers and decide whether a focus change counts. FormShow and ECONFEnter suspend the
 * exits while they move the focus themselves, so that no handler takes it for the user's doing.
 */
#include "customs/TFCANCFLUSSO.h"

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

#include <QApplication>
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

const QString kConfirmation = QStringLiteral("SI");

QLabel* notice(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Takes the text as a year only within first to last, both ends included: with 2008 and 2060,
// "2007" gives no value. toInt yields 0 for text it cannot read, which falls below that range as
// well.
std::optional<int> YearIn(const QString& text, int first, int last)
{
    if (!store::IsValidYear(text))
        return std::nullopt;
    const int year = text.toInt();
    if (year < first || year > last)
        return std::nullopt;
    return year;
}

} // namespace

TFCANCFLUSSO::TFCANCFLUSSO(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FCANCFLUSSO"));
    setWindowTitle(QStringLiteral("RIATTIVA I RECORD ASSOCIATI AD UN FLUSSO"));
    resize(900, 560);
    untouched_ = new kit::UntouchedFlag(this);

    LLANNO = new QLabel(QStringLiteral("Movimenti nell'anno:"), this);
    LLANNO->setObjectName(QStringLiteral("LLANNO"));
    LANNO = new QLineEdit(this);
    LANNO->setObjectName(QStringLiteral("LANNO"));
    LANNO->setMaxLength(4);
    kit::AcceptDigits(LANNO);
    MDARI = new QLineEdit(this);
    MDARI->setObjectName(QStringLiteral("MDARI"));
    kit::MakeDateField(MDARI);
    INUCO = new QLineEdit(this);
    INUCO->setObjectName(QStringLiteral("INUCO"));
    INUCO->setMaxLength(4);
    kit::AcceptDigits(INUCO);
    CELENCO = new QListWidget(this);
    CELENCO->setObjectName(QStringLiteral("CELENCO"));
    BTUTTI = kit::MakeButton(this, "BTUTTI", "Tutti");
    BNESSUNO = kit::MakeButton(this, "BNESSUNO", "Nessuno");
    LECONF = new QLabel(QStringLiteral("DIGITA \"SI\" PER RIATTIVARE "), this);
    LECONF->setObjectName(QStringLiteral("LECONF"));
    ECONF = new QLineEdit(this);
    ECONF->setObjectName(QStringLiteral("ECONF"));
    ECONF->setMaxLength(2);
    kit::ForceCapitals(ECONF);
    // Three W's and 16 pixels to spare, so that the two capitals allowed always fit.
    ECONF->setFixedWidth(ECONF->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 16);
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    for (QLineEdit* field : {LANNO, MDARI, INUCO})
        kit::MoveFocusOnEnter(field);
    // Enter after "SI" leaves the confirmation for the year, which re-activates; Tab goes on to
    // "Abbandona", and going there re-activates nothing.
    kit::MoveFocusOnEnter(ECONF, LANNO);
    EnterLeavesCheckList(CELENCO, ECONF); // Space ticks a record, Enter moves on to the confirmation
    for (QPushButton* button : {BTUTTI, BNESSUNO, BABBANDONA}) {
        // In a QDialog, Enter in a field would otherwise press an auto-default button; here Enter
        // serves to move between the fields.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* fields = new QGridLayout;
    fields->addWidget(LLANNO, 0, 0);
    fields->addWidget(LANNO, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Data del flusso"), this), 1, 0);
    fields->addWidget(MDARI, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Numero del flusso"), this), 2, 0);
    fields->addWidget(INUCO, 2, 1);
    fields->setColumnStretch(2, 1);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(BTUTTI);
    ticks->addWidget(BNESSUNO);
    ticks->addStretch();
    auto* confirm = new QHBoxLayout;
    confirm->addWidget(LECONF);
    confirm->addWidget(ECONF);
    confirm->addStretch();
    confirm->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice(this, QStringLiteral("ATTENZIONE !!!  RIATTIVA SOLO SE IL RECORD NON E' STATO ACQUISITO DAL SISTEMA TELEMATICO ")));
    layout->addLayout(fields);
    layout->addWidget(CELENCO, 1);
    layout->addLayout(ticks);
    layout->addWidget(notice(this, QStringLiteral("RICORDA: IL SISTEMA TELEMATICO RIPORTA NEI DETTAGLI DEL FLUSSO INVIATO GLI ERRORI  RISCONTRATI: ")));
    layout->addWidget(notice(this, QStringLiteral("SE e SOLO SE LA NOTA INIZIA CON IL CARATTERE \"E\" ALLORA SIGNIFICA CHE IL DATO E' STATO SCARTATO .")));
    layout->addLayout(confirm);

    // The confirmation comes before "Abbandona", as on the screen.
    QWidget* order[] = {LANNO, MDARI, INUCO, CELENCO, BTUTTI, BNESSUNO, ECONF, BABBANDONA};
    // Links neighbours in pairs, eight widgets giving seven links; the bound on i + 1 keeps
    // order[i + 1] inside the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QLineEdit* field : {LANNO, MDARI, INUCO, ECONF})
        untouched_->watch(field);

    exits_ = new kit::FieldExits(this);
    exits_->on(LANNO, [this](QWidget*) { LANNOExit(); });
    exits_->on(MDARI, [this](QWidget*) { MDARIExit(); });
    exits_->on(INUCO, [this](QWidget*) { INUCOExit(); });
    exits_->on(ECONF, [this](QWidget* next) { ECONFExit(next); });
    // exits_ tells only of fields being left. Entry into ECONF is taken from the application-wide
    // signal, which is why focusMoved has to filter by window.
    connect(qApp, &QApplication::focusChanged, this, &TFCANCFLUSSO::focusMoved);
    connect(BTUTTI, &QPushButton::clicked, this, &TFCANCFLUSSO::BTUTTIClick);
    connect(BNESSUNO, &QPushButton::clicked, this, &TFCANCFLUSSO::BNESSUNOClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFCANCFLUSSO::BABBANDONAClick);
}

TFCANCFLUSSO::~TFCANCFLUSSO() = default;

void TFCANCFLUSSO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing, and
    // must not wipe what the user has entered.
    if (!event->spontaneous())
        FormShow();
}

void TFCANCFLUSSO::FormShow()
{
    exits_->suspend(true);
    // Left true by the previous closing; if it stayed so, ECONFExit would ignore the confirmation
    // when the same dialog is shown again.
    closing_ = false;
    untouched_->set();
    CELENCO->clear();
    listYear_.clear();
    ECONF->clear();
    LANNO->setText(ctx_.WorkingYear);
    MDARI->setText(store::FormatItalianDate(ctx_.today()));
    INUCO->clear();
    try {
        // Empties the work file of the list, so that no rows of an earlier use remain in it. A
        // failure is only reported and the screen opens all the same.
        store::MovementFile(ReactivationListPath(ctx_)).writeAll({});
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    MDARI->setFocus();
    exits_->suspend(false);
}

// Rebuilds the list from the three fields. List and listYear_ are emptied first, so a bad year or
// date leaves nothing that ECONFExit would accept.
void TFCANCFLUSSO::buildList()
{
    CELENCO->clear();
    listYear_.clear();
    const QString year = LANNO->text().trimmed();
    const std::optional<double> date = store::ParseItalianDate(kit::DateFieldText(MDARI));
    if (!store::IsValidYear(year) || !date)
        return;
    try {
        // The number goes in as it stands: only INUCOExit refuses zero or less, and the year and
        // date exits may come here before it has been typed.
        FillCheckList(CELENCO, ListRecordsToReactivate(ctx_, year, *date, store::ParseIntLoose(INUCO->text())), false);
        // Set only once the list is filled; after a read error it stays empty and blocks the
        // confirmation.
        listYear_ = year;
    } catch (const store::IoError& error) {
        CELENCO->clear();
        ctx_.prompt().showMessage(error.text());
    }
}

void TFCANCFLUSSO::LANNOExit()
{
    // Until the user has changed something, passing through the field neither checks it nor lists
    // anything.
    if (untouched_->isSet())
        return;
    ctx_.WorkingYear = LANNO->text().trimmed();
    if (!YearIn(ctx_.WorkingYear, 2008, 2060)) {
        LANNO->setFocus();
        return;
    }
    buildList();
}

void TFCANCFLUSSO::MDARIExit()
{
    if (untouched_->isSet())
        return;
    if (!store::ParseItalianDate(kit::DateFieldText(MDARI))) {
        MDARI->setFocus();
        return;
    }
    buildList();
}

void TFCANCFLUSSO::INUCOExit()
{
    if (untouched_->isSet())
        return;
    if (store::ParseIntLoose(INUCO->text()) <= 0) {
        INUCO->setFocus();
        return;
    }
    buildList();
}

// Passes on only a real entry into ECONF from another field of this dialog. A null old means the
// focus came from outside the application, and a differing focusWidget means that another handler
// has already moved the focus on since the signal was sent.
void TFCANCFLUSSO::focusMoved(QWidget* old, QWidget* now)
{
    if (closing_ || !old || now != ECONF || old->window() != this || QApplication::focusWidget() != now)
        return;
    ECONFEnter();
}

void TFCANCFLUSSO::ECONFEnter()
{
    // Nothing touched yet leads back to the date, an empty list to the list itself; null means the
    // user may stay. The casts give the branches one common pointer type.
    QWidget* elsewhere = untouched_->isSet() ? static_cast<QWidget*>(MDARI)
                       : CELENCO->count() == 0 ? static_cast<QWidget*>(CELENCO)
                                               : nullptr;
    if (!elsewhere)
        return;
    // Sent away before anything is typed: leaving it this way is not a confirmation.
    exits_->suspend(true);
    elsewhere->setFocus();
    exits_->suspend(false);
}

// The confirmation proper. next is the widget receiving the focus, needed to tell "Abbandona" from
// the other ways out. Unless the word is typed, rows are listed, the register is known and the
// fields were touched, the user is sent to the list and nothing is written.
void TFCANCFLUSSO::ECONFExit(QWidget* next)
{
    if (closing_ || next == BABBANDONA) // leaving for "Abbandona" re-activates nothing
        return;
    ctx_.WorkingYear = LANNO->text().trimmed();
    if (ECONF->text().trimmed().toUpper() != kConfirmation || CELENCO->count() == 0 || untouched_->isSet()
        || listYear_.isEmpty()) {
        CELENCO->setFocus();
        return;
    }
    // Set before the work starts: should a message box make the field lose the focus again, the
    // check above fails and the records are not processed twice.
    untouched_->set();
    Reactivation done;
    {
        kit::WaitCursor wait;
        try {
            // Works on the year the list was built from, not on LANNO, because the ticked rows
            // belong to that register.
            done = ReactivateRecords(ctx_, listYear_, TickedRows(CELENCO));
        } catch (const store::IoError& error) {
            // The message opens inside the cursor's scope, so the normal cursor has to be brought
            // back by hand.
            wait.restore();
            ctx_.prompt().showMessage(error.text());
        }
    }
    if (const QString message = ReactivationMessage(done); !message.isEmpty())
        ctx_.prompt().showMessage(message);
    // Closing takes the focus from the fields; with the flag set first, that does not count as
    // leaving the confirmation.
    closing_ = true;
    accept();
}

void TFCANCFLUSSO::BTUTTIClick()
{
    TickAll(CELENCO, true);
}

void TFCANCFLUSSO::BNESSUNOClick()
{
    TickAll(CELENCO, false);
}

void TFCANCFLUSSO::BABBANDONAClick()
{
    closing_ = true;
    reject();
}

} // namespace customs
