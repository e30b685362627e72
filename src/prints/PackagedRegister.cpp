/*
 * Prints the register of packaged beer on a canvas, with its rows, running totals, column frame
 * and, in the wide form, the guarantee columns. PrintPackagedRegister() first lets the stamping
 * part run, then reads the records and folds those before the period into a carry-over, from which
 * the printer starts. The printer moves down the page row by row and keeps the running sums as it
 * goes. Each page's heading and frame are drawn last, because the frame ends at the last row's
 * rule. KindOf() classifies a record both for the carry-over and for the printed rows, so letters
 * and signs are decided in one place.
 */
#include "prints/PackagedRegister.h"

#include "store/Context.h"
#include "store/Dates.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/Registers.h"

#include <cmath>
#include <map>

namespace prints {

namespace {

// How each stored letter prints; how it moves the stock is the registers' shared rule.
struct PrintedKind {
    // Compared with the first character of TIPMOV, and case matters: 'E' and 'e' are separate
    // entries, the first an ordinary unload row, the second a guarantee row.
    char stored;
    char letter;
    const char* prefix;
    // The row's ELITRI goes to the waste column and the waste total, and its litres and
    // hectolitre-degrees are neither printed nor added.
    bool waste;
    // On the wide register such a row prints '-' as its letter and leaves the product cells empty.
    // The plain register prints it like any other row.
    bool guarantee;
};
// Searched from the top by KindOf(). A letter missing here still prints, as itself and without
// prefix. The prefix is put before the beer's name, so its trailing space is needed.
constexpr PrintedKind kKinds[] = {
    {'C', 'C', "", false, false},        {'K', 'C', "travaso ", false, false}, {'R', 'C', "reso ", false, false},
    {'S', 'S', "", false, false},        {'E', 'S', "", false, false},         {'I', 'S', "travaso ", false, false},
    {'Z', 'Z', "scarto ", true, false}, {'G', 'G', "", false, true},          {'e', 'e', "", false, true},
};

// Works on its own copy. Rows and carry-over both round each amount here before adding it, so a
// sum does not depend on whether a record was printed or carried.
double Rounded(double value)
{
    store::RoundDecimals(value, 5);
    return value;
}

QString Number(double value)
{
    return store::FormatItalianNumber(0, 0, value);
}

QString Money(double value)
{
    return store::FormatItalianNumber(0, 2, value);
}

// The threshold lies below the smallest step that Rounded() leaves: 0.00001 counts as an amount,
// while a floating-point remainder such as 0.0000001 does not.
bool NonZero(double value)
{
    return std::abs(value) > 0.000001;
}

// A cell: where it is printed, how, and how wide it may grow before it shrinks (0: never).
struct Cell {
    // In u. For Align::Right this is the right edge of the text, for Align::Centre its middle.
    double at;
    Align align = Align::Centre;
    // Also in u. A cell with a width is drawn from shrinkStart and resets the row font afterwards;
    // one without is drawn in whatever font is set.
    double width = 0;
};

// A title is centred on `at`, which is in u like the cells, so it has to follow when its column's
// rules move.
struct Title {
    double at;
    const char* text;
};

struct TitleRow {
    double offset; // below the frame's top rule, in LH
    double size;
    std::vector<Title> titles;
};

// Titles turned to read upwards, side by side in one narrow column of the title band.
struct TurnedTitles {
    double from, to;             // the column's rules, in u
    double bandTop, bandBottom;  // the band's rules below the frame's top rule, in LH
    double size;                 // the size they print at when they fit
    std::vector<const char*> texts;
};

// Everything in which the two widths of the register differ.
struct PackagedColumns {
    PageStyle style;
    double rowSize;     // the text of rows and totals
    double shrinkStart; // half a point above the row size
    double firstRow;    // Y of a new page, in LH
    double rateSize;
    Cell line, date, letter, lot, document, beer, plato, container, unitVolume, count, litres, hecto, waste, rate,
        excise;
    double productEnd;   // where the product columns end (130 u)
    double carriedAt;    // "TOTALI DA RIPORTARE "
    double dayTotalsAt;  // the day's three totals lines
    // In u. These rules stop at the last row, so the space beside the totals boxes stays open for
    // the captions.
    std::vector<double> rowVerticals;    // from the top rule to the last row rule
    // In u, from left to right, with at least four entries: DrawColumnFrame() takes the first as
    // the left edge of the boxes and the fourth as the place where their horizontal rules pause.
    std::vector<double> totalsVerticals; // from the top rule into the totals boxes
    std::vector<TurnedTitles> turnedTitles;
    std::vector<TitleRow> titles;
};

// Both tables are built once and live as long as the program, so callers may keep the reference.
const PackagedColumns& Columns(PackagedWidth width)
{
    // Cells, rules and titles have to be moved together. The litres column, for example, runs from
    // rule 94 to rule 102: its title is centred at 98, its figures end at 101.5, half a unit clear
    // of the rule, and they shrink beyond 8 units, the full column.
    static const PackagedColumns plain{
        .style = {.fontSize = 9, .a = 65, .b = 65, .family = kTimes},
        .rowSize = 9,
        .shrinkStart = 9.5,
        .firstRow = 26.5,
        .rateSize = 9,
        .line = {2},
        .date = {8.5},
        .letter = {15},
        .lot = {22, Align::Centre, 10},
        .document = {34.5, Align::Centre, 15},
        .beer = {55.5, Align::Centre, 27},
        .plato = {71.5},
        .container = {78},
        .unitVolume = {85},
        .count = {91},
        .litres = {101.5, Align::Right, 8},
        .hecto = {109.5, Align::Right, 8},
        .waste = {115.5, Align::Right, 6},
        .rate = {119},
        .excise = {129.5, Align::Right},
        .productEnd = 130,
        .carriedAt = 92,
        .dayTotalsAt = 92,
        .rowVerticals = {0, 4, 13, 17, 27, 42, 69, 74, 82, 88},
        .totalsVerticals = {94, 102, 110, 116, 122, 130},
        .turnedTitles = {{0, 4, 0, 4.6, 6, {"N° Progressivo"}},
                         {13, 17, 0, 4.6, 6, {"C = Carico", "S = Scarico", "Z = Scarto finale"}}},
        .titles = {
            {1.6, 7,
             {{22, "Riferimento"},
              {34.5, "N° documento"},
              {71.5, "Grado"},
              {85, "Volume"},
              {98, "Volume"},
              {113, "Scarto"},
              {119, "Aliquota"}}},
            {2.4, 7,
             {{8.5, "Data"},
              {22, "lotto"},
              {34.5, "operazione"},
              {55.5, "Tipo birra prodotta - codice ricetta"},
              {71.5, "Plato"},
              {78, "Tipo"},
              {85, "unitario"},
              {91, "Numero"},
              {98, "condizionato"},
              {106, "Ettogradi"},
              {113, "finale"},
              {119, "accisa"},
              {126, "Accisa"}}},
            {3.3, 7,
             {{22, "sfuso"},
              {34.5, "confezionamento"},
              {71.5, "reale"},
              {78, "contenitore"},
              {85, "LT"},
              {91, "contenitori"},
              {98, "LT"},
              {113, "LT"},
              {119, "ridotta"},
              {126, "dovuta"}}},
        }};
    // The product part ends at 130 and the guarantee part starts at 131, which is why rowVerticals
    // has a last entry there. The guarantee columns themselves are not in this table: their
    // positions are written out in row(), riporti(), carriedForward(), perDay() and
    // DrawColumnFrame(), and must agree with the titles given here.
    static const PackagedColumns wide{
        .style = {.fontSize = 6, .a = 103, .b = 103, .family = kTimes},
        .rowSize = 7,
        .shrinkStart = 7.5,
        .firstRow = 32.5,
        .rateSize = 5,
        .line = {2},
        .date = {8.5},
        .letter = {15},
        .lot = {22, Align::Centre, 10},
        .document = {34.5, Align::Centre, 15},
        .beer = {55.5, Align::Centre, 27},
        .plato = {71},
        // "Bottiglie" at the row size would touch the rules of this narrow column: the container
        // is shrunk to keep half a letter clear of them.
        .container = {76.5, Align::Centre, 6.5},
        .unitVolume = {82.5},
        .count = {87.5},
        .litres = {99.5, Align::Right, 10},
        .hecto = {109.5, Align::Right, 10},
        .waste = {117.5, Align::Right, 8},
        .rate = {120},
        .excise = {129.5, Align::Right},
        .productEnd = 130,
        .carriedAt = 90,
        .dayTotalsAt = 89,
        .rowVerticals = {0, 4, 13, 17, 27, 42, 69, 73, 80, 85, 131},
        .totalsVerticals = {90, 100, 110, 118, 122, 130},
        .turnedTitles = {{0, 4, 0, 4.6, 5, {"N° Progr."}},
                         {13, 17, 0, 4.6, 5, {"C = Carico", "S = Scarico", "Z=Scarto fin."}},
                         {131, 134, 2.8, 4.6, 5, {"Stato"}}},
        .titles = {
            {1, 6, {{169, "TRASFERIMENTO DI BIRRA IN REGIME SOSPENSIVO / ESPORTAZIONE"}}},
            {2.3, 6,
             {{150, "DESTINATARIO UNIONALE-ESPORTAZIONE"}, {185, "Movimento cauzionale"}, {199.5, "Annotazioni,"}}},
            {3.1, 6, {{173, "Accisa"}, {199.5, "estremi PEC,"}}},
            {3.9, 6,
             {{140.5, "codice accisa"},
              {158, "ARC documento di scarico"},
              {173, "sospesa"},
              {181, "impegnata"},
              {189, "residua"},
              {199.5, "nota di ricevimento"}}},
            {1.6, 6,
             {{22, "Riferimento"},
              {34.5, "N° documento"},
              {71, "Gr."},
              {76.5, "Tipo"},
              {82.5, "Vol."},
              {87.5, "N°"},
              {95, "Volume"},
              {114, "Scarto"},
              {120, "Aliq."}}},
            {2.4, 6,
             {{8.5, "Data"},
              {22, "lotto"},
              {34.5, "operazione"},
              {55.5, "Tipo birra prodotta - codice ricetta"},
              {71, "Plato"},
              {76.5, "Conte-"},
              {82.5, "unit."},
              {87.5, "Con-"},
              {95, "condizionato"},
              {105, "Ettogradi"},
              {114, "finale"},
              {120, "accisa"},
              {126.5, "Accisa"}}},
            {3.3, 6,
             {{22, "sfuso"},
              {34.5, "confezionamento"},
              {71, "reale"},
              {76.5, "nitore"},
              {82.5, "LT"},
              {87.5, "teni-"},
              {95, "LT"},
              {114, "LT"},
              {120, "ridotta"},
              {126.5, "dovuta"}}},
            {4.2, 6, {{87.5, "tori"}, {120, " "}}},
        }};
    return width == PackagedWidth::Plain ? plain : wide;
}

// The literals are read as UTF-8 because titles such as "N° documento" hold characters outside
// ASCII.
QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// The largest size, from `group.size` down by half points, at which the group's titles fit their
// column side by side, a line height each, and each its band with a quarter line clear at either
// end; never below 3 pt. Leaves the canvas at that size.
void FitTurnedTitles(ReportCanvas& canvas, const PageGeometry& g, const TurnedTitles& group)
{
    // The titles are turned, so their line heights add up across the column while their lengths
    // run along the band. Both limits are taken from the page's geometry and stay fixed while the
    // size is tried.
    const double across = g.at(group.to) - g.at(group.from);
    const double along = (group.bandBottom - group.bandTop) * g.LH;
    double size = group.size;
    // A group that starts at 6 is tried at 6, 5.5, 5 and so on. At 3 the function returns whether
    // the titles fit or not, so the loop ends.
    for (;; size -= 0.5) {
        canvas.setFont(kTimes, size);
        // The line height of the size being tried, not the page's g.LH.
        const double LH = canvas.lineHeight();
        bool fits = static_cast<double>(group.texts.size()) * LH <= across;
        for (const char* text : group.texts)
            fits = fits && canvas.textWidth(Text(text)) + LH / 2 <= along;
        if (fits || size <= 3)
            return;
    }
}

// Each turned title is centred on its band and on its equal share of the column. Across the
// column its letters take a line height, of which the part below the baseline (turned: to the
// right of it) is about a fifth, so the baseline lies three tenths of a line right of the share's
// centre.
void DrawTurnedTitles(ReportCanvas& canvas, const PageGeometry& g, const TurnedTitles& group, double top)
{
    // Has to come before the line height is read, since it leaves the canvas at the size the
    // titles will be drawn in.
    FitTurnedTitles(canvas, g, group);
    const double LH = canvas.lineHeight();
    const double share = (g.at(group.to) - g.at(group.from)) / static_cast<double>(group.texts.size());
    // The band is measured in the page's line height, not in that of the titles, so g.LH is used
    // here.
    const double middle = top + (group.bandTop + group.bandBottom) / 2 * g.LH;
    for (std::size_t i = 0; i < group.texts.size(); ++i) {
        const QString text = Text(group.texts[i]);
        // Three titles between 13 and 17 get 4/3 of a unit each, which puts their centres at about
        // 13.67, 15 and 16.33.
        const double centre = g.at(group.from) + (static_cast<double>(i) + 0.5) * share;
        // The text reads upwards while Y grows downwards, so it starts half its length below the
        // middle of the band.
        canvas.textTurned(centre + 0.3 * LH, middle + canvas.textWidth(text) / 2, text);
    }
}

// The column titles on the frame's top rule.
void DrawColumnTitles(ReportCanvas& canvas, const PageGeometry& g, const PackagedColumns& cols, double top)
{
    for (const TurnedTitles& group : cols.turnedTitles)
        DrawTurnedTitles(canvas, g, group, top);
    for (const TitleRow& row : cols.titles) {
        canvas.setFont(kTimes, row.size);
        const double y = top + row.offset * g.LH;
        for (const Title& title : row.titles)
            canvas.textCentre(g.at(title.at), y, Text(title.text));
    }
    // The titles were set in their own sizes; the base font is put back for whatever is drawn
    // next.
    SetBaseFont(canvas, g);
}

// Rules of the title band of the register with guarantees, split around the gap at 130 u.
void DrawGuaranteeBand(ReportCanvas& canvas, const PageGeometry& g, double top)
{
    const double LH = g.LH;
    // The upper and lower rule of the title band. 4.6 is also the bandBottom of the turned titles,
    // so the two change together.
    for (const double m : {0.0, 4.6}) {
        canvas.line(g.LEFT, top + m * LH, g.at(130), top + m * LH);
        canvas.line(g.at(131), top + m * LH, g.RIGHT, top + m * LH);
    }
    canvas.line(g.at(131), top + 1.3 * LH, g.RIGHT, top + 1.3 * LH);
    // The lower tier of headings. This rule leaves out 169 to 177 and everything beyond 193,
    // because "Accisa sospesa" and the notes have titles running over both tiers, which a rule
    // would cross.
    canvas.line(g.at(131), top + 2.8 * LH, g.at(169), top + 2.8 * LH);
    canvas.line(g.at(177), top + 2.8 * LH, g.at(193), top + 2.8 * LH);
}

// The column frame from the top rule down to the last row rule `bottom`, with its totals boxes
// reaching `boxes` (boxes drawn at `boxLines` below `bottom`), and the column titles.
void DrawColumnFrame(ReportCanvas& canvas, const PageGeometry& g, const PackagedColumns& cols, bool guarantees,
                     double top, double bottom, const std::vector<double>& boxLines)
{
    SetBaseFont(canvas, g);
    const double LH = g.LH;
    // boxLines must not be empty and must grow, as its last entry sets how far the verticals of
    // the boxes reach.
    const double boxesEnd = bottom + boxLines.back() * LH;
    if (guarantees)
        DrawGuaranteeBand(canvas, g, top);
    else
        for (const double m : {0.0, 4.6})
            canvas.line(g.LEFT, top + m * LH, g.RIGHT, top + m * LH);
    for (const double n : cols.rowVerticals)
        canvas.line(g.at(n), top, g.at(n), bottom);
    for (const double n : cols.totalsVerticals)
        canvas.line(g.at(n), top, g.at(n), boxesEnd);
    // With guarantees the boxes on the right end at 193, so the right edge of the frame stops at
    // the last row instead of going down beside them.
    canvas.line(g.RIGHT, top, g.RIGHT, guarantees ? bottom : boxesEnd);
    const double firstBox = cols.totalsVerticals[0];
    for (const double m : boxLines) {
        // The boxes are ruled in two pieces. The gap, 116 to 122 on the plain register and 118 to
        // 122 on the wide one, is the rate column, which has no total.
        canvas.line(g.at(firstBox), bottom + m * LH, g.at(cols.totalsVerticals[3]), bottom + m * LH);
        canvas.line(g.at(122), bottom + m * LH, g.at(130), bottom + m * LH);
    }
    if (guarantees) {
        canvas.line(g.at(134), top + 2.8 * LH, g.at(134), bottom);
        canvas.line(g.at(147), top + 2.8 * LH, g.at(147), bottom);
        canvas.line(g.at(169), top + 1.3 * LH, g.at(169), bottom);
        // This vertical stops at the first box line while those at 185 and 193 go to the end: the
        // first box is two columns wide, the ones below it just one.
        canvas.line(g.at(177), top + 1.3 * LH, g.at(177), bottom + boxLines.front() * LH);
        canvas.line(g.at(185), top + 2.8 * LH, g.at(185), boxesEnd);
        canvas.line(g.at(193), top + 1.3 * LH, g.at(193), boxesEnd);
        canvas.line(g.at(177), bottom + boxLines.front() * LH, g.at(193), bottom + boxLines.front() * LH);
        // Starts at 1 because the first box line has just been drawn, over the wider stretch from
        // 177.
        for (std::size_t i = 1; i < boxLines.size(); ++i)
            canvas.line(g.at(185), bottom + boxLines[i] * LH, g.at(193), bottom + boxLines[i] * LH);
    }
    DrawColumnTitles(canvas, g, cols, top);
}

// The line of the page heading on which the frame and, per day, the date line stand.
struct FrameTop {
    double dateLine; // the baseline of "DATA: "
    double top;      // the frame's top rule
};

// Depends on the page style and the form alone, so rows can be printed before the frame is drawn.
// The result must agree with firstRow in Columns(): on the wide form the top rule at 28 plus the
// title band of 4.6 gives 32.6, and the rows start from 32.5.
FrameTop FrameTopOf(ReportCanvas& canvas, const PageGeometry& g, PackagedWidth width, bool manual)
{
    // The 10 pt font is set just to measure its line height, in which the heading of the plain
    // form is counted; the base font is restored before the frame is placed.
    canvas.setFont(kTimes, 10);
    const double LH10 = canvas.lineHeight();
    SetBaseFont(canvas, g);
    if (width == PackagedWidth::WithGuarantees)
        return {26 * g.LH, 28 * g.LH};
    // The hand-written sheet starts its frame three of these lines higher than the printed one.
    // The wide form makes no such difference.
    const double line = (manual ? 15 : 18) * LH10;
    return {line, line + 2 * g.LH};
}

void DrawSheetHeading(ReportCanvas& canvas, const PageGeometry& base, RegisterJob& job,
                      const store::UserRecord& company, const PackagedTitles& titles)
{
    DrawTwoLineSheetHeading(canvas, base, job, company, titles.firstTitle, titles.registerTitle);
}

// The empty ruled grid that heads a sheet of the hand-written register.
void DrawEmptyGrid(ReportCanvas& canvas, PackagedWidth width)
{
    const PackagedColumns& cols = Columns(width);
    const bool guarantees = width == PackagedWidth::WithGuarantees;
    const PageGeometry g = SetUpPage(canvas, cols.style);
    const double top = FrameTopOf(canvas, g, width, true).top;
    const double step = guarantees ? 2 : 1.6;
    const double limit = guarantees ? g.BREAK - 2 * g.LH : g.BREAK + 3.2 * g.LH;
    // Starts on the lower rule of the title band, which DrawColumnFrame() draws itself, so the
    // first rule drawn here is one step further down.
    double rule = top + 4.6 * g.LH;
    // The step is added before the rule is drawn, so the last rule lies at the limit or less than
    // one step beyond it.
    while (rule < limit) {
        rule += step * g.LH;
        if (guarantees) {
            canvas.line(g.LEFT, rule, g.at(130), rule);
            canvas.line(g.at(131), rule, g.RIGHT, rule);
        } else {
            canvas.line(g.LEFT, rule, g.RIGHT, rule);
        }
    }
    // `rule` now stands on the last line drawn, so the verticals end exactly there.
    DrawColumnFrame(canvas, g, cols, guarantees, top, rule, guarantees ? std::vector<double>{2, 3.9}
                                                                           : std::vector<double>{1.7});
}

// Running totals of litres, hectolitre-degrees, waste litres and excise.
struct Totals {
    double litres = 0;
    double hecto = 0;
    double waste = 0;
    double excise = 0;

