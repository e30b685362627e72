/*
 * Edits the beer types: a name, two numbers and a recipe with the quantity of each raw material.
 * The recipe lives in a work file in the temporary folder; lines_ is its copy in memory, from
 * which the grid is painted, and storeQuantity changes both. Each showing starts from clear, which
 * rebuilds the work file and forgets the entry in hand. Leaving the name field looks the name up,
 * and hold loads the entry found. Saving passes through confirmChecks, which fills the shared
 * EditTableRecord, and then hands the values, held_ and the work file to SaveBeerType.
 */
#include "tables/TFPRODAZ.h"

#include "kit/EntryKit.h"
#include "kit/Screens.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/Recipes.h"
#include "store/Tables.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace tables {

namespace {

const QString kMaterialsTable = QStringLiteral("MATPRIME");
const QString kCodeInUse = QStringLiteral("CODICE GIA` UTILIZZATO");

constexpr int kNameLength = 100;
constexpr int kNumberLength = 30;     // characters of R10 and R11, grouping dots included
constexpr int kQuantityLength = 12;   // a quantity cell takes no more once its text is longer
constexpr int kRowHeight = 20;
constexpr int kMaterialWidth = 635;
constexpr int kQuantityWidth = 105;
constexpr int kEmptyGridRows = 2;     // rows shown below the heading while there is no material

// A quantity this small is not used by the recipe and shows blank.
constexpr double kLargestUnusedQuantity = 0.0009;
// A yield that rounds to nothing at five decimals is no yield.
constexpr double kSmallestYield = 0.000009;
// Values this small show as an empty field.
constexpr double kSmallestShownValue = 0.000001;

const QColor kCream(0xFF, 0xFB, 0xF0);
const QColor kMaterialBlue(0x00, 0x00, 0xFF);
const QColor kHeadingGreen(0x00, 0x80, 0x00);
const QColor kCurrentCell(0xDD, 0xEB, 0xFF);

bool isEnter(const QKeyEvent* key)
{
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both
    // are tested.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool isDigit(QChar c)
{
    // QChar::isDigit would also accept the digits of other scripts; here only 0 to 9 count.
    return c >= u'0' && c <= u'9';
}

// A key that changes a field's text, as opposed to moving through the form.
bool typesText(const QKeyEvent* key)
{
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        return true;
    if (isEnter(key) || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape)
        return false;
    // Arrows and function keys carry no text, and control characters lie below the blank, so
    // neither counts as typing.
    return !key->text().isEmpty() && key->text().front() >= u' ';
}

QString quantityText(double quantity)
{
    // The limit itself is still blank: 0.0009 shows nothing, 0.001 is shown. Zero and negative
    // quantities are blank as well.
    return quantity <= kLargestUnusedQuantity ? QString() : store::FormatItalianNumber(0, 0, quantity).trimmed();
}

QString valueText(double value)
{
    return value < kSmallestShownValue ? QString() : store::FormatItalianNumber(0, 0, value).trimmed();
}

// The characters of a number field that its rebuilt text keeps.
bool keptInNumber(QChar c)
{
    // The dots are left out because the grouping adds and moves them; groupedCursor can therefore
    // count the same characters in the typed and in the rebuilt text.
    return isDigit(c) || c == u',' || c == u'-';
}

// The text of a number field as it is rebuilt after every key: the digits before the "," grouped
// by "." in threes from the right, then the "," with the digits after it, a "-" in front when
// one was typed; 30 characters at most, before and after the grouping.
QString groupedNumber(const QString& typed)
{
    QString plain = typed;
    // Removed before the cut, so that the dots of the last rebuild use up none of the 30
    // characters.
    plain.remove(u'.');
    plain.truncate(kNumberLength);
    // The first comma divides the number. Later ones are dropped, because the loop below collects
    // digits only: "1,2,3" becomes "1,23".
    const qsizetype comma = plain.indexOf(u',');
    QString integer;
    QString decimals;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (isDigit(plain[i]))
            (comma < 0 || i < comma ? integer : decimals) += plain[i];
    }
    // The sign goes to the front wherever it stood in the text: "12-3" becomes "-123".
    QString grouped = plain.contains(u'-') ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // A dot goes in where the digits still to come are a multiple of three: 1234567 has six
        // left after the 1 and three left after the 4, which gives 1.234.567. The test on i keeps
        // a dot from leading a number such as 123456.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += u'.';
        grouped += integer[i];
    }
    // The comma stays even with no digit after it. The text is rebuilt at every key, so a comma
    // just typed, as in "12,", would otherwise vanish before its decimals could follow.
    if (comma >= 0) {
        grouped += u',';
        grouped += decimals;
    }
    // The grouping can make the text longer than the first cut allowed: 30 digits take 9 dots, and
    // the 39 characters are cut to 30 again, from the right.
    grouped.truncate(kNumberLength);
    return grouped;
}

