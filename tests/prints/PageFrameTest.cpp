/*
 * Runs the page-level drawing helpers on a canvas that records draw operations, then compares
 * positions, sizes and fonts with worked-out values. A fake measurer makes widths a matter of
 * arithmetic, so no result depends on the fonts installed. The parameterised groups feed one table
 * row at a time through SetUpPage, TextShrunk or ListReport. ListReport drives a PageCycle with
 * two hooks that share the page's starting Y, and returns the finished document for searching. On
 * a page the order must be start hook, rows, finish hook, since the closing rules run down to the
 * last Y.
 */
#include "prints/FakeMeasurer.h"
#include "prints/PageFrame.h"
#include "prints/ReportDocument.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace prints;
using testing_support::FakeMeasurer;

namespace {

ReportJob A4Job(Orientation orientation)
{
    ReportJob job;
    job.title = QStringLiteral("prova");
    job.format = PageFormat{QPageSize(QPageSize::A4), orientation};
    return job;
}

// The sides of A4 in inches, about 8.268 and 11.693. In landscape the long one is the page width.
constexpr double kA4Short = 210 / 25.4;
constexpr double kA4Long = 297 / 25.4;

} // namespace

// ---- Page geometry ----------------------------------------------------------------------------

struct GeometryCase {
    Orientation orientation;
    PageStyle style;
    // Expected values of the PageGeometry fields with these names, in inches. With the fake
    // measurer 8 pt gives u = 8 / 64 = 0.125 and LH = 8 / 32 = 0.25.
    double PW, PH, u, LH;
};

// googletest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const GeometryCase& c, std::ostream* os)
{
    *os << (c.orientation == Orientation::Landscape ? "landscape " : "portrait ") << c.style.fontSize << " pt";
}

class PageGeometryTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(PageGeometryTest, FollowsThePageAndTheBaseFont)
{
    const GeometryCase c = GetParam();
    FakeMeasurer measurer;
    RecordingCanvas canvas(A4Job(c.orientation), measurer);
    // Start from another font, size and weight, so that the last check shows SetUpPage setting the
    // base font and not merely finding it.
    canvas.setFont(kArial, 14);
    canvas.setBold(true);

    const PageGeometry g = SetUpPage(canvas, c.style);

    EXPECT_DOUBLE_EQ(g.PW, c.PW);
    EXPECT_DOUBLE_EQ(g.PH, c.PH);
    EXPECT_DOUBLE_EQ(g.C, c.PW / 2);
    EXPECT_DOUBLE_EQ(g.u, c.u);
    // With 79 and 80 at u = 0.125, LEFT lies 9.875 in before the centre and RIGHT 10 in after it,
    // so the frame need not be symmetric.
    EXPECT_DOUBLE_EQ(g.LEFT, c.PW / 2 - c.style.a * c.u);
    EXPECT_DOUBLE_EQ(g.RIGHT, c.PW / 2 + c.style.b * c.u);
    EXPECT_DOUBLE_EQ(g.LH, c.LH);
    EXPECT_DOUBLE_EQ(g.BREAK, c.PH - 8 * c.LH);
    // at() counts in u from LEFT and takes halves: at 8 pt, 54.5 is 6.8125 in to the right of
    // LEFT.
    EXPECT_DOUBLE_EQ(g.at(54.5), g.LEFT + 54.5 * c.u);
    // The page is left in the base font, not bold.
    EXPECT_EQ(canvas.font(), (FontSpec{kTimes, c.style.fontSize}));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageGeometryTest,
    testing::Values(
        // Registers: landscape, 8 pt, 79 / 80 letters either side.
        GeometryCase{Orientation::Landscape, PageStyle{8, 79, 80}, kA4Long, kA4Short, 0.125, 0.25},
        // A portrait search in 10 pt.
        GeometryCase{Orientation::Portrait, PageStyle{10, 45, 45}, kA4Short, kA4Long, 10.0 / 64, 10.0 / 32}));

// ---- Shrink-to-fit ---------------------------------------------------------------------------