    // Used to close a page or a day into the carried totals. A new field has to be added here too,
    // or it would drop out of every carried figure.
    Totals& operator+=(const Totals& o)
    {
        litres += o.litres;
        hecto += o.hecto;
        waste += o.waste;
        excise += o.excise;
        return *this;
    }
};

// The printing of the register's rows for one job in mode 0 or 1.
class PackagedPrinter {
public:
    // The printer keeps references to the canvas, company, job, titles and records, which must all
    // outlive it, but copies what it needs from `carry`. The four values in carried_ follow the
    // order of the fields in Totals.
    PackagedPrinter(ReportCanvas& canvas, const store::UserRecord& company, RegisterJob& job, PackagedWidth width,
                    const PackagedTitles& titles, const std::vector<store::MovementRecord>& records,
                    const PackagedCarryOver& carry, bool testPage)
        : canvas_(canvas), company_(company), job_(job), width_(width), cols_(Columns(width)), titles_(titles),
          records_(records), carried_{carry.litres, carry.hectoDegrees, carry.waste, carry.excise},
          guarantee_(carry.guarantee), line_(carry.lines), monthly_(carry.monthly), testPage_(testPage)
    {
    }

    void perPeriod();
    void perDay();

private:
    bool guarantees() const { return width_ == PackagedWidth::WithGuarantees; }
    void startPage();
    void rowFont() { canvas_.setFont(kTimes, cols_.rowSize); }
    void cell(const Cell& c, const QString& text);
    void totalsCells(const Totals& t);
    // `dayGuarantee` is null when printing by period: the row then changes guarantee_ itself. By
    // day it collects the day's changes and guarantee_ stays as it was that morning.
    void row(const store::MovementRecord& r, Totals& totals, double* dayGuarantee);
    void riporti();
    void carriedForward();
    void monthlyLine(bool centred);
    void finishPage(bool perDay);

