/*
 * Three report screens that work from a single date: the wort by lot, the packaging by lot and the
 * packaged stock. The first two share LotSituationScreen, where kind_ selects the captions, the
 * file names and whether the lot filter exists. In each screen generate copies its filters into
 * the context's MovEdit, computes the rows under a wait cursor and then prints them. MovEdit is
 * initialised before the filters are used and again after the report. The lot lists are kept in
 * lots_ until the filters are next reset.
 */
#include "reports/TFSIT_MOSTO.h"

#include "kit/EntryKit.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/Recipes.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace reports {

namespace {

SearchScreenSetup SituationSetup(SituationKind kind)
{
    SearchScreenSetup setup;
    // Both kinds use the to field as their one date, so the rest of the class can read range.to
    // and toField() without asking which kind it is.
    setup.fromName = nullptr;
    if (kind == SituationKind::Wort) {
        setup.objectName = "FSIT_MOSTO";
        // For the wort the single date is the start of the search, hence the name and the caption,
        // yet it still arrives as range.to.
        setup.toName = "DALLADATA";
        setup.toCaption = "Mosto prodotto a partire dal";
        setup.singleDateFirstOfYear = true;
    } else {
        setup.objectName = "FSIT_CONDIZIONAMENTI";
        setup.toName = "ALLADATA";
    }
    return setup;
}

SearchScreenSetup StockSetup()
{
    SearchScreenSetup setup;
    setup.objectName = "FSIT_GIACENZE";
    setup.fromName = nullptr;
    setup.toName = "ALLADATA";
    return setup;
}

// The "Elenco" button of the lot field, which lists lots rather than a table.
QPushButton* LotButton(QWidget* screen)
{
    QPushButton* button = MakeListButton(screen, "BLMOSTO");
    button->setToolTip(QString());
    return button;
}

// The date typed in the screen's date field, when it is a date.
std::optional<double> TypedDate(const QLineEdit* field)
{
    // The text has to parse and then also decode to a calendar day; failing either gives an empty
    // result, and the lot buttons then do nothing.
    const std::optional<double> day = store::ParseItalianDate(kit::DateFieldText(field));
    if (!day || !store::DecodeDate(*day))
        return std::nullopt;
    return day;
}

} // namespace

// ---- The situations ----------------------------------------------------------------------------

LotSituationScreen::LotSituationScreen(store::Context& ctx, SituationKind kind, QWidget* parent)
    : SearchScreen(ctx, SituationSetup(kind), parent), kind_(kind)
{
    TBIRRA = addTextField("TBIRRA", nullptr, 100);
    BTBIRRA = MakeListButton(this, "BTBIRRA");
    addFieldWithButton("Tipo di birra", TBIRRA, BTBIRRA);
    exits()->on(TBIRRA, [this](QWidget*) { TBIRRAExit(); });
    connect(BTBIRRA, &QPushButton::clicked, this, &LotSituationScreen::BTBIRRAClick);
    // For the wort kind LMOSTO and BLMOSTO stay null, which is why the methods below test LMOSTO
    // before they touch it.
    if (kind == SituationKind::Packaging) {
        LMOSTO = addLotField("LMOSTO", nullptr);
        BLMOSTO = LotButton(this);
        addFieldWithButton("Lotto ", LMOSTO, BLMOSTO);
        connect(BLMOSTO, &QPushButton::clicked, this, &LotSituationScreen::BLMOSTOClick);
    }
}

QString LotSituationScreen::caption() const
{
    return kind_ == SituationKind::Wort ? QStringLiteral("Riepilogo del mosto prodotto")
                                        : QStringLiteral("Riepilogo dei condizionamenti");
}

QString LotSituationScreen::csvFileName() const
{
    return kind_ == SituationKind::Wort ? QStringLiteral("SITUAZIONE_MOSTO.CSV")
                                        : QStringLiteral("SITUAZIONE_CONDIZIONATI.CSV");
}

void LotSituationScreen::resetFilters()
{
    ctx().ModeLetter = QStringLiteral("5");
    lots_.reset();
    TBIRRA->clear();
    // Null on the wort screen, which has no lot filter.
    if (LMOSTO)
        LMOSTO->clear();
    // MovEdit is shared through the context and may hold values from another screen, so it is
    // initialised before this one writes to it.
    store::InitMovement(ctx().MovEdit);
}

bool LotSituationScreen::extraChecks()
{
    // The answer of the table check is passed on to the base class here, whereas TBIRRAExit
    // ignores it. Running it again covers a report started while the field still had the focus.
    return KeepOnlyTableCode(ctx(), store::kBeerTypesTable, TBIRRA);
}

