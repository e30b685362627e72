/*
 * Totals the movements of a period and draws them as a declaration letter, with a file name built
 * from the same dates. SumExciseStatement reads the two registers into StatementSums, and
 * DrawExciseStatement prints that result inside the frame DrawLetter provides. The
 * suspended-regime flag travels in the sums, so the rows printed agree with the movements counted.
 * The caller must give the same pair of dates to the three functions for figures, letter and name
 * to agree.
 */
#include "customs/ExciseStatement.h"

#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

namespace customs {

namespace {

// Dates of movements compare with a tenth of a day's tolerance.
constexpr double kDateTolerance = 0.1;

std::vector<store::MovementRecord> periodRecords(const std::filesystem::path& registersFolder, const QString& year,
                                                 const char* extension, double from, double to)
{
    const store::MovementFile file(store::RegisterPath(registersFolder, year, QString::fromLatin1(extension)));
    file.createIfMissing();
    std::vector<store::MovementRecord> inPeriod;
    // With `from` 100 and `to` 130, movements at 99.95 and 130.05 are taken and one at 130.5 is
    // not.
    for (const store::MovementRecord& r : file.readAll())
        if (r.DATMOV + kDateTolerance >= from && r.DATMOV <= to + kDateTolerance)
            inPeriod.push_back(r);
    return inPeriod;
}

// In packaged movements `LITRII` is added as hectolitre degrees and `KIWATT` as excise; the caller
// passes the litres because their field depends on the movement type.
void addPackaged(StatementRow& row, const store::MovementRecord& r, double litres)
{
    row.litres += litres;
    row.hectolitreDegrees += r.LITRII;
    row.excise += r.KIWATT;
}

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

} // namespace

StatementSums SumExciseStatement(const std::filesystem::path& registersFolder, double from, double to,
                                 bool suspendedRegime)
{
    StatementSums sums;
    sums.suspendedRegime = suspendedRegime;
    // The registers are chosen by the year of `from` alone, so both dates must lie in the same
    // year for the sums to cover the whole period.
    const QString year = store::YearText(from);
    for (const store::MovementRecord& r : periodRecords(registersFolder, year, "CTT", from, to)) {
        if (r.TIPMOV != "C")
            continue;
        // Here `LITRII` is litres: 1000 at 12.5 gives 125. Each movement is rounded before it is
        // added.
        double degrees = r.LITRII * r.GRAREA / 100;
        store::RoundDecimals(degrees, 5);
        sums.wort.litres += r.LITRII;
        sums.wort.hectolitreDegrees += degrees;
    }
    // Waste takes its litres from `ELITRI`, the other types from `RESPRE`. Without the suspended
    // regime, types S and R are skipped like any unlisted type.
    for (const store::MovementRecord& r : periodRecords(registersFolder, year, "CND", from, to)) {
        if (r.TIPMOV == "C")
            addPackaged(sums.packaging, r, r.RESPRE);
        else if (r.TIPMOV == "Z")
            addPackaged(sums.waste, r, r.ELITRI);
        else if (suspendedRegime && r.TIPMOV == "S")
            addPackaged(sums.sales, r, r.RESPRE);
        else if (suspendedRegime && r.TIPMOV == "R")
            addPackaged(sums.returns, r, r.RESPRE);
    }
    return sums;
}

QString StatementFileName(const QString& exciseCode, double from, double to)
{
    QString code;
    // Keeps ASCII letters and digits, so a code written IT 00/AB-1 becomes IT00AB1 and brings no
    // path separator into the name.
    for (const QChar c : exciseCode.trimmed())
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            code += c;
    return code + u'_' + digitsOf(store::FormatItalianDate(from)) + u'_' + digitsOf(store::FormatItalianDate(to))
        + QStringLiteral(".pdf");
}

void DrawExciseStatement(prints::ReportCanvas& canvas, const store::UserRecord& company, const QImage& signature,
                         double from, double to, const StatementSums& sums, const QString& note)
{
    LetterFrame frame;
    frame.company = company;
    frame.subject = QStringLiteral("OGGETTO: dichiarazione imposta dovuta dal ") + store::FormatItalianDate(from)
        + QStringLiteral(" al ") + store::FormatItalianDate(to);
    frame.opening = QStringLiteral("Si dichiarano i dati relativi al periodo in oggetto, di questo Deposito Autorizzato: ");
    frame.note = note;
    frame.signature = signature;
    DrawLetter(canvas, frame, [&sums](prints::ReportCanvas& c, const LetterGeometry& g) {
        c.setBold(false);
        c.textLeft(g.at(33), g.line(26), QStringLiteral("Litri idrati"));
        c.textLeft(g.at(48), g.line(26), QStringLiteral("Ettogradi"));
        c.textLeft(g.at(62), g.line(26), QStringLiteral("Accisa dovuta"));
        // Shared by the rows and the total, so the amounts line up at one right edge. It leaves
        // bold on, so the weight is set again before the next label.
        const auto excise = [&](double line, double amount) {
            c.setBold(true);
            c.textRight(g.at(70), g.line(line), store::FormatItalianNumber(0, 2, amount));
        };
        const auto row = [&](double line, const QString& label, const StatementRow& values, bool withExcise) {
            c.setBold(false);
            c.textLeft(g.at(4), g.line(line), label);
            c.setBold(true);
            c.textRight(g.at(40), g.line(line), store::FormatItalianNumber(0, 0, values.litres));
            c.textRight(g.at(54), g.line(line), store::FormatItalianNumber(0, 0, values.hectolitreDegrees));
            if (withExcise)
                excise(line, values.excise);
        };
        // SumExciseStatement fills no excise for wort, so this row prints no amount.
        row(29, QStringLiteral("MOSTO PRODOTTO"), sums.wort, false);
        row(31, QStringLiteral("CONDIZIONAMENTI"), sums.packaging, true);
        row(33, QStringLiteral("SCARTI FINALI"), sums.waste, true);
        double separator = 34;
        if (sums.suspendedRegime) {
            row(35, QStringLiteral("VENDITE"), sums.sales, true);
            row(37, QStringLiteral("RESI POST VENDITA"), sums.returns, true);
            separator = 38;
        }
        c.setBold(false);
        c.textLeft(g.at(60), g.line(separator), QStringLiteral("==============="));
        const double total = separator + 1;
        c.textLeft(g.at(4), g.line(total), QStringLiteral("TOTALE ACCISA DOVUTA DEL PERIODO"));
        excise(total, sums.totalExcise());
        c.setBold(false);
        // Hands DrawLetter the position of the last line drawn.
        return g.line(total);
    });
}

} // namespace customs
