/*
 * Prints the packaged beer register from small made-up stores and checks where each text lands and
 * what it says. A typical test writes movements into a TestContext, generates a ReportDocument
 * through Print, finds a row or caption by its text and reads the cells beside it with OnLine or
 * Totals. The store and the context settings (regime, cut-off, action mode) must be in place
 * before the register is generated. Cell positions are counted in units u from a left edge that
 * depends on PackagedWidth, so the width given to Print must also go to the helpers that read the
 * page. The tests of letter clearances use the real fonts instead, and the last ones cover the PDF
 * and the two screens.
 */
#include "prints/FontMeasurer.h"
#include "prints/PackagedRegister.h"
#include "prints/PdfTools.h"
#include "prints/RegisterJobs.h"
#include "prints/RegisterMeasurer.h"
#include "support/Fixtures.h"
#include "support/TestContext.h"

#include "store/Dates.h"
#include "store/Records.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>

#include <cmath>

using namespace prints;
using testing_support::day;
using testing_support::movement;
using testing_support::RegisterJobFor;
using testing_support::TestContext;
using testing_support::writeRegister;

namespace {

// A packaged movement: `litres` of beer at 10 °P (hectolitre-degrees a tenth of the litres).
store::MovementRecord packaged(int number, const char* date, const char* type, double litres,
                               const std::function<void(store::MovementRecord&)>& more = {})
{
    // Number 2 gives lot L2 and document D2, so a test can recognise the record in the print.
    // ELITRI and KIWATT are not set here: waste and excise come from waste() and withExcise().
    return movement(number, date, type, [&](store::MovementRecord& m) {
        m.LMOSTO = "L" + std::to_string(number);
        m.NUMDOC = "D" + std::to_string(number);
        m.TBIRRA = "BIONDA";
        m.GRAREA = 10;
        m.INIZIO = 0;
        m.LITPRE = 0.33;
        m.FINALE = 100;
        m.RESPRE = litres;
        // 500 litres give 50, which is why expected totals come in pairs such as 500|50.
        m.LITRII = litres / 10;
        // Runs last, so that a caller can override any default above, even the litres: waste() and
        // guarantee() pass 0 litres and then set their own fields.
        if (more)
            more(m);
    });
}

// A waste movement, type "Z". Its quantity goes in ELITRI while RESPRE and LITRII stay 0, so it
// can reach the waste total without touching the litres.
store::MovementRecord waste(int number, const char* date, double litres)
{
    return packaged(number, date, "Z", 0, [&](store::MovementRecord& m) { m.ELITRI = litres; });
}

// Adds a rate and an excise amount to a record. It takes the record by value and returns the
// changed copy, so calls can wrap packaged() or waste() inside an initializer list.
store::MovementRecord withExcise(store::MovementRecord m, double excise)
{
    // The rate is the same for every record made here. The excise isn't worked out from it: each
    // test gives the amount it wants to see summed.
    m.GRAPRE = 2.99;
    m.KIWATT = excise;
    return m;
}

// A guarantee movement: a deposit "G", an e-AD "E" (with its suspended excise) or a receipt note "e".
store::MovementRecord guarantee(int number, const char* date, const char* type, double amount, double suspended = 0)
{
    return packaged(number, date, type, 0, [&](store::MovementRecord& m) {
        m.DATPRE = amount;
        m.FlowDate = suspended;
        m.ANNOTA = "de00012345678";
        // Only "E" moves beer, 1000 litres and 100 hectolitre-degrees. Deposits and receipt notes
        // keep 0 litres, so they change the guarantee balance and not the stock. The std::string
        // makes this a comparison of characters, not of pointers.
        if (std::string(type) == "E") {
            m.RESPRE = 1000;
            m.LITRII = 100;
        }
    });
}

// Generates the register from what the context's store holds at the time of the call, so
// writeRegister and any change to the context must come first. actionMode chooses between a layout
// by day and one by period.
ReportDocument Print(TestContext& t, const RegisterJob& job, int actionMode,
                     PackagedWidth width = PackagedWidth::Plain)
{
    return testing_support::GenerateRegister(
        [&](ReportCanvas& canvas) { PrintPackagedRegister(canvas, t.ctx, job, actionMode, width); });
}

// The width of one u in inches, the step in which column positions are given. It must match the
// measurer that GenerateRegister lays out with, or the lookups by position find nothing.
double Unit(PackagedWidth width)
{
    // 0.0703125 in for the plain register and 0.046875 in for the one with guarantee columns. Both
    // are exact in binary, which lets positions be compared within 1e-9.
    return width == PackagedWidth::Plain ? 9.0 / 128 : 6.0 / 128;
}

// The height of one register line in inches: 0.140625 plain, 0.09375 with guarantee columns, twice
// Unit() in both cases.
double LineHeight(PackagedWidth width)
{
    return width == PackagedWidth::Plain ? 9.0 / 64 : 6.0 / 64;
}

// LEFT + n u of a register of that width on A4 landscape.
double X(const ReportDocument& d, PackagedWidth width, double n)
{
    // LEFT lies 65 u (about 4.57 in) left of the page's middle in the plain register and 103 u
    // (about 4.83 in) in the other. In the plain one n = 65 therefore falls exactly on the middle.
    const double a = width == PackagedWidth::Plain ? 65 : 103;
    return d.job.format.width() / 2 + (n - a) * Unit(width);
}

// The text printed at LEFT + n u on the line of `anchor` ("" when none).
QString OnLine(const ReportDocument& d, const ReportPage& page, const DrawOp* anchor, double n,
               PackagedWidth width = PackagedWidth::Plain)
{
    // A missing row must not look like an empty cell: many tests expect "" here, and would pass on
    // a row that was never printed if this returned "" too.
    if (!anchor)
        return QStringLiteral("<no line>");
    // A text belongs to the cell when both its baseline and its anchor agree within 1e-9 in. The
    // anchor is the point the text was placed at, so n must be the column's own anchor, not the
    // left edge of the letters.
    for (const DrawOp* op : page.texts())
        if (std::abs(op->y - anchor->y) < 1e-9 && std::abs(op->x - X(d, width, n)) < 1e-9)
            return op->text;
    // A null QString compares equal to an empty one, so callers can expect either QString() or "".
    return QString();
}

// litres|hectolitre-degrees|waste|excise printed on the line of `caption`.
QString Totals(const ReportDocument& d, const ReportPage& page, const QString& caption,
               PackagedWidth width = PackagedWidth::Plain)
{
    // The caption fixes the line, and the four amounts are then read from that line. A missing
    // caption gives "<no ...>", which shows up plainly in a failed comparison.
    const DrawOp* label = page.findText(caption);
    if (!label)
        return QStringLiteral("<no %1>").arg(caption);
    const bool plain = width == PackagedWidth::Plain;
    // The litres and waste columns are anchored differently in the two widths, while 109.5 and
    // 129.5 serve both. A result reads like "330|33|8|1,50"; a cell with nothing printed leaves
    // nothing between its bars.
    return QStringList{OnLine(d, page, label, plain ? 101.5 : 99.5, width), OnLine(d, page, label, 109.5, width),
                       OnLine(d, page, label, plain ? 115.5 : 117.5, width), OnLine(d, page, label, 129.5, width)}
        .join(u'|');
}

// The texts of the rows' line numbers, in order.
QStringList LineNumbers(const ReportDocument& d, const ReportPage& page, PackagedWidth width = PackagedWidth::Plain)
{
    // Line numbers are recognised by their anchor at 2 u alone. The check on Kind::Text leaves out
    // turned texts, since the title of this same column is one. Callers use value(0), which gives
    // an empty string if the page has no rows.
    QStringList numbers;
    for (const DrawOp* op : page.texts())
        if (op->kind == DrawOp::Kind::Text && std::abs(op->x - X(d, width, 2)) < 1e-9)
            numbers << op->text;
    return numbers;
}

// For captions and titles with letters outside ASCII, such as "N° Progr.": the literal is decoded
// as UTF-8. The result is null when the text isn't on the page, and OnLine accepts that.
const DrawOp* Find(const ReportPage& page, const char* text)
{
    return page.findText(QString::fromUtf8(text));
}

} // namespace

