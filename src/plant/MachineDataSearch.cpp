/*
 * Prints a search of one kind of machine data as a report and copies the same records to CSV. The
 * kind picks the file extension, layout, caption, CSV name and orientation; the records are then
 * read year by year and filtered by date, and those kept become rows and, for four of the kinds,
 * add to running totals. The total line follows the scan. Columns are described twice, in the
 * layout and where the rows are written, so both must change together.
 */
#include "plant/MachineDataSearch.h"

#include "plant/MachineDataFiles.h"
#include "reports/SearchReport.h"
#include "reports/WortSearch.h"
#include "store/Dates.h"

namespace plant {

namespace {

using reports::Centre;
using reports::Printed;
using reports::Right;
using store::MovementRecord;

QString Number(long long value)
{
    return QString::number(value);
}

// Splitting "a;b;" gives "a", "b" and an empty string, and the empty one is dropped. A text
// without its closing semicolon would lose its last real title instead.
QStringList Header(const char* text)
{
    QStringList titles = QString::fromUtf8(text).split(u';');
    titles.removeLast(); // the text ends with ";"
    return titles;
}

// With no default label, a compiler that warns about unhandled enumerators points here when a kind
// is added. A new kind left out would read the temperature file.
QStringView Extension(MachineData kind)
{
    switch (kind) {
    case MachineData::SentPackaging: return SentPackagingExt;
    case MachineData::PackagingResults: return PackagingResultExt;
    case MachineData::BrewhouseResults: return BrewhouseResultExt;
    case MachineData::SentBrews: return SentBrewExt;
    case MachineData::LabellerJobs: return LabellerJobExt;
    case MachineData::Temperatures: break;
    }
    return TemperatureExt;
}

// The layout of each search: page, columns and CSV header.
reports::SearchLayout Layout(MachineData kind, const MachineDataOptions& o)
{
    reports::SearchLayout l;
    switch (kind) {
    case MachineData::SentPackaging:
        l.style = {.fontSize = 8, .a = 80, .b = 80};
        l.titles = {{5, "Data invio"},      {25, "n° ordine"},       {50, "Lotto finito"},   {70, "Lotto sfuso"},
                    {105, "Ricetta birra"}, {137.5, "n° contenitori"}, {152.5, "volume unitario"}};
        // Each title's position is the middle of the two rules around it, and the rows centre
        // their values on it: 25 lies between 10 and 40, 137.5 between 130 and 145. Moving a rule
        // means moving the title and the row's cell too.
        l.rules = {0, 10, 40, 60, 80, 130, 145, 160};
        l.csvHeader = Header("Data invio;n.ordine;lotto finito;lotto sfuso;Ricetta Birra;n.contenitore;volume unit.;");
        break;
    case MachineData::PackagingResults:
        l.style = {.fontSize = 8, .a = 80, .b = 80};
        l.titles = {{5, "Data"},          {17.5, "n° ordine"},  {32.5, "Lotto finito"},  {47.5, "Lotto sfuso"},
                    {80, "Ricetta birra"}, {112, "N. ordinati"}, {126, "N. realizzati"}, {139, "N. scartati"},
                    {152.5, "volume unitario"}};
        l.rules = {0, 10, 25, 40, 55, 105, 119, 133, 145, 160};
        l.csvHeader = Header("Data invio;n.ordine;lotto finito;lotto sfuso;Ricetta Birra;n.ordinati;n.realizzati;"
                             "n.scartati;volume unit.;");
        break;
    case MachineData::BrewhouseResults:
        l.style = {.fontSize = 8, .a = 74, .b = 74};
        l.titles = {{5, "Data cotta"},        {14, "n° cotta"},        {43, "Ricetta birra"},
                    {76, "Lettura iniziale"}, {92, "Lettura finale"},  {107, "Litri mosto"},
                    {121, "Litri lavaggio"},  {138, "Lotto"}};
        // The litre columns are titled at their middles, 107 and 121, but their values and totals
        // end at 113.5 and 127.5, half a unit inside the rules at 114 and 128, so that the figures
        // line up on the right.
        l.rules = {0, 10, 18, 68, 84, 100, 114, 128, 148};
        l.csvHeader = Header("Data cotta;n.cotta;Ricetta Birra;Iniziale;Finale;L. Mosto;L. acqua;Lotto;");
        break;
    case MachineData::SentBrews:
        l.style = {.fontSize = 10, .a = 45, .b = 45};
        l.titles = {{5, "n° cotta"}, {35, "Ricetta birra"}, {65, "Data cotta"}, {80, "Lotto"}};
        l.rules = {0, 10, 60, 70, 90};
        l.csvHeader = Header("Data cotta;n.cotta;Ricetta Birra;Lotto;");
        break;
    case MachineData::LabellerJobs:
        l.style = {.fontSize = 10, .a = 35, .b = 35};
        l.titles = {{5, "Data oper."},   {14.5, "ora oper."}, {22.5, "formato"},
                    {32, "n. etichette"}, {44, o.labellerCodeColumn ? "Codice" : "etichette/h"}, {60, "Lotto"}};
        l.rules = {0, 10, 19, 26, 38, 50, 70};
        l.csvHeader = Header(o.labellerCodeColumn ? "Data oper.;ora oper.;formato;n.etichette;Codice;Lotto;"
                                                  : "Data oper.;ora oper.;formato;n.etichette;etichette/h;Lotto;");
        break;
    case MachineData::Temperatures:
        l.style = {.fontSize = 10, .a = 25, .b = 25};
        l.titles = {{5, "Data"}, {15, "ora"}, {26, "Temperatura"}, {41, o.letterTemperatureLines ? "Sala cottura" : "Fermentatore"}};
        l.rules = {0, 10, 20, 32, 50};
        l.csvHeader = Header(o.letterTemperatureLines ? "Data;ora;temperatura;Sala cottura;" : "Data;ora;temperatura;fermentatore;");
        break;
    }
    return l;
}

} // namespace

QString MachineDataCaption(MachineData kind)
{
    switch (kind) {
    case MachineData::SentPackaging: return QStringLiteral("Ricerca i dati inviati al PLC della condizionatrice");
    case MachineData::PackagingResults: return QStringLiteral("Ricerca i dati ricevuti dal PLC della condizionatrice");
    case MachineData::BrewhouseResults: return QStringLiteral("Ricerca i dati ricevuti dal PLC della sala cottura");
    case MachineData::SentBrews: return QStringLiteral("Ricerca i dati inviati al PLC della sala cottura");
    case MachineData::LabellerJobs: return QStringLiteral("Ricerca i dati ricevuti dal PLC dell'etichettatrice");
    case MachineData::Temperatures: break;
    }
    return QStringLiteral("Ricerca i dati ricevuti dal PLC Temperature");
}

// Brewhouse results, labeller jobs and temperatures share the last name. The two packaging names
// have a blank before PLC where the others have an underscore; evening that out would make the
// sent-packaging name equal the sent-brews one.
QString MachineDataCsvName(MachineData kind)
{
    switch (kind) {
    case MachineData::SentPackaging: return QStringLiteral("RICERCA_DATI_INVIATI_AL PLC.CSV");
    case MachineData::PackagingResults: return QStringLiteral("RICERCA_DATI_RICEVUTI_DAL PLC.CSV");
    case MachineData::SentBrews: return QStringLiteral("RICERCA_DATI_INVIATI_AL_PLC.CSV");
    default: break;
    }
    return QStringLiteral("RICERCA_DATI_RICEVUTI_DAL_PLC.CSV");
}

prints::Orientation MachineDataOrientation(MachineData kind)
{
    switch (kind) {
    case MachineData::SentPackaging:
    case MachineData::PackagingResults:
    case MachineData::BrewhouseResults:
        return prints::Orientation::Landscape;
    default:
        return prints::Orientation::Portrait;
    }
}

void PrintMachineDataSearch(prints::ReportCanvas& canvas, const std::filesystem::path& logFolder, MachineData kind,
                            const MachineDataOptions& options, const reports::DateRange& range,
                            const std::filesystem::path& csv)
{
    reports::SearchLayout layout = Layout(kind, options);
    layout.title = reports::RangeTitle(MachineDataCaption(kind), range);
    reports::SearchReport report(canvas, layout, csv);
    // A filter of blanks only becomes empty here and so lets every sensor through.
    const QString fermenter = options.fermenter.trimmed();

    // Totals: containers or labels (first), rejected containers or water (second), wort litres.
    double first = 0;
    double second = 0;
    reports::ScanRegisterYears(
        logFolder, Extension(kind).toString(), range.fromYear, range.toYear, reports::MissingYear::Create,
        [&](const MovementRecord& r, int) {
            // Whole year files are read, so the first and last can hold days outside the range:
            // for 15 March 2023 to 10 February 2024, a record of 1 March 2023 is dropped here. The
            // return ends only this record, before it can reach a total.
            if (r.DATMOV < range.from || r.DATMOV > range.to)
                return;
            const QString date = store::FormatItalianDate(r.DATMOV);
            const QString doc = r.NUMDOC.toQString();
            const QString beer = r.TBIRRA.toQString();
            const QString lot = r.LMOSTO.toQString();
            const QString finished = r.ANNOTA.toQString();
            switch (kind) {
            case MachineData::SentPackaging:
                first += r.NUMCTT;
                // The page cuts the finished lot to 20 characters and the recipe to 50, while the
                // CSV copy gets both whole.
                report.row({Centre(5, date), Centre(25, doc, 30), Centre(50, finished.left(20)), Centre(70, lot),
                            Centre(105, beer.left(50), 50), Centre(137.5, Number(r.NUMCTT)),
                            Centre(152.5, Printed(r.LITPRE))},
                           [&](prints::CsvCopy& c) {
                               // The CSV calls must follow the order of csvHeader in Layout, since
                               // nothing but its place ties a value to its title.
                               c.text(date).text(doc).text(finished).text(lot).text(beer).integer(r.NUMCTT);
                               c.number(r.LITPRE, 2);
                           });
                break;
            case MachineData::PackagingResults:
                // The ordered quantity is printed but not totalled: a record with 1000 ordered,
                // 980 made and 15 rejected adds 980 to first and 15 to second.
                first += r.FINALE;
                second += r.FlowNumber;
                report.row({Centre(5, date), Centre(17.5, doc, 15), Centre(32.5, finished, 15), Centre(47.5, lot, 15),
                            Centre(80, beer.left(50), 50), Centre(112, Number(r.NUMCTT)), Centre(126, Number(r.FINALE)),
                            Centre(139, Number(r.FlowNumber)), Centre(152.5, Printed(r.LITPRE))},
                           [&](prints::CsvCopy& c) {
                               c.text(date).text(doc).text(finished).text(lot).text(beer).integer(r.NUMCTT);
                               c.integer(r.FINALE).integer(r.FlowNumber).number(r.LITPRE, 2);
                           });
                break;
            case MachineData::BrewhouseResults:
                // The shared record changes meaning with the kind: LITPRE is the wash water here,
                // but the unit volume in the two packaging kinds.
                first += r.LITRII;
                second += r.LITPRE;
                report.row({Centre(5, date), Centre(14, doc, 8), Centre(43, beer, 50), Centre(76, Number(r.INIZIO)),
                            Centre(92, Number(r.FINALE)), Right(113.5, Printed(r.LITRII)),
                            Right(127.5, Printed(r.LITPRE)), Centre(138, lot, 20)},
                           [&](prints::CsvCopy& c) {
                               c.text(date).text(doc).text(beer).integer(r.INIZIO).integer(r.FINALE);
                               c.number(r.LITRII, 2).number(r.LITPRE, 2).text(lot);
                           });
                break;
            case MachineData::SentBrews:
                // The page starts with the brew number and the CSV with the date, each as its own
                // header says. Nothing is summed, so this kind has no total line.
                report.row({Centre(5, doc, 10), Centre(35, beer, 50), Centre(65, date), Centre(80, lot, 20)},
                           [&](prints::CsvCopy& c) { c.text(date).text(doc).text(beer).text(lot); });
                break;
            case MachineData::LabellerJobs: {
                // In this file INIZIO holds the number of labels, NUMDOC the time and TBIRRA the
                // format, as the column titles show.
                first += r.INIZIO;
                // Layout tests the same flag for the heading, so title and value stay in step: the
                // job code from ANNOTA, or the labels per hour from FINALE.
                const QString fifth = options.labellerCodeColumn ? finished : Number(r.FINALE);
                report.row({Centre(5, date), Centre(14.5, doc), Centre(22.5, beer), Centre(32, Number(r.INIZIO)),
                            Centre(44, fifth), Centre(60, lot)},
                           [&](prints::CsvCopy& c) {
                               c.text(date).text(doc).text(beer).integer(r.INIZIO);
                               if (options.labellerCodeColumn)
                                   c.text(finished);
                               else
                                   c.integer(r.FINALE);
                               c.text(lot);
                           });
                break;
            }
            case MachineData::Temperatures:
                // The sensor is compared as a whole, so a filter of "1" does not let "10" through.
                if (!fermenter.isEmpty() && doc != fermenter)
                    return;
                report.row({Centre(5, date), Centre(15, beer), Centre(26, Printed(r.GRAREA, 2)), Centre(41, doc)},
                           [&](prints::CsvCopy& c) { c.text(date).text(beer).number(r.GRAREA, 2).text(doc); });
                break;
            }
        });
    // Each total is placed at the same position as the column it sums. The line is printed even
    // when no record matched, with totals of 0.
    switch (kind) {
    case MachineData::SentPackaging:
        report.line(1.3, {Centre(137.5, Printed(first))}, true);
        break;
    case MachineData::PackagingResults:
        report.line(1.3, {Centre(126, Printed(first)), Centre(139, Printed(second))}, true);
        break;
    case MachineData::BrewhouseResults:
        report.line(1.3, {Right(113.5, Printed(first)), Right(127.5, Printed(second))}, true);
        break;
    case MachineData::LabellerJobs:
        report.line(1.3, {Centre(32, Printed(first))}, true);
        break;
    default:
        break;
    }
    report.finish();
}

} // namespace plant