// Where the cursor goes in the rebuilt text: after as many kept characters as stood before it.
int groupedCursor(const QString& typed, int cursor, const QString& grouped)
{
    // Typing 4 after 123 gives "1234" with the cursor at 4, so four characters are kept. In
    // "1.234" the walk passes the dot without counting it and stops after the fourth digit, at
    // position 5. Keeping the old number would leave the cursor before the 4.
    int kept = 0;
    for (int i = 0; i < cursor && i < typed.size(); ++i)
        kept += keptInNumber(typed[i]) ? 1 : 0;
    int position = 0;
    while (position < grouped.size() && kept > 0) {
        kept -= keptInNumber(grouped[position]) ? 1 : 0;
        ++position;
    }
    return position;
}

// Draws the recipe grid from the recipe itself (names on cream in blue, the current row's in bold
// black; quantities in bold black, blank when unused) and edits the quantities: every change of a
// cell's text reaches the screen at once, and the screen sees each key before the cell does.
class RecipeGridDelegate final : public QStyledItemDelegate {
public:
    explicit RecipeGridDelegate(TFPRODAZ* screen) : QStyledItemDelegate(screen), screen_(screen) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        QFont font = option.font;
        const QRect cell = option.rect;
        const QRect text = cell.adjusted(4, 0, -4, 0);
        if (index.column() == 0) {
            const bool bold = index.row() == screen_->boldRow();
            painter->fillRect(cell, kCream);
            font.setBold(bold);
            painter->setFont(font);
            painter->setPen(bold ? QColor(Qt::black) : kMaterialBlue);
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(font).elidedText(screen_->shownText(index.row(), 0), Qt::ElideRight, text.width()));
        } else {
            const bool current = (option.state & QStyle::State_Selected) != 0;
            painter->fillRect(cell, current ? kCurrentCell : option.palette.base().color());
            font.setBold(true);
            painter->setFont(font);
            painter->setPen(Qt::black);
            painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, screen_->shownText(index.row(), 1));
            if (current && (option.state & QStyle::State_HasFocus)) {
                painter->setPen(QPen(QColor(0x30, 0x60, 0xB0), 1));
                // With a pen one pixel wide drawRect reaches one pixel beyond the rectangle's
                // width and height; the smaller rectangle keeps the frame inside the cell.
                painter->drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        (void)option;
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = editor->font();
        bold.setBold(true);
        editor->setFont(bold);
        const int row = index.row();
        // Notes the quantity as it is before the edit, so that Escape can put it back.
        screen_->STGRIDGetEditText(row);
        // textEdited is not emitted by setText, so filling the editor in setEditorData writes
        // nothing to the work file. The row is captured here because the current row may already
        // be another one when the editor closes.
        connect(editor, &QLineEdit::textEdited, screen_, [this, row](const QString& text) { screen_->STGRIDSetEditText(row, text); });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(index.data(Qt::EditRole).toString());
    }

    // The quantity itself was stored key by key while it was typed. This only brings the item's
    // text up to date, which is what the next editor on the cell starts from.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (const auto* line = qobject_cast<QLineEdit*>(editor))
            model->setData(index, line->text(), Qt::EditRole);
    }

    // Ends the editing of a cell, keeping its text.
    void finish(QLineEdit* editor)
    {
        // The text has to be committed first, since closing the editor gives it up for deletion.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The screen is asked first because the base class has its own handling of Enter, Tab and
        // Escape. A key the screen returns false for goes on to that handling.
        if (event->type() == QEvent::KeyPress) {
            if (auto* editor = qobject_cast<QLineEdit*>(watched))
                if (screen_->STGRIDKeyPress(static_cast<QKeyEvent*>(event), editor))
                    return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    TFPRODAZ* screen_;
};

QPushButton* makeButton(QWidget* parent, const char* name, const char* text)
{
    QPushButton* button = kit::MakeButton(parent, name, text);
    // Enter on a button presses that button, whichever it is.
    button->setAutoDefault(true);
    // A hidden button keeps its place, so that the row does not jump when the entry in hand changes.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    return button;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromUtf8(name));
    return label;
}

QLineEdit* makeNumberField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromUtf8(name));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setMaxLength(kNumberLength);
    // Wide enough for a usual number, not for the 30 characters the field accepts; a longer text
    // scrolls inside it.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0.000.000,00000")) + 16);
    return field;
}

