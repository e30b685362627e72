/*
 * Prints the wort register from one year's movements. After the stamping part has said whether
 * rows are wanted, the file is read, the movements before the period are summed into a carry-over,
 * and a printer object lays out the rest by day or by period. Each page is drawn from the inside
 * out: rows first, then totals, and last the heading and column frame, because the frame's lower
 * edge is known only after the last row. The running litres and the line number are shared state
 * that passes from page to page.
 */
#include "prints/WortRegister.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/Records.h"

#include <cmath>

namespace prints {

namespace {

const QString kFirstTitle = QStringLiteral("MICROBIRRIFICIO (art.35, comma 3 bis, del Testo Unico delle Accise)");
const QString kRegisterTitle = QStringLiteral("REGISTRO DEL MOSTO");
const QString kCarried = QStringLiteral("TOTALE LITRI DI MOSTO DA RIPORTARE");

PageStyle WortStyle()
{
    return {.fontSize = 8, .a = 80, .b = 80, .family = kTimes};
}

// RoundDecimals changes its argument in place; working on the by-value copy leaves the record's
// own field untouched.
double Rounded(double value, int decimals)
{
    store::RoundDecimals(value, decimals);
    return value;
}

QString Number(double value)
{
    return store::FormatItalianNumber(0, 0, value);
}

// Title lines, page number and the office and company boxes of a sheet.
void DrawSheetHeading(ReportCanvas& canvas, const PageGeometry& base, RegisterJob& job,
                      const store::UserRecord& company)
{
    DrawTwoLineSheetHeading(canvas, base, job, company, kFirstTitle, kRegisterTitle);
}

// One centred piece of a column title: `at` is a horizontal position in the page grid's units,
// turned into canvas units by PageGeometry::at.
struct TitleCell {
    double at;
    const char* text;
};

void DrawColumnTitles(ReportCanvas& canvas, const PageGeometry& g, double top)
{
    static const TitleCell row1[] = {{68.5, "Dati dichiarati nella comunicazione preventiva"},
                                     {92, "Dati misuratore"},
                                     {112, "Dati effettivi di produzione"}};
    static const TitleCell row2[] = {{2, "Nr."},      {16, "Cotta"},  {21, "Numero"}, {58.5, "Data"},
                                     {67.5, "Volume"}, {74.5, "Grado"}, {80, "Resa"},   {105.5, "Volume mosto"},
                                     {112.5, "Grado"}, {120, "Riferimento"}};
    static const TitleCell row3[] = {{2, "Pr."},
                                     {9, "Data"},
                                     {16, "o"},
                                     {39, "Tipo di birra prodotta - codice ricetta"},
                                     {58.5, "comunicazione"},
                                     {67.5, "previsto"},
                                     {74.5, "Plato"},
                                     {80, "percentuale"},
                                     {87.5, "Lettura"},
                                     {96.5, "Lettura"},
                                     {105.5, "ottenuto"},
                                     {112.5, "Plato"},
                                     {120, "Lotto"},
                                     {142.5, "ANNOTAZIONI"}};
    static const TitleCell row4[] = {{2, "riga"},        {16, "Sanif."},       {21, "Cotta"},   {58.5, "preventiva"},
                                     {67.5, "Lt"},       {74.5, "previsto"},   {80, "media"},   {87.5, "iniziale"},
                                     {96.5, "finale"},   {105.5, "ovvero acqua"}, {112.5, "reale"}, {120, "sfuso"}};
    static const TitleCell row5[] = {{80, "%"}, {105.5, "di sanificazione"}};

    canvas.setFont(kTimes, 6);
    // Offsets are in line heights below the top rule. The last one, 3.7, keeps the titles above
    // the rule that DrawColumnFrame draws at 4. The lambda is generic because the title arrays
    // differ in length.
    const auto row = [&](const auto& cells, double offset) {
        for (const TitleCell& cell : cells)
            canvas.textCentre(g.at(cell.at), top + offset * g.LH, QString::fromUtf8(cell.text));
    };
    row(row1, 0.6);
    row(row2, 1.4);
    row(row3, 2.1);
    row(row4, 2.9);
    row(row5, 3.7);
    // The titles use a 6 point font, so the base font is put back for whatever is drawn next.
    SetBaseFont(canvas, g);
}

// The column frame from the top rule down to `bottom`, optionally with the totals box under the
// wort column, and the column titles.
void DrawColumnFrame(ReportCanvas& canvas, const PageGeometry& g, double top, double bottom, bool totalsBox)
{
    SetBaseFont(canvas, g);
    const double LH = g.LH;
    canvas.line(g.LEFT, top, g.RIGHT, top);
    // Separates the three group titles from the column titles beneath them; it spans 54 to 125,
    // the columns that belong to a group.
    canvas.line(g.at(54), top + 0.8 * LH, g.at(125), top + 0.8 * LH);
    canvas.line(g.LEFT, top + 4 * LH, g.RIGHT, top + 4 * LH);
    for (const double n : {0.0, 4.0, 14.0, 18.0, 24.0, 54.0, 83.0, 101.0, 125.0})
        canvas.line(g.at(n), top, g.at(n), bottom);
    canvas.line(g.RIGHT, top, g.RIGHT, bottom);
    // These columns subdivide the groups 54-83, 83-101 and 101-125, so their lines start under the
    // group rule instead of cutting through the group titles.
    for (const double n : {63.0, 72.0, 77.0, 92.0, 110.0, 115.0})
        canvas.line(g.at(n), top + 0.8 * LH, g.at(n), bottom);
    // Three cells of 1.3 line heights each hang below the wort column. They match the steps of
    // perDay's totals, whose baselines fall at 1.2, 2.5 and 3.8, just above the rules at 1.3, 2.6
    // and 3.9.
    if (totalsBox) {
        canvas.line(g.at(101), bottom, g.at(101), bottom + 3.9 * LH);
        canvas.line(g.at(110), bottom, g.at(110), bottom + 3.9 * LH);
        for (const double m : {1.3, 2.6, 3.9})
            canvas.line(g.at(101), bottom + m * LH, g.at(110), bottom + m * LH);
    }
    DrawColumnTitles(canvas, g, top);
}

// The printing of the register's rows for one job in mode 0 or 1.
class WortPrinter {
public:
    // Starts the litres and the line count from the carry-over: with 12 earlier records the first
    // printed row is number 13. The canvas, company, job and records are held by reference and
    // must outlive the printer.
    WortPrinter(ReportCanvas& canvas, const store::UserRecord& company, RegisterJob& job,
                const std::vector<store::MovementRecord>& records, WortCarryOver carry, bool testPage)
        : canvas_(canvas), company_(company), job_(job), records_(records), running_(carry.litres),
          line_(carry.lines), testPage_(testPage)
    {
    }

