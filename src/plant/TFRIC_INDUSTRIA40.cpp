/*
 * Turns a kind of machine data into a working search screen: one base class holds the behaviour,
 * and the small classes below it fix the kind and the object name. Showing a screen first runs the
 * plant import for the kinds that have one; a search then goes through generate(), which gathers
 * the options and prints the report with its CSV copy. The temperature screen alone adds a filter,
 * read through the virtual fermenter().
 */
#include "plant/TFRIC_INDUSTRIA40.h"

#include "plant/PlantExchange.h"
#include "plant/PlantFiles.h"
#include "store/Context.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

namespace plant {

namespace {

// Takes the kind as an argument because it runs while the base class is being built, before kind_
// has a value.
reports::SearchScreenSetup Setup(MachineData kind, const char* objectName)
{
    reports::SearchScreenSetup setup;
    setup.objectName = objectName;
    setup.orientation = MachineDataOrientation(kind);
    return setup;
}

} // namespace

MachineDataScreen::MachineDataScreen(store::Context& ctx, MachineData kind, const char* objectName, QWidget* parent)
    : SearchScreen(ctx, Setup(kind, objectName), parent), kind_(kind)
{
}

QString MachineDataScreen::caption() const
{
    return MachineDataCaption(kind_);
}

QString MachineDataScreen::csvFileName() const
{
    return MachineDataCsvName(kind_);
}

void MachineDataScreen::showEvent(QShowEvent* event)
{
    // A spontaneous show event comes from the window system, such as a restore from minimised, so
    // only a show made by the program runs the import again.
    if (!event->spontaneous()) {
        switch (kind_) {
        case MachineData::SentPackaging:
        case MachineData::PackagingResults:
            RunExchange(ctx(), &ImportPackagingPlcData);
            break;
        case MachineData::BrewhouseResults:
        case MachineData::SentBrews:
            RunExchange(ctx(), &ImportBrewhousePlcData);
            break;
        // Labeller jobs and temperatures end here: showing them imports nothing.
        default:
            break;
        }
    }
    SearchScreen::showEvent(event);
}

void MachineDataScreen::generate(prints::ReportCanvas& canvas, const reports::DateRange& range,
                                 const std::filesystem::path& csv)
{
    MachineDataOptions options;
    options.labellerCodeColumn = ctx().Installation.LabellerCodeColumn;
    options.letterTemperatureLines = ctx().Installation.LetterTemperatureLines;
    // A virtual call: the temperature screen gives its field's text, the others an empty string.
    options.fermenter = fermenter();
    PrintMachineDataSearch(canvas, ctx().LogFolder, kind_, options, range, csv);
}

TFRIC_INDUSTRIA40SND::TFRIC_INDUSTRIA40SND(store::Context& ctx, QWidget* parent)
    : MachineDataScreen(ctx, MachineData::SentPackaging, "FRIC_INDUSTRIA40SND", parent)
{
}

TFRIC_INDUSTRIA40RCV::TFRIC_INDUSTRIA40RCV(store::Context& ctx, QWidget* parent)
    : MachineDataScreen(ctx, MachineData::PackagingResults, "FRIC_INDUSTRIA40RCV", parent)
{
}

TFRIC_INDUSTRIA40CTR::TFRIC_INDUSTRIA40CTR(store::Context& ctx, QWidget* parent)
    : MachineDataScreen(ctx, MachineData::BrewhouseResults, "FRIC_INDUSTRIA40CTR", parent)
{
}

TFRIC_INDUSTRIA40CTS::TFRIC_INDUSTRIA40CTS(store::Context& ctx, QWidget* parent)
    : MachineDataScreen(ctx, MachineData::SentBrews, "FRIC_INDUSTRIA40CTS", parent)
{
}

TFRIC_INDUSTRIA40TCH::TFRIC_INDUSTRIA40TCH(store::Context& ctx, QWidget* parent)
    : MachineDataScreen(ctx, MachineData::LabellerJobs, "FRIC_INDUSTRIA40TCH", parent)
{
}

TFRIC_INDUSTRIA40FTR::TFRIC_INDUSTRIA40FTR(store::Context& ctx, QWidget* parent)
    : MachineDataScreen(ctx, MachineData::Temperatures, "FRIC_INDUSTRIA40FTR", parent)
{
    NUMDOC = addTextField("NUMDOC", "N° fermentatore", 10);
}

void TFRIC_INDUSTRIA40FTR::resetFilters()
{
    NUMDOC->clear();
    // The label follows the installation setting at each reset; the text given in the constructor
    // is only the starting one.
    if (auto* label = qobject_cast<QLabel*>(filters()->labelForField(NUMDOC)))
        label->setText(ctx().Installation.LetterTemperatureLines ? QStringLiteral("Sala cottura")
                                                                 : QStringLiteral("N° fermentatore"));
}

void TFRIC_INDUSTRIA40FTR::afterReport()
{
    // Empties the field so that one report's filter is not carried into the next.
    NUMDOC->clear();
}

QString TFRIC_INDUSTRIA40FTR::fermenter() const
{
    return NUMDOC->text();
}

} // namespace plant