// The beer-type table's own mode values come back whatever happens while another editor is open.
class ModesRestorer {
public:
    explicit ModesRestorer(store::Context& ctx) : ctx_(ctx), pickMode_(ctx.PickMode) {}
    ~ModesRestorer()
    {
        // Done in the destructor, so it also happens when the other editor ends in an exception.
        // The table name is a constant because this screen works on that one table, while the pick
        // mode depends on who opened the screen and has to be remembered.
        ctx_.TableName = store::kBeerTypesTable;
        ctx_.PickMode = pickMode_;
    }
    ModesRestorer(const ModesRestorer&) = delete;
    ModesRestorer& operator=(const ModesRestorer&) = delete;

private:
    store::Context& ctx_;
    bool pickMode_;
};

} // namespace

TFPRODAZ::TFPRODAZ(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FPRODAZ"));
    setWindowTitle(QStringLiteral("Tipi di birra prodotti"));

    LLE0 = makeLabel(this, "LLE0", "Tipo di birra in produzione");
    LE0 = new QLineEdit(this);
    LE0->setObjectName(QStringLiteral("LE0"));
    LE0->setMaxLength(kNameLength);
    LLE0->setBuddy(LE0);
    LR11 = makeLabel(this, "LR11", "Grado Plato teorico");
    R11 = makeNumberField(this, "R11");
    LR11->setBuddy(R11);
    LR10 = makeLabel(this, "LR10", "Resa percentuale media %");
    R10 = makeNumberField(this, "R10");
    LR10->setBuddy(R10);

    LMODCANC = makeLabel(this, "LMODCANC", "MODIFICA o CANCELLA");
    QFont bold = LMODCANC->font();
    bold.setBold(true);
    LMODCANC->setFont(bold);
    LMODCANC->setStyleSheet(QStringLiteral("color: #ff0000;"));
    QSizePolicy keepPlace = LMODCANC->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    LMODCANC->setSizePolicy(keepPlace);

    LHINT = makeLabel(this, "LHINT", "Indica le quantità di materia prima che viene utilizzata per ogni cotta");

    STGRID = new QTableWidget(0, 2, this);
    STGRID->setObjectName(QStringLiteral("STGRID"));
    STGRID->setItemDelegate(new RecipeGridDelegate(this));
    STGRID->setSelectionMode(QAbstractItemView::SingleSelection);
    STGRID->setSelectionBehavior(QAbstractItemView::SelectItems);
    STGRID->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    STGRID->setTabKeyNavigation(false); // Tab leaves the grid for the confirm button
    STGRID->setWordWrap(false);
    STGRID->verticalHeader()->hide();
    // Lowered below the row height, because a header does not make its sections smaller than its
    // minimum, and the default minimum depends on the style.
    STGRID->verticalHeader()->setMinimumSectionSize(kRowHeight / 2);
    STGRID->verticalHeader()->setDefaultSectionSize(kRowHeight);
    STGRID->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* heading = STGRID->horizontalHeader();
    heading->setSectionResizeMode(QHeaderView::Fixed);
    heading->setStretchLastSection(false);
    heading->setSectionsClickable(false);
    heading->setHighlightSections(false);
    heading->setFixedHeight(kRowHeight + 2);
    const char* titles[] = {"Materia prima", "Quantità/cotta"};
    for (int column = 0; column < 2; ++column) {
        auto* title = new QTableWidgetItem(QString::fromUtf8(titles[column]));
        QFont titleFont = STGRID->font();
        titleFont.setBold(true);
        title->setFont(titleFont);
        title->setForeground(kHeadingGreen);
        STGRID->setHorizontalHeaderItem(column, title);
    }
    STGRID->setColumnWidth(0, kMaterialWidth);
    STGRID->setColumnWidth(1, kQuantityWidth);
    STGRID->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    STGRID->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The sum of both columns, the frame and the vertical bar. The horizontal bar is switched off,
    // so anything narrower would cut off the quantities with no way to scroll to them.
    STGRID->setFixedWidth(kMaterialWidth + kQuantityWidth + 2 * STGRID->frameWidth()
                          + STGRID->verticalScrollBar()->sizeHint().width());

    BELENCA = makeButton(this, "BELENCA", "&Elenca");
    BNUOVAMP = makeButton(this, "BNUOVAMP", "Nuova materia prima");
    BCONF = makeButton(this, "BCONF", "&CONFERMA");
    BCANCELLA = makeButton(this, "BCANCELLA", "Cance&lla");
    BSVUOTA = makeButton(this, "BSVUOTA", "&Svuota");
    BABBANDONA = makeButton(this, "BABBANDONA", "&Abbandona");

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(LLE0);
    nameRow->addWidget(LE0, 1);
    nameRow->addWidget(BELENCA);

    auto* valuesRow = new QHBoxLayout;
    valuesRow->addWidget(LR11);
    valuesRow->addWidget(R11);
    valuesRow->addSpacing(24);
    valuesRow->addWidget(LR10);
    valuesRow->addWidget(R10);
    valuesRow->addStretch();
    valuesRow->addWidget(LMODCANC);

    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(STGRID);
    gridRow->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BNUOVAMP);
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BCANCELLA);
    buttons->addWidget(BSVUOTA);
    buttons->addSpacing(24);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(valuesRow);
    layout->addSpacing(6);
    layout->addWidget(LHINT);
    layout->addLayout(gridRow, 1);
    layout->addLayout(buttons);
    resize(sizeHint().width(), 600);

    setTabOrder(LE0, R11);
    setTabOrder(R11, R10);
    setTabOrder(R10, STGRID);
    setTabOrder(STGRID, BCONF);
    setTabOrder(BCONF, BCANCELLA);
    setTabOrder(BCANCELLA, BSVUOTA);
    setTabOrder(BSVUOTA, BABBANDONA);
    setTabOrder(BABBANDONA, BELENCA);
    setTabOrder(BELENCA, BNUOVAMP);

    // These calls must stay ahead of the loop that installs this screen's own filter: Qt asks the
    // filter installed last before the earlier ones.
    kit::ForceCapitals(LE0);
    for (QLineEdit* field : {LE0, R11, R10})
        kit::MoveFocusOnEnter(field);
    for (QLineEdit* field : {R11, R10}) {
        kit::AcceptDecimal(field, true);
        connect(field, &QLineEdit::textEdited, this, [this, field] { numberEdited(field); });
    }
    // Seen before the key filters above: whether something was typed, and the number fields'
    // own rule for "-".
    for (QWidget* field : {static_cast<QWidget*>(LE0), static_cast<QWidget*>(R11), static_cast<QWidget*>(R10),
                           static_cast<QWidget*>(STGRID)})
        field->installEventFilter(this);

    // The name is checked when left; the grid and the confirm button when entered, after that.
    exits_ = new kit::FieldExits(this);
    exits_->on(LE0, [this](QWidget*) { LE0Exit(); });
    connect(qApp, &QApplication::focusChanged, this, &TFPRODAZ::focusMoved);
    connect(STGRID, &QTableWidget::currentCellChanged, this, [this](int row) { STGRIDSelectCell(row); });

    connect(BELENCA, &QPushButton::clicked, this, &TFPRODAZ::BELENCAClick);
    connect(BNUOVAMP, &QPushButton::clicked, this, &TFPRODAZ::BNUOVAMPClick);
    connect(BCONF, &QPushButton::clicked, this, &TFPRODAZ::BCONFClick);
    connect(BCANCELLA, &QPushButton::clicked, this, &TFPRODAZ::BCANCELLAClick);
    connect(BSVUOTA, &QPushButton::clicked, this, &TFPRODAZ::BSVUOTAClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFPRODAZ::BABBANDONAClick);
}