// ---- One row of each kind ----------------------------------------------------------------------

struct PackagedKindCase {
    // The type stored in the movement. Several types share one printed letter: "K" and "R" print
    // as "C", while "E" and "I" print as "S".
    const char* type;
    const char* letter;
    // The beer's name as printed, with a word in front for transfers, returns and waste, as in
    // "reso BIONDA".
    const char* beer;
    const char* litres;
    const char* hecto;
    // Empty except for type "Z", whose litres go here and not in the litres column.
    const char* wasteCell;
    const char* totals; // of "TOTALI DA RIPORTARE "
};

// GoogleTest finds this by its name and argument types and uses it to show the parameter, so a
// failure names the movement type instead of dumping the struct's bytes.
void PrintTo(const PackagedKindCase& c, std::ostream* os) { *os << c.type; }

class PackagedKindTest : public testing::TestWithParam<PackagedKindCase> {};

TEST_P(PackagedKindTest, TheRowShowsTheKindAndFeedsItsTotals)
{
    const PackagedKindCase c = GetParam();
    TestContext t;
    // Waste needs its own builder because its 40 litres are kept in another field. The other types
    // share 500 litres, so the differences between the expected rows come from the type alone.
    const store::MovementRecord r =
        std::string(c.type) == "Z" ? waste(1, "05/03/2024", 40) : packaged(1, "05/03/2024", c.type, 500);
    writeRegister(t.ctx, "2024", "CND", {r});
    const ReportDocument d = Print(t, RegisterJobFor("01/03/2024", "31/03/2024"), kPackagedPerPeriod);
    // An ASSERT, because the next line indexes the first page.
    ASSERT_EQ(d.pages.size(), 1u);
    const ReportPage& page = d.pages[0];
    const DrawOp* row = page.findText(QStringLiteral("05/03/2024"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(OnLine(d, page, row, 15), QString::fromUtf8(c.letter));
    EXPECT_EQ(OnLine(d, page, row, 55.5), QString::fromUtf8(c.beer));
    EXPECT_EQ(OnLine(d, page, row, 101.5), QString::fromUtf8(c.litres));
    EXPECT_EQ(OnLine(d, page, row, 109.5), QString::fromUtf8(c.hecto));
    EXPECT_EQ(OnLine(d, page, row, 115.5), QString::fromUtf8(c.wasteCell));
    // The file holds one movement and nothing comes before the period, so the totals carried
    // forward are that row's own contribution: a "S" of 500 litres must give -500|-50|0|0,00.
    EXPECT_EQ(Totals(d, page, QStringLiteral("TOTALI DA RIPORTARE ")), QString::fromUtf8(c.totals));
}

// Loads "C", "K", "R" and "G" add to the litres and unloads "S", "E" and "I" subtract from them.
// "Z" changes neither litres nor hectolitre-degrees: its 40 litres appear in the waste total
// alone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PackagedKindTest,
    testing::Values(PackagedKindCase{"C", "C", "BIONDA", "500", "50", "", "500|50|0|0,00"},
                    PackagedKindCase{"K", "C", "travaso BIONDA", "500", "50", "", "500|50|0|0,00"},
                    PackagedKindCase{"R", "C", "reso BIONDA", "500", "50", "", "500|50|0|0,00"},
                    PackagedKindCase{"S", "S", "BIONDA", "-500", "-50", "", "-500|-50|0|0,00"},
                    PackagedKindCase{"E", "S", "BIONDA", "-500", "-50", "", "-500|-50|0|0,00"},
                    PackagedKindCase{"I", "S", "travaso BIONDA", "-500", "-50", "", "-500|-50|0|0,00"},
                    PackagedKindCase{"Z", "Z", "scarto BIONDA", "", "", "40", "0|0|40|0,00"},
                    PackagedKindCase{"G", "G", "BIONDA", "500", "50", "", "500|50|0|0,00"}));

TEST(PackagedRows, AWasteRowIsBulkAndUnknownContainersPrintTheirNumber)
{
    // The waste record has the defaults of packaged(), container 0 and a capacity of 0.33 among
    // them, yet must print "--" and "sfuso". Of the container codes, 2 has a name, "Fusto", and 9
    // has none, so the number itself is printed.
    TestContext t;
    writeRegister(t.ctx, "2024", "CND",
                  {waste(1, "05/03/2024", 40),
                   packaged(2, "06/03/2024", "C", 20, [](store::MovementRecord& m) { m.INIZIO = 2; }),
                   packaged(3, "07/03/2024", "C", 20, [](store::MovementRecord& m) { m.INIZIO = 9; })});
    const ReportDocument d = Print(t, RegisterJobFor("01/03/2024", "31/03/2024"), kPackagedPerPeriod);
    const ReportPage& page = d.pages[0];
    const DrawOp* wasteRow = page.findText(QStringLiteral("05/03/2024"));
    EXPECT_EQ(OnLine(d, page, wasteRow, 71.5), QStringLiteral("--"));
    EXPECT_EQ(OnLine(d, page, wasteRow, 78), QStringLiteral("sfuso"));
    EXPECT_EQ(OnLine(d, page, wasteRow, 85), QStringLiteral("sfuso"));
    EXPECT_EQ(OnLine(d, page, page.findText(QStringLiteral("06/03/2024")), 78), QStringLiteral("Fusto"));
    EXPECT_EQ(OnLine(d, page, page.findText(QStringLiteral("07/03/2024")), 78), QStringLiteral("9"));
}

TEST(PackagedRows, EveryContainerNameStaysClearOfItsColumnsRulesOnTheRealFonts)
{
    // Column 74-82 u of the plain register, 73-80 u of the one with guarantee columns; the rules
    // are drawn a hundredth of an inch wide on the boundaries.
    const double rule = 0.01;
    TestContext t;
    // The waste row supplies "sfuso" and the six codes 0 to 5 supply the other names, which makes
    // seven. The waste has a date of its own, so that its row can be found by that text.
    std::vector<store::MovementRecord> rows{waste(1, "04/03/2024", 40)};
    for (int type = 0; type < 6; ++type)
        rows.push_back(packaged(type + 2, "05/03/2024", "C", 20, [type](store::MovementRecord& m) { m.INIZIO = type; }));
    writeRegister(t.ctx, "2024", "CND", rows);
    const RegisterJob job = RegisterJobFor("01/03/2024", "31/03/2024", PrintMode::Blank);
    for (const PackagedWidth width : {PackagedWidth::Plain, PackagedWidth::WithGuarantees}) {
        const bool plain = width == PackagedWidth::Plain;
        SCOPED_TRACE(plain ? "plain" : "with guarantees");
        ReportJob report;
        // Set here because this test builds its own job for the real fonts instead of going
        // through Print. The register is laid out on landscape paper.
        report.format.orientation = Orientation::Landscape;
        const ReportDocument d = GenerateDocument(report, StandardMeasurer(), [&](ReportCanvas& c) {
            PrintPackagedRegister(c, t.ctx, job, kPackagedPerPeriod, width);
        });
        const ReportPage& page = d.pages.at(0);
        // u and LEFT from the line numbers' column, centred at 2 u, and the date's, at 8.5 u.
        const DrawOp* first = page.findText(QStringLiteral("1"));
        const DrawOp* date = page.findText(QStringLiteral("04/03/2024"));
        // The two anchors are 8.5 - 2 = 6.5 u apart, which gives the unit under the real fonts
        // without asking the measurer. Stopping here avoids reading through a null pointer if
        // either text is missing.
        ASSERT_TRUE(first && date);
        const double u = (date->x - first->x) / 6.5;
        const double left = first->x - 2 * u;
        const double from = left + (plain ? 74 : 73) * u, to = left + (plain ? 82 : 80) * u;
        int seen = 0;
        for (const char* name : {"sfuso", "Bottiglie", "Lattine", "Fusto", "Botte", "Tank", "Altro"}) {
            SCOPED_TRACE(name);
            for (const DrawOp* op : page.texts()) {
                // The position matters as well as the name: a waste row prints "sfuso" a second
                // time in the column at 85 u, beyond the right edge of this one.
                if (op->text != QString::fromLatin1(name) || op->x < from || op->x > to)
                    continue;
                ++seen;
                EXPECT_GE(op->left() - from, rule);
                EXPECT_GE(to - op->right(), rule);
            }
        }
        // Without this count a name that was never printed, or was placed outside the column,
        // would pass unnoticed, because the checks above run only for texts that were found.
        EXPECT_EQ(seen, 7);
    }
}

// ---- Turned column titles -------------------------------------------------------------------

namespace {

// Where the letters of a text turned to read upwards really lie on the page, in inches, from the
// font's own outlines (not from the line height the report lays them out by).
QRectF TurnedInk(const DrawOp& op)
{
    // The image is never drawn on. It only gives QFontMetricsF a device with the measurer's
    // resolution, so that the font is measured at the same dots per inch as the report.
    QImage device(1, 1, QImage::Format_ARGB32);
    // QImage takes its resolution in whole dots per metre, hence the division by 0.0254 m per inch
    // and the rounding.
    const int dotsPerMeter = static_cast<int>(std::lround(FontMeasurer::kDotsPerInch / 0.0254));
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    // The rectangle is in device dots relative to the start of the baseline, with y growing
    // downwards, so top is negative for letters above it. Ink 2 in long and 0.1 in high, placed at
    // x = 1 and y = 5, ends up between x 0.9 and 1 and between y 3 and 5.
    const QRectF ink = QFontMetricsF(ReportFont(op.font), &device).tightBoundingRect(op.text);
    const double inch = FontMeasurer::kDotsPerInch;
    // A quarter turn anticlockwise: along the baseline is up the page, the letters' tops point left.
    return QRectF(QPointF(op.x + ink.top() / inch, op.y - ink.right() / inch),
                  QPointF(op.x + ink.bottom() / inch, op.y - ink.left() / inch));
}

// The nearest rule on each side of `at` among the rules that cross `across`; `vertical` picks
// the column rules (constant x) or the band rules (constant y).
std::pair<double, double> RulesAround(const ReportPage& page, bool vertical, double at, double across)
{
    // With no rule on one side the far value is returned, which then fails the caller's comparison
    // with the expected boundary.
    double before = -1e9, after = 1e9;
    for (const DrawOp& op : page.ops) {
        if (op.kind != DrawOp::Kind::Line)
            continue;
        // pos is the coordinate that stays constant along a rule of the wanted direction, and from
        // and to are its extent in the other one. Swapping the roles here lets one loop serve both
        // column and band rules.
        const double pos = vertical ? op.x : op.y, pos2 = vertical ? op.x2 : op.y2;
        const double from = vertical ? op.y : op.x, to = vertical ? op.y2 : op.x2;
        // Skips rules of the other direction and those that don't reach `across`. This matters for
        // partial rules: a column line that begins lower down must not count as a boundary for a
        // title above it. A rule may run either way, hence min and max.
        if (std::abs(pos - pos2) > 1e-9 || across < std::min(from, to) || across > std::max(from, to))
            continue;
        // A rule exactly at the given position counts as the one before it.
        if (pos <= at)
            before = std::max(before, pos);
        else
            after = std::min(after, pos);
    }
    return {before, after};
}

// One turned title and the cell it must lie in. The bounds are multiples of u and of the line
// height, so the same table holds whatever the real fonts measure.
struct TurnedTitleCase {
    const char* text;
    double columnFrom, columnTo; // in u
    double bandFrom, bandTo;     // below the frame's top rule, in LH
};

} // namespace

TEST(PackagedTitles, EveryTurnedTitleLiesInsideItsColumnAndBandApartFromTheOthersOnTheRealFonts)
{
    // Rules are drawn a hundredth of an inch wide on the boundaries: the letters keep that much
    // clear of them and of each other.
    const double clear = 0.01;
    // Each layout lists its turned titles completely, since the test ends by comparing their
    // number with what the page contains. The narrower register has shorter wordings and one title
    // more, "Stato", which starts 2.8 lines down.
    struct Layout {
        PackagedWidth width;
        std::vector<TurnedTitleCase> titles;
    };
    const std::vector<Layout> layouts{
        {PackagedWidth::Plain,
         {{"N° Progressivo", 0, 4, 0, 4.6},
          {"C = Carico", 13, 17, 0, 4.6},
          {"S = Scarico", 13, 17, 0, 4.6},
          {"Z = Scarto finale", 13, 17, 0, 4.6}}},
        {PackagedWidth::WithGuarantees,
         {{"N° Progr.", 0, 4, 0, 4.6},
          {"C = Carico", 13, 17, 0, 4.6},
          {"S = Scarico", 13, 17, 0, 4.6},
          {"Z=Scarto fin.", 13, 17, 0, 4.6},
          {"Stato", 131, 134, 2.8, 4.6}}},
    };
    TestContext t;
    writeRegister(t.ctx, "2024", "CND", {packaged(1, "05/03/2024", "C", 10)});
    for (const Layout& layout : layouts) {
        const bool plain = layout.width == PackagedWidth::Plain;
        for (const bool manual : {false, true}) {
            SCOPED_TRACE(std::string(plain ? "plain" : "with guarantees") + (manual ? ", hand-written grid" : ""));
            RegisterJob job = RegisterJobFor("01/03/2024", "31/03/2024", manual ? PrintMode::Headings : PrintMode::Blank);
            // The hand-written grid is tried besides the ordinary page, because both print these
            // titles and must keep them inside the same cells.
            job.manual = manual;
            ReportJob report;
            report.format.orientation = Orientation::Landscape;
            const ReportDocument d = GenerateDocument(report, StandardMeasurer(), [&](ReportCanvas& c) {
                PrintPackagedRegister(c, t.ctx, job, kPackagedPerPeriod, layout.width);
            });
            // In the headings mode the cover comes first, so the grid is on the second page.
            const ReportPage& page = d.pages.at(manual ? 1 : 0);
            // The register's base font: 9 pt plain, 6 pt with guarantee columns. The width of "E"
            // and the line height in it give the u and LH of the table above, this time from real
            // font figures.
            const FontSpec base{.family = kTimes, .size = plain ? 9.0 : 6.0};
            const double u = StandardMeasurer().width(base, QStringLiteral("E"));
            const double LH = StandardMeasurer().lineHeight(base);
            const double left = d.job.format.width() / 2 - (plain ? 65 : 103) * u;
            // The frame's top rule: where the rule at LEFT + 13 u starts.
            double top = 1e9;
            // The rule at 13 u is the left edge of the column with the "C", "S" and "Z" titles.
            // The topmost end among its segments is taken, since a rule may be drawn in pieces and
            // in either direction.
            for (const DrawOp& op : page.ops)
                if (op.kind == DrawOp::Kind::Line && std::abs(op.x - (left + 13 * u)) < 1e-9 &&
                    std::abs(op.x2 - op.x) < 1e-9)
                    top = std::min({top, op.y, op.y2});
            std::vector<QRectF> inks;
            for (const TurnedTitleCase& c : layout.titles) {
                SCOPED_TRACE(c.text);
                const DrawOp* op = Find(page, c.text);
                ASSERT_NE(op, nullptr);
                ASSERT_EQ(op->kind, DrawOp::Kind::TurnedText);
                const QRectF ink = TurnedInk(*op);
                // The rules are looked up around the centre of the ink and not around the expected
                // column. A title that strayed into the next cell therefore fails on the
                // boundaries, even if it is well clear of the rules there.
                const auto [columnFrom, columnTo] = RulesAround(page, true, ink.center().x(), ink.center().y());
                const auto [bandFrom, bandTo] = RulesAround(page, false, ink.center().y(), ink.center().x());
                EXPECT_NEAR(columnFrom, left + c.columnFrom * u, 1e-9);
                EXPECT_NEAR(columnTo, left + c.columnTo * u, 1e-9);
                EXPECT_NEAR(bandFrom, top + c.bandFrom * LH, 1e-9);
                EXPECT_NEAR(bandTo, top + c.bandTo * LH, 1e-9);
                EXPECT_GE(ink.left() - columnFrom, clear);
                EXPECT_GE(columnTo - ink.right(), clear);
                EXPECT_GE(ink.top() - bandFrom, clear);
                EXPECT_GE(bandTo - ink.bottom(), clear);
                // The ink is grown by the clearance on all four sides before the test, so two
                // titles fail as soon as they come closer than 0.01 in both across and along the
                // page. Three of them share the column from 13 to 17 u.
                for (const QRectF& other : inks)
                    EXPECT_FALSE(ink.adjusted(-clear, -clear, clear, clear).intersects(other))
                        << "too close to another title";
                // Added after the comparison, so a title is never compared with itself and each
                // pair is checked once.
                inks.push_back(ink);
            }
            int turned = 0;
            for (const DrawOp* op : page.texts())
                turned += op->kind == DrawOp::Kind::TurnedText ? 1 : 0;
            // Catches a turned title on the page that the table doesn't list and whose clearance
            // would otherwise go unchecked.
            EXPECT_EQ(turned, static_cast<int>(layout.titles.size()));
        }
    }
}

TEST(PackagedRows, RateAndExciseOnlyWhereThereIsExcise)
{
    TestContext t;
    // This record has a rate and no excise amount. Both cells must stay blank, so the rate is
    // printed on the strength of the excise and not of its own value.
    store::MovementRecord rateOnly = packaged(2, "06/03/2024", "C", 20);
    rateOnly.GRAPRE = 2.99;
    writeRegister(t.ctx, "2024", "CND", {withExcise(packaged(1, "05/03/2024", "C", 100), 29.9), rateOnly});
    const ReportDocument d = Print(t, RegisterJobFor("01/03/2024", "31/03/2024"), kPackagedPerPeriod);
    const ReportPage& page = d.pages[0];
    const DrawOp* taxed = page.findText(QStringLiteral("05/03/2024"));
    EXPECT_EQ(OnLine(d, page, taxed, 119), QStringLiteral("2,99"));
    EXPECT_EQ(OnLine(d, page, taxed, 129.5), QStringLiteral("29,90"));
    const DrawOp* untaxed = page.findText(QStringLiteral("06/03/2024"));
    EXPECT_EQ(OnLine(d, page, untaxed, 119), QString());
    EXPECT_EQ(OnLine(d, page, untaxed, 129.5), QString());
}

// ---- Carry-over ----------------------------------------------------------------------------------

struct PackagedCarryCase {
    const char* what;
    const char* regime;
    PackagedWidth width;
    // With no value the context keeps the cut-off it was created with. An empty optional isn't the
    // same as an early date.
    std::optional<const char*> cutoff;
    const char* riporti;   // litres|hecto|waste|excise
    // The number of the first printed row. It counts the printed year's movements before the
    // period and not those of earlier years.
    const char* firstLine;
};

void PrintTo(const PackagedCarryCase& c, std::ostream* os) { *os << c.what; }

class PackagedCarryTest : public testing::TestWithParam<PackagedCarryCase> {};

TEST_P(PackagedCarryTest, RiportiAndTheFirstLineNumber)
{
    const PackagedCarryCase c = GetParam();
    TestContext t;
    // The regime and the cut-off decide which earlier records count, so they are set before the
    // register is generated.
    t.ctx.CompanyData.TIPOIN = c.regime;
    if (c.cutoff)
        t.ctx.Installation.CarryOverCutoff = day(*c.cutoff);
    // Earlier years: 2018 and 2023 (a sale and a transfer; waste and excise never carried).
    writeRegister(t.ctx, "2018", "CND", {packaged(1, "10/06/2018", "C", 1000)});
    // The year adds 2000 - 300 + 100 = 1800 litres. Its 7 litres of waste and 5,00 of excise are
    // there to prove that they don't reach the carry-over even when the litres do.
    writeRegister(t.ctx, "2023", "CND",
                  {packaged(1, "10/01/2023", "C", 2000), packaged(2, "10/11/2023", "S", 300),
                   packaged(3, "11/11/2023", "K", 100), withExcise(waste(4, "12/11/2023", 7), 5)});
    // The printed year: two records before the cut-off (15/01/2024), three after it before 10 March.
    writeRegister(t.ctx, "2024", "CND",
                  {packaged(1, "05/01/2024", "C", 400), packaged(2, "10/01/2024", "S", 100),
                   withExcise(packaged(3, "02/02/2024", "R", 50), 1.5), waste(4, "03/02/2024", 8),
                   packaged(5, "01/03/2024", "E", 20), packaged(6, "10/03/2024", "C", 1)});
    // The period starts on 10 March, the date of record 6, which is therefore printed as a row and
    // not carried. The five records before it give 400 - 100 + 50 - 20 = 330 litres, 8 of waste
    // and 1,50 of excise.
    const ReportDocument d = Print(t, RegisterJobFor("10/03/2024", "31/03/2024"), kPackagedPerPeriod, c.width);
    const ReportPage& page = d.pages[0];
    EXPECT_EQ(Totals(d, page, QStringLiteral("RIPORTI"), c.width), QString::fromUtf8(c.riporti));
    EXPECT_EQ(LineNumbers(d, page, c.width).value(0), QString::fromUtf8(c.firstLine));
}

// 330 is the printed year alone. Adding 2018 and 2023 gives 330 + 1000 + 1800 = 3.130. The cut-off
// of 01/01/2023 drops 2018 and leaves 330 + 1800 = 2.130, while the one of 15/01/2024 drops both
// earlier years. The first line stays 6 throughout, since none of this changes the numbering.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackagedCarryTest,
    testing::Values(
        PackagedCarryCase{"paid regime: only the year before the period", "A", PackagedWidth::Plain, std::nullopt,
                  "330|33|8|1,50", "6"},
        PackagedCarryCase{"suspended regime: 2018 to 2023 as well", "S", PackagedWidth::Plain, std::nullopt,
                  "3.130|313|8|1,50", "6"},
        PackagedCarryCase{"suspended regime with a cut-off: earlier years up to it, the year's own records all", "S",
                  PackagedWidth::Plain, "15/01/2024", "330|33|8|1,50", "6"},
        PackagedCarryCase{"paid regime with a cut-off: the year's own records all count", "A",
                  PackagedWidth::Plain, "15/01/2024", "330|33|8|1,50", "6"},
        PackagedCarryCase{"with guarantees the earlier years count whatever the regime", "A", PackagedWidth::WithGuarantees,
                  std::nullopt, "3.130|313|8|1,50", "6"},
        PackagedCarryCase{"with guarantees and a cut-off", "A", PackagedWidth::WithGuarantees, "01/01/2023", "2.130|213|8|1,50",
                  "6"}));

