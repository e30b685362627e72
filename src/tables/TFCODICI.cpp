/*
 * Lets the user add, change and delete the entries of a code table through a shared dialog,
 * CodeEntryEditor, which TFCODICI fits to one table by reading that table's structure file. A new
 * showing runs prepare(), which sets table_ and the fields, and then clear(). From there held_
 * decides the path: with kNoEntry a typed code is looked up when left and a match is taken in
 * hand, while with an entry in hand the typed text is a change to it. The texts reach the store
 * functions through ctx_.EditTableRecord, and they are checked both when BCONF gets the focus and
 * again at its click.
 */
#include "tables/TFCODICI.h"

#include "tables/CodeTables.h"
#include "kit/EntryKit.h"
#include "kit/Screens.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"
#include "store/Paths.h"
#include "store/Tables.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tables {

namespace {

// In pixels; MaxFormWidth, when set to something smaller, still wins over it in fitWidth().
constexpr int kMinimumWidth = 400;
constexpr int kFieldWidth = 10; // letters left beside the widest field


// Measured in the widget's own font, so widths follow the font size. A negative count is taken as
// 0 and gives an empty string.
int letterWidth(const QWidget* widget, int letters)
{
    return widget->fontMetrics().horizontalAdvance(QString(std::max(letters, 0), u'W'));
}

} // namespace

// With secondField false, LLE2 and LE2 stay null, which is why the shared methods test LE2 before
// using it. TFCODICI passes true and can use both without a test.
CodeEntryEditor::CodeEntryEditor(store::Context& ctx, QWidget* parent, const QString& objectName, bool secondField)
    : QDialog(parent), ctx_(ctx), held_(kNoEntry)
{
    setObjectName(objectName);

    LMODCANC = new QLabel(QStringLiteral("MODIFICA o CANCELLA"), this);
    LMODCANC->setObjectName(QStringLiteral("LMODCANC"));
    QFont bold = LMODCANC->font();
    bold.setBold(true);
    LMODCANC->setFont(bold);
    LMODCANC->setStyleSheet(QStringLiteral("color: #b00000;"));
    // The label keeps its space while hidden, so the fields below do not jump when clear() hides
    // it and hold() shows it.
    QSizePolicy keepPlace = LMODCANC->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    LMODCANC->setSizePolicy(keepPlace);

    // Created in the order Enter and Tab go through them, the labels first.
    LLE1 = new QLabel(this);
    LLE1->setObjectName(QStringLiteral("LLE1"));
    if (secondField) {
        LLE2 = new QLabel(this);
        LLE2->setObjectName(QStringLiteral("LLE2"));
    }
    LE1 = new QLineEdit(this);
    LE1->setObjectName(QStringLiteral("LE1"));
    LLE1->setBuddy(LE1);
    kit::ForceCapitals(LE1);
    if (secondField) {
        LE2 = new QLineEdit(this);
        LE2->setObjectName(QStringLiteral("LE2"));
        LLE2->setBuddy(LE2);
    }

    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    BELENCA = kit::MakeButton(this, "BELENCA", "&Elenca");
    BCANCELLA = kit::MakeButton(this, "BCANCELLA", "Cance&lla");
    BSVUOTA = kit::MakeButton(this, "BSVUOTA", "&Svuota");

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(LMODCANC);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(2);
    fields->addWidget(LLE1);
    fields->addWidget(LE1, 0, Qt::AlignLeft);
    if (LE2) {
        fields->addSpacing(8);
        fields->addWidget(LLE2);
        fields->addWidget(LE2, 0, Qt::AlignLeft);
    }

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

    // Enter moves through the fields to the confirm button, which checks what was typed.
    kit::MoveFocusOnEnter(LE1);
    // The last field present is the one linked to BCONF, so the chain has no gap whether or not
    // LE2 exists.
    QWidget* last = LE1;
    if (LE2) {
        kit::MoveFocusOnEnter(LE2);
        setTabOrder(LE1, LE2);
        last = LE2;
    }
    setTabOrder(last, BCONF);
    setTabOrder(BCONF, BABBANDONA);
    setTabOrder(BABBANDONA, BELENCA);
    setTabOrder(BELENCA, BCANCELLA);
    setTabOrder(BCANCELLA, BSVUOTA);

    // The code is checked when left; the confirm button when entered, after that check.
    exits_ = new kit::FieldExits(this);
    exits_->on(LE1, [this](QWidget*) { LE1Exit(); });
    kit::OnConfirmReached(this, BCONF, [this] { refusedOnEntry_ = !BCONFEnter(); });

    // Typing after a refusal lifts it, so the next click is judged afresh. textEdited is emitted
    // for the user's edits and not for setText(), so hold() and clear() do not pass through here.
    const auto edited = [this] { refusedOnEntry_ = false; };
    connect(LE1, &QLineEdit::textEdited, this, edited);
    if (LE2)
        connect(LE2, &QLineEdit::textEdited, this, edited);

    connect(BELENCA, &QPushButton::clicked, this, &CodeEntryEditor::BELENCAClick);
    connect(BCANCELLA, &QPushButton::clicked, this, &CodeEntryEditor::BCANCELLAClick);
    connect(BSVUOTA, &QPushButton::clicked, this, &CodeEntryEditor::BSVUOTAClick);
    connect(BCONF, &QPushButton::clicked, this, &CodeEntryEditor::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &CodeEntryEditor::BABBANDONAClick);
}

void CodeEntryEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored; resetting then would wipe what the user was typing.
    if (!event->spontaneous())
        FormShow();
}

void CodeEntryEditor::FormShow()
{
    // Field exits stay off while the fields are set up, so that focus changes do not start a
    // lookup on a half-prepared screen.
    const kit::SuspendedExits suspended(exits_);
    bool ready = false;
    try {
        ready = prepare();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    if (!ready) {
        // Closed once the showing is over: a dialog closed while it is being shown would leave
        // its caller waiting.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    pickMode_ = ctx_.PickMode; // a property of this showing, whatever opens over it
    clear();
}

// Valid only once prepare() has set table_, since the file name is built from it.
std::filesystem::path CodeEntryEditor::tablePath() const
{
    return store::TablePath(ctx_.DataFolder, table_, u"TAB");
}

// For 3 letters the field accepts 3 characters and measures four "W" plus 12 pixels for the frame
// and margins. A count below 1 still leaves room for one character.
void CodeEntryEditor::setFieldWidth(QLineEdit* field, int letters)
{
    field->setMaxLength(std::max(letters, 1));
    field->setFixedWidth(letterWidth(field, letters + 1) + 12);
}

void CodeEntryEditor::fitWidth()
{
    // maximumWidth() gives back the width fixed by setFieldWidth(). Hidden fields are left out
    // because one that was never given a width would report Qt's huge default maximum.
    int widest = 0;
    for (const QLineEdit* field : {LE1, LE2})
        if (field && !field->isHidden())
            widest = std::max(widest, field->maximumWidth());
    int width = std::max(letterWidth(this, kFieldWidth) + widest, kMinimumWidth);
    // If ten letters take 120 pixels and the widest field 300, the window wants 420; with
    // MaxFormWidth at 350 it gets 350, the room is 230 and the field shrinks to 230. A field is
    // never narrowed below 50 pixels.
    if (ctx_.MaxFormWidth > 0 && width > ctx_.MaxFormWidth) {
        width = ctx_.MaxFormWidth;
        // Fields wider than the window are narrowed to fit it; they still take their characters.
        const int room = width - letterWidth(this, kFieldWidth);
        for (QLineEdit* field : {LE1, LE2})
            if (field && field->maximumWidth() > room)
                field->setFixedWidth(std::max(room, 50));
    }
    // Set before resize(), because a smaller maximum left by an earlier showing would cut the new
    // width. A MaxFormWidth of 0 or less means no limit.
    setMaximumWidth(ctx_.MaxFormWidth > 0 ? ctx_.MaxFormWidth : QWIDGETSIZE_MAX);
    resize(width, sizeHint().height());
}

void CodeEntryEditor::clear()
{
    const kit::SuspendedExits suspended(exits_);
    // The shared record is emptied and marked again with the table's name, so table_ must be set
    // before clear() runs.
    store::InitConfigRecord(ctx_.EditTableRecord);
    ctx_.EditTableRecord.ST2250[0].setQString(table_);
    LE1->clear();
    if (LE2)
        LE2->clear();
    held_ = kNoEntry;
    heldCode_.clear();
    refusedOnEntry_ = false;
    // The focus goes to the code before BCANCELLA is hidden; hiding a button that has the focus
    // would make Qt pass it on to a widget of its own choosing.
    LE1->setFocus();
    LMODCANC->hide();
    BCANCELLA->hide();
    BELENCA->show();
}

void CodeEntryEditor::hold(const store::ConfigRecord& entry)
{
    held_ = entry.Number;
    // Kept apart from LE1, which the user may edit, so that confirmChecks() can tell a changed
    // code from the one taken in hand.
    heldCode_ = entry.ST1250[0].toQString();
    LE1->setText(heldCode_);
    if (LE2)
        LE2->setText(entry.ST1250[1].toQString());
    LMODCANC->show();
    BCANCELLA->show();
    BELENCA->hide();
}

// Writes just the typed texts and the table name; the other members of EditTableRecord are left as
// they are.
void CodeEntryEditor::fillEditRecord()
{
    ctx_.EditTableRecord.ST1250[0].setQString(LE1->text().trimmed());
    if (LE2)
        ctx_.EditTableRecord.ST1250[1].setQString(LE2->text().trimmed());
    ctx_.EditTableRecord.ST2250[0].setQString(table_);
}

void CodeEntryEditor::LE1Exit()
{
    if (LE1->text().trimmed().isEmpty()) {
        LE1->setFocus();
        return;
    }
    // With an entry in hand, another code typed over it is a rename and not a request to load that
    // other entry. With A1 in hand and B2 typed, A1 stays in hand and B2 is checked at
    // confirmation.
    if (held_ != kNoEntry)
        return;
    try {
        fillEditRecord();
        if (const std::optional<store::ConfigRecord> found = FindEntryByKey(ctx_, table_, ctx_.EditTableRecord))
            hold(*found);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
}

bool CodeEntryEditor::BCONFEnter()
{
    try {
        return confirmChecks();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        LE1->setFocus();
        return false;
    }
}

// Lets IoError through to its two callers, which show it. When it returns true, EditTableRecord
// holds the trimmed texts ready for SaveCodeEntry.
bool CodeEntryEditor::confirmChecks()
{
    const QString code = LE1->text().trimmed();
    if (code.isEmpty()) {
        LE1->setFocus();
        return false;
    }
    fillEditRecord();
    // A code that another entry has is refused whether it was typed over the entry in hand or
    // reached the screen without being looked up: a table never gets the same code twice.
    if ((held_ == kNoEntry || code != heldCode_) && KeyUsedByAnother(ctx_, table_, ctx_.EditTableRecord, held_)) {
        ctx_.prompt().showMessage(kCodeInUseMessage);
        LE1->setFocus();
        return false;
    }
    return true;
}

void CodeEntryEditor::BCONFClick()
{
    // The refusal is used up by the click it belongs to, so only that one is ignored.
    if (std::exchange(refusedOnEntry_, false))
        return;
    try {
        if (!confirmChecks())
            return;
        // held_ tells the save which entry is being changed, or kNoEntry for a new one. If the
        // save fails, the texts and held_ stay as they were and the user can try again.
        SaveCodeEntry(ctx_, tablePath(), held_);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        return;
    }
    // clear() must not run on this path: it would empty the EditTableRecord that the opening
    // screen reads afterwards.
    if (pickMode_) {
        accept();
        return;
    }
    clear();
}

void CodeEntryEditor::BELENCAClick()
{
    ctx_.TableName = table_;
    ctx_.screens().show(QStringLiteral("TFLISTVIEW"));
    if (ctx_.ListChoice > -1) {
        try {
            // A pick whose record is no longer found empties the code instead of leaving the
            // previous one on screen.
            if (store::FindTableRecord(ctx_, ctx_.ListChoice, tablePath()))
                LE1->setText(ctx_.FoundTableRecord.ST1250[0].toQString());
            else
                LE1->clear();
        } catch (const store::IoError& error) {
            ctx_.prompt().showMessage(error.text());
        }
        // Without this immediate lookup the picked code is only text, and LE1Exit() takes the
        // entry in hand when the field is left.
        if (looksUpPicks())
            LE1Exit();
    }
    LE1->setFocus();
}

void CodeEntryEditor::BCANCELLAClick()
{
    if (held_ != kNoEntry) {
        try {
            store::DeleteTableRecord(ctx_, held_, tablePath());
        } catch (const store::IoError& error) {
            ctx_.prompt().showMessage(error.text());
            // After a failed deletion the entry stays in hand, so the screen keeps matching the
            // table.
            return;
        }
    }
    clear();
}

void CodeEntryEditor::BSVUOTAClick()
{
    clear();
}

void CodeEntryEditor::BABBANDONAClick()
{
    reject();
}

// ---- TFCODICI -------------------------------------------------------------------------------------

TFCODICI::TFCODICI(store::Context& ctx, QWidget* parent) : CodeEntryEditor(ctx, parent, QStringLiteral("FCODICI"), true) {}

// Slot i of the structure's ST1250 and INTERI describes field i, the code being 0 and the
// description 1. With widths 3 and 0 the code takes 3 characters, the description and its label
// are hidden, and Enter goes from the code to BCONF.
bool TFCODICI::prepare()
{
    table_ = ctx_.TableName.trimmed();
    const std::optional<store::ConfigRecord> structure = ReadTableStructure(ctx_.DataFolder, table_);
    if (!structure) {
        ctx_.prompt().showMessage(kMissingTableStructureMessage);
        return false;
    }
    setWindowTitle(structure->ST2250[1].toQString());
    const std::pair<QLabel*, QLineEdit*> fields[] = {{LLE1, LE1}, {LLE2, LE2}};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const auto [label, field] = fields[i];
        const int width = structure->INTERI[i];
        label->setText(structure->ST1250[i].toQString());
        label->setVisible(width > 0);
        field->setVisible(width > 0);
        if (width > 0)
            setFieldWidth(field, width);
    }
    // Enter from the code goes on to the description only when there is one.
    setTabOrder(LE1, LE2->isHidden() ? static_cast<QWidget*>(BCONF) : LE2);
    fitWidth();
    return true;
}

} // namespace tables
