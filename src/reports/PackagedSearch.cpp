/*
 * Lists the packaged-product movements of a date range as a printed table with a CSV copy and a
 * totals line. PrintPackagedSearch scans the CND registers of the range's years and passes each
 * record through PackagedListed, which applies the filters, then through BuildPackagedRow, which
 * turns it into signed figures, a type letter and a prefixed note. Table, CSV and totals are fed
 * from that row and a few raw fields of the record, in the same pass. The kind and container
 * filters are numbers equal to positions in the caption lists, so lists and constants must change
 * together.
 */
#include "reports/PackagedSearch.h"

#include "reports/SearchReport.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Registers.h"

#include <cmath>

namespace reports {

namespace {

using store::MovementRecord;

// A final waste has no container: it counts as bulk for the container choice.
int ContainerChoiceOf(const MovementRecord& r)
{
    // With container choice 2 a waste yields 7 and is left out, whatever number its INIZIO holds.
    return r.TIPMOV == "Z" ? kBulk : r.INIZIO;
}

bool KindListed(const MovementRecord& r, int kind)
{
    switch (static_cast<PackagedKind>(kind)) {
    case PackagedKind::All:
        return true;
    case PackagedKind::Packaging:
        return r.TIPMOV == "C";
    case PackagedKind::Waste:
        // The final waste and the waste of a transfer share this letter, so both are listed.
        return r.TIPMOV == "Z";
    case PackagedKind::Transfers:
        return r.TIPMOV == "I" || r.TIPMOV == "K";
    case PackagedKind::SalesAndReturns:
        return r.TIPMOV == "E" || r.TIPMOV == "R" || r.TIPMOV == "S";
    }
    // Reached by a number outside the enumeration, such as 9: every kind is then listed, as with
    // All.
    return true;
}

bool BlankFilter(const QString& filter)
{
    // A leading blank blanks the whole filter: " Pils" selects every beer type. The empty test
    // must come first, since filter[0] needs a character to read.
    return filter.isEmpty() || filter[0] == u' ';
}

} // namespace

QStringList PackagedKindCaptions()
{
    // Indexed by the values of PackagedKind, both for the choice and for the title: a new kind
    // needs its caption at the same position.
    return {QStringLiteral("Tutti"), QStringLiteral("solo i Condizionamenti"), QStringLiteral("solo gli Scarti"),
            QStringLiteral("solo i Travasi"), QStringLiteral("solo le Vendite e i Resi")};
}

QStringList ContainerChoiceCaptions()
{
    // Positions 0 to 5 are compared with INIZIO; "TUTTI" must stay at 6 (kAllContainers) and
    // "Sfuso" at 7 (kBulk).
    return {QStringLiteral("Bottiglia"), QStringLiteral("Lattina"), QStringLiteral("Fusto"), QStringLiteral("Botte"),
            QStringLiteral("Tank"),      QStringLiteral("Altro"),   QStringLiteral("TUTTI"), QStringLiteral("Sfuso")};
}

// The filters combine as "and": each test can only reject, and one left at its neutral value is
// skipped.
bool PackagedListed(const MovementRecord& r, const PackagedFilters& f, const DateRange& range)
{
    if (!NotBefore(r.DATMOV, range.from) || !NotAfter(r.DATMOV, range.to))
        return false;
    if (!f.lot.trimmed().isEmpty() && r.LMOSTO.toQString().trimmed() != f.lot.trimmed())
        return false;
    if (!BlankFilter(f.beer) && r.TBIRRA.toQString().trimmed() != f.beer.trimmed())
        return false;
    if (f.container != kAllContainers && ContainerChoiceOf(r) != f.container)
        return false;
    // 0 switches the filter off, so records of 0 degrees cannot be singled out. The tolerance
    // absorbs the inexactness of stored decimals: 12.5 matches 12.5004 but not 12.502.
    if (f.plato != 0 && !store::DifferByLessThan(r.GRAREA, f.plato, 0.001))
        return false;
    if (f.volume != 0 && !store::DifferByLessThan(r.LITPRE, f.volume, 0.001))
        return false;
    // Guarantee deposits and receipt notes move no beer.
    if (r.TIPMOV == "G" || r.TIPMOV == "e")
        return false;
    // Deposits and receipt notes are already rejected here, so even the kind All leaves them out.
    return KindListed(r, f.kind);
}

// Starts from the record's own figures, then lets the stock sign decide what to overwrite. A
// record with sign 0 that is not a waste keeps its letter and unsigned figures, and adds no
// containers.
PackagedRow BuildPackagedRow(const MovementRecord& r)
{
    PackagedRow row;
    row.type = r.TIPMOV.toQString();
    row.litres = r.RESPRE;
    row.degrees = Rounded(r.LITRII, 5);
    row.waste = r.ELITRI;
    row.container = ContainerName(r.INIZIO);
    QString prefix;
    const std::string_view type = r.TIPMOV.view();
    // Loads and unloads show and add up as they move the stock.
    const int sign = store::PackagedStockSign(r);
    // With a negative sign, RESPRE 330 and FINALE 10 become -330 litres and -10 containers under
    // the letter "S". The waste litres are kept for display.
    if (sign < 0) {
        row.type = QStringLiteral("S");
        row.litres = -row.litres;
        row.degrees = -row.degrees;
        row.containers = -r.FINALE;
        if (type == "I")
            prefix = QStringLiteral("travaso ");
    } else if (sign > 0) {
        row.type = QStringLiteral("C");
        row.waste = 0;
        row.containers = r.FINALE;
        if (type == "R")
            prefix = QStringLiteral("RESO ");
        else if (type == "K")
            prefix = QStringLiteral("travaso ");
    } else if (type == "Z") {
        // The containers stay at 0 and the letter stays "Z", which the waste total in
        // PrintPackagedSearch looks for.
        row.litres = 0;
        row.degrees = 0;
        row.container = QStringLiteral("sfuso");
        prefix = QStringLiteral("SCARTO ");
    }
    // The prefix counts towards the 250 characters: after "travaso " 242 are left for the note
    // itself.
    row.note = (prefix + r.ANNOTA.toQString()).left(250);
    return row;
}

QString PackagedSearchTitle(const DateRange& range, int kind)
{
    const QStringList captions = PackagedKindCaptions();
    // value() gives an empty caption for a kind outside the list, where indexing with [] would be
    // invalid.
    return QStringLiteral("Ricerche nel registro di carico e scarico condizionamenti dal ")
        + store::FormatItalianDate(range.from) + QStringLiteral(" al ") + store::FormatItalianDate(range.to)
        + QStringLiteral(" (") + captions.value(kind) + QStringLiteral(")");
}

void PrintPackagedSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                         const PackagedFilters& filters, const DateRange& range, const std::filesystem::path& csv)
{
    SearchLayout layout;
    layout.style = {.fontSize = 8, .a = 80, .b = 80};
    layout.title = PackagedSearchTitle(range, filters.kind);
    layout.titles = {{5, QStringLiteral("Data mov.")},   {17.5, QStringLiteral("n° movimento")},
                     {27, QStringLiteral("Tipo")},        {34, QStringLiteral("Lotto")},
                     {54, QStringLiteral("Ricetta birra")}, {71, QStringLiteral("°Pl")},
                     {77.5, QStringLiteral("Tipo")},      {85, QStringLiteral("N° cont.")},
                     {91, QStringLiteral("Vol.un.")},     {98.5, QStringLiteral("tot. litri")},
                     {107.5, QStringLiteral("Ettogradi")}, {115.5, QStringLiteral("Scarto")},
                     {123, QStringLiteral("Accisa")},     {143.5, QStringLiteral("Note")}};
    // 15 rules enclose the 14 columns. A new column needs a title, a rule, a CSV heading, a cell
    // in the row and a CSV field, all at the same position.
    layout.rules = {0, 10, 25, 29, 39, 69, 73, 82, 88, 94, 103, 112, 119, 127, 160};
    layout.csvHeader = {QStringLiteral("Data mov."), QStringLiteral("n.mov."),    QStringLiteral("Tipo"),
                        QStringLiteral("Lotto"),     QStringLiteral("Ricetta Birra"), QStringLiteral("Gr,Pl."),
                        QStringLiteral("T.Cont."),   QStringLiteral("N.Cont."),   QStringLiteral("Vol.Unit."),
                        QStringLiteral("Lt arr."),   QStringLiteral("Ettogradi"), QStringLiteral("Scarto"),
                        QStringLiteral("Accisa"),    QStringLiteral("Note")};
    SearchReport report(canvas, layout, csv);

    long long containers = 0;
    double litres = 0;
    double degrees = 0;
    double waste = 0;
    double excise = 0;
    // A year of the range without a register gets one created, so this search can write to the
    // registers folder.
    ScanRegisterYears(registersFolder, QStringLiteral("CND"), range.fromYear, range.toYear, MissingYear::Create,
                      [&](const MovementRecord& r, int) {
                          if (!PackagedListed(r, filters, range))
                              return;
                          const PackagedRow row = BuildPackagedRow(r);
                          // Signed, while the row prints FINALE as stored: 10 packaged and 4 sold
                          // print as 10 and 4 and total 6.
                          containers += row.containers;
                          litres += row.litres;
                          degrees += row.degrees;
                          // The rows of sales and unloads show the waste litres they hold, but
                          // only a waste row adds to the waste total.
                          if (row.type == u"Z")
                              waste += row.waste;
                          // Taken from the record as it is: the stock sign is not applied to the
                          // excise.
                          excise += r.KIWATT;
                          const QString date = store::FormatItalianDate(r.DATMOV);
                          const QString beer = r.TBIRRA.toQString();
                          // Compared with a tiny threshold rather than 0, as the volume is a
                          // floating-point number. The CSV keeps the number instead of the word.
                          const QString unit = r.LITPRE < 0.000001 ? QStringLiteral("sfuso") : Printed(r.LITPRE);
                          report.row({Centre(5, date), Centre(17.5, r.NUMDOC.toQString(), 15), Centre(27, row.type),
                                      Centre(34, r.LMOSTO.toQString()), Centre(54, beer.left(60), 30),
                                      Centre(71, Printed(r.GRAREA)), Centre(77.5, row.container),
                                      Centre(85, QString::number(r.FINALE)), Centre(91, unit),
                                      Right(102.5, Printed(row.litres)), Right(111.5, Printed(row.degrees)),
                                      Right(118.5, Printed(row.waste)), Right(126.5, Printed(r.KIWATT, 2)),
                                      Centre(143, row.note.left(70), 50)},
                                     [&](prints::CsvCopy& c) {
                                         // Follows the order of csvHeader. The lambda holds
                                         // references to locals of the scan callback, so it must
                                         // run before that callback returns. The beer and the note
                                         // go in without the shortening made for the printed
                                         // cells.
                                         c.text(date).text(r.NUMDOC.toQString()).text(row.type);
                                         c.text(r.LMOSTO.toQString()).text(beer).number(r.GRAREA, 2);
                                         c.text(row.container).integer(r.FINALE).number(r.LITPRE, 3);
                                         c.number(row.litres, 0).number(row.degrees, 5).number(row.waste, 5);
                                         c.number(r.KIWATT, 2).text(row.note);
                                     });
                      });
    report.line(1.3,
                {Centre(85, Printed(static_cast<double>(containers))), Right(103, Printed(litres)),
                 Right(112, Printed(degrees)), Right(119, Printed(waste)), Right(127, Printed(excise, 2))},
                true);
    report.finish();
}

} // namespace reports