// The same file printed from March with a cut-off in January: the plain register sums the year's
// own records whatever their date, the register with guarantee columns leaves out those up to the
// cut-off entirely.
TEST(PackagedCarry, TheCutOffAndThePrintedYearsOwnRecordsInEachRegister)
{
    const struct {
        PackagedWidth width;
        const char* riporti;
        // Three records come before March, so the plain register starts at 4. The other one leaves
        // the record of 10 January out of the numbering as well as out of the sums, and starts at
        // 3.
        const char* firstLine;
    } cases[] = {{PackagedWidth::Plain, "330|39,6|15|118,40", "4"}, {PackagedWidth::WithGuarantees, "0|0|15|0,00", "3"}};
    for (const auto& c : cases) {
        TestContext t;
        t.ctx.CompanyData.TIPOIN = "A";
        t.ctx.Installation.CarryOverCutoff = day("15/01/2025");
        writeRegister(t.ctx, "2025", "CND",
                      {withExcise(packaged(1, "10/01/2025", "C", 330, [](store::MovementRecord& m) { m.LITRII = 39.6; }),
                                  118.4),
                       waste(2, "03/02/2025", 15), guarantee(3, "20/02/2025", "G", 100),
                       packaged(4, "05/03/2025", "C", 10)});
        const ReportDocument d = Print(t, RegisterJobFor("01/03/2025", "31/03/2025"), kPackagedPerPeriod, c.width);
        const ReportPage& page = d.pages[0];
        EXPECT_EQ(Totals(d, page, QStringLiteral("RIPORTI"), c.width), QString::fromUtf8(c.riporti)) << c.firstLine;
        EXPECT_EQ(LineNumbers(d, page, c.width).value(0), QString::fromUtf8(c.firstLine));
    }
}

