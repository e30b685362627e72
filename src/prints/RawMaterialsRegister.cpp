/*
 * Supplies what the raw-material registers share: their kinds and layout, the reading of the
 * yearly files, the tests on movements and the drawing of pages. RawMaterialsPages keeps the
 * geometry of the current page and the position of its last rule. Rows and totals move Y down;
 * finish then draws the heading and column frame, because only then is the frame's lower end
 * known. Callers must therefore call finish before newPage, which starts the geometry afresh.
 */
#include "prints/RawMaterialsRegister.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/OpeningStocks.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

namespace prints {

namespace {

const QString kFirstTitle = QStringLiteral("MICROBIRRIFICIO (art.35, comma 3 bis, del Testo Unico delle Accise)");

PageStyle RawStyle()
{
    // LEFT lies 79 u left of the centre and RIGHT 80 u right of it, so the columns run from at(0)
    // to at(159).
    return {.fontSize = 8, .a = 79, .b = 80, .family = kTimes};
}

// The stamping heading of a sheet: the title lines, the page number beside the first one and the
// office and company boxes.
void DrawSheetHeading(ReportCanvas& canvas, const PageGeometry& base, RegisterJob& job,
                      const store::UserRecord& company)
{
    canvas.setFont(kTimes, 14);
    canvas.setBold(true);
    // Measured in the 14 pt font just set, not in the page's LH, so the heading keeps its own
    // spacing.
    const double y = 2 * canvas.lineHeight();
    canvas.textCentre(base.PW / 2, y, QStringLiteral("DEPOSITI FISCALI - MICROBIRRIFICI"));
    DrawPageNumber(canvas, base, job, y);
    canvas.setFont(kTimes, 10);
    const double LH10 = canvas.lineHeight();
    canvas.setBold(true);
    canvas.textCentre(base.C, y + 1.5 * LH10, QStringLiteral("REGISTRO DELLE MATERIE PRIME"));
    canvas.setBold(false);
    DrawStampingBoxes(canvas, base, job, company, y + 3.5 * LH10, true);
}

// The column frame from the top rule down to `bottom`, with the column titles.
void DrawColumnFrame(ReportCanvas& canvas, const PageGeometry& g, double top, double bottom)
{
    struct Title {
        double at;
        const char* text;
    };
    // Each title sits at the middle of its column: 34 lies between the rules at 14 and 54, and
    // 126.5 between 94 and the right margin at 159.
    static const Title titles[] = {{2, "Nr."},
                                   {9, "Data Mov."},
                                   {34, "Materia Prima"},
                                   {59, "Carico"},
                                   {69, "Scarico"},
                                   {84, "Tipo, Data e n° documento"},
                                   {126.5, "Descrizione operazione / Note"}};
    SetBaseFont(canvas, g);
    canvas.line(g.LEFT, top, g.RIGHT, top);
    canvas.line(g.LEFT, top + 2.1 * g.LH, g.RIGHT, top + 2.1 * g.LH);
    for (const double n : {0.0, 4.0, 14.0, 54.0, 64.0, 74.0, 94.0})
        canvas.line(g.at(n), top, g.at(n), bottom);
    canvas.line(g.RIGHT, top, g.RIGHT, bottom);
    for (const Title& title : titles)
        canvas.textCentre(g.at(title.at), top + 1.5 * g.LH, QString::fromUtf8(title.text));
}

// The empty ruled grid that heads a sheet of the hand-written register.
void DrawEmptyGrid(ReportCanvas& canvas)
{
    const PageGeometry g = SetUpPage(canvas, RawStyle());
    const double top = 18 * g.LH;
    DrawColumnFrame(canvas, g, top, DrawEmptyRows(canvas, g, top + 4.1 * g.LH));
}

} // namespace

RegisterKind RawMaterialsByDayKind()
{
    return {QStringLiteral("PROT.MPR"), QStringLiteral("MPR"), store::kFirstRegisterYear, 2100, true};
}

RegisterKind RawMaterialsByPeriodKind()
{
    RegisterKind kind = RawMaterialsByDayKind();
    kind.manualVersion = false;
    return kind;
}

RegisterLayout RawMaterialsLayout(const store::UserRecord& company)
{
    RegisterLayout layout;
    layout.style = RawStyle();
    layout.firstTitle = kFirstTitle;
    layout.coverTitle = QStringLiteral("COPERTINA REGISTRO DELLE MATERIE PRIME");
    // The lambda holds `company` by reference, so the layout must not outlive the record it was
    // made from.
    layout.sheetHeading = [&company](ReportCanvas& canvas, RegisterJob& job) {
        const PageGeometry base = SetUpPage(canvas, RawStyle());
        DrawSheetHeading(canvas, base, job, company);
    };
    layout.emptyGrid = DrawEmptyGrid;
    return layout;
}

std::vector<RegisterYear> ReadRawMaterialYears(const store::Context& ctx, int lastYear)
{
    std::vector<RegisterYear> years;
    // Ascending, with an entry even for a year whose file has just been created: the carry-over by
    // day takes the last entry as the year being printed. A `lastYear` before the first register
    // year gives an empty list.
    for (int year = store::kFirstRegisterYear; year <= lastYear; ++year) {
        const store::MovementFile file(store::RegisterPath(ctx.RegistersFolder, QString::number(year), u"MPR"));
        file.createIfMissing();
        RegisterYear& y = years.emplace_back();
        y.year = year;
        y.records = file.readAll();
        for (store::MovementRecord& r : y.records)
            store::TrimMovement(r);
    }
    return years;
}

std::vector<QString> RawMaterialNames(const store::Context& ctx)
{
    std::vector<QString> names;
    const store::ConfigFile table(store::TablePath(ctx.DataFolder, u"MATPRIME", u"TAB"));
    for (const store::ConfigRecord& entry : table.readAll())
        names.push_back(entry.ST1250[0].toQString().trimmed());
    return names;
}

bool IsLoad(const store::MovementRecord& r)
{
    // Anything but C counts as an unload, an empty letter included.
    return r.TIPMOV == "C";
}

bool InPeriod(const store::MovementRecord& r, double from, double to)
{
    // The slack of 0.1 lets in dates a shade off a whole day: for a period starting on 45000,
    // 44999.95 is in and 44999.8 is not.
    return r.DATMOV >= from - 0.1 && r.DATMOV <= to + 0.1;
}

QString Kilograms(double value)
{
    return store::FormatItalianNumber(0, 0, value);
}

// ---- Pages -----------------------------------------------------------------------------------

RawMaterialsPages::RawMaterialsPages(ReportCanvas& canvas, const store::UserRecord& company, RegisterJob& job)
    : canvas_(canvas), company_(company), job_(job)
{
    setUp();
}

void RawMaterialsPages::setUp()
{
    g_ = SetUpPage(canvas_, RawStyle());
    // The frame opens at 18 LH and its titles end at 20.1 LH; a row adds a line before it prints,
    // so the first text falls on 21 LH.
    g_.Y = 20 * g_.LH;
    // A page without rows closes its frame under the column titles.
    lastRule_ = 18 * g_.LH + 2.1 * g_.LH;
}

void RawMaterialsPages::newPage()
{
    canvas_.newPage();
    setUp();
}

void RawMaterialsPages::row(const store::MovementRecord& r, int line, double kilograms)
{
    PageGeometry& g = g_;
    g.Y += g.LH;
    canvas_.textCentre(g.at(2), g.Y, QString::number(line));
    canvas_.textCentre(g.at(9), g.Y, store::FormatItalianDate(r.DATMOV));
    canvas_.textCentre(g.at(34), g.Y, r.TBIRRA.toQString());
    // Amounts end half a letter width inside their column's right rule, at 64 for loads and 74 for
    // unloads.
    canvas_.textRight(g.at(IsLoad(r) ? 63.5 : 73.5), g.Y, Kilograms(kilograms));
    const QString document = r.LMOSTO.toQString() + QStringLiteral(" ") + store::FormatItalianDate(r.DATPRE)
                             + QStringLiteral(" ") + r.NUMDOC.toQString();
    TextShrunk(canvas_, g, Align::Centre, g.at(84), g.Y, document, 20 * g.u, 9.5);
    // Cut to 130 characters, then shrunk from 9 pt down to fit the 65 u between the rule at 94 and
    // the right margin.
    TextShrunk(canvas_, g, Align::Centre, g.at(126.5), g.Y, r.ANNOTA.toQString().left(130), 65 * g.u, 9.5);
    ruleUnderLine();
}

void RawMaterialsPages::riporti(double loads, double unloads)
{
    g_.Y += g_.LH;
    canvas_.textCentre(g_.at(9), g_.Y, QStringLiteral("RIPORTI"));
    canvas_.textRight(g_.at(63.5), g_.Y, Kilograms(loads));
    canvas_.textRight(g_.at(73.5), g_.Y, Kilograms(unloads));
    ruleUnderLine();
}

void RawMaterialsPages::ruleUnderLine()
{
    // Remembered so that finish can stop the vertical rules at the last line listed. Total lines
    // do not come through here, so they stay below the frame.
    lastRule_ = g_.Y + g_.LH / 5;
    canvas_.line(g_.LEFT, lastRule_, g_.RIGHT, lastRule_);
}

void RawMaterialsPages::totalsBox(int lines)
{
    const double y = g_.Y;
    // Matches totalLine, which goes down by LH and then LH / 5 each time: four lines make 4.8 LH.
    // The box starts from Y, so it must be drawn before those lines. The rule at 74 stops one line
    // short because the callers' last line has no unloads.
    const double depth = 1.2 * g_.LH * lines;
    canvas_.line(g_.at(54), y, g_.at(54), y + depth);
    canvas_.line(g_.at(64), y, g_.at(64), y + depth);
    canvas_.line(g_.at(74), y, g_.at(74), y + depth - 1.2 * g_.LH);
}

void RawMaterialsPages::totalLine(const QString& caption, double loads, const double* unloads, bool ruleUnderBoth)
{
    PageGeometry& g = g_;
    SetBaseFont(canvas_, g);
    canvas_.setBold(true);
    g.Y += g.LH;
    canvas_.textRight(g.at(53), g.Y, caption);
    canvas_.textRight(g.at(63.5), g.Y, Kilograms(loads));
    if (unloads)
        canvas_.textRight(g.at(73.5), g.Y, Kilograms(*unloads));
    g.Y += g.LH / 5;
    canvas_.line(g.at(54), g.Y, g.at(ruleUnderBoth ? 74 : 64), g.Y);
    SetBaseFont(canvas_, g);
}

void RawMaterialsPages::finish(const QString& dateLine)
{
    // In PreStamped mode the sheet gets only the protocol line; in the others the whole heading is
    // drawn.
    if (job_.mode == PrintMode::PreStamped)
        DrawProtocolLine(canvas_, g_, job_);
    else
        DrawSheetHeading(canvas_, g_, job_, company_);
    if (!dateLine.isEmpty()) {
        canvas_.setFont(kTimes, 11);
        canvas_.setBold(true);
        canvas_.textCentre(g_.C, 17 * g_.LH, dateLine);
    }
    DrawColumnFrame(canvas_, g_, 18 * g_.LH, lastRule_);
}

} // namespace prints