struct ShrinkCase {
    const char* what;
    int letters;        // the text's length; at size s it is letters * s / 64 inches wide
    double column;      // inches
    // The first size tried is half a point below this, so 8.5 begins at 8.
    double startSize;
    double printedSize;
};

void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.what; }

class ShrinkTest : public testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkTest, PrintsAtTheFirstSizeThatFitsOrAtTheLastOne)
{
    const ShrinkCase c = GetParam();
    FakeMeasurer measurer;
    RecordingCanvas canvas(A4Job(Orientation::Landscape), measurer);
    const PageGeometry g = SetUpPage(canvas, PageStyle{8, 80, 80});
    const QString text(c.letters, u'x');

    // For the 6.25 in column the 64 letters need 8, 7.5, 7 and 6.5 in at the first four sizes, all
    // too wide, and then 6 in, which fits. The size used is returned.
    const double size = TextShrunk(canvas, g, Align::Centre, g.at(39), 3.0, text, c.column, c.startSize);

    EXPECT_DOUBLE_EQ(size, c.printedSize) << c.what;
    const DrawOp* cell = canvas.take().pages[0].findText(text);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->font, (FontSpec{kTimes, c.printedSize})) << c.what;
    EXPECT_EQ(cell->align, Align::Centre);
    EXPECT_DOUBLE_EQ(cell->x, g.at(39));
    EXPECT_DOUBLE_EQ(cell->y, 3.0);
    EXPECT_EQ(canvas.font(), (FontSpec{kTimes, 8})) << "the base font comes back after the cell";
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ShrinkTest,
    testing::Values(
        // 64 letters are `size` inches wide.
        ShrinkCase{"fits at 8 pt", 64, 8.0, 8.5, 8},
        ShrinkCase{"fits at 6 pt", 64, 6.25, 8.5, 6},
        ShrinkCase{"exactly as wide as the column at 7 pt: not wider, so it stays", 64, 7.0, 8.5, 7},
        ShrinkCase{"fits only at 5 pt", 64, 5.0, 8.5, 5},
        ShrinkCase{"too wide even at 5 pt: 4.5 pt, overflowing", 64, 4.9, 8.5, 4.5},
        ShrinkCase{"far too wide: still 4.5 pt, never smaller", 64, 0.1, 8.5, 4.5},
        ShrinkCase{"a 9.5 pt start tries 9 pt first", 64, 9.0, 9.5, 9}));

TEST(ShrinkSteps, TriesHalfPointStepsFromHalfAPointBelowTheStart)
{
    FakeMeasurer measurer;
    RecordingCanvas canvas(A4Job(Orientation::Landscape), measurer);
    const PageGeometry g = SetUpPage(canvas, PageStyle{8, 80, 80});
    // Drops whatever was measured while setting up the page, so that the list holds the sizes
    // asked for by TextShrunk.
    measurer.measuredSizes.clear();

    // No size fits 0.01 in, which forces every step down to the last. The start size is left out;
    // a first try at 8 shows that the default acts like 8.5.
    TextShrunk(canvas, g, Align::Left, g.at(1), 1.0, QString(100, u'x'), 0.01);

    // The cell's own measurements, before the one that records the printed text.
    const std::vector<double> tried(measurer.measuredSizes.begin(), measurer.measuredSizes.end() - 1);
    EXPECT_EQ(tried, (std::vector<double>{8, 7.5, 7, 6.5, 6, 5.5, 5, 4.5}));
}

// ---- The page cycle --------------------------------------------------------------------------

