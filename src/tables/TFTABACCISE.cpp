/*
 * Edits the dated excise rates of one table, one rate at a time. Leaving the date field looks for
 * a stored rate of that date; a hit fills the rate field and sets held_ and heldDate_, which
 * switch the dialog to modifying or deleting. Confirming checks the typed texts against the held
 * entry, fills the shared ctx_.EditTableRecord and saves it. Lookups leave their result in
 * ctx_.FoundTableRecord, and the list screen leaves its choice in ctx_.ListChoice. clear() resets
 * the record, the held entry and the buttons together.
 */
#include "tables/TFTABACCISE.h"

#include "tables/CodeTables.h"
#include "kit/EntryKit.h"
#include "kit/Screens.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/Tables.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tables {

namespace {

const QString kTable = QStringLiteral("ACCISE");
// Used both when the rate field is left and at confirmation, so the same text reads as the same
// number in both places.
constexpr int kRateDecimals = 5;
// What the rate field takes: more would not be read.
constexpr int kRateLength = 20;


} // namespace

// Starts with no entry held, because held_ has no default in the class. The working state is set
// by FormShow at each showing, so nothing here reads the table or touches the shared records.
TFTABACCISE::TFTABACCISE(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx), held_(kNoEntry)
{
    setObjectName(QStringLiteral("FTABACCISE"));
    setWindowTitle(QStringLiteral("Tabella delle Accise"));

    LMODCANC = new QLabel(QStringLiteral("MODIFICA o CANCELLA"), this);
    LMODCANC->setObjectName(QStringLiteral("LMODCANC"));
    QFont bold = LMODCANC->font();
    bold.setBold(true);
    LMODCANC->setFont(bold);
    LMODCANC->setStyleSheet(QStringLiteral("color: #b00000;"));
    // The hidden label keeps its space, so the fields below do not jump when an entry is taken in
    // hand or released.
    QSizePolicy keepPlace = LMODCANC->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    LMODCANC->setSizePolicy(keepPlace);

    // Created in the order Enter and Tab go through them, the labels first.
    LR10 = new QLabel(QStringLiteral("Dalla data"), this);
    LR10->setObjectName(QStringLiteral("LR10"));
    LR11 = new QLabel(QStringLiteral("Importo dell'accisa ridotta / Hlg"), this);
    LR11->setObjectName(QStringLiteral("LR11"));
    R10 = new QLineEdit(this);
    R10->setObjectName(QStringLiteral("R10"));
    kit::MakeDateField(R10);
    R10->setFixedWidth(R10->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    LR10->setBuddy(R10);

    R11 = new QLineEdit(this);
    R11->setObjectName(QStringLiteral("R11"));
    R11->setMaxLength(kRateLength);
    R11->setFixedWidth(R11->fontMetrics().horizontalAdvance(QStringLiteral("0.000.000,000000")) + 16);
    kit::AcceptDecimal(R11, true);
    LR11->setBuddy(R11);

    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    BELENCA = kit::MakeButton(this, "BELENCA", "&Elenca");
    BCANCELLA = kit::MakeButton(this, "BCANCELLA", "Cance&lla");
    BSVUOTA = kit::MakeButton(this, "BSVUOTA", "&Svuota");

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(LMODCANC);

    auto* fields = new QGridLayout;
    fields->addWidget(LR10, 0, 0);
    fields->addWidget(R10, 0, 1, Qt::AlignLeft);
    fields->addWidget(LR11, 1, 0);
    fields->addWidget(R11, 1, 1, Qt::AlignLeft);
    fields->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BELENCA);
    buttons->addWidget(BCANCELLA);
    buttons->addWidget(BSVUOTA);
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(fields);
    layout->addSpacing(12);
    layout->addStretch();
    layout->addLayout(buttons);

    kit::MoveFocusOnEnter(R10);
    kit::MoveFocusOnEnter(R11);
    // From the rate, Tab goes to confirming and abandoning first, although the other three buttons
    // stand before them on the screen.
    setTabOrder(R10, R11);
    setTabOrder(R11, BCONF);
    setTabOrder(BCONF, BABBANDONA);
    setTabOrder(BABBANDONA, BELENCA);
    setTabOrder(BELENCA, BCANCELLA);
    setTabOrder(BCANCELLA, BSVUOTA);

    exits_ = new kit::FieldExits(this);
    exits_->on(R10, [this](QWidget*) { R10Exit(); });
    exits_->on(R11, [this](QWidget*) { R11Exit(); });
    // textChanged fires for setText as well as for typing, so a rate loaded by R10Exit is grouped
    // like a typed one.
    connect(R11, &QLineEdit::textChanged, this, &TFTABACCISE::regroupRate);

    connect(BELENCA, &QPushButton::clicked, this, &TFTABACCISE::BELENCAClick);
    connect(BCANCELLA, &QPushButton::clicked, this, &TFTABACCISE::BCANCELLAClick);
    connect(BSVUOTA, &QPushButton::clicked, this, &TFTABACCISE::BSVUOTAClick);
    connect(BCONF, &QPushButton::clicked, this, &TFTABACCISE::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFTABACCISE::BABBANDONAClick);

    resize(std::max(sizeHint().width(), 520), sizeHint().height());
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. Resetting the form then would lose what the user had typed.
void TFTABACCISE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFTABACCISE::FormShow()
{
    // Stays in force until the function returns, so it also covers the focus change made by
    // clear().
    const kit::SuspendedExits suspended(exits_);
    R10->setText(store::FormatItalianDate(ctx_.today()));
    bool ready = false;
    try {
        // Only the presence of the structure counts here; its content is dropped. A missing
        // structure and a read error both leave ready false and differ only in the message.
        ready = ReadTableStructure(ctx_.DataFolder, kTable).has_value();
        if (!ready)
            ctx_.prompt().showMessage(kMissingTableStructureMessage);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    if (!ready) {
        // Closed once the showing is over: a dialog closed while it is being shown would leave
        // its caller waiting.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    clear();
}

// Goes back to the state with no entry in hand but leaves the date in R10 as it is. held_, the red
// label and the buttons must change together: deleting is offered only while an entry is held,
// listing only while none is.
void TFTABACCISE::clear()
{
    store::InitConfigRecord(ctx_.EditTableRecord);
    ctx_.EditTableRecord.ST2250[0].setQString(kTable);
    R11->clear();
    held_ = kNoEntry;
    heldDate_ = 0;
    R10->setFocus();
    LMODCANC->hide();
    BCANCELLA->hide();
    BELENCA->show();
}

// Rewrites the rate text in its grouped form at each change. The setText below fires textChanged
// again from inside this slot, and regrouping_ makes that nested call return at once.
void TFTABACCISE::regroupRate()
{
    if (regrouping_)
        return;
    const QString typed = R11->text();
    const QString grouped = GroupRateText(typed);
    if (grouped == typed)
        return;
    regrouping_ = true;
    // Worked out before setText, which moves the cursor to the end of the field.
    const int cursor = GroupedCursorPosition(typed, R11->cursorPosition(), grouped);
    R11->setText(grouped);
    R11->setCursorPosition(cursor);
    regrouping_ = false;
}

// An invalid date takes the focus back and stores nothing. A valid one goes into the edited record
// even when an entry is held, but then no lookup follows: with the rate of 01/01/2020 in hand,
// typing 01/03/2020 changes the date being edited and held_ still points to the first entry.
void TFTABACCISE::R10Exit()
{
    const std::optional<double> date = store::ParseItalianDate(kit::DateFieldText(R10));
    if (!date) {
        R10->setFocus();
        return;
    }
    ctx_.EditTableRecord.REALI1[0] = *date;
    if (held_ != kNoEntry)
        return;
    try {
        // A separate record carries the search key, so the lookup does not need the record being
        // edited.
        store::ConfigRecord probe;
        store::InitConfigRecord(probe);
        probe.REALI1[0] = *date;
        if (!store::FindExciseRate(ctx_, 0, probe))
            return;
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    // The stored date is kept beside the number because the user may change R10 afterwards, and
    // CheckExciseRate is given both.
    held_ = ctx_.FoundTableRecord.Number;
    heldDate_ = ctx_.FoundTableRecord.REALI1[0];
    R11->setText(store::FormatItalianNumber(0, 0, ctx_.FoundTableRecord.REALI1[1]).trimmed());
    ctx_.EditTableRecord.REALI1[1] = ctx_.FoundTableRecord.REALI1[1];
    LMODCANC->show();
    BCANCELLA->show();
    BELENCA->hide();
}

// Refuses nothing: whatever the parser returns goes into the record, and the text itself is
// checked at confirmation.
void TFTABACCISE::R11Exit()
{
    ctx_.EditTableRecord.REALI1[1] = store::ParseDecimalLoose(R11->text(), kRateDecimals);
}

// Reads both fields again rather than relying on what the exit handlers stored. A fault of either
// field saves nothing and puts the focus on the date; a store error leaves the dialog open.
void TFTABACCISE::BCONFClick()
{
    const QString dateText = kit::DateFieldText(R10);
    try {
        const RateFault fault = CheckExciseRate(ctx_, dateText, R11->text(), held_, heldDate_);
        if (fault != RateFault::None) {
            ctx_.prompt().showMessage(RateFaultMessage(fault));
            R10->setFocus();
            return;
        }
        store::ConfigRecord& edit = ctx_.EditTableRecord;
        edit.Number = 0;
        edit.ST2250[0].setQString(kTable);
        edit.REALI1[0] = store::ParseItalianDate(dateText).value_or(0);
        edit.REALI1[1] = store::ParseDecimalLoose(R11->text(), kRateDecimals);
        SaveExciseRate(ctx_, held_);
        // Reached only when the save did not throw; after a failed save the entry is still in hand
        // and can be confirmed again.
        held_ = kNoEntry;

        // The rates as they now stand, once; a pick only shows its date.
        ctx_.TableName = kTable;
        ctx_.screens().show(QStringLiteral("TFLISTVIEW"));
        if (ctx_.ListChoice > -1 && store::FindTableRecord(ctx_, ctx_.ListChoice, store::TablePath(ctx_.DataFolder, kTable, u"TAB")))
            R10->setText(store::FormatItalianDate(ctx_.FoundTableRecord.REALI1[0]));
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    accept();
}

void TFTABACCISE::BELENCAClick()
{
    // The table name must be set before the list opens, and the choice read after it returns; -1
    // or less means that nothing was picked.
    ctx_.TableName = kTable;
    ctx_.screens().show(QStringLiteral("TFLISTVIEW"));
    if (ctx_.ListChoice <= -1)
        return;
    try {
        if (!store::FindTableRecord(ctx_, ctx_.ListChoice, store::TablePath(ctx_.DataFolder, kTable, u"TAB")))
            return;
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    // R10Exit is called directly to load the picked rate through the same lookup as a typed date.
    // The lookup is reached because this button is shown only while no entry is held. If it finds
    // the rate, the focus moves on to the amount.
    R10->setText(store::FormatItalianDate(ctx_.FoundTableRecord.REALI1[0]));
    R10Exit();
    if (held_ != kNoEntry)
        R11->setFocus();
}

// A failed deletion returns before clear(), so the entry stays in hand and on the screen.
void TFTABACCISE::BCANCELLAClick()
{
    if (held_ != kNoEntry) {
        try {
            store::DeleteTableRecord(ctx_, held_, store::TablePath(ctx_.DataFolder, kTable, u"TAB"));
        } catch (const store::IoError& error) {
            ctx_.prompt().showMessage(error.text());
            return;
        }
    }
    clear();
}

void TFTABACCISE::BSVUOTAClick()
{
    clear();
}

void TFTABACCISE::BABBANDONAClick()
{
    reject();
}

} // namespace tables
