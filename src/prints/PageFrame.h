#pragma once

#include "prints/ReportCanvas.h"

#include <functional>

namespace prints {

// A report's page set-up: its base font and its margins in letter widths either side of the
// page centre.
struct PageStyle {
    double fontSize = 8;
    double a = 80; // LEFT = C - a u
    double b = 80; // RIGHT = C + b u
    QString family = kTimes;
};

// The geometry of one page, computed when the page starts (inches, as the canvas).
struct PageGeometry {
    double PW = 0;    // page width
    double PH = 0;    // page height
    double C = 0;     // the page centre, PW / 2
    double u = 0;     // width of "E" in the base font, not bold
    double LEFT = 0;  // C - a u
    double RIGHT = 0; // C + b u
    double LH = 0;    // line height of the base font
    double BREAK = 0; // PH - 8 LH: a row starting below this line goes to the next page
    double Y = 0;     // the current line, kept by the report
    QString family;   // the base font
    double fontSize = 0;

    // The column position LEFT + n u.
    double at(double n) const { return LEFT + n * u; }
    // True when a row starting at Y belongs on a new page: Y below (greater than) BREAK. A row
    // starting exactly on BREAK stays.
    bool pastBreak() const { return Y > BREAK; }
};

// Sets the base font and computes the page's geometry; Y is left at 0 for the report to set to
// its first line.
PageGeometry SetUpPage(ReportCanvas& canvas, const PageStyle& style);

// Sets the base font of the page again.
void SetBaseFont(ReportCanvas& canvas, const PageGeometry& page);

// Prints a text cell shrunk to fit `columnWidth`: from half a point above the largest size
// wanted (`startSize`), the size is lowered by 0.5 pt and the text measured in the base family,
// again while it is wider than the column and the size is still 5 pt or more. So from 8.5 pt the
// sizes tried are 8, 7.5, ..., 5 and 4.5, the last one, at which the text is printed even when it
// still overflows. The base font is set again afterwards. Returns the size printed at.
double TextShrunk(ReportCanvas& canvas, const PageGeometry& page, Align align, double x, double y,
                  const QString& text, double columnWidth, double startSize = 8.5);

// The page cycle of a report that lists rows: set-up at the start of every page, the break rule
// before every row, and the heading and column frame drawn when a page is complete, after its
// rows, so the column rules can run down to the last row of the page.
//
//   PageCycle cycle(canvas, style, {
//       .startPage = [](PageGeometry& g) { g.Y = 7 * g.LH; },
//       .finishPage = [&](PageGeometry& g) { drawHeadingAndFrame(g); }});
//   for (row : rows) { cycle.beforeRow(); PageGeometry& g = cycle.page(); g.Y += g.LH; ... }
//   cycle.finish();
class PageCycle {
public:
    struct Hooks {
        // After the page set-up of every page, the first included: sets Y to the report's first
        // line and prints what starts a page (the carry-over lines of the registers).
        std::function<void(PageGeometry&)> startPage;
        // When a page is complete, before the next page or at the end: the heading and frame.
        std::function<void(PageGeometry&)> finishPage;
    };

    // Sets up the first page.
    PageCycle(ReportCanvas& canvas, PageStyle style, Hooks hooks);

    PageGeometry& page() { return page_; }

    // Before each row: when Y is past the break line, finishes the page and starts a new one.
    // True when it did.
    bool beforeRow();
    // Finishes the current page and starts a new one whatever Y is.
    void breakPage();
    // Finishes the last page; does nothing the second time.
    void finish();

private:
    void start();

    ReportCanvas& canvas_;
    PageStyle style_;
    Hooks hooks_;
    PageGeometry page_;
    bool finished_ = false;
};

} // namespace prints
