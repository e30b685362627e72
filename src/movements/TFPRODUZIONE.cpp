/*
 * Runs the entry form for one brew and saves it through SaveBrew. FormShow resets the state and
 * fills the fields, with proposals for a new brew or from `MovChosen` for a modification; after
 * that, field exits check single values, and entering the grid takes the recipe's materials and
 * their stocks. lines_ is the model behind the grid: the cells are drawn from it, accepted edits
 * go into it, and storeLines copies it to the work file. Focus reaching BCONF runs the whole chain
 * of checks, and the click that follows saves only if they passed. exits_, untouched_ and closing_
 * hold checks back while the form is being filled, has not been typed in or is going away.
 */
#include "movements/TFPRODUZIONE.h"

#include "kit/EntryKit.h"
#include "kit/PickList.h"
#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/Recipes.h"
#include "store/RecordFile.h"
#include "store/Tables.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace movements {

namespace {

const QString kPecAfterBrew = QStringLiteral("ATTENZIONE LA DATA DELLA PEC DEVE ESSERE PRECEDENTE A QUELLA DELLA PRODUZIONE");
const QString kMeterOrder = QStringLiteral("IL VALORE FINALE DEL MISURATORE DEVE ESSERE MAGGIORE DI QUELLO INIZIALE");
const QString kQuantityRequired = QStringLiteral("quantità obbligatoria");
const QString kPlatoMax = QStringLiteral("valore MASSIMO: 99,99999");
const QString kPlatoLow = QStringLiteral("CONTROLLA IL VALORE DEL GRADO PLATO");
const QString kLotRequired = QStringLiteral("Lotto obbligatorio");
const QString kLitresDiffer = QStringLiteral("I litri ottenuti differiscono +10% rispetto quelli preventivati");
const QString kLotOfAnotherBeer = QStringLiteral("Il lotto è già attribuito ad un altro tipo di birra");
const QString kAlreadyThere = QStringLiteral("ATTENZIONE PRODUZIONE GIA` IN MEMORIA !");
const QString kNoMaterials = QStringLiteral("Non sono state indicate le materie prime");

constexpr int kRowHeight = 20;
constexpr int kCellLength = 12; // a quantity cell takes no more once its text is longer
constexpr double kShownQuantity = 0.0009;

const QColor kMaterialBlue(0x00, 0x00, 0xFF);
const QColor kHeadingGreen(0x00, 0x80, 0x00);
const QColor kFixedCells(0xFF, 0xFB, 0xF0);

QString numberText(double value)
{
    return store::FormatItalianNumber(0, 0, value).trimmed();
}

// A quantity under kShownQuantity gives an empty text, so a row without an amount looks blank:
// 0.0005 shows nothing, 0.001 is formatted.
QString quantityText(double quantity)
{
    return quantity < kShownQuantity ? QString() : numberText(quantity);
}

bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Gives no value when the text is not a date; callers either test for that or choose a fallback,
// as readFields does with 0.
std::optional<double> dateIn(const QLineEdit* field)
{
    return store::ParseItalianDate(kit::DateFieldText(field));
}

QLabel* label(QWidget* parent, const char* text, const char* name = nullptr)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (name)
        l->setObjectName(QString::fromUtf8(name));
    return l;
}

QLineEdit* field(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0)
        f->setMaxLength(maxLength);
    kit::MoveFocusOnEnter(f);
    return f;
}

// The quantity column is drawn from the brew's rows, whatever the cell holds; each change of a
// cell's text reaches the screen at once, and the screen sees each key first.
class QuantityDelegate final : public QStyledItemDelegate {
public:
    QuantityDelegate(TFPRODUZIONE* screen, kit::UntouchedFlag* untouched)
        : QStyledItemDelegate(screen), screen_(screen), untouched_(untouched)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignCenter);
        QFont bold = editor->font();
        bold.setBold(true);
        editor->setFont(bold);
        // Cell editors are created anew for each edit, so each must be watched here; the
        // constructor's loop reaches only the fixed fields of the form.
        untouched_->watch(editor);
        // The row goes into the lambda by number, because the typed text ends up in lines_ at that
        // index and not in the table item.
        const int row = index.row();
        connect(editor, &QLineEdit::textEdited, screen_,
                [this, row, editor](const QString& text) { screen_->STGRIDSetEditText(row, text, editor); });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The editor opens with the quantity held in lines_ rather than the item's text, so a
        // value refused earlier does not come back.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(screen_->shownText(index.row(), 2));
    }

    void setModelData(QWidget*, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The editor's own text is not used: STGRIDSetEditText has already accepted or refused it
        // key by key, and the item just receives what the row now holds.
        model->setData(index, screen_->shownText(index.row(), 2), Qt::EditRole);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        o.text = screen_->shownText(index.row(), index.column());
        o.displayAlignment = index.column() == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
        const bool bold = index.column() == 2 || index.row() == screen_->boldRow();
        o.font.setBold(bold);
        const QColor ink = index.column() == 2 || index.row() == screen_->boldRow() ? QColor(Qt::black) : kMaterialBlue;
        o.palette.setColor(QPalette::Text, ink);
        // The selected text gets the same ink as the normal one, so selecting a cell does not
        // change the blue and black that tell the current row from the others.
        o.palette.setColor(QPalette::HighlightedText, ink);
        // The two fixed columns keep their own background and are never painted as selected, which
        // marks the quantity column as the one to work in.
        if (index.column() < 2) {
            o.backgroundBrush = kFixedCells;
            o.state &= ~QStyle::State_Selected;
        }
        const QWidget* view = o.widget;
        (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, painter, view);
    }

    // The commit has to come first, since the view calls setModelData while the editor is still
    // there. NoHint leaves the choice of the next cell to STGRIDKeyPress.
    void finish(QLineEdit* editor)
    {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The view makes the delegate an event filter on its editors, so the screen can take a key
        // before the base class gives Enter or Tab its usual meaning. Returning true ends the
        // key's journey here.
        if (event->type() == QEvent::KeyPress)
            if (auto* editor = qobject_cast<QLineEdit*>(watched))
                if (screen_->STGRIDKeyPress(static_cast<QKeyEvent*>(event), editor))
                    return true;
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    TFPRODUZIONE* screen_;
    kit::UntouchedFlag* untouched_;
};

} // namespace

