/*
 * Ties three register searches to the shared SearchScreen window. Each constructor hands the base
 * a setup of its own, and the overrides give it a caption, a CSV name where there is one, and the
 * report to print. In generate() the date range goes on to a print function of RecordSearches
 * together with the registers folder of the context; the screens keep no state of their own.
 */
#include "reports/RecordSearchScreens.h"

#include "reports/RecordSearches.h"
#include "reports/WortSearch.h"
#include "store/Context.h"

namespace reports {

namespace {

SearchScreenSetup GuaranteeSetup()
{
    SearchScreenSetup setup;
    setup.objectName = "FRIC_CAUZIONI";
    setup.fromName = "DALLADATA";
    setup.toName = "ALLADATA";
    // A to-date before the from-date is blamed on the from field here; DateRules would otherwise
    // blame the to field.
    setup.rules.endBeforeStart = DateField::From;
    setup.busyFlag = false;
    setup.orientation = prints::Orientation::Portrait;
    return setup;
}

SearchScreenSetup AdvanceSetup()
{
    SearchScreenSetup setup;
    setup.objectName = "FRICPREV";
    return setup;
}

SearchScreenSetup ContinuitySetup()
{
    SearchScreenSetup setup;
    setup.objectName = "FCONTR_CONTAL";
    // Goes with the rest of the class: it overrides no csvFileName() and its generate() ignores
    // the path.
    setup.csvCopy = false;
    setup.orientation = prints::Orientation::Portrait;
    return setup;
}

} // namespace

TFRIC_CAUZIONI::TFRIC_CAUZIONI(store::Context& ctx, QWidget* parent)
    : SearchScreen(ctx, GuaranteeSetup(), parent)
{
}

QString TFRIC_CAUZIONI::caption() const
{
    return QStringLiteral("Ricerca movimenti cauzionali");
}

QString TFRIC_CAUZIONI::csvFileName() const
{
    return QStringLiteral("RIC_CAUZIONI.CSV");
}

void TFRIC_CAUZIONI::generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv)
{
    PrintGuaranteeSearch(canvas, ctx().RegistersFolder, range, RangeTitle(caption(), range), csv);
}

TFRICPREV::TFRICPREV(store::Context& ctx, QWidget* parent)
    : SearchScreen(ctx, AdvanceSetup(), parent)
{
}

QString TFRICPREV::caption() const
{
    return QStringLiteral("Ricerca le comunicazioni preventive");
}

QString TFRICPREV::csvFileName() const
{
    return QStringLiteral("RICERCA_PREVENTIVE.CSV");
}

void TFRICPREV::generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv)
{
    PrintAdvanceSearch(canvas, ctx().RegistersFolder, range, RangeTitle(caption(), range), csv);
}

TFCONTR_CONTAL::TFCONTR_CONTAL(store::Context& ctx, QWidget* parent)
    : SearchScreen(ctx, ContinuitySetup(), parent)
{
}

QString TFCONTR_CONTAL::caption() const
{
    return QStringLiteral("Controlla la continuità del contalitri");
}

// The path stays unnamed because this report writes no CSV, and no title is passed because
// PrintMeterContinuity builds its own from the range.
void TFCONTR_CONTAL::generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path&)
{
    PrintMeterContinuity(canvas, ctx().RegistersFolder, range);
}

} // namespace reports