TFPRODAZ::~TFPRODAZ() = default;

store::RecipeWorkFile TFPRODAZ::work() const
{
    // A new object for each call, made from the folder alone. What one call leaves for the next,
    // such as a recipe loaded and then read back as lines, is kept in the work file and not in the
    // object.
    return store::RecipeWorkFile(ctx_.TempFolder);
}

void TFPRODAZ::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event, a spontaneous one; running FormShow
    // for it would throw away the entry being edited.
    if (!event->spontaneous())
        FormShow();
}

bool TFPRODAZ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The grid itself gets the key only while no cell editor has the focus, hence the null editor.
    // Keys typed in an open editor arrive through the delegate instead.
    if (watched == STGRID)
        return STGRIDKeyPress(key, nullptr);
    if (typesText(key)) {
        untouched_ = false;
        refusedOnEntry_ = false;
    }
    // A sign goes only into an empty number field.
    if ((watched == R10 || watched == R11) && key->text() == QStringLiteral("-")
        && !static_cast<QLineEdit*>(watched)->text().isEmpty()) {
        // A "-" typed into a field holding 12 is dropped with a beep. If it got through,
        // groupedNumber would put it in front and turn the value into -12.
        QApplication::beep();
        return true;
    }
    return false;
}

void TFPRODAZ::FormShow()
{
    STGRID->setColumnWidth(0, kMaterialWidth);
    STGRID->setColumnWidth(1, kQuantityWidth);
    setDataRows(0);
    // Set here and not in clear: on a fresh showing the user may leave the empty name field, while
    // after a save or a clearing the flag stays off and an empty name draws the focus back.
    untouched_ = true;
    clear();
}

