/*
 * Two search screens built on SearchScreen, to which they hand a setup, a caption, a CSV name and
 * the code that prints. The first lists the movements of raw materials between two dates, filtered
 * by the code in TBIRRA. That code is tested against the materials table when the field is left
 * and again in extraChecks, and a code not found there is replaced by kAllMaterials. The second
 * works from one date, computes the totals once and uses the same rows for a work file and for the
 * print.
 */
#include "reports/TFRICCARSCAMP.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "reports/RawMaterialSearch.h"
#include "reports/WortSearch.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QLineEdit>
#include <QPushButton>

namespace reports {

namespace {

const QString kMaterialsTable = QStringLiteral("MATPRIME");

SearchScreenSetup SearchSetup()
{
    SearchScreenSetup setup;
    setup.objectName = "FRICCARSCAMP";
    setup.fromName = "DALLADATA";
    setup.toName = "ALLADATA";
    setup.rules.endBeforeStart = DateField::From;
    setup.busyFlag = false;
    return setup;
}

SearchScreenSetup TotalsSetup()
{
    SearchScreenSetup setup;
    setup.objectName = "FTOTALIMP";
    // Without a from field the screen has a single date, so generate reads range.to and leaves
    // range.from alone.
    setup.fromName = nullptr;
    setup.toName = "ALLADATA";
    setup.rules.firstYear = 2019;
    setup.busyFlag = false;
    setup.orientation = prints::Orientation::Portrait;
    return setup;
}

} // namespace

TFRICCARSCAMP::TFRICCARSCAMP(store::Context& ctx, QWidget* parent)
    : SearchScreen(ctx, SearchSetup(), parent)
{
    TBIRRA = addTextField("TBIRRA", nullptr, 40);
    BPRODDO = MakeListButton(this, "BPRODDO");
    addFieldWithButton("Materia Prima", TBIRRA, BPRODDO);
    exits()->on(TBIRRA, [this](QWidget*) { TBIRRAExit(); });
    connect(BPRODDO, &QPushButton::clicked, this, &TFRICCARSCAMP::BPRODDOClick);
}

QString TFRICCARSCAMP::caption() const
{
    return QStringLiteral("Ricerca carichi e scarichi delle materie prime");
}

QString TFRICCARSCAMP::csvFileName() const
{
    return QStringLiteral("RICERCA_MP.CSV");
}

void TFRICCARSCAMP::resetFilters()
{
    TBIRRA->clear();
}

void TFRICCARSCAMP::TBIRRAExit()
{
    // The table is read from disk, so the lookup can fail: the message is shown and the typed text
    // stays as it was.
    try {
        if (!IsTableCode(ctx(), kMaterialsTable, TBIRRA->text()))
            TBIRRA->setText(kAllMaterials);
    } catch (const store::IoError& error) {
        ctx().prompt().showMessage(error.text());
    }
}

bool TFRICCARSCAMP::extraChecks()
{
    // Repeats the exit test, so the report does not depend on the field having lost the focus
    // first. The answer is true in every case because an unknown code is replaced, not refused.
    TBIRRAExit();
    return true;
}

void TFRICCARSCAMP::generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv)
{
    // The text may be kAllMaterials here; it is passed on like any code, and the print function
    // has to tell it apart.
    PrintRawMaterialSearch(canvas, ctx().RegistersFolder, TBIRRA->text().left(100), range,
                           RangeTitle(caption(), range), csv);
}

void TFRICCARSCAMP::afterReport()
{
    TBIRRA->clear();
}

void TFRICCARSCAMP::BPRODDOClick()
{
    PickCodeInto(ctx(), kMaterialsTable, TBIRRA);
}

TFTOTALIMP::TFTOTALIMP(store::Context& ctx, QWidget* parent)
    : SearchScreen(ctx, TotalsSetup(), parent)
{
}

QString TFTOTALIMP::caption() const
{
    return QStringLiteral("Totali Materie Prime");
}

QString TFTOTALIMP::csvFileName() const
{
    return QStringLiteral("TOTALI_MP.CSV");
}

void TFTOTALIMP::generate(prints::ReportCanvas& canvas, const DateRange& range, const std::filesystem::path& csv)
{
    const std::vector<MaterialTotals> totals = ComputeRawMaterialTotals(ctx().RegistersFolder, range.to);
    // The rows go to the temporary folder before the print, and both outputs come from the same
    // computation.
    WriteTotalsFile(ctx().TempFolder / "TOTALI.MP", totals);
    PrintRawMaterialTotals(canvas, totals, range.to, csv);
}

} // namespace reports