void LotSituationScreen::generate(prints::ReportCanvas& canvas, const DateRange& range,
                                  const std::filesystem::path& csv)
{
    SituationFilters filters;
    filters.beer = TBIRRA->text().trimmed();
    // With no lot field the filter stays empty, and that empty text is what goes into MovEdit
    // below.
    if (LMOSTO)
        filters.lot = LMOSTO->text().trimmed();
    // The filters of the run, where the other screens of the program look for them.
    ctx().MovEdit.DATMOV = range.to;
    ctx().MovEdit.TBIRRA.setQString(filters.beer);
    ctx().MovEdit.LMOSTO.setQString(filters.lot);
    // The year of today's date, not of the date typed; the computation receives both.
    const int thisYear = store::DecodeDate(ctx().today())->year;
    std::vector<LotSituation> rows;
    {
        // The inner block ends the life of `wait` before the print starts, so the wait cursor
        // covers just the computation.
        const kit::WaitCursor wait;
        rows = ComputeLotSituation(ctx().RegistersFolder, ctx().TempFolder, kind_, range.to, thisYear, filters);
    }
    // The print gets the date as text along with the finished rows, and the kind tells it which of
    // the two layouts is wanted.
    PrintLotSituation(canvas, kind_, store::FormatItalianDate(range.to), rows, csv);
}

void LotSituationScreen::afterReport()
{
    TBIRRA->clear();
    if (LMOSTO)
        LMOSTO->clear();
    // Takes the filters of this run out of the shared record once the report is done. Code that
    // needs them has to read MovEdit before this point.
    store::InitMovement(ctx().MovEdit);
}

void LotSituationScreen::BTBIRRAClick()
{
    PickCodeInto(ctx(), store::kBeerTypesTable, TBIRRA);
}

void LotSituationScreen::TBIRRAExit()
{
    KeepOnlyTableCode(ctx(), store::kBeerTypesTable, TBIRRA);
}

void LotSituationScreen::BLMOSTOClick()
{
    // Without a readable date there is no upper limit for the list, so the click is ignored. The
    // button exists on the packaging screen alone, where LMOSTO is not null.
    if (const std::optional<double> to = TypedDate(toField()))
        PickBrewedLotInto(ctx(), lots_, *to, LMOSTO);
}

TFSIT_MOSTO::TFSIT_MOSTO(store::Context& ctx, QWidget* parent) : LotSituationScreen(ctx, SituationKind::Wort, parent) {}

TFSIT_CONDIZIONAMENTI::TFSIT_CONDIZIONAMENTI(store::Context& ctx, QWidget* parent)
    : LotSituationScreen(ctx, SituationKind::Packaging, parent)
{
}

// ---- The packaged stock ------------------------------------------------------------------------

TFSIT_GIACENZE::TFSIT_GIACENZE(store::Context& ctx, QWidget* parent) : SearchScreen(ctx, StockSetup(), parent)
{
    LMOSTO = addLotField("LMOSTO", nullptr);
    BLMOSTO = LotButton(this);
    addFieldWithButton("Lotto ", LMOSTO, BLMOSTO);
    connect(BLMOSTO, &QPushButton::clicked, this, &TFSIT_GIACENZE::BLMOSTOClick);
    // This choice affects the print and not the computation, so the rows are worked out in the
    // same way with or without the tick.
    CZERO = new QCheckBox(QStringLiteral("mostra anche le giacenze a zero"), this);
    kit::MoveFocusOnEnter(CZERO);
    CZERO->setObjectName(QStringLiteral("CZERO"));
    filters()->addRow(CZERO);
}

QString TFSIT_GIACENZE::caption() const
{
    return QStringLiteral("Riepilogo dei condizionamenti");
}

QString TFSIT_GIACENZE::csvFileName() const
{
    return QStringLiteral("GIACENZE.CSV");
}

void TFSIT_GIACENZE::resetFilters()
{
    ctx().ModeLetter = QStringLiteral("5");
    // Drops the lots kept from the last showing before the user can pick from them again.
    lots_.reset();
    LMOSTO->clear();
    store::InitMovement(ctx().MovEdit);
}

void TFSIT_GIACENZE::generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv)
{
    const QString lot = LMOSTO->text().trimmed();
    // The date and the lot go into the shared record before the computation, as on the two
    // situation screens.
    ctx().MovEdit.DATMOV = range.to;
    ctx().MovEdit.LMOSTO.setQString(lot);
    std::vector<StockGroup> groups;
    {
        const kit::WaitCursor wait;
        groups = ComputePackagedStock(ctx().RegistersFolder, ctx().TempFolder, range.to, lot);
    }
    // The groups are complete at this point; the tick is handed to the print, which decides about
    // the zero stocks.
    PrintPackagedStock(canvas, store::FormatItalianDate(range.to), groups, CZERO->isChecked(), csv);
}

void TFSIT_GIACENZE::afterReport()
{
    // The lot is cleared for the next search, while CZERO keeps its state.
    LMOSTO->clear();
    store::InitMovement(ctx().MovEdit);
}

void TFSIT_GIACENZE::BLMOSTOClick()
{
    if (const std::optional<double> to = TypedDate(toField()))
        PickBrewedLotInto(ctx(), lots_, *to, LMOSTO);
}

} // namespace reports