void TFPRODAZ::setDataRows(int rows)
{
    const bool placeholders = rows == 0;
    const int count = placeholders ? kEmptyGridRows : rows;
    STGRID->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = STGRID->item(row, column);
            // setRowCount keeps the items of the rows that remain, so only cells without one get a
            // new item.
            if (!item) {
                item = new QTableWidgetItem;
                STGRID->setItem(row, column, item);
            }
            // The names are fixed: the current cell never goes there.
            Qt::ItemFlags flags = Qt::NoItemFlags;
            // A placeholder row can be selected but not edited, as there is no recipe line behind
            // it to take a quantity.
            if (column == 1)
                flags = placeholders ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable)
                                     : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            item->setFlags(flags);
            // Rows reused as placeholders may still hold the texts of the last recipe. For real
            // rows the texts are left to the caller.
            if (placeholders)
                item->setText(QString());
        }
    }
}

void TFPRODAZ::clear()
{
    exits_->suspend(true);
    // The rebuild below replaces what was loaded. With the old number still noted, loadRecipe
    // would take the same beer type as already loaded and skip reading its quantities.
    lastLoaded_ = -1;
    try {
        store::RecipeWorkFile recipe = work();
        recipe.rebuild(ctx_.DataFolder);
        lines_ = recipe.lines();
    } catch (const store::IoError& error) {
        // After a failed rebuild the grid shows only placeholders, but the rest of the form is
        // reset all the same.
        lines_.clear();
        ctx_.prompt().showMessage(error.text());
    }
    // Until a recipe is laid over them the quantity cells hold a mark of their own; what they
    // show comes from the recipe.
    setDataRows(static_cast<int>(lines_.size()));
    for (int row = 0; row < static_cast<int>(lines_.size()); ++row) {
        STGRID->item(row, 0)->setText(lines_[static_cast<std::size_t>(row)].ST1250[0].toQString());
        STGRID->item(row, 1)->setText(QStringLiteral("*"));
    }
    if (!lines_.empty())
        STGRID->setCurrentCell(0, 1);
    STGRID->viewport()->update();

    store::InitConfigRecord(ctx_.EditTableRecord);
    ctx_.EditTableRecord.ST2250[0].setQString(store::kBeerTypesTable);
    LE0->clear();
    R10->clear();
    R11->clear();
    // With no entry held, confirmChecks looks up every name for duplicates and BCANCELLAClick
    // deletes nothing.
    held_.reset();
    heldName_.clear();
    refusedOnEntry_ = false;
    LMODCANC->hide();
    BCANCELLA->hide();
    BELENCA->show();
    LE0->setFocus();
    exits_->suspend(false);
}

void TFPRODAZ::hold(const store::ConfigRecord& entry)
{
    held_ = entry.Number;
    // Kept apart from the field, which the user may change, so that confirmChecks can tell a
    // renamed entry from one that kept its name.
    heldName_ = entry.ST1250[0].toQString();
    LE0->setText(heldName_);
    // The record's order differs from the screen's: the first number is the yield in R10, the
    // second goes to R11, which stands before R10 in the form. confirmChecks writes them back in
    // the same places.
    R10->setText(valueText(entry.REALI1[0]));
    R11->setText(valueText(entry.REALI1[1]));
    loadRecipe(entry.Number);
    LMODCANC->show();
    BCANCELLA->show();
    // With the list button out of reach, another entry can be picked only after this one is saved,
    // deleted or cleared.
    BELENCA->hide();
}

void TFPRODAZ::loadRecipe(std::int32_t number)
{
    // The same number is not read again, because that would lay the stored quantities over those
    // typed in the meantime.
    if (number != lastLoaded_) {
        lastLoaded_ = number;
        work().loadRecipe(ctx_.DataFolder, number);
    }
    refillGrid();
}

