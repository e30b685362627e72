/*
 * Builds and runs the dialog in which the structure of a data table is entered: its title, its
 * column names, its number of search fields and ten rows of width and label. The name comes first,
 * because leaving it loads the stored structure and every later action is keyed on it. Confirming
 * gathers the widgets into a TableStructure and writes it to the data folder, while the import
 * hands just the name to the CSV reader. Both end by emptying the screen for the next table. A
 * store::IoError is shown as a message and sends the focus back to the name, with the entries left
 * as they were.
 */
#include "tables/TFSTRUTAB.h"

#include "tables/CodeTables.h"
#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"
#include "store/Numbers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tables {

namespace {

// Besides sizing the grid, this bounds the loops that index the widths and labels of a
// TableStructure, so those must hold at least ten entries.
constexpr int kRows = 10;
constexpr int kWidthColumn = 0;
constexpr int kLabelColumn = 1;
// The longest text a structure file keeps in a field.
constexpr int kTextLength = 250;

// Widths are typed into three digit places; labels up to what the file keeps.
class GridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Called by the grid each time a cell opens for editing, so the limits here bind typed text
    // but not text set from code.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // A 0 in the mask permits a digit without requiring one: 45 is accepted as it stands, and
        // the largest width that can be typed is 999.
        if (index.column() == kWidthColumn)
            editor->setInputMask(QStringLiteral("000;_"));
        else
            editor->setMaxLength(kTextLength);
        (void)option;
        return editor;
    }
};

// A cell without an item reads as empty, and blanks around the text are dropped.
QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

TFSTRUTAB::TFSTRUTAB(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FSTRUTAB"));
    setWindowTitle(QStringLiteral("STRUTTURA DELLE TABELLE"));

    // Created in the order Enter and Tab go through them, the labels first.
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("L") + QString::fromLatin1(name));
        return l;
    };
    L02250 = label("E02250", QStringLiteral("NOME TABELLA"));
    L12250 = label("E12250", QStringLiteral("TITOLO TABELLA"));
    L22250 = label("E22250", QStringLiteral("NOMI DEI CAMPI SEPARATI DA ;"));
    LICHIAVE = label("ICHIAVE", QStringLiteral("N° DEI CAMPI  DI RICERCA"));
    // Takes the label as its buddy, so the labels must have been created before the fields.
    const auto field = [this](QLabel* l, const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        l->setBuddy(edit);
        kit::MoveFocusOnEnter(edit);
        return edit;
    };
    E02250 = field(L02250, "E02250");
    E12250 = field(L12250, "E12250");
    E22250 = field(L22250, "E22250");
    ICHIAVE = field(LICHIAVE, "ICHIAVE");
    kit::ForceCapitals(E02250);
    for (QLineEdit* text : {E02250, E12250, E22250})
        text->setMaxLength(kTextLength);
    E02250->setMinimumWidth(E02250->fontMetrics().horizontalAdvance(QString(20, u'W')));
    // One character at most, so a typed count has a single digit.
    ICHIAVE->setMaxLength(1);
    kit::AcceptDigits(ICHIAVE, true);
    ICHIAVE->setFixedWidth(ICHIAVE->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 16);

    GRIGLIA = new QTableWidget(kRows, 2, this);
    GRIGLIA->setObjectName(QStringLiteral("GRIGLIA"));
    GRIGLIA->setHorizontalHeaderLabels({QStringLiteral("DIM"), QStringLiteral("ETICHETTA CAMPO")});
    QStringList rows;
    for (int r = 1; r <= kRows; ++r)
        rows << QStringLiteral("C %1").arg(r);
    GRIGLIA->setVerticalHeaderLabels(rows);
    // The view does not take ownership of its delegate; giving it the grid as parent is what gets
    // it deleted.
    GRIGLIA->setItemDelegate(new GridDelegate(GRIGLIA));
    GRIGLIA->setSelectionMode(QAbstractItemView::SingleSelection);
    GRIGLIA->setEditTriggers(QAbstractItemView::AllEditTriggers);
    GRIGLIA->horizontalHeader()->setSectionResizeMode(kWidthColumn, QHeaderView::Fixed);
    GRIGLIA->setColumnWidth(kWidthColumn, GRIGLIA->fontMetrics().horizontalAdvance(QStringLiteral("DIM0000")) + 16);
    GRIGLIA->horizontalHeader()->setSectionResizeMode(kLabelColumn, QHeaderView::Stretch);
    // Fixed rows cannot be dragged taller, which keeps the height computed below valid; with the
    // scroll bars off, a row pushed out of view would have no bar to reach it.
    GRIGLIA->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GRIGLIA->verticalHeader()->setDefaultSectionSize(GRIGLIA->fontMetrics().height() + 10);
    GRIGLIA->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GRIGLIA->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // All ten rows in sight.
    int height = GRIGLIA->horizontalHeader()->sizeHint().height() + 2 * GRIGLIA->frameWidth();
    for (int r = 0; r < kRows; ++r)
        height += GRIGLIA->verticalHeader()->sectionSize(r);
    GRIGLIA->setFixedHeight(height);
    // Every cell gets its item now, since item() returns null for a cell never filled and the
    // loading and emptying code uses the result without testing it.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 2; ++c)
            GRIGLIA->setItem(r, c, new QTableWidgetItem);

    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BIMPORT = kit::MakeButton(this, "BIMPORT", "&Importa CSV");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* fields = new QGridLayout;
    fields->addWidget(L02250, 0, 0);
    fields->addWidget(E02250, 0, 1, Qt::AlignLeft);
    fields->addWidget(L12250, 1, 0);
    fields->addWidget(E12250, 1, 1);
    fields->addWidget(L22250, 2, 0);
    fields->addWidget(E22250, 2, 1);
    fields->addWidget(LICHIAVE, 3, 0);
    fields->addWidget(ICHIAVE, 3, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BIMPORT);
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(GRIGLIA);
    layout->addLayout(buttons);

    // The focus goes from the grid to the confirm button before the import button, although the
    // import button stands leftmost in the row.
    setTabOrder(E02250, E12250);
    setTabOrder(E12250, E22250);
    setTabOrder(E22250, ICHIAVE);
    setTabOrder(ICHIAVE, GRIGLIA);
    setTabOrder(GRIGLIA, BCONF);
    setTabOrder(BCONF, BIMPORT);
    setTabOrder(BIMPORT, BABBANDONA);

    exits_ = new kit::FieldExits(this);
    // Leaving the name is what triggers the lookup; no button is needed to load a table.
    exits_->on(E02250, [this](QWidget*) { E02250Exit(); });

    connect(BCONF, &QPushButton::clicked, this, &TFSTRUTAB::BCONFClick);
    connect(BIMPORT, &QPushButton::clicked, this, &TFSTRUTAB::BIMPORTClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFSTRUTAB::BABBANDONAClick);

    resize(std::max(sizeHint().width(), 640), sizeHint().height());
}

