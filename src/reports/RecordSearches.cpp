/*
 * Prints three reports from the yearly register files. Each one fills a SearchLayout, opens a
 * SearchReport on it, lets ScanRegisterYears hand over the records one by one, and ends with
 * finish(). The callbacks filter by date and print at once, so rows come out in file order, year
 * after year, and are not sorted. Balances, totals and the previous reading live in locals
 * captured by reference, which is how they carry over from one year's file to the next.
 */
#include "reports/RecordSearches.h"

#include "reports/SearchReport.h"
#include "store/Dates.h"

#include <cmath>

namespace reports {

namespace {

using store::MovementRecord;

QString Amount(double value)
{
    return Printed(value, 2);
}

} // namespace

// ---- Guarantees ------------------------------------------------------------------------------

void PrintGuaranteeSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                          const DateRange& range, const QString& title, const std::filesystem::path& csv)
{
    // The layout must be complete before the report is built: SearchReport takes its own copy, so
    // later changes to this one would not reach the page.
    SearchLayout layout;
    layout.style = {.fontSize = 10, .a = 43, .b = 43};
    layout.title = title;
    layout.titles = {{5, QStringLiteral("Data Mov.")},     {21, QStringLiteral("N. Documento")},
                     {39, QStringLiteral("Codice accisa")}, {51, QStringLiteral("Cauzioni")},
                     {61, QStringLiteral("Impegni")},       {71, QStringLiteral("Svincoli")},
                     {81, QStringLiteral("Disponibile")}};
    // Column edges, in the same units as the title positions. Each title sits midway between two
    // edges, for example 51 between 46 and 56, and the amounts are right-aligned half a unit
    // inside the right edge, at 55.5. Moving an edge means moving its title and the cells of the
    // row as well.
    layout.rules = {0, 10, 32, 46, 56, 66, 76, 86};
    layout.csvHeader = {QStringLiteral("Data Mov."), QStringLiteral("N.DOCOMENTO"), QStringLiteral("Codice accisa"),
                        QStringLiteral("Cauzioni"),  QStringLiteral("Impegni"),     QStringLiteral("Svincoli"),
                        QStringLiteral("Disponibile")};
    SearchReport report(canvas, layout, csv);

    // The balance counts every guarantee movement from 2018 up to the to-date, while the three
    // totals below count only the movements inside the range. The totals therefore need not add up
    // to the last balance shown.
    double available = 0;
    double deposits = 0;
    double commitments = 0;
    double releases = 0;
    // The guarantee available is carried from the first guarantee movement ever registered.
    ScanRegisterYears(registersFolder, QStringLiteral("CND"), 2018, range.toYear, MissingYear::Skip,
                      [&](const MovementRecord& r, int) {
                          // The comparison depends on case: "E" is a commitment and "e" a release.
                          // Folding the case would merge the two kinds.
                          const bool deposit = r.TIPMOV == "G";
                          const bool commitment = r.TIPMOV == "E";
                          const bool release = r.TIPMOV == "e";
                          // The packaged-product register holds other kinds of movement too; they
                          // touch neither the balance nor the totals.
                          if (!deposit && !commitment && !release)
                              return;
                          // Rounded before it is added, so that the balance is the sum of the
                          // amounts as printed. A deposit of 1000 gives 1000, a commitment of 300
                          // brings it to 700, and a release stored as -300 changes it by +300,
                          // back to 1000.
                          const double amount = Rounded(r.DATPRE, 2);
                          // A receipt note is stored negative: subtracting it gives the guarantee back.
                          const double change = deposit ? amount : -amount;
                          // A movement before the range prints nothing but still moves the
                          // balance, so the first printed row starts from the guarantee left by
                          // the earlier ones. This is why the scan starts in 2018 and not in the
                          // first year of the range.
                          if (!NotBefore(r.DATMOV, range.from, 0.1)) {
                              available += change;
                              return;
                          }
                          // The last year's file can run past the to-date. Those movements are
                          // dropped before the balance is changed.
                          if (!NotAfter(r.DATMOV, range.to, 0.1))
                              return;
                          available += change;
                          // Releases are stored negative, so subtracting them builds a positive
                          // total: -300 adds 300.
                          if (deposit)
                              deposits += amount;
                          else if (commitment)
                              commitments += amount;
                          else
                              releases -= amount;
                          // The sign is dropped for print because the column already tells the
                          // kind of movement. A release of -300 shows as 300 under "Svincoli".
                          const QString shown = Amount(std::abs(amount));
                          const QString date = store::FormatItalianDate(r.DATMOV);
                          // Each movement fills just one of the three amount columns; the other
                          // two get an empty text.
                          report.row({Centre(5, date), Centre(21, r.NUMDOC.toQString(), 22),
                                      Centre(39, r.ANNOTA.toQString(), 14), Right(55.5, deposit ? shown : QString()),
                                      Right(65.5, commitment ? shown : QString()),
                                      Right(75.5, release ? shown : QString()), Right(85.5, Amount(available))},
                                     [&](prints::CsvCopy& c) {
                                         c.text(date).text(r.NUMDOC.toQString()).text(r.ANNOTA.toQString());
                                         // The empty text keeps the field in its place: without it
                                         // the later values of the line would slide under the
                                         // wrong CSV heading.
                                         if (deposit)
                                             c.number(amount, 2);
                                         else
                                             c.text({});
                                         if (commitment)
                                             c.number(amount, 2);
                                         else
                                             c.text({});
                                         if (release)
                                             c.number(std::abs(amount), 2);
                                         else
                                             c.text({});
                                         c.number(available, 2);
                                     });
                      });
    // The totals go through line() and not row(), so they appear on paper only and the CSV ends
    // with the last movement.
    report.line(1.1,
                {Centre(39, QStringLiteral("Totali")), Right(55.5, Printed(deposits)), Right(65.5, Printed(commitments)),
                 Right(75.5, Printed(releases))},
                true);
    report.finish();
}