TFPRODUZIONE::TFPRODUZIONE(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FPRODUZIONE"));
    setWindowTitle(QStringLiteral("Produzione Propria"));
    // Must exist before the grid is built, because QuantityDelegate stores this pointer and uses
    // it for each editor it creates.
    untouched_ = new kit::UntouchedFlag(this);

    DATPRE = field(this, "DATPRE");
    DATMOV = field(this, "DATMOV");
    for (QLineEdit* date : {DATPRE, DATMOV})
        kit::MakeDateField(date);
    NUMDOC = field(this, "NUMDOC", 21);
    TBIRRA = field(this, "TBIRRA", 100);
    LITPRE = field(this, "LITPRE");
    GRAPRE = field(this, "GRAPRE");
    RESPRE = field(this, "RESPRE");
    INIZIO = field(this, "INIZIO");
    FINALE = field(this, "FINALE");
    LITRII = field(this, "LITRII");
    GRAREA = field(this, "GRAREA");
    LMOSTO = field(this, "LMOSTO", 20);
    ANNOTA = field(this, "ANNOTA", 250);
    KIWATT = field(this, "KIWATT");
    KILOGR = field(this, "KILOGR");
    MECUBI = field(this, "MECUBI");
    ELITRI = field(this, "ELITRI");
    for (QLineEdit* text : {TBIRRA, LMOSTO, ANNOTA})
        kit::ForceCapitals(text);
    for (QLineEdit* decimal : {LITPRE, GRAPRE, RESPRE, LITRII, GRAREA, KIWATT, KILOGR, MECUBI, ELITRI}) {
        kit::AcceptDecimal(decimal, true);
        kit::GroupThousandsWhileTyping(decimal);
        decimal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The readings are parsed as 32-bit whole numbers, so these two fields take digits only and
    // get no grouping of thousands.
    for (QLineEdit* meter : {INIZIO, FINALE}) {
        kit::AcceptDigits(meter, true);
        meter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    STGRID = new QTableWidget(0, 3, this);
    STGRID->setObjectName(QStringLiteral("STGRID"));
    STGRID->setItemDelegate(new QuantityDelegate(this, untouched_));
    STGRID->setSelectionMode(QAbstractItemView::SingleSelection);
    STGRID->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Tab then leaves the grid for the next field instead of walking through the cells, and the
    // focus change lets STGRIDExit run.
    STGRID->setTabKeyNavigation(false);
    STGRID->verticalHeader()->hide();
    STGRID->verticalHeader()->setDefaultSectionSize(kRowHeight);
    STGRID->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    STGRID->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    STGRID->horizontalHeader()->setSectionsClickable(false);
    const char* titles[] = {"Materia prima", "Quantità MAX", "Quantità/cotta"};
    for (int column = 0; column < 3; ++column) {
        auto* title = new QTableWidgetItem(QString::fromUtf8(titles[column]));
        QFont bold = STGRID->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setForeground(kHeadingGreen);
        title->setTextAlignment(Qt::AlignCenter);
        STGRID->setHorizontalHeaderItem(column, title);
    }
    // The quantity columns are never narrower than their bold headings in the font of the
    // machine; what they need more is taken from the material's column, so that the grid keeps
    // its width.
    const int quantityMax = std::max(90, STGRID->horizontalHeader()->sectionSizeHint(1));
    const int quantityPerBrew = std::max(105, STGRID->horizontalHeader()->sectionSizeHint(2));
    // With heading hints of 120 and 130 the material's column becomes 740 - 120 - 130 = 490, and
    // the three still add up to 740.
    STGRID->setColumnWidth(0, 545 + 90 + 105 - quantityMax - quantityPerBrew);
    STGRID->setColumnWidth(1, quantityMax);
    STGRID->setColumnWidth(2, quantityPerBrew);
    STGRID->setMinimumWidth(545 + 90 + 105 + 24);
    STGRID->installEventFilter(this);

    LINTER1 = label(this, "Misuratore della produzione di birra:   Lettura iniziale ", "LINTER1");
    LINTER2 = label(this, "Lettura finale", "LINTER2");

    BPREVENTIVA = kit::MakeButton(this, "BPREVENTIVA", "Richiama la comunicazione preventiva");
    BTBIRRA = kit::MakeButton(this, "BTBIRRA", "Elenco");
    BNTBIRRA = kit::MakeButton(this, "BNTBIRRA", "Nuovo");
    BNUOVAMP = kit::MakeButton(this, "BNUOVAMP", "Altre materie prime");
    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");

    auto* form = new QGridLayout;
    int row = 0;
    form->addWidget(label(this, "Data invio PEC"), row, 0);
    form->addWidget(DATPRE, row, 1);
    form->addWidget(BPREVENTIVA, row, 2, 1, 2);
    ++row;
    form->addWidget(label(this, "Data della produzione"), row, 0);
    form->addWidget(DATMOV, row, 1);
    form->addWidget(label(this, "N° progressivo annuale della cotta"), row, 2);
    form->addWidget(NUMDOC, row, 3);
    ++row;
    form->addWidget(label(this, "Tipo di birra in produzione"), row, 0);
    auto* beerRow = new QHBoxLayout;
    beerRow->addWidget(TBIRRA, 1);
    beerRow->addWidget(BTBIRRA);
    beerRow->addWidget(BNTBIRRA);
    form->addLayout(beerRow, row, 1, 1, 3);
    ++row;
    form->addWidget(label(this, "Litri preventivati"), row, 0);
    form->addWidget(LITPRE, row, 1);
    form->addWidget(label(this, "Grado plato teorico preventivato"), row, 2);
    form->addWidget(GRAPRE, row, 3);
    ++row;
    form->addWidget(label(this, "Resa % media"), row, 0);
    form->addWidget(RESPRE, row, 1);
    ++row;
    form->addWidget(LINTER1, row, 0);
    form->addWidget(INIZIO, row, 1);
    form->addWidget(LINTER2, row, 2);
    form->addWidget(FINALE, row, 3);
    ++row;
    form->addWidget(label(this, "Litri prodotti effettivi"), row, 0);
    form->addWidget(LITRII, row, 1);
    form->addWidget(label(this, "Grado plato effettivo"), row, 2);
    form->addWidget(GRAREA, row, 3);
    ++row;
    form->addWidget(label(this, "Lotto "), row, 0);
    form->addWidget(LMOSTO, row, 1);
    ++row;
    form->addWidget(label(this, "Note"), row, 0);
    form->addWidget(ANNOTA, row, 1, 1, 3);

    auto* gridTitle = new QHBoxLayout;
    gridTitle->addWidget(label(this, "Indica le quantità di materia prima utilizzata"));
    gridTitle->addStretch();
    gridTitle->addWidget(BNUOVAMP);

    auto* energy = new QGridLayout;
    energy->addWidget(label(this, "energia utilizzata per la cotta (dati non obbligatori ma utili per i bilanci di fine anno)"), 0, 0, 1, 4);
    energy->addWidget(label(this, "KiloWatt"), 1, 0);
    energy->addWidget(label(this, "Combustibile in Kg"), 1, 1);
    energy->addWidget(label(this, "Comb. in MetriCubi"), 1, 2);
    energy->addWidget(label(this, "Comb. in Litri"), 1, 3);
    energy->addWidget(KIWATT, 2, 0);
    energy->addWidget(KILOGR, 2, 1);
    energy->addWidget(MECUBI, 2, 2);
    energy->addWidget(ELITRI, 2, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addSpacing(24);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(gridTitle);
    layout->addWidget(STGRID, 1);
    layout->addLayout(energy);
    layout->addLayout(buttons);
    resize(820, 680); // fits a 1366 x 768 display with its caption and task bar

    // The lookup buttons come after BABBANDONA in the order, so tabbing through the data goes from
    // field to field without stopping at them.
    QWidget* order[] = {DATPRE, DATMOV, NUMDOC, TBIRRA, LITPRE, GRAPRE, RESPRE, INIZIO, FINALE, LITRII, GRAREA,
                        LMOSTO, ANNOTA, STGRID, KIWATT, KILOGR, MECUBI, ELITRI, BCONF, BABBANDONA, BPREVENTIVA,
                        BTBIRRA, BNTBIRRA, BNUOVAMP};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QWidget* w : order)
        if (qobject_cast<QLineEdit*>(w))
            untouched_->watch(w);

    exits_ = new kit::FieldExits(this);
    exits_->on(DATPRE, [this](QWidget*) { DATPREExit(); });
    exits_->on(DATMOV, [this](QWidget*) { DATMOVExit(); });
    exits_->on(NUMDOC, [this](QWidget*) { NUMDOCExit(); });
    // Going from the beer to one of its own two buttons skips the lookup; otherwise an unknown
    // name would open the list by itself before the button could act.
    exits_->on(TBIRRA, [this](QWidget* next) {
        if (next != BTBIRRA && next != BNTBIRRA)
            TBIRRAExit();
    });
    // INIZIO has no exit check of its own: the order of the two readings can be judged only once
    // the final one is given, so it is tested here and again on arriving at LITRII.
    exits_->on(FINALE, [this](QWidget*) { FINALEExit(); });
    exits_->on(LITRII, [this](QWidget*) { LITRIIExit(); });
    exits_->on(GRAREA, [this](QWidget*) { GRAREAExit(); });
    exits_->on(LMOSTO, [this](QWidget*) { LMOSTOExit(); });
    connect(qApp, &QApplication::focusChanged, this, &TFPRODUZIONE::focusMoved);

    // With a litre counter the litres follow the readings: a changed reading asks for them anew.
    for (QLineEdit* meter : {INIZIO, FINALE})
        connect(meter, &QLineEdit::textEdited, this, [this] {
            // textEdited comes from typing and not from setText, so readings filled in by FormShow
            // or propose leave the litres alone. checkFinal writes the new difference afterwards.
            if (!ctx_.EnergyMeter)
                LITRII->clear();
        });
    // The whole viewport is repainted because two rows change: the former one loses its bold black
    // text and the new one gains it.
    connect(STGRID, &QTableWidget::currentCellChanged, this, [this](int current) {
        boldRow_ = current;
        STGRID->viewport()->update();
    });

    connect(BPREVENTIVA, &QPushButton::clicked, this, &TFPRODUZIONE::BPREVENTIVAClick);
    connect(BTBIRRA, &QPushButton::clicked, this, &TFPRODUZIONE::BTBIRRAClick);
    connect(BNTBIRRA, &QPushButton::clicked, this, &TFPRODUZIONE::BNTBIRRAClick);
    connect(BNUOVAMP, &QPushButton::clicked, this, &TFPRODUZIONE::BNUOVAMPClick);
    connect(BCONF, &QPushButton::clicked, this, &TFPRODUZIONE::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFPRODUZIONE::BABBANDONAClick);
}

TFPRODUZIONE::~TFPRODUZIONE() = default;

bool TFPRODUZIONE::modification() const
{
    return ctx_.EditExisting;
}

// A spontaneous show comes from the window system, for instance when a minimised window is
// restored. Running FormShow then would wipe what the user has typed, so only shows made by the
// program fill the form.
void TFPRODUZIONE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        kit::FitOnScreen(this);
        FormShow();
    }
}