// A receipt note stores the guarantee it releases as a negative amount: taking it off raises the
// balance, in the printed year before the period as in an earlier year.
TEST(PackagedGuarantees, AReceiptNoteBeforeThePeriodRaisesTheBalanceCarried)
{
    for (const char* year : {"2024", "2023"}) {
        TestContext t;
        const std::string y(year);
        // The balance goes 1000, then 1000 - 500 = 500, then 500 - (-500) = 1000. Adding the
        // note's stored amount instead of subtracting it would leave 0.
        std::vector<store::MovementRecord> records{guarantee(1, ("10/01/" + y).c_str(), "G", 1000),
                                                   guarantee(2, ("10/02/" + y).c_str(), "E", 500, 5000),
                                                   guarantee(3, ("20/02/" + y).c_str(), "e", -500)};
        if (y != "2024") {
            writeRegister(t.ctx, year, "CND", records);
            // For 2023 the three records already lie in that year's file. Emptying the list keeps
            // them from being written again under 2024, where only the March row then remains.
            records.clear();
        }
        records.push_back(packaged(4, "05/03/2024", "C", 10));
        writeRegister(t.ctx, "2024", "CND", records);
        const PackagedWidth w = PackagedWidth::WithGuarantees;
        const ReportDocument d = Print(t, RegisterJobFor("01/03/2024", "31/03/2024"), kPackagedPerPeriod, w);
        const ReportPage& page = d.pages.at(0);
        // In the layout by period the balance is anchored at 192.8 u. The layout by day has its
        // three guarantee columns 0.2 u further right, at 185, 193 and 200, so expectations can't
        // be moved from one to the other as they are.
        EXPECT_EQ(OnLine(d, page, Find(page, "Riporto"), 192.8, w), QStringLiteral("1.000,00")) << year;
    }
}