namespace {

// A list report in the style of the searches: rows one line apart from 7 LH, "RIPORTI" at the top
// of every page but the first, and the heading and column rules drawn when a page is complete.
ReportDocument ListReport(int rows, const std::function<void(PageGeometry&, int)>& placeRow = {})
{
    FakeMeasurer measurer;
    return GenerateDocument(A4Job(Orientation::Landscape), measurer, [&](ReportCanvas& canvas) {
        // Carries the starting Y from startPage to finishPage, which runs when the rows have
        // already moved g.Y down.
        double top = 0;
        PageCycle::Hooks hooks;
        hooks.startPage = [&](PageGeometry& g) {
            g.Y = 7 * g.LH;
            top = g.Y;
            if (canvas.pageNumber() > 1)
                canvas.textLeft(g.at(0), g.Y, QStringLiteral("RIPORTI"));
        };
        hooks.finishPage = [&](PageGeometry& g) {
            canvas.setFont(kTimes, 14);
            canvas.textCentre(g.C, 2 * g.LH, QStringLiteral("TITOLO pagina %1").arg(canvas.pageNumber()));
            // The heading changed the font, so the base font is put back before the hook returns.
            SetBaseFont(canvas, g);
            canvas.line(g.LEFT, top, g.LEFT, g.Y);
            canvas.line(g.RIGHT, top, g.RIGHT, g.Y);
        };
        PageCycle cycle(canvas, PageStyle{8, 80, 80}, hooks);
        for (int row = 1; row <= rows; ++row) {
            // This may close the page and start another, which resets Y, so it must come before
            // the row's position is worked out.
            cycle.beforeRow();
            PageGeometry& g = cycle.page();
            // Either placeRow sets Y or, with no function given, Y drops by one line. The row's
            // text is then printed at the new Y.
            if (placeRow)
                placeRow(g, row);
            else
                g.Y += g.LH;
            canvas.textLeft(g.at(1), g.Y, QStringLiteral("riga %1").arg(row));
        }
        cycle.finish();
        // The second call must do nothing: a repeat would draw the last page's heading and rules
        // again, and the count of two rules would fail.
        cycle.finish();
    });
}

} // namespace

TEST(PageCycle, HeadingAndFrameComeAfterTheRowsAndRulesEndAtTheLastRow)
{
    // Landscape A4 with 0.25 in lines: rows from 7 LH; BREAK = PH - 8 LH. A row is started as
    // long as Y before it is not below BREAK.
    const double PH = kA4Short;
    // Row n, counted from 0, starts from 1.75 + 0.25 n, and BREAK is about 6.268. The quotient is
    // 18.07, so rows 0 to 18 fit, 19 in all.
    const int rowsPerPage = static_cast<int>((PH - 8 * 0.25 - 7 * 0.25) / 0.25) + 1;
    const ReportDocument doc = ListReport(rowsPerPage + 3);

    ASSERT_EQ(doc.pages.size(), 2u);
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        const ReportPage& page = doc.pages[p];
        const int heading = page.indexOfText(QStringLiteral("TITOLO pagina %1").arg(p + 1));
        ASSERT_GE(heading, 0) << "page " << p + 1;
        double lastRowY = 0;
        for (std::size_t i = 0; i < page.ops.size(); ++i) {
            const DrawOp& op = page.ops[i];
            // RIPORTI does not start with "riga", so the carry line of page 2 is not taken for a
            // row.
            if (op.kind == DrawOp::Kind::Text && op.text.startsWith(QStringLiteral("riga"))) {
                EXPECT_LT(static_cast<int>(i), heading) << op.text.toStdString();
                lastRowY = std::max(lastRowY, op.y);
            }
        }
        std::vector<const DrawOp*> rules;
        for (const DrawOp& op : page.ops)
            if (op.kind == DrawOp::Kind::Line)
                rules.push_back(&op);
        ASSERT_EQ(rules.size(), 2u) << "each page is finished once";
        for (const DrawOp* rule : rules) {
            EXPECT_DOUBLE_EQ(rule->y, 7 * 0.25);
            EXPECT_DOUBLE_EQ(rule->y2, lastRowY);
        }
    }
    // Row 19 is the last of page 1, and row 20 is printed on page 2 under the RIPORTI line.
    EXPECT_TRUE(doc.pages[0].findText(QStringLiteral("riga %1").arg(rowsPerPage)));
    EXPECT_FALSE(doc.pages[0].findText(QStringLiteral("riga %1").arg(rowsPerPage + 1)));
    EXPECT_EQ(doc.pages[1].textList().first(), QStringLiteral("RIPORTI"));
    EXPECT_TRUE(doc.pages[1].findText(QStringLiteral("riga %1").arg(rowsPerPage + 1)));
}