void TFPRODUZIONE::FormShow()
{
    // Exits stay suspended until the first focus is set at the end, so that filling the form and
    // moving to DATPRE set off no check.
    exits_->suspend(true);
    closing_ = false;
    refusedOnEntry_ = false;
    checkedOnEntry_ = false;
    // Each -1 stands for nothing taken yet: propose sees its first day as new, and computeStock
    // does nothing while recipe_ is below 0.
    proposalDate_ = -1;
    recipe_ = -1;
    stockRecipe_ = -1;
    stockDate_ = -1;
    stockOverYears_ = false;
    lines_.clear();
    try {
        // The empty list goes to the work file at once, because computeStock reads that file back
        // during a modification and must not find rows of another brew there.
        WriteBrewWork(ctx_.TempFolder, lines_);
        untouched_->set();
        BPREVENTIVA->show();
        // Only direct children are cleared; a cell editor belongs to the grid and is left out.
        for (QLineEdit* f : findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            f->clear();
        if (!modification()) {
            ctx_.MovChosen.Number = 0;
            const double today = ctx_.today();
            DATMOV->setText(store::FormatItalianDate(today));
            // The PEC is proposed for the day before, since DATMOVExit warns unless it is earlier
            // than the brew: day 45000 gives 44999.
            DATPRE->setText(store::FormatItalianDate(today - 1));
            refillGrid();
            propose(today);
        } else {
            BPREVENTIVA->hide();
            // A modification counts as touched from the start, so its saved values are checked
            // when their fields are left, and BCONF can be used without typing anything.
            untouched_->clear();
            // The trimming is done on a copy, since buildModificationGrid and readFields go back
            // to `MovChosen` itself.
            store::MovementRecord m = ctx_.MovChosen;
            store::TrimMovement(m);
            DATPRE->setText(store::FormatItalianDate(m.DATPRE));
            DATMOV->setText(store::FormatItalianDate(m.DATMOV));
            NUMDOC->setText(m.NUMDOC.toQString());
            TBIRRA->setText(m.TBIRRA.toQString());
            LITPRE->setText(numberText(m.LITPRE));
            GRAPRE->setText(numberText(m.GRAPRE));
            RESPRE->setText(numberText(m.RESPRE));
            INIZIO->setText(QString::number(m.INIZIO));
            FINALE->setText(QString::number(m.FINALE));
            LITRII->setText(numberText(m.LITRII));
            GRAREA->setText(numberText(m.GRAREA));
            LMOSTO->setText(m.LMOSTO.toQString());
            ANNOTA->setText(m.ANNOTA.toQString());
            // The energy figures are optional, so a stored 0 appears as a blank field.
            const std::pair<QLineEdit*, double> energy[] = {{KIWATT, m.KIWATT}, {KILOGR, m.KILOGR}, {MECUBI, m.MECUBI}, {ELITRI, m.ELITRI}};
            for (const auto& [f, value] : energy)
                f->setText(value == 0 ? QString() : numberText(value));
            buildModificationGrid();
        }
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    // This is also reached after a failed read: the form stays open with whatever was filled by
    // then, and its exits work again.
    DATPRE->setFocus();
    exits_->suspend(false);
}

// Rebuilds the rows of a saved brew from its recipe and its own unloads. If the recipe lists malt
// and hops and the brew unloaded malt 50 and yeast 2, the rows are malt with 50, hops, and yeast
// appended with 2. A beer that is not in the table leaves recipe_ at -1, and the rows then come
// from the unloads alone.
void TFPRODUZIONE::buildModificationGrid()
{
    const store::MovementRecord& brew = ctx_.MovChosen;
    const std::optional<OwnRecord> own = OwnRecordOf(ctx_);
    store::ConfigRecord key;
    store::InitConfigRecord(key);
    key.ST1250[0].setQString(TBIRRA->text().trimmed());
    lines_.clear();
    if (store::IsDuplicateKey(ctx_, key, store::kBeerTypesTable)) {
        recipe_ = ctx_.FoundTableRecord.Number;
        lines_ = RecipeMaterials(ctx_.DataFolder, recipe_);
    }
    // Recording the recipe and day here makes computeStock treat them as already done, so entering
    // the grid does not replace these rows. stockOverYears_ tells stockChecks which way of
    // counting was used.
    stockRecipe_ = recipe_;
    stockDate_ = brew.DATMOV;
    stockOverYears_ = true;
    const MaterialStocks stocks = StocksOverYears(ctx_.RegistersFolder, brew.DATMOV, own);
    const MaterialStocks unloads = own ? OwnUnloads(ctx_.RegistersFolder, *own) : MaterialStocks{};
    for (MaterialLine& line : lines_)
        line.quantity = StockOf(unloads, line.name);
    // A material the brew unloaded beyond its recipe (added with "Altre materie prime") keeps
    // its row, so that a modification does not silently drop the unload.
    for (const auto& [name, quantity] : unloads) {
        const bool listed = std::any_of(lines_.begin(), lines_.end(), [&](const MaterialLine& l) { return l.name == name; });
        if (!listed)
            lines_.push_back({name, quantity, 0});
    }
    // The stocks are applied after the extra rows have been appended with a stock of 0, so that
    // those rows take part too.
    ApplyStocks(lines_, stocks);
    storeLines();
    refillGrid();
}

// Fills the start reading and the brew number from the wort register, once for each change of day;
// repeating it for the same day would overwrite what the user has typed since. A reading of 0 or
// an empty number leaves its field as it is, and a modification gets no proposal.
void TFPRODUZIONE::propose(double day)
{
    if (modification() || day == proposalDate_)
        return;
    // The day is noted before the register is read, so after a read error leaving the date
    // unchanged does not raise the same message again.
    proposalDate_ = day;
    const WortProposal proposal = ProposeFromWortRegister(ctx_.RegistersFolder, day);
    if (proposal.startReading > 0)
        INIZIO->setText(QString::number(proposal.startReading));
    if (!proposal.brewNumber.isEmpty())
        NUMDOC->setText(proposal.brewNumber);
}

void TFPRODUZIONE::focusMoved(QWidget* old, QWidget* now)
{
    // focusChanged is sent for the whole application, so moves to or from another window, such as
    // a message box, are dropped. The last test drops a stale move: a handler that ran earlier for
    // it may already have sent the focus elsewhere.
    if (closing_ || !old || !now || old->window() != this || now->window() != this || QApplication::focusWidget() != now)
        return;
    // A cell editor is a descendant of the grid, so passing between the grid and its editor counts
    // neither as entering nor as leaving.
    const auto inGrid = [this](QWidget* w) { return w == STGRID || STGRID->isAncestorOf(w); };
    // Once the focus leaves the button the data may change, so a check passed earlier no longer
    // counts.
    if (old == BCONF)
        checkedOnEntry_ = false;
    if (now == BCONF) {
        // An untouched form is not put through the checks; the refusal flag makes the click that
        // may follow do nothing.
        if (untouched_->divertConfirm(DATPRE)) {
            refusedOnEntry_ = true;
            return;
        }
        // A mouse press moves the focus here before the click is reported. The result is kept in
        // the two flags so that BCONFClick does not run the checks, with their messages, a second
        // time.
        refusedOnEntry_ = !BCONFEnter();
        checkedOnEntry_ = !refusedOnEntry_;
    } else if (inGrid(now) && !inGrid(old)) {
        STGRIDEnter();
    } else if (inGrid(old) && !inGrid(now)) {
        STGRIDExit();
    } else if (now == LITRII && !untouched_->isSet()) {
        // This covers arriving at the litres by another way than from FINALE, for example from
        // INIZIO after a changed reading has cleared them.
        checkFinal(true);
    }
}

// Handles keys pressed on the grid while no cell is being edited, hence the null editor; keys
// inside an editor come through the delegate's filter.
bool TFPRODUZIONE::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == STGRID && event->type() == QEvent::KeyPress)
        return STGRIDKeyPress(static_cast<QKeyEvent*>(event), nullptr);
    return QDialog::eventFilter(watched, event);
}