// ---- Advance communications ------------------------------------------------------------------

void PrintAdvanceSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                        const DateRange& range, const QString& title, const std::filesystem::path& csv)
{
    // Same pattern as the guarantee search, on a wider grid: the edges run to 140 instead of 86
    // and the font is one size smaller to make room for the recipe and the notes.
    SearchLayout layout;
    layout.style = {.fontSize = 9, .a = 70, .b = 70};
    layout.title = title;
    layout.titles = {{5, QStringLiteral("Data cotta")},
                     {14, QStringLiteral("ora cotta")},
                     {21, QStringLiteral("N. cotta")},
                     {44, QStringLiteral("Ricetta della cotta")},
                     {69, QStringLiteral("Litri prev.")},
                     {78, QStringLiteral("°Pl prev.")},
                     {91, QStringLiteral("Data e ora PEC")},
                     {120, QStringLiteral("Note")}};
    layout.rules = {0, 10, 18, 24, 64, 74, 82, 100, 140};
    layout.csvHeader = {QStringLiteral("Data cotta."), QStringLiteral("ora cotta"), QStringLiteral("n. cotta"),
                        QStringLiteral("Ricetta cotta"), QStringLiteral("Lt prev."), QStringLiteral("Pl.prev."),
                        QStringLiteral("data e ora PEC"), QStringLiteral("note")};
    SearchReport report(canvas, layout, csv);

    ScanRegisterYears(registersFolder, QStringLiteral("PRV"), range.fromYear, range.toYear, MissingYear::Create,
                      [&](const MovementRecord& r, int) {
                          // No tolerance is given here, so the bounds are exact: a record dated
                          // 0.05 day after the to-date is left out, while the guarantee search
                          // would keep it.
                          if (!NotBefore(r.DATMOV, range.from) || !NotAfter(r.DATMOV, range.to))
                              return;
                          // Rounded once, so that the paper and the CSV start from the same
                          // figure.
                          const double litres = Rounded(r.LITPRE, 5);
                          const QString date = store::FormatItalianDate(r.DATMOV);
                          // A communication not sent yet holds day 0 and shows it as such.
                          const QString sent
                              = store::FormatItalianDate(r.DATPRE) + QStringLiteral(" - ") + r.LMOSTO.toQString();
                          // NUMDOC is printed under "ora cotta": in this register that field
                          // supplies the brew's time column. The note is cut to 100 characters on
                          // paper, while the CSV below gets it whole.
                          report.row({Centre(5, date), Centre(14, r.NUMDOC.toQString(), 8),
                                      Centre(21, QString::number(r.NUMCTT)), Centre(44, r.TBIRRA.toQString(), 40),
                                      Centre(69, Printed(litres)), Centre(78, Printed(r.GRAPRE)), Centre(91, sent),
                                      Centre(120, r.ANNOTA.toQString().left(100), 40)},
                                     [&](prints::CsvCopy& c) {
                                         c.text(date).text(r.NUMDOC.toQString()).integer(r.NUMCTT);
                                         c.text(r.TBIRRA.toQString()).number(litres, 5).number(r.GRAPRE, 2);
                                         c.text(sent).text(r.ANNOTA.toQString());
                                     });
                      });
    report.finish();
}