// Every amount is taken at 5 decimals as it is read: rows of 100,000004 litres add up to 200.
TEST(PackagedRows, EachRowIsRoundedBeforeItIsAdded)
{
    TestContext t;
    // The excess of 0.000004 vanishes when a row is rounded at 5 decimals but not when the sum is:
    // two unrounded rows make 200.000008, which rounds to 200.00001.
    const auto noisy = [](store::MovementRecord& m) {
        m.RESPRE = 100.000004;
        m.LITRII = 10.000004;
        m.ELITRI = 0;
    };
    writeRegister(t.ctx, "2024", "CND",
                  {packaged(1, "01/02/2024", "C", 0, noisy), packaged(2, "02/02/2024", "C", 0, noisy),
                   packaged(3, "05/03/2024", "C", 0, noisy), packaged(4, "06/03/2024", "C", 0, noisy)});
    const ReportDocument d = Print(t, RegisterJobFor("01/03/2024", "31/03/2024"), kPackagedPerPeriod);
    const ReportPage& page = d.pages.at(0);
    // Rows 1 and 2 are summed as the carry-over and rows 3 and 4 as printed rows, so the test
    // covers both ways in which amounts are read.
    EXPECT_EQ(Totals(d, page, QStringLiteral("RIPORTI")), QStringLiteral("200|20|0|0,00"));
    EXPECT_EQ(Totals(d, page, QStringLiteral("TOTALI DA RIPORTARE ")), QStringLiteral("400|40|0|0,00"));
}