// The field exits share one pattern: an untouched form passes, so it can be left or abandoned
// freely, and false means that the focus has been sent back to the field to correct. confirmChecks
// calls the same methods and stops at the first false.
bool TFPRODUZIONE::DATPREExit()
{
    if (untouched_->isSet())
        return true;
    const std::optional<double> day = dateIn(DATPRE);
    if (!day || !PecDateAccepted(*day)) {
        DATPRE->setFocus();
        return false;
    }
    return true;
}

bool TFPRODUZIONE::DATMOVExit()
{
    if (untouched_->isSet())
        return true;
    const std::optional<double> day = dateIn(DATMOV);
    if (!day || !BrewDateAccepted(*day)) {
        DATMOV->setFocus();
        return false;
    }
    // A failed register read costs only the proposal: the message is shown and the accepted date
    // stands.
    try {
        propose(*day);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    // A PEC date on the day of the brew or later brings a message but does not hold the user, and
    // the method still returns true.
    const std::optional<double> pec = dateIn(DATPRE);
    if (pec && *pec >= *day)
        ctx_.prompt().showMessage(kPecAfterBrew);
    return true;
}

bool TFPRODUZIONE::NUMDOCExit()
{
    if (untouched_->isSet())
        return true;
    if (NUMDOC->text().trimmed().isEmpty()) {
        NUMDOC->setFocus();
        return false;
    }
    return true;
}

bool TFPRODUZIONE::TBIRRAExit()
{
    if (untouched_->isSet())
        return true;
    return lookUpBeer(true);
}

// Finds the typed beer in the table and remembers its recipe number. With leaving set it also
// fills the recipe's values and loads the materials; the confirm passes false, because stockChecks
// counts the stock itself. An unknown name opens the pick list and still returns false, so a name
// picked there is looked up when the field is left again.
bool TFPRODUZIONE::lookUpBeer(bool leaving)
{
    const QString name = TBIRRA->text().trimmed();
    ctx_.MovEdit.TBIRRA.setQString(name);
    store::ConfigRecord key;
    store::InitConfigRecord(key);
    key.ST1250[0].setQString(name);
    try {
        // The duplicate test serves as the lookup: true means the name is in the table, and the
        // record found is then in FoundTableRecord.
        if (!store::IsDuplicateKey(ctx_, key, store::kBeerTypesTable)) {
            BTBIRRAClick();
            TBIRRA->setFocus();
            return false;
        }
        store::ConfigRecord recipe = ctx_.FoundTableRecord;
        store::TrimConfigRecord(recipe);
        recipe_ = recipe.Number;
        if (leaving) {
            fillFromRecipe(recipe);
            computeStock();
        }
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        TBIRRA->setFocus();
        return false;
    }
    return true;
}

// The degree is filled only into a blank field and only if the recipe's is above 5. The yield also
// replaces a typed figure below 50: with 72 in the recipe, 45 becomes 72 while 60 stays.
void TFPRODUZIONE::fillFromRecipe(const store::ConfigRecord& recipe)
{
    if (GRAPRE->text().trimmed().isEmpty() && recipe.REALI1[1] > 5)
        GRAPRE->setText(numberText(recipe.REALI1[1]));
    if (recipe.REALI1[0] > 0 && store::ParseDecimalLoose(RESPRE->text(), 2) < 50)
        RESPRE->setText(numberText(recipe.REALI1[0]));
}

// Equal readings are refused as well as reversed ones, and the focus goes to INIZIO in both cases.
bool TFPRODUZIONE::checkFinal(bool message, bool fillLitres)
{
    const std::int32_t start = store::ParseIntLoose(INIZIO->text());
    const std::int32_t end = store::ParseIntLoose(FINALE->text());
    if (start >= end) {
        if (message)
            ctx_.prompt().showMessage(kMeterOrder);
        INIZIO->setFocus();
        return false;
    }
    // Without an energy meter the litres are the difference of the readings: 1200 and 1450 give
    // 250. Subtracting as doubles keeps the result clear of 32-bit overflow.
    if (fillLitres && !ctx_.EnergyMeter)
        LITRII->setText(numberText(static_cast<double>(end) - static_cast<double>(start)));
    return true;
}

bool TFPRODUZIONE::FINALEExit()
{
    if (untouched_->isSet())
        return true;
    return checkFinal(true);
}

bool TFPRODUZIONE::LITRIIExit()
{
    if (untouched_->isSet())
        return true;
    if (store::ParseDecimalLoose(LITRII->text(), 5) < 0.000001) {
        ctx_.prompt().showMessage(kQuantityRequired);
        LITRII->setFocus();
        return false;
    }
    return true;
}

bool TFPRODUZIONE::GRAREAExit()
{
    if (untouched_->isSet())
        return true;
    // This compares text, not numbers: a blank field and "0" are not greater than "0" and take the
    // expected degree, while "0,5" is greater and stays.
    if (!(GRAREA->text() > QStringLiteral("0")))
        GRAREA->setText(GRAPRE->text());
    const double plato = store::ParseDecimalLoose(GRAREA->text(), 5);
    if (plato > 99.99999) {
        ctx_.prompt().showMessage(kPlatoMax);
        GRAREA->setFocus();
        return false;
    }
    // A low degree only warns, so 5.5 passes after the message, whereas a value above the maximum
    // holds the field.
    if (plato < 6)
        ctx_.prompt().showMessage(kPlatoLow);
    return true;
}

bool TFPRODUZIONE::LMOSTOExit()
{
    if (untouched_->isSet())
        return true;
    if (LMOSTO->text().trimmed().isEmpty()) {
        ctx_.prompt().showMessage(kLotRequired);
        LMOSTO->setFocus();
        return false;
    }
    return true;
}

// Loads the rows for the current recipe with the stocks at the brew's date, once both are known.
// The same recipe within kDayTolerance of the same day returns early, which keeps typed quantities
// when the grid is entered again.
void TFPRODUZIONE::computeStock()
{
    const std::optional<double> day = dateIn(DATMOV);
    if (!day || recipe_ < 0)
        return;
    if (recipe_ == stockRecipe_ && std::abs(*day - stockDate_) <= kDayTolerance)
        return;
    stockRecipe_ = recipe_;
    stockDate_ = *day;
    stockOverYears_ = false;
    // A modification takes its rows back from the work file, so a changed date or beer keeps the
    // quantities entered so far. The stocks of the former day are dropped before those of the new
    // one are applied.
    if (modification() && std::filesystem::exists(BrewWorkPath(ctx_.TempFolder))) {
        lines_ = ReadBrewWork(ctx_.TempFolder);
        for (MaterialLine& line : lines_)
            line.stock = 0;
    } else {
        lines_ = RecipeMaterials(ctx_.DataFolder, recipe_);
    }
    const std::optional<MaterialStocks> stocks = StocksAtDate(ctx_.RegistersFolder, *day, OwnRecordOf(ctx_));
    // No value means that the opening stock is missing, which is not the same as a count that
    // lists no materials; the screen closes, so nothing more may be done with the rows.
    if (!stocks) {
        missingOpeningStock();
        return;
    }
    ApplyStocks(lines_, *stocks);
    storeLines();
    refillGrid();
}

// Ends the screen and opens TFGIACENZE in its place. Closing is flagged and the exits suspended
// first, so that the focus moves caused by the message and by reject start no checks. Callers must
// return straight after it.
void TFPRODUZIONE::missingOpeningStock()
{
    closing_ = true;
    exits_->suspend(true);
    ctx_.prompt().showMessage(kNoOpeningStock);
    reject();
    ctx_.screens().show(QStringLiteral("TFGIACENZE"));
}

void TFPRODUZIONE::storeLines()
{
    WriteBrewWork(ctx_.TempFolder, lines_);
}

void TFPRODUZIONE::refillGrid()
{
    // With no materials the grid still shows two blank rows, which can be selected but not edited.
    const int rows = lines_.empty() ? 2 : static_cast<int>(lines_.size());
    STGRID->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 3; ++column) {
            QTableWidgetItem* item = STGRID->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                STGRID->setItem(row, column, item);
            }
            // Only the quantity column gets any flags, so the user cannot select or edit the name
            // and the maximum.
            Qt::ItemFlags flags = Qt::NoItemFlags;
            if (column == 2)
                flags = lines_.empty() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable)
                                       : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            item->setFlags(flags);
            item->setText(shownText(row, column));
        }
        STGRID->setRowHeight(row, kRowHeight);
    }
    if (!lines_.empty())
        STGRID->setCurrentCell(0, 2);
    STGRID->viewport()->update();
}