void TFPRODAZ::refillGrid()
{
    // Read back from the work file, so that a row of the grid and a position in lines_ stand for
    // the same line; setQuantity is given the row number.
    lines_ = work().lines();
    setDataRows(static_cast<int>(lines_.size()));
    // Set by hand because currentCellChanged is not emitted when the current cell is already in
    // the first row.
    boldRow_ = 0;
    for (int row = 0; row < static_cast<int>(lines_.size()); ++row) {
        const store::ConfigRecord& line = lines_[static_cast<std::size_t>(row)];
        STGRID->item(row, 0)->setText(line.ST1250[0].toQString());
        STGRID->item(row, 1)->setText(quantityText(line.REALI1[0]));
    }
    if (!lines_.empty())
        STGRID->setCurrentCell(0, 1);
    STGRID->viewport()->update();
}

QString TFPRODAZ::shownText(int row, int column) const
{
    // The placeholder rows have no line behind them, so the delegate does ask for rows beyond the
    // end; they show empty.
    if (row < 0 || row >= static_cast<int>(lines_.size()))
        return {};
    const store::ConfigRecord& line = lines_[static_cast<std::size_t>(row)];
    return column == 0 ? line.ST1250[0].toQString() : quantityText(line.REALI1[0]);
}

void TFPRODAZ::LE0Exit()
{
    // Until something has been typed or the list opened, the name field may be left empty without
    // the focus coming back.
    if (untouched_)
        return;
    const QString name = LE0->text();
    if (name.trimmed().isEmpty()) {
        LE0->setFocus();
        return;
    }
    // With an entry in hand a different name is a renaming and not a search; confirmChecks decides
    // whether it is free.
    if (held_)
        return;
    try {
        ctx_.EditTableRecord.ST1250[0].setQString(name);
        if (store::IsDuplicateKey(ctx_, ctx_.EditTableRecord, store::kBeerTypesTable)) {
            // Trimmed in a copy, which leaves the shared record as the search filled it.
            store::ConfigRecord found = ctx_.FoundTableRecord;
            store::TrimConfigRecord(found);
            hold(found);
        }
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
}

void TFPRODAZ::numberEdited(QLineEdit* field)
{
    refusedOnEntry_ = false;
    const QString typed = field->text();
    const QString grouped = groupedNumber(typed);
    // When the grouping changes nothing, the field is left alone and the cursor stays where the
    // user has it.
    if (grouped == typed)
        return;
    const int cursor = groupedCursor(typed, field->cursorPosition(), grouped);
    // setText does not emit textEdited, so this method is not entered again. It also sends the
    // cursor to the end, which is why the new position is worked out beforehand.
    field->setText(grouped);
    field->setCursorPosition(cursor);
}

void TFPRODAZ::focusMoved(QWidget* old, QWidget* now)
{
    // Only moves within this window, and only when the checks of the field left kept the focus there.
    if (!old || !now || old->window() != this || now->window() != this || QApplication::focusWidget() != now)
        return;
    // A cell editor is a child of the grid, so moving between the grid and its editor does not
    // count as entering the grid.
    const auto inGrid = [this](QWidget* w) { return w == STGRID || STGRID->isAncestorOf(w); };
    // The checks run as soon as the button gets the focus. After a refusal the flag stays set, so
    // that the mouse click that brought the focus here does not repeat the checks and their
    // message.
    if (now == BCONF)
        refusedOnEntry_ = !BCONFEnter();
    else if (inGrid(now) && !inGrid(old))
        STGRIDEnter();
}

void TFPRODAZ::STGRIDEnter()
{
    if (!untouched_ && LE0->text().trimmed().isEmpty())
        LE0->setFocus();
}

// Handles a key both for the grid, with no editor, and for an open cell editor. True means the key
// is used up and goes no further; false lets the grid or the editor treat it as usual.
bool TFPRODAZ::STGRIDKeyPress(QKeyEvent* key, QLineEdit* editor)
{
    if (typesText(key)) {
        untouched_ = false;
        refusedOnEntry_ = false;
    }
    const int row = STGRID->currentRow();
    if (isEnter(key)) {
        // Changing the current cell makes the view commit and close an open editor. On the last
        // row there is no such change, so enterAfterLastRow closes the editor itself.
        if (row + 1 < STGRID->rowCount())
            STGRID->setCurrentCell(row + 1, 1);
        else
            enterAfterLastRow(editor);
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        // The edit is undone, in the recipe too.
        if (editor && editedRow_ >= 0 && editedRow_ < static_cast<int>(lines_.size()))
            storeQuantity(editedRow_, editedQuantity_);
        // The key goes on to the delegate, which closes the editor without committing, so the item
        // keeps its earlier text, in step with the quantity put back above.
        return false;
    }
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && editor) {
        // Tab leaves the grid, as it does when no cell is being edited.
        static_cast<RecipeGridDelegate*>(STGRID->itemDelegate())->finish(editor);
        // The editor just closed had the focus. Giving it to the grid first makes the next step
        // start from the grid's place in the tab order.
        STGRID->setFocus(Qt::OtherFocusReason);
        focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    // With no editor open the key is about to start one, so it is judged against the current
    // cell's own text. A grid without a current cell counts as empty.
    const QString cell = editor ? editor->text() : (row >= 0 ? STGRID->item(row, 1)->text() : QString());
    return kit::FilterQuantityKey(key, editor ? static_cast<QWidget*>(editor) : STGRID, cell, kQuantityLength);
}

void TFPRODAZ::enterAfterLastRow(QLineEdit* editor)
{
    if (editor)
        static_cast<RecipeGridDelegate*>(STGRID->itemDelegate())->finish(editor);
    // The move reaches BCONFEnter through focusMoved, so the entry is checked before a second
    // Enter can press the button.
    BCONF->setFocus(Qt::TabFocusReason);
}

void TFPRODAZ::STGRIDGetEditText(int row)
{
    editedRow_ = row;
    // A row without a recipe line gets 0 as a harmless filler: Escape tests the row again before
    // it stores anything.
    editedQuantity_ = row >= 0 && row < static_cast<int>(lines_.size()) ? lines_[static_cast<std::size_t>(row)].REALI1[0] : 0;
}

// Each change of the text goes straight to the work file, so a save finds the latest quantity
// without waiting for the cell to be committed.
void TFPRODAZ::STGRIDSetEditText(int row, const QString& text)
{
    if (row < 0 || row >= static_cast<int>(lines_.size()))
        return;
    storeQuantity(row, store::ParseDecimalLoose(text + QString(18, u' '), 5));
}

void TFPRODAZ::storeQuantity(int row, double quantity)
{
    try {
        // The row is not tested here; both callers make sure that it lies within lines_.
        work().setQuantity(row, quantity);
    } catch (const store::IoError& error) {
        // The text is captured by value, because the exception object is gone once the catch block
        // ends.
        kit::AfterCellEdit(this, [this, text = error.text()] { ctx_.prompt().showMessage(text); });
        return;
    }
    // Reached only when the file has taken the value, so a failed write leaves the old quantity in
    // lines_ and on the screen.
    lines_[static_cast<std::size_t>(row)].REALI1[0] = quantity;
    STGRID->viewport()->update();
}

void TFPRODAZ::STGRIDSelectCell(int row)
{
    boldRow_ = row;
    // The whole view is repainted because the name in the row left and the name in the row entered
    // both change their look, though neither cell is the current one.
    STGRID->viewport()->update();
}

bool TFPRODAZ::BCONFEnter()
{
    // This runs from a focus signal, and exceptions must not pass through Qt's signal handling. A
    // failed reading therefore counts as a refusal, with the focus back on the name.
    try {
        return confirmChecks();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        LE0->setFocus();
        return false;
    }
}

// Besides checking, this fills EditTableRecord, from which BCONFClick takes the two numbers. It
// must therefore run right before the saving, even if the check on entering the button already
// passed.
bool TFPRODAZ::confirmChecks()
{
    const QString name = LE0->text().trimmed();
    if (name.isEmpty()) {
        LE0->setFocus();
        return false;
    }
    store::ConfigRecord& entry = ctx_.EditTableRecord;
    entry.ST1250[0].setQString(name);
    const double yield = store::ParseDecimalLoose(R10->text(), 5);
    // An empty, zero or negative yield stops here with no message, only the focus on the field;
    // 0,00001 is enough to pass.
    if (yield < kSmallestYield) {
        R10->setFocus();
        return false;
    }
    // This value has no minimum, unlike the yield.
    entry.REALI1[1] = store::ParseDecimalLoose(R11->text(), 5);
    entry.REALI1[0] = yield;
    // A name that another beer type has is refused, whether it was typed over the one in hand or
    // reached this point without being looked up: the table never gets the same name twice.
    if ((!held_ || name != heldName_) && store::IsDuplicateKey(ctx_, entry, store::kBeerTypesTable)) {
        // An entry whose name was not changed does not get here, since the search would only find
        // that entry itself.
        ctx_.prompt().showMessage(kCodeInUse);
        LE0->setFocus();
        return false;
    }
    return true;
}

void TFPRODAZ::BCONFClick()
{
    // Read and cleared in one step: the click that follows a refusal is ignored once, and the next
    // one goes through all the checks.
    if (std::exchange(refusedOnEntry_, false))
        return;
    exits_->suspend(true);
    try {
        if (!confirmChecks()) {
            exits_->suspend(false);
            return;
        }
        const store::BeerType beerType{LE0->text().trimmed(), ctx_.EditTableRecord.REALI1[0], ctx_.EditTableRecord.REALI1[1]};
        // If this fails the form is not cleared, so the entry stays on the screen and can be
        // confirmed again.
        store::SaveBeerType(ctx_, beerType, held_, work());
    } catch (const store::IoError& error) {
        exits_->suspend(false);
        ctx_.prompt().showMessage(error.text());
        return;
    }
    exits_->suspend(false);
    // In pick mode the dialog closes without clear, which would blank the EditTableRecord that
    // confirmChecks has just filled.
    if (ctx_.PickMode) {
        accept();
        return;
    }
    clear();
}

void TFPRODAZ::BELENCAClick()
{
    // Needed before LE0Exit is called below, which does nothing while the form counts as
    // untouched.
    untouched_ = false;
    ctx_.TableName = store::kBeerTypesTable;
    ctx_.screens().show(QStringLiteral("TFLISTVIEW"));
    // The list leaves its result in ListChoice; a negative value means that no entry was chosen
    // and the form stays as it is.
    if (ctx_.ListChoice >= 0) {
        try {
            if (store::FindTableRecord(ctx_, ctx_.ListChoice, store::TablePath(ctx_.DataFolder, store::kBeerTypesTable, u"TAB"))) {
                // Setting the text does not count as leaving the field, so the exit is called
                // directly to look the name up and load the entry.
                LE0->setText(ctx_.FoundTableRecord.ST1250[0].toQString());
                LE0Exit();
            } else {
                LE0->clear();
            }
        } catch (const store::IoError& error) {
            ctx_.prompt().showMessage(error.text());
        }
    }
    LE0->setFocus();
}

void TFPRODAZ::BNUOVAMPClick()
{
    // Zeroed beforehand, so that a positive number afterwards shows that the raw-material editor
    // really left a record.
    ctx_.EditTableRecord.Number = 0;
    {
        // The block ends before the result is looked at, so the table name and the pick mode are
        // already restored on each way out below.
        const ModesRestorer restore(ctx_);
        ctx_.PickMode = true;
        ctx_.TableName = kMaterialsTable;
        ctx_.screens().show(QStringLiteral("TFMATPRI"));
    }
    if (ctx_.EditTableRecord.Number <= 0)
        return;
    // A material the recipe already has keeps its one row: a second row would be saved too, and
    // reading the recipe back would let its quantity replace the first one's.
    const QString name = ctx_.EditTableRecord.ST1250[0].toQString().trimmed();
    for (std::size_t row = 0; row < lines_.size(); ++row) {
        if (lines_[row].ST1250[0].toQString().trimmed() == name) {
            STGRID->setCurrentCell(static_cast<int>(row), 1);
            STGRID->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // A material just created is not yet used by the recipe.
    store::ConfigRecord line = ctx_.EditTableRecord;
    // In a recipe line this number is the quantity, and 0 shows as a blank cell.
    line.REALI1[0] = 0;
    try {
        work().append(line);
        refillGrid();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
}

void TFPRODAZ::BCANCELLAClick()
{
    // held_ is read only after this test. If the deletion fails, the return below keeps the entry
    // in the form.
    if (held_) {
        try {
            store::DeleteTableRecord(ctx_, *held_, store::TablePath(ctx_.DataFolder, store::kBeerTypesTable, u"TAB"));
        } catch (const store::IoError& error) {
            ctx_.prompt().showMessage(error.text());
            return;
        }
    }
    clear();
}

void TFPRODAZ::BSVUOTAClick()
{
    clear();
}

void TFPRODAZ::BABBANDONAClick()
{
    // Beer types are written only by the save and delete buttons, so closing drops whatever was
    // not confirmed. The work file may keep the quantities typed, but the next showing rebuilds
    // it.
    reject();
}

} // namespace tables