// ---- The excise of the month ---------------------------------------------------------------------

struct PackagedMonthCase {
    const char* date;
    const char* line;
};

class PackagedMonthTest : public testing::TestWithParam<PackagedMonthCase> {};

// The excise reported is that of the slot the printed day belongs to, up to that day. A slot is a
// month, except that December is split into two halves.
TEST_P(PackagedMonthTest, TheDayClosesWithItsSlotOfTheYear)
{
    const PackagedMonthCase c = GetParam();
    TestContext t;
    // Excise on 10, 16 and 18 December (before the printed day), and on the day itself.
    writeRegister(t.ctx, "2024", "CND",
                  {withExcise(packaged(1, "10/02/2024", "C", 10), 1), withExcise(packaged(2, "10/12/2024", "C", 10), 2),
                   withExcise(packaged(3, "16/12/2024", "C", 10), 4), withExcise(packaged(4, "18/12/2024", "C", 10), 8),
                   withExcise(packaged(5, c.date, "C", 10), 16)});
    // The same date is both start and end, so a single day is printed.
    const ReportDocument d = Print(t, RegisterJobFor(c.date, c.date), kPackagedPerDay);
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_NE(d.pages[0].findText(QString::fromUtf8(c.line)), nullptr) << d.pages[0].textList().join(u'\n').toStdString();
}

// The day's own 16 is in each sum. 12 February adds the 1 of the 10th and gives 17. 15 December
// adds the 2 of the 10th and gives 18. 20 December adds the 4 and the 8 of the 16th and 18th and
// gives 28, without the 2 of the first half. November has nothing else and gives 16.
INSTANTIATE_TEST_SUITE_P(
    Slots, PackagedMonthTest,
    testing::Values(PackagedMonthCase{"12/02/2024", "Accisa assolta del periodo: Febbraio 2024, al 12/02/2024: 17,00"},
                    PackagedMonthCase{"15/12/2024", "Accisa assolta del periodo: 1^quindicina di dicembre 2024, al 15/12/2024: 18,00"},
                    PackagedMonthCase{"20/12/2024", "Accisa assolta del periodo: 2^quindicina di dicembre 2024, al 20/12/2024: 28,00"},
                    PackagedMonthCase{"30/11/2024", "Accisa assolta del periodo: Novembre 2024, al 30/11/2024: 16,00"}));

// ---- Layouts -------------------------------------------------------------------------------------

TEST(PackagedPerDay, EachDayOnItsPagesWithItsThreeTotals)
{
    TestContext t;
    // This record comes before the period, which starts on 2 March. It gets no page, but supplies
    // the 1.000 litres of the previous total and makes the first printed row number 2.
    std::vector<store::MovementRecord> records{packaged(1, "01/03/2024", "C", 1000)};
    // 25 rows on 4 March: more than a page.
    for (int n = 2; n <= 26; ++n)
        records.push_back(packaged(n, "04/03/2024", "S", 10));
    records.push_back(packaged(27, "06/03/2024", "C", 5));
    writeRegister(t.ctx, "2024", "CND", records);
    const ReportDocument d = Print(t, RegisterJobFor("02/03/2024", "31/03/2024"), kPackagedPerDay);
    // Two pages for 4 March and one for 6 March. Days without movements get no page.
    ASSERT_EQ(d.pages.size(), 3u);
    // The day's first page ends without totals and its rows go on.
    EXPECT_EQ(d.pages[0].findText(QStringLiteral("TOTALI DEL GIORNO")), nullptr);
    EXPECT_EQ(LineNumbers(d, d.pages[0]).value(0), QStringLiteral("2"));
    // The second page of a day has no carry-over line, unlike the layout by period: the three
    // totals at the end of the day take its place.
    EXPECT_EQ(d.pages[1].findText(QStringLiteral("RIPORTI")), nullptr);
    // 25 unloads of 10 litres make -250 for the day. Added to the 1.000 up to the day before they
    // leave 750, and the 5 litres of 6 March bring the last total to 755.
    EXPECT_EQ(Totals(d, d.pages[1], QStringLiteral("TOTALI DEL GIORNO")), QStringLiteral("-250|-25|0|0,00"));
    EXPECT_EQ(Totals(d, d.pages[1], QStringLiteral("TOTALI AL GIORNO PRECEDENTE")), QStringLiteral("1.000|100|0|0,00"));
    EXPECT_EQ(Totals(d, d.pages[1], QStringLiteral("TOTALI AL 04/03/2024")), QStringLiteral("750|75|0|0,00"));
    for (int p = 0; p < 2; ++p)
        EXPECT_NE(d.pages[p].findText(QStringLiteral("DATA: 04/03/2024")), nullptr) << p;
    EXPECT_NE(d.pages[2].findText(QStringLiteral("DATA: 06/03/2024")), nullptr);
    EXPECT_EQ(Totals(d, d.pages[2], QStringLiteral("TOTALI AL 06/03/2024")), QStringLiteral("755|75,5|0|0,00"));
}

TEST(PackagedPerPeriod, PagesCarryTheirTotalsForward)
{
    TestContext t;
    std::vector<store::MovementRecord> records;
    for (int n = 1; n <= 30; ++n)
        records.push_back(packaged(n, "04/03/2024", "C", 10));
    writeRegister(t.ctx, "2024", "CND", records);
    const ReportDocument d = Print(t, RegisterJobFor("01/03/2024", "31/03/2024"), kPackagedPerPeriod);
    ASSERT_EQ(d.pages.size(), 2u);
    const QString first = Totals(d, d.pages[0], QStringLiteral("TOTALI DA RIPORTARE "));
    // Compared with the first page's own figure instead of a fixed amount, so the test doesn't
    // depend on how many rows fit on a page.
    EXPECT_EQ(Totals(d, d.pages[1], QStringLiteral("RIPORTI")), first);
    // 30 rows of 10 litres. The second page must add its rows to the total it received and not
    // start again from 0.
    EXPECT_EQ(Totals(d, d.pages[1], QStringLiteral("TOTALI DA RIPORTARE ")), QStringLiteral("300|30|0|0,00"));
    // The excise line closes the period and so belongs to the last page alone. It is dated by the
    // last movement, 04/03/2024, and not by the end of the period asked for.
    EXPECT_EQ(d.pages[0].findText(QStringLiteral("Accisa assolta del periodo: Marzo 2024, al 04/03/2024: 0,00")), nullptr);
    EXPECT_NE(d.pages[1].findText(QStringLiteral("Accisa assolta del periodo: Marzo 2024, al 04/03/2024: 0,00")), nullptr);
    // A row starts at the break line at the latest: its baseline a line below it.
    const double lastBaseline = d.job.format.height() - 7 * LineHeight(PackagedWidth::Plain);
    for (const ReportPage& page : d.pages)
        for (const QString& number : LineNumbers(d, page))
            EXPECT_LE(page.findText(number)->y, lastBaseline + 1e-9) << number.toStdString();
}