// Painting, the cell editor and the table items take their text from here, so the three agree.
// Rows beyond lines_, such as the two blank ones, give an empty text.
QString TFPRODUZIONE::shownText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(lines_.size()))
        return {};
    const MaterialLine& line = lines_[static_cast<std::size_t>(row)];
    switch (column) {
    case 0:
        return line.name;
    case 1:
        return numberText(line.stock);
    default:
        return quantityText(line.quantity);
    }
}

void TFPRODUZIONE::STGRIDEnter()
{
    try {
        computeStock();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
}

// This is only a reminder: the focus moves on even when the quantities add up to nothing.
void TFPRODUZIONE::STGRIDExit()
{
    if (closing_ || untouched_->isSet())
        return;
    double sum = 0;
    for (const MaterialLine& line : lines_)
        sum += line.quantity;
    if (sum < 0.000001)
        ctx_.prompt().showMessage(kNoMaterials);
}

// Serves both the grid, with a null editor, and an open cell editor; true means that the key has
// been used up. Enter commits the cell and goes one row down, and from the last row on to KIWATT:
// with 4 rows, row 3 fails 3 + 1 < 4.
bool TFPRODUZIONE::STGRIDKeyPress(QKeyEvent* key, QLineEdit* editor)
{
    const int row = STGRID->currentRow();
    if (isEnter(key)) {
        if (editor)
            static_cast<QuantityDelegate*>(STGRID->itemDelegate())->finish(editor);
        if (row + 1 < STGRID->rowCount())
            STGRID->setCurrentCell(row + 1, 2);
        else
            KIWATT->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Erasing always works, also in a cell that is full. On a cell not being edited the view
    // would ignore it: the cell opens with its text selected and the key erases it.
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
        // The line edit erases by itself, and the resulting textEdited updates the row.
        if (editor)
            return false;
        const QModelIndex current = STGRID->currentIndex();
        if (!current.isValid() || current.column() != 2 || !(current.flags() & Qt::ItemIsEditable))
            return false;
        STGRID->edit(current);
        // Opening the cell gives its editor the focus, which is how it is found; the ancestor test
        // makes sure that it really is the grid's own.
        auto* opened = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!opened || !STGRID->isAncestorOf(opened))
            return false;
        // The key was addressed to the grid, so a copy is sent to the editor. It passes through
        // STGRIDKeyPress again, this time with an editor, and is let through to the line edit.
        QKeyEvent erase(key->type(), key->key(), key->modifiers(), key->text());
        QApplication::sendEvent(opened, &erase);
        return true;
    }
    return kit::FilterQuantityKey(key, editor ? static_cast<QWidget*>(editor) : STGRID, editor ? editor->text() : QString(),
                                  kCellLength);
}

