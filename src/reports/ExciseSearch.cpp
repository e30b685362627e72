/*
 * Checks the typed terms of an excise search and prints the matching records of one year's DER
 * register. CheckExciseSearch turns the texts into an ExciseQuery or names the field at fault.
 * PrintExciseSearch takes a query as given, without checking it again, scans the register and
 * passes each matching record to a SearchReport, which was given both the canvas and the CSV path.
 * The query's lateRecords flag picks the record kind, the column layout and the cells of a row, so
 * a change to one of these has to be carried to the others.
 */
#include "reports/ExciseSearch.h"

#include "reports/SearchCommon.h"
#include "reports/SearchReport.h"
#include "store/FlowNames.h"

namespace reports {

namespace {

using store::MovementRecord;

// The excise chapter of beer.
const QString kChapter = QStringLiteral("1402");

// Text that is not a whole number gives 0. A blank to-period therefore fails the lower limit of 1,
// while a blank from-period opens the range at 0. A record whose CODPAE is not a number counts as
// period 0 and is listed only when the range starts at 0 or below.
int Number(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString Amount(double value)
{
    return Printed(value, 2);
}

// The positions are shared with the rows of PrintExciseSearch: centred cells repeat the x of their
// title, and right-aligned amounts end one unit before the rule that closes their column, as 24
// before the rule at 25.
SearchLayout ExciseLayout(bool late, const QString& title)
{
    SearchLayout layout;
    layout.style = {.fontSize = 10, .a = late ? 49.0 : 20.0, .b = late ? 49.0 : 20.0};
    layout.title = title;
    layout.firstLine = 6;
    layout.titlesLine = 5.8;
    layout.underRule = 6.1;
    if (late) {
        layout.titles = {{6, QStringLiteral("Periodo")},          {18, QStringLiteral("Importo magg.")},
                         {31, QStringLiteral("Sanzione minima")}, {41.5, QStringLiteral("% riduz.")},
                         {50.5, QStringLiteral("Importo sanzione")}, {60, QStringLiteral("Tasso")},
                         {66, QStringLiteral("GG int.")},         {75.5, QStringLiteral("Importo interessi")},
                         {85, QStringLiteral("Capit.")},          {93, QStringLiteral("Flusso")}};
        layout.rules = {0, 12, 25, 38, 44, 57, 63, 69, 82, 88, 98};
        // The CSV has three columns more than the page, "T.", "S." and "Note", which the tail of
        // each CSV line fills. Both headers must keep the order in which the row callbacks write.
        layout.csvHeader = {QStringLiteral("Periodo"),          QStringLiteral("Importo Magg."),
                            QStringLiteral("Sanzione min."),    QStringLiteral("%riduz."),
                            QStringLiteral("Importo sanzione"), QStringLiteral("Tasso"),
                            QStringLiteral("GG interessi"),     QStringLiteral("Importo interessi"),
                            QStringLiteral("Capitolo"),         QStringLiteral("Flusso"),
                            QStringLiteral("T."),               QStringLiteral("S."),
                            QStringLiteral("Note")};
    } else {
        layout.titles = {{6, QStringLiteral("Periodo")},
                         {18, QStringLiteral("Accise a debito")},
                         {27, QStringLiteral("Capit.")},
                         {35, QStringLiteral("Flusso")}};
        layout.rules = {0, 12, 24, 30, 40};
        layout.csvHeader = {QStringLiteral("Periodo"), QStringLiteral("Accise a debito"), QStringLiteral("Capitolo"),
                            QStringLiteral("Flusso"),  QStringLiteral("T."),              QStringLiteral("S."),
                            QStringLiteral("Note")};
    }
    return layout;
}

} // namespace

// Stops at the first fault, in the order year, to-period, from-period, so there is one field to
// send the focus to.
ExciseCheck CheckExciseSearch(const QString& yearText, const QString& fromText, const QString& toText,
                              bool lateRecords)
{
    ExciseCheck check;
    bool yearOk = false;
    const int year = yearText.trimmed().toInt(&yearOk);
    // The year names the register file: a whole number in range, nothing else.
    if (!yearOk || year < 2000 || year > 2100) {
        check.fault = ExciseField::Year;
        return check;
    }
    check.query.year = year;
    const int to = Number(toText);
    // The to-period is only a limit, so 12 to 20 pass as well: 15 takes in the months up to 11 and
    // leaves out 21 and 22.
    if (to < 1 || to > 22) {
        check.fault = ExciseField::ToPeriod;
        return check;
    }
    const int from = Number(fromText);
    // Equal periods pass and select a single one. With 5 to 3 the from-period is at fault, since
    // the to-period has already been accepted.
    if (to < from) {
        check.fault = ExciseField::FromPeriod;
        return check;
    }
    check.query.fromPeriod = from;
    check.query.toPeriod = to;
    check.query.lateRecords = lateRecords;
    return check;
}

QString ExciseFlowCell(const MovementRecord& record)
{
    return record.FlowDate > 1000 ? store::FlowFileSuffix(record.FlowNumber, record.FlowDate) : QStringLiteral(" ");
}

bool ExciseStruckOut(const MovementRecord& record)
{
    return record.CorrState == "C" || record.FlowOp == "C";
}

void PrintExciseSearch(prints::ReportCanvas& canvas, const std::filesystem::path& registersFolder,
                       const ExciseQuery& query, const QString& title, const std::filesystem::path& csv)
{
    SearchReport report(canvas, ExciseLayout(query.lateRecords, title), csv);
    const QString kind = query.kind();
    // The same year as first and last keeps the scan to one register file.
    ScanRegisterYears(
        registersFolder, QStringLiteral("DER"), query.year, query.year, MissingYear::Create,
        [&](const MovementRecord& r, int) {
            const int period = Number(r.CODPAE.toQString());
            if (period < query.fromPeriod || period > query.toPeriod || r.RecKind.toQString() != kind)
                return;
            const QString periodText = (r.CODPAE.toQString() + u'/' + r.LMOSTO.toQString()).left(10);
            const QString flow = ExciseFlowCell(r);
            // The last five CSV columns are the same in both layouts, so each branch calls this
            // after writing its own amounts. It captures this record's locals by reference and
            // must not outlive the handling of the record.
            const auto tail = [&](prints::CsvCopy& c) {
                c.text(kChapter).text(flow).text(r.FlowOp.toQString()).text(r.CorrState.toQString());
                c.text(r.ANNOTA.toQString());
            };
            // The two kinds use the record's fields differently: KIWATT goes under the interest in
            // a late record and under the excise due in the other.
            if (query.lateRecords) {
                report.row({Centre(6, periodText), Right(24, Amount(r.LITPRE)), Right(37, Amount(r.GRAPRE)),
                            Right(43, Amount(r.RESPRE)), Right(56, Amount(r.LITRII)), Right(62, Amount(r.GRAREA)),
                            Right(68, QString::number(r.INIZIO)), Right(81, Amount(r.KIWATT)), Centre(85, kChapter),
                            Centre(93, flow)},
                           [&](prints::CsvCopy& c) {
                               c.text(periodText).printedNumber(r.LITPRE, 2).printedNumber(r.GRAPRE, 2);
                               c.printedNumber(r.RESPRE, 2).printedNumber(r.LITRII, 2).printedNumber(r.GRAREA, 2);
                               c.integer(r.INIZIO).printedNumber(r.KIWATT, 2);
                               tail(c);
                           },
                           ExciseStruckOut(r));
            } else {
                report.row({Centre(6, periodText), Right(23, Amount(r.KIWATT)), Centre(27, kChapter), Centre(35, flow)},
                           [&](prints::CsvCopy& c) {
                               c.text(periodText).printedNumber(r.KIWATT, 2);
                               tail(c);
                           },
                           ExciseStruckOut(r));
            }
        });
    report.finish();
}

} // namespace reports