struct BreakCase {
    const char* what;
    double offset; // Y before the second row, relative to BREAK
    std::size_t pageOfSecondRow;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.what; }

class BreakLineTest : public testing::TestWithParam<BreakCase> {};

TEST_P(BreakLineTest, ARowStartingBelowTheBreakLineMovesToANewPage)
{
    const BreakCase c = GetParam();
    // Row 2 leaves Y alone, so its page depends just on the Y that row 1 left. Equal to BREAK
    // still fits, while 1e-9 more does not: there is no tolerance of that size.
    const ReportDocument doc = ListReport(2, [&](PageGeometry& g, int row) {
        if (row == 1)
            g.Y = g.BREAK + c.offset; // where the first row leaves Y for the second
    });
    ASSERT_EQ(doc.pages.size(), c.pageOfSecondRow) << c.what;
    EXPECT_TRUE(doc.pages[c.pageOfSecondRow - 1].findText(QStringLiteral("riga 2"))) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rows, BreakLineTest,
                         testing::Values(BreakCase{"above the break line", -0.001, 1},
                                         BreakCase{"exactly on the break line", 0, 1},
                                         BreakCase{"just below the break line", 1e-9, 2}));

TEST(PageCycle, AReportWithoutRowsIsOnePage)
{
    FakeMeasurer measurer;
    // A callback that draws nothing and makes no PageCycle still yields one page, not an empty
    // document.
    const ReportDocument nothing = GenerateDocument(A4Job(Orientation::Landscape), measurer, [](ReportCanvas&) {});
    ASSERT_EQ(nothing.pages.size(), 1u);
    EXPECT_TRUE(nothing.pages[0].texts().empty());

    // With a cycle but no rows, finish() still closes the page with its heading. RIPORTI stays out
    // because the page number is 1.
    const ReportDocument headed = ListReport(0);
    ASSERT_EQ(headed.pages.size(), 1u);
    EXPECT_EQ(headed.pages[0].textList(), QStringList{QStringLiteral("TITOLO pagina 1")});
}

// ---- The recording canvas --------------------------------------------------------------------

TEST(RecordingCanvas, SettingTheFontClearsTheStylesAndTextsKeepTheirFontAndAlignment)
{
    FakeMeasurer measurer;
    RecordingCanvas canvas(A4Job(Orientation::Portrait), measurer);
    canvas.setFont(kTimes, 10);
    canvas.setBold(true);
    canvas.setItalic(true);
    canvas.setStrikeOut(true);
    canvas.textRight(4, 1, QStringLiteral("1.234,5"));
    // A new font drops bold, italic and strike-out, so a style has to be set after the font it
    // goes with.
    canvas.setFont(kTimes, 12);
    canvas.textCentre(4, 2, QStringLiteral("TITOLO"));
    canvas.textTurned(0.5, 9, QStringLiteral("Verticale"));

    const ReportPage page = canvas.take().pages[0];
    const DrawOp* number = page.findText(QStringLiteral("1.234,5"));
    ASSERT_NE(number, nullptr);
    // The flags after the size include bold, italic and strike-out; the false one is a style not
    // set here.
    EXPECT_EQ(number->font, (FontSpec{kTimes, 10, true, true, false, true}));
    EXPECT_DOUBLE_EQ(number->right(), 4);
    // Seven characters at 10 pt are 1.09375 in wide, so the number runs from 2.90625 to 4.
    EXPECT_DOUBLE_EQ(number->left(), 4 - 7 * 10.0 / 64);
    const DrawOp* title = page.findText(QStringLiteral("TITOLO"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font, (FontSpec{kTimes, 12}));
    // A centred text lies evenly about x: six letters at 12 pt are 1.125 in wide, from 3.4375 to
    // 4.5625, and the two ends add up to 2 * 4.
    EXPECT_DOUBLE_EQ(title->left() + title->right(), 8);
    EXPECT_EQ(page.findText(QStringLiteral("Verticale"))->kind, DrawOp::Kind::TurnedText);
}