// Runs at each change of the text and stores the quantity if the stock covers it. With a stock of
// 10 and a slack below 2, typing 1 is stored; adding a 2 makes 12, so the editor is cleared and
// the row keeps 1. Clearing by program sends no textEdited, so it does not store a 0.
void TFPRODUZIONE::STGRIDSetEditText(int row, const QString& text, QLineEdit* editor)
{
    if (row < 0 || row >= static_cast<int>(lines_.size()))
        return;
    MaterialLine& line = lines_[static_cast<std::size_t>(row)];
    const double quantity = store::ParseDecimalLoose(text, 5);
    QString message;
    if (line.stock + kStockSlack >= quantity) {
        line.quantity = quantity;
        try {
            storeLines();
        } catch (const store::IoError& error) {
            message = error.text();
        }
    } else {
        // The cell is blanked; the row keeps its previous quantity, which the cell shows again
        // once the editor closes.
        message = kAboveStock;
        if (editor)
            editor->clear();
    }
    STGRID->viewport()->update();
    if (message.isEmpty())
        return;
    // The message waits until the edit is over, because a message box opened here would take the
    // focus from the editor in the middle of its own signal. The screen may be closed by the time
    // the message has been answered, hence the test before going back to the cell.
    kit::AfterCellEdit(this, [this, row, message] {
        ctx_.prompt().showMessage(message);
        if (closing_ || !isVisible())
            return;
        STGRID->setFocus(Qt::OtherFocusReason);
        STGRID->setCurrentCell(row, 2);
    });
}