// ---- Meter continuity ------------------------------------------------------------------------

QString MeterContinuityTitle(const DateRange& range)
{
    return QStringLiteral("Controllo della continuità del contalitri  dal ") + store::FormatItalianDate(range.from)
        + QStringLiteral(" al ") + store::FormatItalianDate(range.to);
}

// Compares each movement's start reading with the end reading of the one before it in the file. If
// one movement ends at 1200 and the next starts at 1200 nothing is printed; if it starts at 1250,
// one line names both readings and both dates. A lower start is reported too, since the test is
// for any difference.
void PrintMeterContinuity(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                          const DateRange& range)
{
    SearchLayout layout;
    layout.style = {.fontSize = 10, .a = 45, .b = 45};
    layout.title = MeterContinuityTitle(range);
    // Without the frame finishPage() draws the title alone, so no column titles or rules are set.
    // The CSV header is left empty as well, which makes SearchReport open no CSV file.
    layout.frame = false;
    SearchReport report(canvas, layout);

    MovementRecord previous; // its end reading 0: the first movement is not compared
    // The previous movement carries over from one year's register to the next.
    ScanRegisterYears(registersFolder, QStringLiteral("CTT"), range.fromYear, range.toYear, MissingYear::Create,
                      [&](const MovementRecord& r, int) {
                          // Records outside the range return before they are remembered, so the
                          // first movement inside it has no earlier reading to be compared with.
                          if (!NotBefore(r.DATMOV, range.from) || !NotAfter(r.DATMOV, range.to))
                              return;
                          // An end reading of 0 counts as no reading, and this also covers the
                          // empty record the scan starts with.
                          if (previous.FINALE > 0 && previous.FINALE != r.INIZIO) {
                              // Type "S" is named as a sanitation; any other type is named as a
                              // brew with its document number.
                              const QString before = previous.TIPMOV == "S"
                                  ? QStringLiteral("SANIFICAZIONE")
                                  : QStringLiteral("COTTA N. ") + previous.NUMDOC.toQString();
                              report.line(1,
                                          {Left(5, QStringLiteral("In data ") + store::FormatItalianDate(r.DATMOV)
                                                       + QStringLiteral(" il contalitri parte da ")
                                                       + QString::number(r.INIZIO)
                                                       + QStringLiteral(" mentre la lettura precedente ") + before
                                                       + QStringLiteral(" del ")
                                                       + store::FormatItalianDate(previous.DATMOV)
                                                       + QStringLiteral(" finiva a ") + QString::number(previous.FINALE))},
                                          false);
                          }
                          // Remembered also after a mismatch, so one jump gives one line: ends
                          // 100, starts 120 and ends 150, starts 150 reports only the step from
                          // 100 to 120. It has to be a copy, because the scan refills the record
                          // behind r for the next movement.
                          previous = r;
                      });
    report.finish();
}

} // namespace reports