    void perPeriod();
    void perDay();

private:
    void startPage();
    void riporti();
    void row(const store::MovementRecord& r, double& total);
    void totalLine(double offset, const QString& caption, double amount);
    void finishPage(std::optional<double> day);

    ReportCanvas& canvas_;
    const store::UserRecord& company_;
    RegisterJob& job_;
    const std::vector<store::MovementRecord>& records_;
    PageGeometry g_;
    // Litres of the carry-over plus the pages (per period) or days (per day) already closed; the
    // open page or day is kept apart until its total is printed.
    double running_;
    int line_;
    bool testPage_;
    // Used by perPeriod alone; perDay sums into a local total, since a day may span several pages.
    double pageTotal_ = 0;
    // Height of the latest horizontal rule, where finishPage ends the column frame. Totals move
    // g_.Y further down but leave this value alone.
    double lastRule_ = 0;
};

void WortPrinter::startPage()
{
    g_ = SetUpPage(canvas_, WortStyle());
    canvas_.setFont(kTimes, 10);
    const double LH10 = canvas_.lineHeight();
    SetBaseFont(canvas_, g_);
    // Leaves blank the band that finishPage fills later. The frame starts at 18 large lines plus
    // 1.6 base lines and its titles take 4, ending at 5.6; the first baseline, one line below this
    // 5.5, falls at 6.5, under the titles' rule.
    g_.Y = 18 * LH10 + 5.5 * g_.LH;
    lastRule_ = g_.Y;
}

// Opens a per-period page with the litres carried so far. It takes a row's place but no line
// number.
void WortPrinter::riporti()
{
    g_.Y += g_.LH;
    canvas_.textCentre(g_.at(9), g_.Y, QStringLiteral("RIPORTI"));
    canvas_.textRight(g_.at(109.5), g_.Y, Number(running_));
    lastRule_ = g_.Y + g_.LH / 5;
    canvas_.line(g_.LEFT, lastRule_, g_.RIGHT, lastRule_);
}

// Prints one movement and adds a brew's litres to `total`, which the caller chooses: the page's
// total or the day's. Sanitisations (TIPMOV "S") take a line number too, as they do in
// ComputeWortCarryOver, so the numbering runs on from one period to the next.
void WortPrinter::row(const store::MovementRecord& r, double& total)
{
    PageGeometry& g = g_;
    g.Y += g.LH;
    ++line_;
    const bool brew = r.TIPMOV.toQString() != QStringLiteral("S");
    canvas_.textCentre(g.at(2), g.Y, QString::number(line_));
    canvas_.textCentre(g.at(9), g.Y, store::FormatItalianDate(r.DATMOV));
    canvas_.textCentre(g.at(16), g.Y, brew ? r.TIPMOV.toQString() : QStringLiteral("S"));
    // The same rounding to 5 decimals as in the carry-over, so that litres printed now and litres
    // carried later add up alike.
    const double litres = Rounded(r.LITRII, 5);
    if (brew) {
        TextShrunk(canvas_, g, Align::Centre, g.at(21), g.Y, r.NUMDOC.toQString(), 6 * g.u);
        TextShrunk(canvas_, g, Align::Centre, g.at(39), g.Y, r.TBIRRA.toQString(), 30 * g.u);
        canvas_.textCentre(g.at(58.5), g.Y, store::FormatItalianDate(r.DATPRE));
        canvas_.textCentre(g.at(67.5), g.Y, Number(Rounded(r.LITPRE, 5)));
        canvas_.textCentre(g.at(74.5), g.Y, Number(r.GRAPRE));
        canvas_.textCentre(g.at(80), g.Y, Number(r.RESPRE));
    } else {
        canvas_.textCentre(g.at(39), g.Y, QStringLiteral("Sanificazione"));
    }
    canvas_.textCentre(g.at(87.5), g.Y, QString::number(r.INIZIO));
    canvas_.textCentre(g.at(96.5), g.Y, QString::number(r.FINALE));
    if (brew) {
        canvas_.textRight(g.at(109.5), g.Y, Number(litres));
        canvas_.textCentre(g.at(112.5), g.Y, Number(r.GRAREA));
        TextShrunk(canvas_, g, Align::Centre, g.at(120), g.Y, r.LMOSTO.toQString(), 10 * g.u);
        total += litres;
    } else {
        // Sanitisation water is not wort: it is shown apart, in brackets, and never summed.
        canvas_.setFont(kTimes, 7);
        canvas_.setItalic(true);
        canvas_.textRight(g.at(109.5), g.Y, QStringLiteral("(") + Number(litres) + QStringLiteral(")"));
        SetBaseFont(canvas_, g);
    }
    // The note is cut to 80 characters first, then shrunk to fit its 35 units.
    TextShrunk(canvas_, g, Align::Centre, g.at(143.5), g.Y, r.ANNOTA.toQString().left(80), 35 * g.u);
    // Y stops on the rule, not on the baseline, so a row takes 1.25 line heights in all.
    g.Y += g.LH / 4;
    canvas_.line(g.LEFT, g.Y, g.RIGHT, g.Y);
    lastRule_ = g.Y;
}

// Offsets add up from call to call, since each one moves Y down from where the previous line left
// it.
void WortPrinter::totalLine(double offset, const QString& caption, double amount)
{
    g_.Y += offset * g_.LH;
    canvas_.textRight(g_.at(98.5), g_.Y, caption);
    canvas_.textRight(g_.at(109.5), g_.Y, Number(amount));
}

// The page is complete: its heading, the date line of a day, the column frame.
void WortPrinter::finishPage(std::optional<double> day)
{
    // A pre-stamped sheet gets the protocol line instead of the titles, page number and boxes.
    if (job_.mode == PrintMode::PreStamped)
        DrawProtocolLine(canvas_, g_, job_);
    else
        DrawSheetHeading(canvas_, g_, job_, company_);
    canvas_.setFont(kTimes, 10);
    canvas_.setBold(true);
    const double LH10 = canvas_.lineHeight();
    if (day)
        canvas_.textCentre(g_.C, 18 * LH10, QStringLiteral("DATA: ") + store::FormatItalianDate(*day));
    SetBaseFont(canvas_, g_);
    // Must come after the last row, because lastRule_ is the frame's bottom; the totals box hangs
    // below it around the figures already printed.
    DrawColumnFrame(canvas_, g_, 18 * LH10 + 1.6 * g_.LH, lastRule_, true);
}

// One continuous list, in the order of the records. A page is closed only when another row is
// waiting, so a full last page is not followed by an empty one.
void WortPrinter::perPeriod()
{
    startPage();
    bool started = false;
    for (const store::MovementRecord& r : records_) {
        // Both ends of the period are included; the 0.1 margin keeps a date stored slightly off a
        // whole day from dropping out.
        if (r.DATMOV < job_.from - 0.1 || r.DATMOV > job_.to + 0.1)
            continue;
        if (!started) {
            started = true;
            riporti();
        } else if (g_.pastBreak()) {
            // The page's litres join the running total before it is printed: 1000 carried plus 250
            // on the page gives 1250 at the foot, and 1250 again as RIPORTI on the next page.
            running_ += pageTotal_;
            pageTotal_ = 0;
            totalLine(1.1, kCarried, running_);
            finishPage(std::nullopt);
            canvas_.newPage();
            startPage();
            riporti();
        }
        row(r, pageTotal_);
    }
    // Without a movement in the period the page stays blank: no heading, frame or totals.
    if (!started)
        return;
    running_ += pageTotal_;
    pageTotal_ = 0;
    totalLine(1.1, kCarried, running_);
    finishPage(std::nullopt);
}

// Goes through the calendar days and scans all the records for each, so days come out in date
// order whatever the order of the records; within a day the records keep theirs.
void WortPrinter::perDay()
{
    startPage();
    bool first = true;
    for (double day = std::round(job_.from); day <= std::round(job_.to); day += 1) {
        double dayTotal = 0;
        bool any = false;
        for (const store::MovementRecord& r : records_) {
            if (std::round(r.DATMOV) != day)
                continue;
            // The page change waits for a day's first movement, so days without movements use no
            // paper and the first printed day uses the page already started.
            if (!any && !first) {
                canvas_.newPage();
                startPage();
            }
            if (!any)
                any = true;
            first = false;
            if (g_.pastBreak()) {
                // A day that overflows its page shows the total so far, but running_ is not
                // changed: dayTotal goes on growing on the next page and is added once, at the end
                // of the day.
                totalLine(1.1, kCarried, running_ + dayTotal);
                finishPage(day);
                canvas_.newPage();
                startPage();
            }
            row(r, dayTotal);
        }
        if (!any)
            continue;
        // Kept for the three closing lines. With 1000 litres before and 250 in the day they read
        // 250, 1000 and 1250, and 1250 is where the next day starts.
        const double before = running_;
        totalLine(1.2, QStringLiteral("TOTALE LITRI DI MOSTO DEL GIORNO"), dayTotal);
        totalLine(1.3, QStringLiteral("TOTALE MOSTO AL GIORNO PRECEDENTE"), before);
        running_ = before + dayTotal;
        totalLine(1.3, QStringLiteral("TOTALE MOSTO AL ") + store::FormatItalianDate(day), running_);
        finishPage(day);
        // A test page ends after the first day that has movements, however many pages that day
        // took.
        if (testPage_)
            break;
    }
}

// The empty ruled grid that heads a sheet of the hand-written register.
void DrawEmptyGrid(ReportCanvas& canvas)
{
    const PageGeometry g = SetUpPage(canvas, WortStyle());
    canvas.setFont(kTimes, 10);
    const double LH10 = canvas.lineHeight();
    SetBaseFont(canvas, g);
    const double top = 15 * LH10 + 1.6 * g.LH;
    // DrawEmptyRows runs first, as an argument, and its result is the frame's lower edge. No
    // totals box is drawn on an empty grid.
    DrawColumnFrame(canvas, g, top, DrawEmptyRows(canvas, g, top + 6 * g.LH), false);
}

} // namespace

RegisterLayout WortRegisterLayout(const store::UserRecord& company)
{
    RegisterLayout layout;
    layout.style = WortStyle();
    layout.firstTitle = kFirstTitle;
    layout.coverTitle = QStringLiteral("COPERTINA REGISTRO DEL MOSTO");
    // The layout keeps a reference to the company, not a copy, so the company must live as long as
    // the layout.
    layout.sheetHeading = [&company](ReportCanvas& canvas, RegisterJob& job) {
        const PageGeometry base = SetUpPage(canvas, WortStyle());
        DrawSheetHeading(canvas, base, job, company);
    };
    layout.emptyGrid = DrawEmptyGrid;
    return layout;
}

// Looks at each record by itself, so the order of `year` does not matter. The cut-off day is left
// out and so is `from`: with cut-off 50 and from 100, days 51 to 99 count. Without a cut-off
// everything before `from` does.
WortCarryOver ComputeWortCarryOver(const std::vector<store::MovementRecord>& year, double from,
                                   std::optional<double> cutoff)
{
    WortCarryOver carry;
    for (const store::MovementRecord& r : year) {
        const double day = std::round(r.DATMOV);
        // Movements up to the cut-off belong to registers kept before this one.
        if (cutoff && day <= *cutoff + 0.1)
            continue;
        if (day >= from)
            continue;
        if (r.TIPMOV.toQString() != QStringLiteral("S"))
            carry.litres += Rounded(r.LITRII, 5);
        // Sanitisations count as lines although they add no litres, because each takes a numbered
        // row in the register.
        ++carry.lines;
    }
    return carry;
}

// The job is taken by value: the stamping part and the printer work on this copy by reference, and
// the caller's job stays as it was.
void PrintWortRegister(ReportCanvas& canvas, store::Context& ctx, RegisterJob job, int actionMode)
{
    const store::UserRecord& company = ctx.CompanyData;
    const RegisterRows rows =
        PrintStampingPart(canvas, ctx, WortRegisterLayout(company), WortRegisterKind(), job, company);
    if (rows == RegisterRows::None)
        return;
    const bool testPage = rows == RegisterRows::TestPage;

    const store::MovementFile file(store::RegisterPath(ctx.RegistersFolder, job.yearText, u"CTT"));
    file.createIfMissing();
    std::vector<store::MovementRecord> records = file.readAll();
    // Comes before the carry-over and the printing, which both compare TIPMOV with "S".
    for (store::MovementRecord& r : records)
        store::TrimMovement(r);

    const WortCarryOver carry = ComputeWortCarryOver(records, job.from, ctx.Installation.CarryOverCutoff);
    WortPrinter printer(canvas, company, job, records, carry, testPage);
    // A mode other than kWortPerDay prints by period.
    if (actionMode == kWortPerDay)
        printer.perDay();
    else
        printer.perPeriod();
}

} // namespace prints