// Gathers the form into `MovEdit`, which the later checks read. A modification starts from the
// chosen record, so values without a field on the form are carried over; a new brew starts from an
// initialised record. The numbers that identify the record are set to 0 in both cases.
void TFPRODUZIONE::readFields()
{
    store::MovementRecord& m = ctx_.MovEdit;
    if (modification()) {
        m = ctx_.MovChosen;
        store::TrimMovement(m);
    } else {
        store::InitMovement(m);
    }
    m.Number = 0;
    m.LinkNumber = 0;
    m.Reserved8 = 0;
    m.TIPMOV = "C";
    m.DATPRE = dateIn(DATPRE).value_or(0);
    m.DATMOV = dateIn(DATMOV).value_or(0);
    m.NUMDOC.setQString(NUMDOC->text().trimmed());
    m.TBIRRA.setQString(TBIRRA->text().trimmed());
    m.LITPRE = store::ParseDecimalLoose(LITPRE->text(), 5);
    m.GRAPRE = store::ParseDecimalLoose(GRAPRE->text(), 1);
    m.RESPRE = store::ParseDecimalLoose(RESPRE->text(), 3);
    m.INIZIO = store::ParseIntLoose(INIZIO->text());
    m.FINALE = store::ParseIntLoose(FINALE->text());
    m.LITRII = store::ParseDecimalLoose(LITRII->text(), 5);
    m.GRAREA = store::ParseDecimalLoose(GRAREA->text(), 5);
    m.LMOSTO.setQString(LMOSTO->text().trimmed());
    m.ANNOTA.setQString(ANNOTA->text().trimmed());
    m.KIWATT = store::ParseDecimalLoose(KIWATT->text(), 5);
    m.KILOGR = store::ParseDecimalLoose(KILOGR->text(), 5);
    m.MECUBI = store::ParseDecimalLoose(MECUBI->text(), 5);
    m.ELITRI = store::ParseDecimalLoose(ELITRI->text(), 5);
}

// The checks move the focus and show messages, which would set off the field exits again, so these
// are suspended meanwhile. Read errors are caught inside, so the exits resume on either path.
bool TFPRODUZIONE::BCONFEnter()
{
    exits_->suspend(true);
    bool passed = false;
    try {
        passed = confirmChecks();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        DATPRE->setFocus();
    }
    exits_->suspend(false);
    return passed;
}

// Stops at the first refusal, with the focus where the correction is needed. readFields has to
// come before the register scan and stockChecks, since both work on `MovEdit`.
bool TFPRODUZIONE::confirmChecks()
{
    if (!DATPREExit() || !DATMOVExit() || !NUMDOCExit())
        return false;
    if (!lookUpBeer(false))
        return false;
    // The litres are not filled again here, so a figure the user has corrected by hand is not
    // replaced by the difference of the readings.
    if (!checkFinal(true, false) || !LITRIIExit() || !GRAREAExit())
        return false;
    if (LMOSTO->text().trimmed().isEmpty()) {
        LMOSTO->setFocus();
        return false;
    }
    readFields();
    const store::MovementRecord& m = ctx_.MovEdit;
    // The difference counts in both directions and only warns: for 1000 forecast litres, 1100 is
    // still within the limit and 1101 is not. With a forecast of 0 the message comes for whatever
    // quantity was made.
    if (std::abs(m.LITPRE - m.LITRII) > m.LITPRE * 10 / 100)
        ctx_.prompt().showMessage(kLitresDiffer);
    const WortScan scan = ScanForBrew(ctx_.RegistersFolder, m);
    // A brew already in the register brings only a message, and only for a new entry, while a lot
    // held by another beer stops the confirm.
    if (scan.duplicate && !modification())
        ctx_.prompt().showMessage(kAlreadyThere);
    if (scan.lotOfAnotherBeer) {
        ctx_.prompt().showMessage(kLotOfAnotherBeer);
        LMOSTO->setFocus();
        return false;
    }
    return stockChecks();
}

// The stock is taken again at the date being saved: a date moved earlier, or registers changed
// since the grid was filled, cannot unload more than there is.
bool TFPRODUZIONE::stockChecks()
{
    const double day = ctx_.MovEdit.DATMOV;
    const std::optional<OwnRecord> own = OwnRecordOf(ctx_);
    std::optional<MaterialStocks> stocks;
    // As long as the day is the one the modification was opened with, the count is made the same
    // way as for the grid; otherwise the stock at the new date applies.
    if (stockOverYears_ && std::abs(day - stockDate_) <= kDayTolerance)
        stocks = StocksOverYears(ctx_.RegistersFolder, day, own);
    else
        stocks = StocksAtDate(ctx_.RegistersFolder, day, own);
    if (!stocks) {
        missingOpeningStock();
        return false;
    }
    // Only the stocks are renewed; the quantities stay as typed and are then compared with them.
    for (MaterialLine& line : lines_)
        line.stock = StockOf(*stocks, line.name);
    storeLines();
    STGRID->viewport()->update();
    if (const std::optional<std::size_t> above = FirstAboveStock(lines_)) {
        ctx_.prompt().showMessage(kAboveStock);
        STGRID->setFocus();
        // Grid rows follow the order of lines_, so the index of the first excess is also its row.
        STGRID->setCurrentCell(static_cast<int>(*above), 2);
        return false;
    }
    return true;
}