TEST(PackagedPerPeriod, NoMovementsLeaveAnEmptyPage)
{
    TestContext t;
    const ReportDocument d = Print(t, RegisterJobFor("01/03/2024", "31/03/2024"), kPackagedPerPeriod);
    // A period without movements still gives one page, so code that looks at the first page has
    // something to read.
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_TRUE(d.pages[0].texts().empty());
}

// ---- Titles --------------------------------------------------------------------------------------

struct TitleCase {
    const char* regime;
    PackagedWidth width;
    const char* registerTitle;
};

// A blank regime falls back to the title of "A". With guarantee columns the longer title, that of
// "S", is printed even under regime "A", so the width takes precedence over the regime.
TEST(PackagedTitlesTest, TheRegimeChoosesTheTitlesAndAnyOtherPrintsThePaidOnes)
{
    for (const TitleCase& c :
         {TitleCase{"A", PackagedWidth::Plain, "REGISTRO DELLA BIRRA CONDIZIONATA"},
          TitleCase{"S", PackagedWidth::Plain, "REGISTRO DI CARICO E SCARICO DELLA BIRRA CONDIZIONATA"},
          TitleCase{" ", PackagedWidth::Plain, "REGISTRO DELLA BIRRA CONDIZIONATA"},
          TitleCase{"A", PackagedWidth::WithGuarantees, "REGISTRO DI CARICO E SCARICO DELLA BIRRA CONDIZIONATA"}}) {
        TestContext t;
        t.ctx.CompanyData.TIPOIN = c.regime;
        writeRegister(t.ctx, "2024", "CND", {packaged(1, "05/03/2024", "C", 10)});
        const ReportDocument d =
            Print(t, RegisterJobFor("01/03/2024", "31/03/2024", PrintMode::Blank), kPackagedPerPeriod, c.width);
        EXPECT_NE(Find(d.pages[0], c.registerTitle), nullptr) << c.regime;
    }
}

TEST(PackagedModes, HeadingsWithTheHandWrittenGrid)
{
    for (const PackagedWidth width : {PackagedWidth::Plain, PackagedWidth::WithGuarantees}) {
        TestContext t;
        t.ctx.CompanyData.TIPOIN = "S";
        RegisterJob job = RegisterJobFor("01/03/2025", "31/03/2025", PrintMode::Headings);
        // One sheet gives two pages, because the cover is added to the sheets asked for.
        job.sheets = 1;
        job.pageCounter = 0;
        job.manual = true;
        const ReportDocument d = Print(t, job, kPackagedPerPeriod, width);
        ASSERT_EQ(d.pages.size(), 2u);
        EXPECT_NE(Find(d.pages[0], "COPERTINA REGISTRO DI CARICO E SCARICO DELLA BIRRA CONDIZIONATA"), nullptr);
        EXPECT_NE(Find(d.pages[1], "Tipo birra prodotta - codice ricetta"), nullptr);
        // The grid's rules stay on the paper.
        for (const DrawOp& op : d.pages[1].ops) {
            if (op.kind == DrawOp::Kind::Line) {
                // Both ends are checked, since the one nearer the bottom edge may be either of
                // them.
                EXPECT_LT(std::max(op.y, op.y2), d.job.format.height());
            }
        }
    }
}

// ---- Guarantee columns ---------------------------------------------------------------------------

TEST(PackagedGuarantees, ADepositOfTheDayRaisesTheBalance)
{
    TestContext t;
    // 300,00 deposited in 2023 and 100,00 committed by an e-AD of 2023: 200,00 left.
    writeRegister(t.ctx, "2023", "CND",
                  {guarantee(1, "10/01/2023", "G", 300), guarantee(2, "10/02/2023", "E", 100, 1000)});
    writeRegister(t.ctx, "2024", "CND", {guarantee(1, "05/03/2024", "G", 1000)});
    const PackagedWidth w = PackagedWidth::WithGuarantees;
    // The layout by day is used because it prints the balance three ways: the day's movements,
    // what remained the day before and what remains now.
    const ReportDocument d = Print(t, RegisterJobFor("05/03/2024", "05/03/2024"), kPackagedPerDay, w);
    ASSERT_EQ(d.pages.size(), 1u);
    const ReportPage& page = d.pages[0];
    const DrawOp* row = page.findText(QStringLiteral("05/03/2024"));
    // With guarantee columns a deposit is not a beer movement: the letter is "-" and the beer and
    // container cells stay blank. The plain register prints the letter "G" for the same type.
    EXPECT_EQ(OnLine(d, page, row, 15, w), QStringLiteral("-"));
    EXPECT_EQ(OnLine(d, page, row, 55.5, w), QString());
    EXPECT_EQ(OnLine(d, page, row, 71, w), QString());
    // This column shows what is taken off the balance, so a deposit appears as negative though it
    // is stored as 1000. The balance then follows as 200 - (-1000) = 1.200.
    EXPECT_EQ(OnLine(d, page, row, 185, w), QStringLiteral("-1.000,00"));
    EXPECT_EQ(OnLine(d, page, row, 193, w), QStringLiteral("1.200,00"));
    EXPECT_EQ(OnLine(d, page, row, 200, w), QStringLiteral("nuova cauzione"));
    EXPECT_EQ(OnLine(d, page, Find(page, "Nuove cauzioni, impegni e svincoli del giorno"), 185, w),
              QStringLiteral("-1.000,00"));
    EXPECT_EQ(OnLine(d, page, Find(page, "Cauzione restante al giorno precedente"), 193, w), QStringLiteral("200,00"));
    EXPECT_EQ(OnLine(d, page, Find(page, "Cauzione restante al 05/03/2024"), 193, w), QStringLiteral("1.200,00"));
}

TEST(PackagedGuarantees, AnEadAndItsReceiptNote)
{
    TestContext t;
    // The balance runs 200, then 200 - 50 = 150, then 150 - (-50) = 200, so the note gives back
    // exactly what the e-AD had committed.
    writeRegister(t.ctx, "2024", "CND",
                  {guarantee(1, "05/03/2024", "G", 200), guarantee(2, "06/03/2024", "E", 50, 500),
                   guarantee(3, "07/03/2024", "e", -50)});
    const PackagedWidth w = PackagedWidth::WithGuarantees;
    const ReportDocument d = Print(t, RegisterJobFor("01/03/2024", "31/03/2024"), kPackagedPerPeriod, w);
    const ReportPage& page = d.pages[0];
    const DrawOp* ead = page.findText(QStringLiteral("06/03/2024"));
    EXPECT_EQ(OnLine(d, page, ead, 15, w), QStringLiteral("S"));
    EXPECT_EQ(OnLine(d, page, ead, 99.5, w), QStringLiteral("-1.000"));
    EXPECT_EQ(OnLine(d, page, ead, 129.5, w), QString()) << "no excise is due on a transfer in suspension";
    // The code stored as "de00012345678" is printed in capitals, and its first two letters are
    // repeated in the "Stato" column.
    EXPECT_EQ(OnLine(d, page, ead, 132.8, w), QStringLiteral("DE"));
    EXPECT_EQ(OnLine(d, page, ead, 140.8, w), QStringLiteral("DE00012345678"));
    EXPECT_EQ(OnLine(d, page, ead, 158.3, w), QStringLiteral("D2"));
    // The suspended excise has a column of its own and doesn't enter the balance: only the 50,00
    // beside it is subtracted.
    EXPECT_EQ(OnLine(d, page, ead, 176.8, w), QStringLiteral("500,00"));
    EXPECT_EQ(OnLine(d, page, ead, 184.8, w), QStringLiteral("50,00"));
    EXPECT_EQ(OnLine(d, page, ead, 192.8, w), QStringLiteral("150,00"));
    EXPECT_EQ(OnLine(d, page, ead, 199.8, w), QStringLiteral("e-AD"));
    const DrawOp* note = page.findText(QStringLiteral("07/03/2024"));
    EXPECT_EQ(OnLine(d, page, note, 15, w), QStringLiteral("-"));
    EXPECT_EQ(OnLine(d, page, note, 99.5, w), QString());
    EXPECT_EQ(OnLine(d, page, note, 184.8, w), QStringLiteral("-50,00"));
    EXPECT_EQ(OnLine(d, page, note, 192.8, w), QStringLiteral("200,00"));
    EXPECT_EQ(OnLine(d, page, note, 199.8, w), QStringLiteral("Nota ricevimento"));
}

