/*
 * Prints two searches over the yearly CTT registers: the brews, optionally with the sanitisations,
 * and the sanitisations alone. Each function describes its page and CSV columns in a SearchLayout,
 * opens a SearchReport on it and lets ScanRegisterYears feed the records to a callback. The
 * callback drops records outside the dates or filters, writes a page row and a CSV row together
 * and adds to a running total. The brews show their total once at the end, the sanitisations after
 * each year. Finishing the report is the last step of both.
 */
#include "reports/WortSearch.h"

#include "reports/SearchReport.h"
#include "store/Dates.h"

namespace reports {

namespace {

using store::MovementRecord;

bool Passes(const QString& filter, const QString& value)
{
    // An empty or blank filter lets every value through. Otherwise the whole text must match,
    // capitals included, with spaces at the ends ignored on both sides.
    return filter.trimmed().isEmpty() || value.trimmed() == filter.trimmed();
}

QString Readings(const MovementRecord& r, const QString& between)
{
    // The opening and closing meter readings in one text: 120 and 180 with " - " give "120 - 180".
    return QString::number(r.INIZIO) + between + QString::number(r.FINALE);
}

} // namespace

QString RangeTitle(const QString& caption, const DateRange& range)
{
    return caption + QStringLiteral(" dal ") + store::FormatItalianDate(range.from) + QStringLiteral(" al ")
        + store::FormatItalianDate(range.to);
}

void PrintBrewSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                     const BrewFilters& filters, const DateRange& range, const QString& title,
                     const std::filesystem::path& csv)
{
    SearchLayout layout;
    layout.style = {.fontSize = 8, .a = 80, .b = 80};
    layout.title = title;
    layout.titles = {{5, QStringLiteral("Data prod.")},  {15, QStringLiteral("n° cotta")},
                     {35, QStringLiteral("Ricetta Birra")}, {55, QStringLiteral("Data prev.")},
                     {64.5, QStringLiteral("Lt. prev.")}, {72, QStringLiteral("°Pl pr.")},
                     {79, QStringLiteral("Resa")},        {89, QStringLiteral("Misuratore")},
                     {99.5, QStringLiteral("Lt. cotta")}, {107, QStringLiteral("°Pl r.")},
                     {115, QStringLiteral("Lotto")},      {140, QStringLiteral("Note")}};
    // Thirteen rules enclose twelve columns, and each title above sits midway between its two:
    // 64.5 lies between 60 and 69. Moving a rule means moving the title and the matching cell in
    // the rows as well.
    layout.rules = {0, 10, 20, 50, 60, 69, 75, 83, 95, 104, 110, 120, 160};
    // Twelve headings in the order in which the callback writes the fields. Both kinds of row have
    // to fill all twelve to stay aligned.
    layout.csvHeader = {QStringLiteral("Data prod."), QStringLiteral("n. cotta"), QStringLiteral("Ricetta Birra"),
                        QStringLiteral("Data prev."), QStringLiteral("Lt prev."), QStringLiteral("Pl.prev."),
                        QStringLiteral("Resa"),       QStringLiteral("Misuratore"), QStringLiteral("Lt cotta"),
                        QStringLiteral("Pl. reale"),  QStringLiteral("Lotto"),    QStringLiteral("Note")};
    SearchReport report(canvas, layout, csv);

    double total = 0;
    // The scan goes by whole years, from fromYear to toYear, so the exact dates are tested again
    // on each record.
    ScanRegisterYears(
        registersFolder, QStringLiteral("CTT"), range.fromYear, range.toYear, MissingYear::Create,
        [&](const MovementRecord& r, int) {
            if (!NotBefore(r.DATMOV, range.from) || !NotAfter(r.DATMOV, range.to))
                return;
            // Type C is a brew. Any other type is skipped, or printed as "lavaggio" when the
            // sanitisations are wanted.
            const bool brew = r.TIPMOV == "C";
            if (!brew && !filters.withSanitisations)
                return;
            // The filters apply to both kinds of record, so a lot or beer filter also drops the
            // sanitisations that do not carry that value.
            if (!Passes(filters.lot, r.LMOSTO.toQString()) || !Passes(filters.beer, r.TBIRRA.toQString()))
                return;
            // Rounded once, before use, so the page, the CSV and the total all start from the same
            // figure.
            const double litres = Rounded(r.LITRII, 5);
            const QString date = store::FormatItalianDate(r.DATMOV);
            const QString readings = Readings(r, QStringLiteral(" - "));
            const QString note = r.ANNOTA.toQString();
            if (!brew) {
                report.row({Centre(5, date), Centre(35, QStringLiteral("lavaggio")), Centre(89, readings, 12),
                            Centre(140, note.left(100), 40)},
                           [&](prints::CsvCopy& c) {
                               // The empty fields hold the places of columns that a sanitisation
                               // does not have: "lavaggio" falls in the third, under the recipe,
                               // the readings in the eighth and the note in the twelfth. The CSV
                               // gets the whole note, while the page stops at 100 characters.
                               c.text(date).text({}).text(QStringLiteral("lavaggio"));
                               c.text({}).text({}).text({}).text({}).text(readings);
                               c.text({}).text({}).text({}).text(note);
                           });
                // Leaving here keeps the sanitisations out of the total, which counts litres of
                // brew.
                return;
            }
            total += litres;
            const QString announced = store::FormatItalianDate(r.DATPRE);
            // The litres are aligned right at 103.5, just inside the rule at 104, so that they
            // line up with the total printed at the same position.
            report.row({Centre(5, date), Centre(15, r.NUMDOC.toQString(), 10), Centre(35, r.TBIRRA.toQString(), 30),
                        Centre(55, announced), Centre(64.5, Printed(r.LITPRE)), Centre(72, Printed(r.GRAPRE)),
                        Centre(79, Printed(r.RESPRE)), Centre(89, readings, 12), Right(103.5, Printed(litres)),
                        Centre(107, Printed(r.GRAREA)), Centre(115, r.LMOSTO.toQString(), 10),
                        Centre(140, note.left(100), 40)},
                       [&](prints::CsvCopy& c) {
                           c.text(date).text(r.NUMDOC.toQString()).text(r.TBIRRA.toQString()).text(announced);
                           c.number(r.LITPRE, 5).number(r.GRAPRE, 2).number(r.RESPRE, 5).text(readings);
                           c.number(litres, 5).number(r.GRAREA, 2).text(r.LMOSTO.toQString()).text(note);
                       });
        });
    // One total for the whole range, written after the last year; with no matching brew it is zero
    // and the line is still written.
    report.line(1.3, {Right(103.5, Printed(total))}, true);
    report.finish();
}

void PrintSanitisationSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                             const DateRange& range, const QString& title, const std::filesystem::path& csv)
{
    SearchLayout layout;
    layout.style = {.fontSize = 10, .a = 45, .b = 45};
    layout.titleSize = 10;
    layout.title = title;
    layout.titles = {{5, QStringLiteral("Data")},
                     {20, QStringLiteral("Misuratore")},
                     {35, QStringLiteral("litri acqua")},
                     {65, QStringLiteral("Annotazioni")}};
    // Five rules for four columns, with the titles midway again: 20 between 10 and 30, 65 between
    // 40 and 90.
    layout.rules = {0, 10, 30, 40, 90};
    // Five headings against four columns on the page, because the two meter readings share a
    // column there and are separate numbers in the CSV.
    layout.csvHeader = {QStringLiteral("Data lavag."), QStringLiteral("Iniziale"), QStringLiteral("Finale"),
                        QStringLiteral("litri acqua"), QStringLiteral("NOTE")};
    SearchReport report(canvas, layout, csv);

    // The total runs over the years: after each year's rows it shows the water used so far.
    double total = 0;
    ScanRegisterYears(
        registersFolder, QStringLiteral("CTT"), range.fromYear, range.toYear, MissingYear::Create,
        [&](const MovementRecord& r, int) {
            // Only type S is taken, a narrower test than in the brew search, where whatever is not
            // a brew counts as a sanitisation.
            if (r.TIPMOV != "S" || !NotBefore(r.DATMOV, range.from, 0.1) || !NotAfter(r.DATMOV, range.to))
                return;
            // The litres are added as recorded, without the rounding that the brew search applies
            // first.
            total += r.LITRII;
            const QString date = store::FormatItalianDate(r.DATMOV);
            const QString note = r.ANNOTA.toQString();
            report.row({Centre(5, date), Centre(20, Readings(r, QStringLiteral(" -- "))),
                        Right(39.5, Printed(r.LITRII)), Centre(65, note.left(100), 50)},
                       [&](prints::CsvCopy& c) {
                           c.text(date).integer(r.INIZIO).integer(r.FINALE).number(r.LITRII, 0).text(note);
                       });
        },
        [&](int) {
            // The total is not set back between years: with 100 litres in the first year and 50 in
            // the second, the lines show 100 and then 150. The last one is therefore the total of
            // the whole range.
            report.line(1, {Right(28, QStringLiteral("Totali litri d'acqua utilizzati")), Right(39.5, Printed(total))},
                        false);
        });
    report.finish();
}

} // namespace reports