// Both flags are used up by the click. A refusal on entry swallows the click that came with it; a
// pass on entry allows one save. A further click on the button, for example after a failed save,
// runs the checks again.
void TFPRODUZIONE::BCONFClick()
{
    if (std::exchange(refusedOnEntry_, false) || closing_)
        return;
    if (untouched_->isSet())
        return;
    if (!std::exchange(checkedOnEntry_, false) && !BCONFEnter())
        return;
    // Marking the form untouched and suspending the exits keeps field checks away during the save.
    // A failed save undoes both, so the user can correct and retry with the data still in place.
    untouched_->set();
    exits_->suspend(true);
    try {
        SaveBrew(ctx_, lines_, modification());
    } catch (const store::IoError& error) {
        exits_->suspend(false);
        untouched_->clear();
        ctx_.prompt().showMessage(error.text());
        return;
    }
    closing_ = true;
    accept();
}

void TFPRODUZIONE::BTBIRRAClick()
{
    // Choosing from the list counts as touching the form, so the exit from TBIRRA will look the
    // name up. Closing the list without a choice leaves the name as it was.
    untouched_->clear();
    try {
        const std::optional<QString> code = kit::PickTableCode(ctx_, store::kBeerTypesTable);
        if (code && !code->isEmpty())
            TBIRRA->setText(*code);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    TBIRRA->setFocus();
}

void TFPRODUZIONE::BNTBIRRAClick()
{
    ctx_.PickMode = true;
    ctx_.TableName = store::kBeerTypesTable;
    ctx_.screens().show(QStringLiteral("TFPRODAZ"));
}

// Adds a row with quantity 0 for each material in stock that the grid does not yet list; rows
// already there keep their quantities, and a second click adds no duplicates. Nothing happens
// without a valid brew date.
void TFPRODUZIONE::BNUOVAMPClick()
{
    const std::optional<double> day = dateIn(DATMOV);
    if (!day)
        return;
    try {
        const std::optional<MaterialStocks> stocks = StocksAtDate(ctx_.RegistersFolder, *day, OwnRecordOf(ctx_));
        if (!stocks) {
            missingOpeningStock();
            return;
        }
        std::vector<store::ConfigRecord> spare;
        // Each material counted goes into the spare file, but only one with more than kStockSlack
        // in stock becomes a new row.
        for (const auto& [name, stock] : *stocks) {
            store::ConfigRecord c;
            store::InitConfigRecord(c);
            c.ST1250[0].setQString(name);
            c.REALI2[0] = stock;
            store::PadConfigRecord(c);
            spare.push_back(c);
            const bool listed = std::any_of(lines_.begin(), lines_.end(), [&](const MaterialLine& l) { return l.name == name; });
            if (stock > kStockSlack && !listed)
                lines_.push_back({name, 0, stock});
        }
        store::ConfigFile(ctx_.TempFolder / "APPOGGIO.APP").writeAll(spare);
        storeLines();
        refillGrid();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
}

void TFPRODUZIONE::BPREVENTIVAClick()
{
    untouched_->clear();
    ctx_.ModeLetter = QStringLiteral("C");
    // The -1 stays if the chooser is closed without a choice, and the form is then left as it is.
    ctx_.ChosenRecordNo = -1;
    ctx_.screens().show(QStringLiteral("TFSCEGLIMOVIMENTO"));
    if (ctx_.ChosenRecordNo < 0 || !store::IsValidYear(ctx_.ChosenYear))
        return;
    try {
        const store::MovementFile file(store::RegisterPath(ctx_.RegistersFolder, ctx_.ChosenYear, u"PRV"));
        if (!file.exists())
            return;
        std::optional<store::MovementRecord> found;
        for (const store::MovementRecord& m : file.readAll())
            if (m.Number == ctx_.ChosenRecordNo) {
                found = m;
                break;
            }
        if (!found)
            return;
        store::MovementRecord p = *found;
        store::TrimMovement(p);
        exits_->suspend(true);
        DATPRE->setText(store::FormatItalianDate(p.DATPRE));
        TBIRRA->setText(p.TBIRRA.toQString());
        // Forecast values of 0 are skipped, so they do not replace what is already typed.
        if (p.LITPRE > 0)
            LITPRE->setText(numberText(p.LITPRE));
        if (p.GRAPRE > 0)
            GRAPRE->setText(numberText(p.GRAPRE));
        if (p.RESPRE > 0)
            RESPRE->setText(numberText(p.RESPRE));
        DATMOV->setText(store::FormatItalianDate(p.DATMOV));
        // The start reading is proposed for the brew's date now, so that leaving that date
        // unchanged keeps the brew number the communication gives.
        if (const std::optional<double> day = dateIn(DATMOV))
            propose(*day);
        // Must follow propose, which may write its own brew number into the same field.
        NUMDOC->setText(QString::number(p.NUMCTT));
        DATPRE->setFocus();
        exits_->suspend(false);
        store::ConfigRecord key;
        store::InitConfigRecord(key);
        key.ST1250[0].setQString(p.TBIRRA.toQString());
        if (store::IsDuplicateKey(ctx_, key, store::kBeerTypesTable)) {
            store::ConfigRecord recipe = ctx_.FoundTableRecord;
            store::TrimConfigRecord(recipe);
            recipe_ = recipe.Number;
            if (RESPRE->text().trimmed().isEmpty() && recipe.REALI1[0] > 0)
                RESPRE->setText(numberText(recipe.REALI1[0]));
            if (GRAPRE->text().trimmed().isEmpty() && recipe.REALI1[1] > 5)
                GRAPRE->setText(numberText(recipe.REALI1[1]));
            computeStock();
        }
    } catch (const store::IoError& error) {
        // The error may come after the exits were suspended above, so they are resumed here too.
        exits_->suspend(false);
        ctx_.prompt().showMessage(error.text());
    }
}

void TFPRODUZIONE::BABBANDONAClick()
{
    // Set before reject, so that focusMoved ignores the focus changes while the dialog closes.
    closing_ = true;
    reject();
}

} // namespace movements