TEST(PackagedGuarantees, TheCutOffKeepsEarlierGuaranteesAndDropsTheYearsOwn)
{
    TestContext t;
    t.ctx.Installation.CarryOverCutoff = day("31/01/2024");
    writeRegister(t.ctx, "2023", "CND", {guarantee(1, "10/01/2023", "G", 300)});
    writeRegister(t.ctx, "2024", "CND",
                  {guarantee(1, "10/01/2024", "G", 1000), guarantee(2, "10/02/2024", "G", 5),
                   guarantee(3, "05/03/2024", "G", 1)});
    const PackagedWidth w = PackagedWidth::WithGuarantees;
    const ReportDocument d = Print(t, RegisterJobFor("01/03/2024", "31/03/2024"), kPackagedPerPeriod, w);
    const ReportPage& page = d.pages[0];
    // 300 from 2023 and 5 from 10 February make 305. The 1000 of 10 January is dropped because the
    // printed year's own records up to the cut-off don't count, whereas the earlier year's deposit
    // stays although it is older.
    EXPECT_EQ(OnLine(d, page, Find(page, "Riporto"), 192.8, w), QStringLiteral("305,00"));
    EXPECT_EQ(LineNumbers(d, page, w).value(0), QStringLiteral("2"));
}

TEST(PackagedGuarantees, TheBalanceCarriedAcrossPages)
{
    TestContext t;
    std::vector<store::MovementRecord> records;
    for (int n = 1; n <= 60; ++n)
        records.push_back(guarantee(n, "04/03/2024", "G", 10));
    writeRegister(t.ctx, "2024", "CND", records);
    const PackagedWidth w = PackagedWidth::WithGuarantees;
    const ReportDocument d = Print(t, RegisterJobFor("01/03/2024", "31/03/2024"), kPackagedPerPeriod, w);
    ASSERT_EQ(d.pages.size(), 2u);
    const QString carried = OnLine(d, d.pages[0], Find(d.pages[0], "CAUZIONE RESTANTE DA RIPORTARE"), 192.8, w);
    // Two empty cells would compare equal, so the amount must be there before the pages are
    // compared.
    EXPECT_FALSE(carried.isEmpty());
    EXPECT_EQ(OnLine(d, d.pages[1], Find(d.pages[1], "Riporto"), 192.8, w), carried);
    // 60 deposits of 10,00. The figure covers the rows of both pages, which shows that the second
    // page continued from the balance carried to it.
    EXPECT_EQ(OnLine(d, d.pages[1], Find(d.pages[1], "CAUZIONE RESTANTE DA RIPORTARE"), 192.8, w),
              QStringLiteral("600,00"));
}

// ---- PDF -----------------------------------------------------------------------------------------

TEST(PackagedPdf, ThePrintedRegisterReadsBack)
{
    TestContext t;
    // 1250.5 needs both a thousands point and a decimal comma, and 373.9 needs a second decimal,
    // so the expected texts show that Italian number formats survive in the PDF.
    writeRegister(t.ctx, "2024", "CND", {withExcise(packaged(1, "05/03/2024", "C", 1250.5), 373.9)});
    const RegisterJob job = RegisterJobFor("01/03/2024", "31/03/2024", PrintMode::Blank);
    ReportJob report;
    report.format.orientation = Orientation::Landscape;
    const ReportDocument d = GenerateDocument(report, StandardMeasurer(), [&](ReportCanvas& c) {
        PrintPackagedRegister(c, t.ctx, job, kPackagedPerPeriod, PackagedWidth::Plain);
    });
    const std::filesystem::path pdf = t.dir.path() / "condizionato.pdf";
    // Written to the test context's own directory and read back as text. The real fonts are used
    // above because the file has to hold letters that can be extracted.
    WriteReportPdf(d, pdf);
    const QString text = testing_support::PdfPageText(pdf, 1);
    for (const char* expected : {"REGISTRO DELLA BIRRA CONDIZIONATA", "BIONDA", "1.250,5", "373,90", "TOTALI DA RIPORTARE"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
}

// ---- Screens -------------------------------------------------------------------------------------

#include "prints/TFSTAREG_CONDII.h"
#include "prints/TFSTAREG_CONDIZIONATO.h"

// The caption says "sospesa" for regime "S" and "assolta" for the others, including the unknown
// "X". The screen with guarantees says "sospesa" even under "A".
TEST(PackagedScreens, TheCaptionFollowsTheRegimeAndTheLayout)
{
    struct Case {
        const char* regime;
        int actionMode;
        bool guarantees;
        const char* caption;
    };
    for (const Case& c : {Case{"A", kPackagedPerDay, false, "Registro della birra condizionata in accisa assolta per GIORNO"},
                          Case{"S", kPackagedPerPeriod, false,
                               "Registro della birra condizionata in accisa sospesa per PERIODO"},
                          Case{"X", kPackagedPerPeriod, false,
                               "Registro della birra condizionata in accisa assolta per PERIODO"},
                          Case{"A", kPackagedPerDay, true, "Registro della birra condizionata in accisa sospesa per GIORNO"}}) {
        TestContext t;
        t.ctx.CompanyData.TIPOIN = c.regime;
        // Both the regime and the mode must be set before FormShow, since the caption expected
        // after it depends on them.
        t.ctx.ActionMode = c.actionMode;
        TFSTAREG_CONDIZIONATO plain(t.ctx);
        TFSTAREG_CONDII wide(t.ctx);
        // The cast gives the two branches a common type, so that the reference binds to the screen
        // itself whichever one is chosen. Both screens are built, but only the chosen one is
        // shown.
        RegisterScreen& screen = c.guarantees ? static_cast<RegisterScreen&>(wide) : plain;
        screen.FormShow();
        EXPECT_EQ(screen.windowTitle(), QString::fromUtf8(c.caption)) << c.regime;
        EXPECT_EQ(screen.objectName(), c.guarantees ? QStringLiteral("FSTAREG_CONDII") : QStringLiteral("FSTAREG_CONDIZIONATO"));
    }
}
