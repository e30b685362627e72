/*
 * Two search screens over the cellar registers: one for the brews, with or without the
 * sanitisations, and one for the sanitisations alone. The first has two modes held in mode_, which
 * resetFilters takes from the context's ModeLetter. The mode decides the caption, the CSV name,
 * which filter widgets are visible and what generate asks of PrintBrewSearch, so it has to be set
 * before these are used. The second screen has no filters beyond the dates.
 */
#include "reports/TFRICREGC.h"

#include "reports/WortSearch.h"
#include "store/Context.h"
#include "store/Recipes.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace reports {

namespace {

SearchScreenSetup Setup(const char* name, prints::Orientation orientation)
{
    SearchScreenSetup setup;
    setup.objectName = name;
    setup.orientation = orientation;
    return setup;
}

} // namespace

TFRICREGC::TFRICREGC(store::Context& ctx, QWidget* parent) : SearchScreen(ctx, Setup("FRICREGC", prints::Orientation::Landscape), parent)
{
    TBIRRA = addTextField("TBIRRA", nullptr, 100);
    BTBIRRA = MakeListButton(this, "BTBIRRA");
    // The label is kept because resetFilters has to hide it together with the field and its
    // button.
    beerLabel_ = addFieldWithButton("Tipo di birra in produzione", TBIRRA, BTBIRRA);
    LMOSTO = addLotField("LMOSTO", "Lotto ");
    connect(BTBIRRA, &QPushButton::clicked, this, &TFRICREGC::BTBIRRAClick);
}

QString TFRICREGC::caption() const
{
    return brewsOnly() ? QStringLiteral("Ricerca Produzioni") : QStringLiteral("Ricerca Produzioni e lavaggi");
}

QString TFRICREGC::csvFileName() const
{
    // The mode letter is part of the name, so the two modes write separate files: RICERCA_P.CSV
    // and RICERCA_T.CSV.
    return QStringLiteral("RICERCA_") + mode_ + QStringLiteral(".CSV");
}

void TFRICREGC::resetFilters()
{
    // Only the two modes of the menu: any other letter left by another screen lists the brews.
    mode_ = ctx().ModeLetter == QStringLiteral("T") ? QStringLiteral("T") : QStringLiteral("P");
    TBIRRA->clear();
    LMOSTO->clear();
    // Fields, button and labels change together, otherwise mode T would leave a caption beside
    // nothing. The label of LMOSTO is looked up in the form layout, as no pointer to it is kept.
    for (QWidget* w : {static_cast<QWidget*>(TBIRRA), static_cast<QWidget*>(BTBIRRA), static_cast<QWidget*>(LMOSTO),
                       static_cast<QWidget*>(beerLabel_), filters()->labelForField(LMOSTO)})
        w->setVisible(brewsOnly());
}

void TFRICREGC::generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv)
{
    BrewFilters f;
    f.withSanitisations = !brewsOnly();
    // In mode T the lot and beer stay empty, which PrintBrewSearch takes as no filter. A lot or
    // beer set there would also be tested against the sanitisations.
    if (brewsOnly()) {
        f.lot = LMOSTO->text().trimmed().left(20);
        f.beer = TBIRRA->text().trimmed().left(100);
    }
    PrintBrewSearch(canvas, ctx().RegistersFolder, f, range, RangeTitle(caption(), range), csv);
}

void TFRICREGC::afterReport()
{
    TBIRRA->clear();
    LMOSTO->clear();
}

void TFRICREGC::BTBIRRAClick()
{
    PickCodeInto(ctx(), store::kBeerTypesTable, TBIRRA);
}

TFRICREGL::TFRICREGL(store::Context& ctx, QWidget* parent)
    : SearchScreen(ctx, Setup("FRICREGL", prints::Orientation::Portrait), parent)
{
}

QString TFRICREGL::caption() const
{
    return QStringLiteral("Ricerca Lavaggi");
}

QString TFRICREGL::csvFileName() const
{
    return QStringLiteral("RICERCA_L.CSV");
}

void TFRICREGL::generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv)
{
    PrintSanitisationSearch(canvas, ctx().RegistersFolder, range, RangeTitle(caption(), range), csv);
}

} // namespace reports
