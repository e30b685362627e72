/*
 * Reports on the raw-materials registers (MPR) in two ways: the totals of each material at a date,
 * and the list of movements of one material or all in a range. The totals path gathers whole years
 * in memory, hands them to the computation in prints, and passes the resulting list to either the
 * work file or the printed report. The search path keeps its own running sums while it scans,
 * printing rows as it goes and the balance at the end. It therefore shares no figures with the
 * totals path, and a change to how quantities are counted has to be considered in both.
 */
#include "reports/RawMaterialSearch.h"

#include "prints/RegisterSummaries.h"

#include "movements/LotBalances.h"
#include "reports/SearchReport.h"
#include "store/Dates.h"

#include <algorithm>

namespace reports {

namespace {

using store::MovementRecord;

bool IsLoad(const MovementRecord& r)
{
    // Any other letter counts as an unload in the search, not just "S".
    return r.TIPMOV == "C";
}

} // namespace

// Tests the three sums one by one, not the stock: 100 loaded and 100 unloaded leave a stock of 0,
// but the material still has something to show.
bool MaterialTotals::empty() const
{
    // Sums of quantities kept to 5 decimals: what is left below that is rounding noise.
    return Rounded(carryOver, 5) == 0 && Rounded(loads, 5) == 0 && Rounded(unloads, 5) == 0;
}

// `date` must be one that DecodeDate can turn into a year, as the result is used directly.
std::vector<MaterialTotals> ComputeRawMaterialTotals(const std::filesystem::path& registersFolder, double date)
{
    // The register summary's computation, over the same years read once each.
    const int dateYear = store::DecodeDate(date)->year;
    // One entry per year, made before the scan, so that year - 2019 is a valid index in the
    // callback: 2021 goes to entry 2. The entry exists even when its register holds no records.
    std::vector<prints::RegisterYear> years;
    for (int year = 2019; year <= dateYear; ++year)
        years.push_back({year, {}});
    ScanRegisterYears(registersFolder, QStringLiteral("MPR"), 2019, dateYear, MissingYear::Create,
                      [&](const MovementRecord& r, int year) { years[static_cast<std::size_t>(year - 2019)].records.push_back(r); });
    std::vector<MaterialTotals> totals;
    // The fields are filled by position, `opening` becoming `carryOver`. Reordering the three sums
    // in MaterialTotals would still compile but swap the figures.
    for (const prints::RawMaterialTotal& t : prints::ComputeRawMaterialTotals(years, date))
        totals.push_back({t.first, t.opening, t.loads, t.unloads});
    return totals;
}

// Writes every material it is given, including those that PrintRawMaterialTotals leaves out as
// empty.
void WriteTotalsFile(const std::filesystem::path& file, const std::vector<MaterialTotals>& totals)
{
    std::vector<MovementRecord> rows;
    rows.reserve(totals.size());
    for (const MaterialTotals& t : totals) {
        // A copy, so the caller's totals stay untouched. The fields not overwritten below still
        // describe the material's first movement, not its totals.
        MovementRecord r = t.first;
        r.MECUBI = t.carryOver;
        r.KILOGR = t.loads;
        r.ELITRI = t.unloads;
        rows.push_back(r);
    }
    movements::WriteLotFile(file, rows); // padded and written whole, as every work file of records
}

void PrintRawMaterialTotals(prints::ReportCanvas& canvas, const std::vector<MaterialTotals>& totals, double date,
                            const std::filesystem::path& csv)
{
    const QString year = store::YearText(date);
    SearchLayout layout;
    layout.style = {.fontSize = 10, .a = 42, .b = 42};
    layout.titleSize = 10;
    layout.title = QStringLiteral("Totali delle materie prime al ") + store::FormatItalianDate(date);
    layout.titles = {{20, QStringLiteral("Materia Prima")},
                     {45.5, QStringLiteral("Riporti")},
                     {56.5, QStringLiteral("Carichi ") + year},
                     {67.5, QStringLiteral("Scarichi ") + year},
                     {78.5, QStringLiteral("Giacenza")}};
    layout.rules = {0, 40, 51, 62, 73, 84};
    layout.csvHeader = {QStringLiteral("Materia prima"), QStringLiteral("Riporti"), QStringLiteral("Carichi"),
                        QStringLiteral("Scarichi"), QStringLiteral("Giacenza")};
    // Rows that do not fit on the first page go on to further pages with the heading.
    SearchReport report(canvas, layout, csv);
    // Keeps the order of `totals`, and computes nothing but the stock, from the same unrounded
    // sums: 20 carried over, 50 loaded and 30 unloaded give 40.
    for (const MaterialTotals& t : totals) {
        if (t.empty())
            continue;
        report.row({Centre(20, t.material()), Right(50, Printed(t.carryOver)), Right(61, Printed(t.loads)),
                    Right(72, Printed(t.unloads)), Right(83, Printed(t.stock()))},
                   [&](prints::CsvCopy& c) {
                       c.text(t.material()).number(t.carryOver, 2).number(t.loads, 2).number(t.unloads, 2);
                       c.number(t.stock(), 2);
                   });
    }
    report.finish();
}

void PrintRawMaterialSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                            const QString& material, const DateRange& range, const QString& title,
                            const std::filesystem::path& csv)
{
    SearchLayout layout;
    layout.style = {.fontSize = 9, .a = 70, .b = 70};
    layout.title = title;
    layout.titles = {{5, QStringLiteral("Data Mov.")},
                     {25, QStringLiteral("Materia Prima")},
                     {45, QStringLiteral("Carico")},
                     {55, QStringLiteral("Scarico")},
                     {70, QStringLiteral("Tipo, Data e n° documento")},
                     {110, QStringLiteral("Descrizione operazione / Note")}};
    layout.rules = {0, 10, 40, 50, 60, 80, 140};
    layout.csvHeader = {QStringLiteral("Data Mov."), QStringLiteral("Materia Prima"), QStringLiteral("Carico"),
                        QStringLiteral("Scarico"), QStringLiteral("Tipo, Data e n. doc."),
                        QStringLiteral("Descrizione operazione")};
    SearchReport report(canvas, layout, csv);

    // Only the typed name is trimmed here; it must then equal the register's name exactly,
    // including case.
    const QString wanted = material.trimmed();
    const bool all = wanted == kAllMaterials;
    // Three running sums: what precedes the range goes to the carry-over alone, so the loads and
    // unloads hold just the rows printed.
    double carryOver = 0;
    double loads = 0;
    double unloads = 0;
    // Everything before the range since the first year of the registers is carried over.
    ScanRegisterYears(
        registersFolder, QStringLiteral("MPR"), 2018, range.toYear, MissingYear::Skip,
        [&](const MovementRecord& r, int) {
            if (!all && r.TBIRRA.toQString() != wanted)
                return;
            // Rounded before it is added, so the sums are built from the same 5-decimal quantities
            // that the CSV rows carry.
            const double quantity = Rounded(r.LITRII, 5);
            const bool load = IsLoad(r);
            // Must come before the test of the end date: earlier movements have to reach the
            // carry-over, with unloads subtracted, and they print no row.
            if (!NotBefore(r.DATMOV, range.from, 0.1)) {
                carryOver += load ? quantity : -quantity;
                return;
            }
            // The last year is scanned whole, so movements after the range turn up here and are
            // dropped from rows and sums alike.
            if (!NotAfter(r.DATMOV, range.to, 0.1))
                return;
            (load ? loads : unloads) += quantity;
            const QString date = store::FormatItalianDate(r.DATMOV);
            // In this register LMOSTO supplies the document's type, DATPRE its date and NUMDOC its
            // number, as the column heading says; TBIRRA names the material.
            const QString document = r.LMOSTO.toQString() + u' ' + store::FormatItalianDate(r.DATPRE) + u' '
                + r.NUMDOC.toQString();
            // Shortened before the remark is appended, so a long note cannot cut the remark off.
            QString note = r.ANNOTA.toQString().left(120);
            if (r.TIPMOV == "S" && r.LinkNumber == 0)
                note += QStringLiteral(" (manca rif. reg. MOSTO)");
            report.row({Centre(5, date), Centre(25, r.TBIRRA.toQString(), 30),
                        Right(49.5, load ? Printed(quantity) : QString()),
                        Right(59.5, load ? QString() : Printed(quantity)), Centre(70, document, 20),
                        Centre(110, note, 60)},
                       [&](prints::CsvCopy& c) {
                           // The empty text holds the place of the column not used, so that loads
                           // and unloads stay under their own headings. The note is written in
                           // full and without the remark about the missing link.
                           c.text(date).text(r.TBIRRA.toQString());
                           if (load)
                               c.number(quantity, 5).text({});
                           else
                               c.text({}).number(quantity, 5);
                           c.text(document).text(r.ANNOTA.toQString());
                       });
        });
    // These lines can only follow the scan, which completes the sums.
    report.line(1.1, {Centre(29.5, QStringLiteral("Totali")), Right(49.5, Printed(loads)), Right(59.5, Printed(unloads))},
                true);
    report.line(1.1, {Centre(29.5, QStringLiteral("RIPORTO")), Right(49.5, Printed(carryOver))}, true);
    // The balance at the end of the range: 70 carried over, 50 loaded and 20 unloaded give 100.
    // With all materials chosen it mixes the quantities of all of them.
    report.line(1.1, {Centre(29.5, QStringLiteral("Differenza")), Right(49.5, Printed(carryOver + loads - unloads))},
                true);
    report.finish();
}

} // namespace reports