void TFSTRUTAB::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; emptying the screen then would lose what was typed.
    if (!event->spontaneous())
        FormShow();
}

void TFSTRUTAB::FormShow()
{
    emptyAll();
}

void TFSTRUTAB::emptyAll()
{
    // Lives until the function returns, so the clearing and the focus change both take place with
    // the exit handlers suspended.
    const kit::SuspendedExits suspended(exits_);
    E02250->clear();
    emptyDetails();
    E02250->setFocus();
}

void TFSTRUTAB::emptyDetails()
{
    // Giving up the current cell comes first: an editor still open there hands over its text and
    // closes, and the loop below then blanks it. In the opposite order the old text could come
    // back into an emptied cell.
    GRIGLIA->setCurrentCell(-1, -1);
    E12250->clear();
    E22250->clear();
    ICHIAVE->clear();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 2; ++c)
            GRIGLIA->item(r, c)->setText(QString());
}

// Returns the trimmed name. An empty result, which a name of blanks also gives, means the focus
// has already been sent back and the caller must stop.
QString TFSTRUTAB::requiredName()
{
    const QString name = E02250->text().trimmed();
    if (name.isEmpty())
        E02250->setFocus();
    return name;
}

// Has three outcomes: a stored structure fills the screen, an unknown name leaves the details
// empty for a new table, and a read error leaves them untouched.
void TFSTRUTAB::E02250Exit()
{
    const QString name = requiredName();
    if (name.isEmpty())
        return;
    std::optional<TableStructure> structure;
    try {
        structure = LoadTableStructure(ctx_.DataFolder, name);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        E02250->setFocus();
        return;
    }
    // Emptied only once the read has succeeded, and before the test for a missing structure, so
    // that the details of the table shown earlier are not saved under a new name.
    emptyDetails();
    if (!structure)
        return;
    E12250->setText(structure->title);
    E22250->setText(structure->columns);
    ICHIAVE->setText(QString::number(structure->keyFields));
    for (int r = 0; r < kRows; ++r) {
        const auto i = static_cast<std::size_t>(r);
        // A width of 0 is shown as an empty cell, so unused rows stay blank; a width of 12 is
        // shown as 12.
        GRIGLIA->item(r, kWidthColumn)->setText(structure->widths[i] != 0 ? QString::number(structure->widths[i]) : QString());
        GRIGLIA->item(r, kLabelColumn)->setText(structure->labels[i]);
    }
}

// The name is the one entry required here. Title and column names are passed on exactly as typed,
// while the grid texts are trimmed by cellText.
void TFSTRUTAB::BCONFClick()
{
    const QString name = requiredName();
    if (name.isEmpty())
        return;
    TableStructure structure;
    structure.name = name;
    structure.title = E12250->text();
    structure.columns = E22250->text();
    structure.keyFields = store::ParseIntLoose(ICHIAVE->text());
    for (int r = 0; r < kRows; ++r) {
        const auto i = static_cast<std::size_t>(r);
        structure.widths[i] = store::ParseIntLoose(cellText(GRIGLIA, r, kWidthColumn));
        structure.labels[i] = cellText(GRIGLIA, r, kLabelColumn);
    }
    try {
        WriteTableStructure(ctx_.DataFolder, structure);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        E02250->setFocus();
        return;
    }
    // Reached only after a successful write, so a failed one keeps the entries on screen for
    // another try.
    emptyAll();
}

// Works from the name alone: title, column names and grid are not passed to the import, and a
// successful one clears them from the screen.
void TFSTRUTAB::BIMPORTClick()
{
    const QString name = requiredName();
    if (name.isEmpty())
        return;
    try {
        ImportTableCsv(ctx_, name);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        E02250->setFocus();
        return;
    }
    emptyAll();
}

void TFSTRUTAB::BABBANDONAClick()
{
    // Closes the dialog with the rejected result; nothing on screen is written.
    reject();
}

} // namespace tables