    ReportCanvas& canvas_;
    const store::UserRecord& company_;
    RegisterJob& job_;
    PackagedWidth width_;
    const PackagedColumns& cols_;
    const PackagedTitles& titles_;
    const std::vector<store::MovementRecord>& records_;
    // Set anew by startPage() on each page. Its Y is the baseline of the line being written and
    // moves down as the page fills.
    PageGeometry g_;
    // Totals of everything before the current page when printing by period, before the current day
    // when printing by day.
    Totals carried_;
    // The sums of the current page when printing by period. Printing by day leaves it alone and
    // keeps its sums in perDay().
    Totals page_;
    double guarantee_;
    // Starts from the number of lines carried over and is raised before printing: after 12 carried
    // lines the first row is number 13. It runs on across pages and days.
    int line_;
    // Excise of the year so far by MonthlySlot(), with two slots for December. It begins with the
    // carried amounts, so a print starting in mid-month still shows the whole month.
    std::array<double, 13> monthly_;
    bool testPage_;
    double currentDay_ = 0;
    // The Y of the last rule under a row. Totals lines move Y further down but leave this alone,
    // since the frame's boxes are measured from it.
    double lastRule_ = 0;
};

// Does not open a page itself: except at the start of the job, canvas_.newPage() has to come
// first.
void PackagedPrinter::startPage()
{
    g_ = SetUpPage(canvas_, cols_.style);
    g_.Y = cols_.firstRow * g_.LH;
    lastRule_ = g_.Y;
    rowFont();
}

void PackagedPrinter::cell(const Cell& c, const QString& text)
{
    const double x = g_.at(c.at);
    if (c.width > 0) {
        // The row font is set again after a shrinkable cell, so that a long text does not leave
        // the cells after it in another size.
        TextShrunk(canvas_, g_, c.align, x, g_.Y, text, c.width * g_.u, cols_.shrinkStart);
        rowFont();
    } else {
        canvas_.text(c.align, x, g_.Y, text);
    }
}

// Uses the same cells as the rows, so the totals stand exactly under their columns.
void PackagedPrinter::totalsCells(const Totals& t)
{
    cell(cols_.litres, Number(t.litres));
    cell(cols_.hecto, Number(t.hecto));
    cell(cols_.waste, Number(t.waste));
    cell(cols_.excise, Money(t.excise));
}

// Prints one record and adds it to `totals` in the same pass. The caller must have checked that
// there is room, because no page is turned here.
void PackagedPrinter::row(const store::MovementRecord& r, Totals& totals, double* dayGuarantee)
{
    const PackagedKind kind = KindOf(r);
    double litres = Rounded(r.RESPRE);
    double hecto = Rounded(r.LITRII);
    const double excise = Rounded(r.KIWATT);
    const double waste = Rounded(r.ELITRI);
    // Excise is summed for every kind of row, including those whose excise cell stays empty below.
    if (NonZero(excise)) {
        monthly_[MonthlySlot(r.DATMOV)] += excise;
        totals.excise += excise;
    }
    // Y stands on the previous rule; one line down is this row's baseline, and the closing rule
    // follows a quarter line below. A row thus takes 1.25 line heights.
    g_.Y += g_.LH;
    ++line_;
    const bool guaranteeRow = guarantees() && kind.guarantee;
    rowFont();
    cell(cols_.line, QString::number(line_));
    cell(cols_.date, store::FormatItalianDate(r.DATMOV));
    cell(cols_.letter, QString(QChar(guaranteeRow ? '-' : kind.letter)));
    cell(cols_.lot, r.LMOSTO.toQString());
    cell(cols_.document, r.NUMDOC.toQString());
    cell(cols_.beer, guaranteeRow ? QString() : (Text(kind.prefix) + r.TBIRRA.toQString()).left(100));
    // With sign -1, 50 litres print and add as -50, so one running sum gives the stock. Waste is
    // kept apart and does not take the sign.
    litres *= kind.sign;
    hecto *= kind.sign;
    if (!guaranteeRow) {
        const QString bulk = QStringLiteral("sfuso");
        cell(cols_.plato, kind.waste ? QStringLiteral("--") : Number(r.GRAREA));
        cell(cols_.container, kind.waste ? bulk : ContainerName(r.INIZIO));
        cell(cols_.unitVolume, kind.waste ? bulk : Number(r.LITPRE));
        cell(cols_.count, QString::number(r.FINALE));
        if (kind.waste) {
            cell(cols_.waste, Number(waste));
        } else {
            cell(cols_.litres, Number(litres));
            cell(cols_.hecto, Number(hecto));
        }
        // A rate is printed only beside an excise amount. Its font is set by hand, which works
        // because the rate cell has no width; with one, cell() would choose the size itself.
        if (NonZero(r.GRAPRE) && NonZero(r.KIWATT)) {
            canvas_.setFont(kTimes, cols_.rateSize);
            cell(cols_.rate, Number(r.GRAPRE));
            rowFont();
        }
        if (NonZero(r.KIWATT))
            cell(cols_.excise, Money(excise));
    }
    if (kind.waste) {
        totals.waste += waste;
    } else {
        totals.litres += litres;
        totals.hecto += hecto;
    }
    // "E" is not a guarantee kind in kKinds, so it fills the product cells above as well as these;
    // "G" and "e" rows have just these.
    if (guarantees() && (r.TIPMOV == "G" || r.TIPMOV == "E" || r.TIPMOV == "e")) {
        const double amount = Rounded(r.DATPRE);
        const bool deposit = r.TIPMOV == "G";
        const double change = deposit ? amount : -amount;
        double& moves = dayGuarantee ? *dayGuarantee : guarantee_;
        moves += change;
        // With 1000 left in the morning, an "E" of 200 makes the day's change -200 and prints 800.
        // By day guarantee_ is still 1000 afterwards, which the totals need for the previous day's
        // balance.
        const double after = dayGuarantee ? guarantee_ + *dayGuarantee : guarantee_;
        if (deposit) {
            // This column shows what is committed, so a new deposit appears as a negative figure
            // although it raises the balance beside it.
            cell({185, Align::Right}, Money(-amount));
            cell({193, Align::Right}, Money(after));
            cell({200}, QStringLiteral("nuova cauzione"));
        } else {
            const QString consignee = r.ANNOTA.toQString().toUpper();
            // The first two characters fill the narrow "Stato" column, and the whole code is
            // printed again in the next one.
            cell({132.8}, consignee.left(2));
            cell({140.8, Align::Centre, 12.5}, consignee);
            cell({158.3, Align::Centre, 22}, r.NUMDOC.toQString());
            cell({176.8, Align::Right}, Money(r.FlowDate));
            cell({184.8, Align::Right}, Money(amount));
            cell({192.8, Align::Right}, Money(after));
            cell({199.8}, r.TIPMOV == "E" ? QStringLiteral("e-AD") : QStringLiteral("Nota ricevimento"));
        }
    }
    g_.Y += g_.LH / 4;
    lastRule_ = g_.Y;
    // The pointer is tested, not the amount: it tells printing by day, where the rule leaves the
    // gap at 130 open, from printing by period, where it runs through.
    if (guarantees() && dayGuarantee) {
        canvas_.line(g_.LEFT, g_.Y, g_.at(130), g_.Y);
        canvas_.line(g_.at(131), g_.Y, g_.RIGHT, g_.Y);
    } else {
        canvas_.line(g_.LEFT, g_.Y, g_.RIGHT, g_.Y);
    }
}

// The opening line of a page when printing by period. It repeats the figures carriedForward()
// closed the previous page with, and on the first page those of the carry-over.
void PackagedPrinter::riporti()
{
    g_.Y += g_.LH;
    rowFont();
    canvas_.textCentre(g_.at(9), g_.Y, QStringLiteral("RIPORTI"));
    totalsCells(carried_);
    if (guarantees()) {
        canvas_.textLeft(g_.at(178), g_.Y, QStringLiteral("Riporto"));
        canvas_.textRight(g_.at(192.8), g_.Y, Money(guarantee_));
    }
    // Counts as the last rule until a row follows. Y stays on the baseline, so the next row is
    // spaced from the text and not from this rule.
    lastRule_ = g_.Y + g_.LH / 5;
    canvas_.line(g_.LEFT, lastRule_, g_.RIGHT, lastRule_);
}

void PackagedPrinter::carriedForward()
{
    g_.Y += 1.2 * g_.LH;
    // The page is added before printing and then cleared, so it cannot be counted twice: 500
    // carried and 120 on the page print as 620 here, and as 620 again in the next page's
    // "RIPORTI".
    carried_ += page_;
    page_ = {};
    rowFont();
    canvas_.textRight(g_.at(cols_.carriedAt), g_.Y, QStringLiteral("TOTALI DA RIPORTARE "));
    totalsCells(carried_);
    if (guarantees()) {
        canvas_.textRight(g_.at(175), g_.Y, QStringLiteral("CAUZIONE RESTANTE DA RIPORTARE"));
        canvas_.textRight(g_.at(192.8), g_.Y, Money(guarantee_));
    }
}

// Shows the sum for the slot that holds currentDay_, so that day must be set and its rows printed
// first. The amount covers the year's records up to there, not just this page.
void PackagedPrinter::monthlyLine(bool centred)
{
    g_.Y += 1.5 * g_.LH;
    const int slot = MonthlySlot(currentDay_);
    const QString text = QStringLiteral("Accisa assolta del periodo: ") + MonthlySlotName(slot) + QStringLiteral(" ")
                         + QString::number(store::YearText(currentDay_).toInt()) + QStringLiteral(", al ")
                         + store::FormatItalianDate(currentDay_) + QStringLiteral(": ") + Money(monthly_[slot]);
    rowFont();
    if (centred)
        canvas_.textCentre(g_.C, g_.Y, text);
    else
        canvas_.textLeft(g_.LEFT, g_.Y, text);
}

// Called once per page, after its rows and totals, because the frame needs the final lastRule_. It
// does not turn the page.
void PackagedPrinter::finishPage(bool perDay)
{
    // A pre-stamped sheet gets just the protocol line; in the other mode the full heading is
    // printed with the rows.
    if (job_.mode == PrintMode::PreStamped)
        DrawProtocolLine(canvas_, g_, job_);
    else
        DrawSheetHeading(canvas_, g_, job_, company_, titles_);
    const FrameTop frame = FrameTopOf(canvas_, g_, width_, false);
    if (perDay) {
        canvas_.setFont(kTimes, 10);
        canvas_.setBold(true);
        canvas_.textCentre(g_.C, frame.dateLine, QStringLiteral("DATA: ") + store::FormatItalianDate(currentDay_));
    }
    // Three boxes are drawn in both ways of printing. By day the totals are written 1.2, 2.5 and
    // 3.8 lines below the last rule, each just above its box line at 1.3, 2.6 and 3.9; by period
    // the first box is filled.
    DrawColumnFrame(canvas_, g_, cols_, guarantees(), frame.top, lastRule_, {1.3, 2.6, 3.9});
}

void PackagedPrinter::perPeriod()
{
    startPage();
    bool started = false;
    for (const store::MovementRecord& r : records_) {
        // Day numbers are doubles, so 0.1 of slack keeps a record of the first or last day that is
        // slightly off a whole number.
        if (r.DATMOV < job_.from - 0.1 || r.DATMOV > job_.to + 0.1)
            continue;
        // The carried totals wait for the first record in the period, so that an empty period
        // prints no lines at all.
        if (!started) {
            started = true;
            riporti();
        }
        currentDay_ = std::round(r.DATMOV);
        // Tested before a row and not after it, so a new page is opened only when there is a
        // record to put on it.
        if (g_.pastBreak()) {
            carriedForward();
            finishPage(false);
            canvas_.newPage();
            startPage();
            riporti();
        }
        row(r, page_, nullptr);
    }
    if (!started)
        return;
    // Closes the last page in the same order as the others, with the excise line in between: the
    // totals must be written while Y still stands on the last rule.
    carriedForward();
    monthlyLine(!guarantees());
    finishPage(false);
}

// Prints each day with records on pages of its own and closes it with three totals lines. Days
// come out in calendar order whatever the order of the file, because the map sorts them; days
// without records are skipped.
void PackagedPrinter::perDay()
{
    startPage();
    bool first = true;
    const double firstDay = std::round(job_.from);
    const double last = std::round(job_.to);
    // The period's records by day, in stored order: the year is read through once, not once a day.
    std::map<double, std::vector<const store::MovementRecord*>> byDay;
    for (const store::MovementRecord& r : records_) {
        const double day = std::round(r.DATMOV);
        if (day >= firstDay && day <= last)
            byDay[day].push_back(&r);
    }
    for (const auto& [day, dayRecords] : byDay) {
        Totals dayTotals;
        double dayGuarantee = 0;
        bool any = false;
        currentDay_ = day;
        for (const store::MovementRecord* record : dayRecords) {
            const store::MovementRecord& r = *record;
            // The page is turned when the next day's first row is about to be printed, so no blank
            // page is left before the first day or after the last.
            if (!any && !first) {
                canvas_.newPage();
                startPage();
            }
            any = true;
            first = false;
            // A day too long for one page goes on without totals: dayTotals and dayGuarantee keep
            // adding up, and the lines come after its last row.
            if (g_.pastBreak()) {
                finishPage(true);
                canvas_.newPage();
                startPage();
            }
            row(r, dayTotals, &dayGuarantee);
        }
        if (!any)
            continue;
        const double captionAt = g_.at(cols_.dayTotalsAt);
        rowFont();
        g_.Y += 1.2 * g_.LH;
        canvas_.textRight(captionAt, g_.Y, QStringLiteral("TOTALI DEL GIORNO"));
        totalsCells(dayTotals);
        if (guarantees()) {
            canvas_.textRight(g_.at(175), g_.Y, QStringLiteral("Nuove cauzioni, impegni e svincoli del giorno"));
            // Turned round to match the column above, where commitments are positive and new
            // deposits negative.
            canvas_.textRight(g_.at(185), g_.Y, Money(-dayGuarantee));
        }
        g_.Y += 1.3 * g_.LH;
        canvas_.textRight(captionAt, g_.Y, QStringLiteral("TOTALI AL GIORNO PRECEDENTE"));
        // Must be printed before the day is added to carried_ and guarantee_ below; afterwards the
        // same two variables hold the balance at the end of the day.
        totalsCells(carried_);
        if (guarantees()) {
            canvas_.textRight(g_.at(183), g_.Y, QStringLiteral("Cauzione restante al giorno precedente"));
            canvas_.textRight(g_.at(193), g_.Y, Money(guarantee_));
        }
        carried_ += dayTotals;
        guarantee_ += dayGuarantee;
        g_.Y += 1.3 * g_.LH;
        const QString date = store::FormatItalianDate(day);
        canvas_.textRight(captionAt, g_.Y, QStringLiteral("TOTALI AL ") + date);
        totalsCells(carried_);
        if (guarantees()) {
            canvas_.textRight(g_.at(183), g_.Y, QStringLiteral("Cauzione restante al ") + date);
            canvas_.textRight(g_.at(193), g_.Y, Money(guarantee_));
        }
        monthlyLine(true);
        finishPage(true);
        // A test print stops after one complete day, which may still take several pages.
        if (testPage_)
            break;
    }
}

// With `create` the year's file is made when missing, as for the year being printed. Without it a
// missing year counts as empty and leaves no file behind, as needed when earlier years are looked
// through.
std::vector<store::MovementRecord> ReadYear(const store::Context& ctx, const QString& year, bool create)
{
    const store::MovementFile file(store::RegisterPath(ctx.RegistersFolder, year, u"CND"));
    if (create)
        file.createIfMissing();
    else if (!file.exists())
        return {};
    std::vector<store::MovementRecord> records = file.readAll();
    // Done here once, so that the carry-over and the printed rows work on the same trimmed fields.
    for (store::MovementRecord& r : records)
        store::TrimMovement(r);
    return records;
}

RegisterLayout PackagedLayout(const store::UserRecord& company, PackagedWidth width, const PackagedTitles& titles)
{
    RegisterLayout layout;
    layout.style = Columns(width).style;
    layout.firstTitle = titles.firstTitle;
    layout.coverTitle = titles.coverTitle;
    // The company is captured by reference and must live as long as the layout is in use; width
    // and titles are copied, so the arguments may go away earlier.
    layout.sheetHeading = [&company, width, titles](ReportCanvas& canvas, RegisterJob& job) {
        const PageGeometry base = SetUpPage(canvas, Columns(width).style);
        DrawSheetHeading(canvas, base, job, company, titles);
    };
    layout.emptyGrid = [width](ReportCanvas& canvas) { DrawEmptyGrid(canvas, width); };
    return layout;
}

} // namespace

RegisterKind PackagedRegisterKind()
{
    return {QStringLiteral("PROT.CND"), QStringLiteral("CND"), 2000, 2100, true};
}

PackagedKind KindOf(const store::MovementRecord& r)
{
    // Only the first character counts. An empty type becomes a space, which no entry in kKinds
    // has, and so prints as a space.
    const QByteArray stored = r.TIPMOV.toQString().toLatin1();
    const char letter = stored.isEmpty() ? ' ' : stored.at(0);
    // Rows that move no stock (waste, guarantees, unknown letters) print and add as stored.
    const int sign = store::PackagedStockSign(r);
    // A sign of 0 is returned as +1 to leave the printed amounts unchanged; that the row moves no
    // stock is kept in the separate flag, which the carry-over checks.
    for (const PrintedKind& kind : kKinds)
        if (kind.stored == letter)
            return {letter, kind.letter, kind.prefix, sign != 0 ? sign : +1, sign != 0, kind.waste, kind.guarantee};
    return {letter, letter, "", sign != 0 ? sign : +1, sign != 0, false, false};
}

// The numbers start at 0 with "Bottiglie". A type outside 0 to 5 prints as its number, so a 7
// shows as "7".
QString ContainerName(int type)
{
    static const char* const names[] = {"Bottiglie", "Lattine", "Fusto", "Botte", "Tank", "Altro"};
    if (type >= 0 && type < 6)
        return Text(names[type]);
    return QString::number(type);
}

// January is 0 and November 10; December is split, with the 1st to the 15th in 11 and the 16th
// onwards in 12. Callers use the result directly as an array index, so the day must be a real
// date.
int MonthlySlot(double day)
{
    const QDate date = store::DateFromDayNumber(std::round(day));
    if (date.month() == 12)
        return date.day() >= 16 ? 12 : 11;
    return date.month() - 1;
}

// The order must match MonthlySlot(), and the slot must lie between 0 and 12.
QString MonthlySlotName(int slot)
{
    static const char* const names[] = {"Gennaio", "Febbraio", "Marzo",    "Aprile",    "Maggio",
                                        "Giugno",  "Luglio",   "Agosto",   "Settembre", "Ottobre",
                                        "Novembre", "1^quindicina di dicembre", "2^quindicina di dicembre"};
    return Text(names[slot]);
}

// Beyond the titles, this decides on the plain register whether stock from earlier years is
// carried over.
bool SuspendedRegime(const store::UserRecord& company)
{
    return company.TIPOIN == "S";
}

PackagedTitles PackagedRegisterTitles(bool suspended)
{
    if (suspended)
        return {QStringLiteral("Registro della birra condizionata in accisa sospesa"),
                QStringLiteral("MICROBIRRIFICIO CON GIACENZA ISA (art.35, comma 3 bis, del Testo Unico delle Accise)"),
                QStringLiteral("COPERTINA REGISTRO DI CARICO E SCARICO DELLA BIRRA CONDIZIONATA"),
                QStringLiteral("REGISTRO DI CARICO E SCARICO DELLA BIRRA CONDIZIONATA")};
    return {QStringLiteral("Registro della birra condizionata in accisa assolta"),
            QStringLiteral("MICROBIRRIFICIO SENZA GIACENZA ISA (art.35, comma 3 bis, del Testo Unico delle Accise)"),
            QStringLiteral("COPERTINA REGISTRO DELLA BIRRA CONDIZIONATA"),
            QStringLiteral("REGISTRO DELLA BIRRA CONDIZIONATA")};
}

// Gathers the state just before `from`. Stock and guarantee come from the earlier years and the
// printed year; waste, excise, the monthly sums and the line count come from the printed year
// alone and so start at zero each January.
PackagedCarryOver ComputePackagedCarryOver(const std::vector<PackagedYear>& earlier,
                                           const std::vector<store::MovementRecord>& year, double from,
                                           std::optional<double> cutoff, bool withGuarantees)
{
    PackagedCarryOver carry;
    // Without a cut-off this is false for every day. The cut-off day itself counts as before: with
    // a cut-off of 100, day 100 is left out and 101 is kept.
    const auto beforeCutoff = [&](double day) { return cutoff && day <= *cutoff + 0.1; };
    const auto guarantee = [&](const store::MovementRecord& r) {
        if (!withGuarantees)
            return;
        const double amount = Rounded(r.DATPRE);
        if (r.TIPMOV == "G")
            carry.guarantee += amount;
        else if (r.TIPMOV == "E" || r.TIPMOV == "e")
            carry.guarantee -= amount;
    };
    const auto stock = [&](const store::MovementRecord& r, const PackagedKind& kind) {
        // Rows that move no stock have sign +1 from KindOf(), so without this check they would be
        // carried as loads.
        if (!kind.stock)
            return;
        carry.litres += kind.sign * Rounded(r.RESPRE);
        carry.hectoDegrees += kind.sign * Rounded(r.LITRII);
    };
    for (const PackagedYear& y : earlier)
        for (const store::MovementRecord& r : y.records) {
            // Stands outside the cut-off test on purpose of the rule kept here: in earlier years
            // the cut-off removes stock, while guarantees count whatever their date.
            guarantee(r);
            if (!beforeCutoff(r.DATMOV))
                stock(r, KindOf(r));
        }
    for (const store::MovementRecord& r : year) {
        const double day = std::round(r.DATMOV);
        // The cut-off leaves out earlier years kept in registers before this one. The plain
        // register sums the printed year's own records whatever their date, so that a print from
        // March agrees with the January print of the same file; the register with guarantee
        // columns leaves out the year's records up to the cut-off as well.
        if ((withGuarantees && beforeCutoff(day)) || day >= std::round(from))
            continue;
        const PackagedKind kind = KindOf(r);
        stock(r, kind);
        guarantee(r);
        if (kind.waste)
            carry.waste += Rounded(r.ELITRI);
        // Counts each record that row() would have numbered, including waste and guarantee rows,
        // so that numbering continues without a gap.
        ++carry.lines;
        const double excise = Rounded(r.KIWATT);
        if (excise != 0) {
            carry.excise += excise;
            carry.monthly[MonthlySlot(day)] += excise;
        }
    }
    return carry;
}

// The job is taken by value, so the caller's copy stays as it was. Stamping comes first, and the
// register files are read only if rows are to be printed.
void PrintPackagedRegister(ReportCanvas& canvas, store::Context& ctx, RegisterJob job, int actionMode,
                           PackagedWidth width)
{
    const store::UserRecord& company = ctx.CompanyData;
    const bool withGuarantees = width == PackagedWidth::WithGuarantees;
    // The wide form is always treated as suspended, whatever the company's own regime, both for
    // the titles and for the carry-over.
    const bool suspended = withGuarantees || SuspendedRegime(company);
    const PackagedTitles titles = PackagedRegisterTitles(suspended);
    const RegisterRows rows = PrintStampingPart(canvas, ctx, PackagedLayout(company, width, titles),
                                                PackagedRegisterKind(), job, company);
    if (rows == RegisterRows::None)
        return;

    const int year = job.yearText.toInt();
    std::vector<PackagedYear> earlier;
    // Without suspension the stock starts from nothing each year. Text that is no number gives
    // year 0, and the loop then reads no earlier year.
    if (suspended)
        for (int y = kFirstPackagedCarryYear; y < year; ++y)
            earlier.push_back({y, ReadYear(ctx, QString::number(y), false)});
    const std::vector<store::MovementRecord> records = ReadYear(ctx, job.yearText, true);
    const PackagedCarryOver carry =
        ComputePackagedCarryOver(earlier, records, job.from, ctx.Installation.CarryOverCutoff, withGuarantees);

    // The printer refers to job, titles and records in this function, so it must not be kept
    // beyond it.
    PackagedPrinter printer(canvas, company, job, width, titles, records, carry, rows == RegisterRows::TestPage);
    // Every action mode other than kPackagedPerDay prints by period.
    if (actionMode == kPackagedPerDay)
        printer.perDay();
    else
        printer.perPeriod();
}

} // namespace prints
