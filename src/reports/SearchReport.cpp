/*
 * Lays out a search report on pages and writes its CSV copy alongside. Rows and lines first let
 * the PageCycle make room, then move down and draw. Title, headings and column rules are drawn
 * when a page is finished, because the rules must reach down to the last row and its position is
 * known only then. That position is kept in lastRule_, set by row() and cleared at each page
 * start. finish() has to be the last call.
 */
#include "reports/SearchReport.h"

#include "store/Numbers.h"

#include <algorithm>
#include <utility>

namespace reports {

SearchReport::SearchReport(prints::ReportCanvas& canvas, SearchLayout layout, const std::filesystem::path& csvPath)
    : canvas_(canvas), layout_(std::move(layout))
{
    // An empty header means no CSV: csv_ stays null and the path is not used.
    if (!layout_.csvHeader.isEmpty()) {
        csv_ = std::make_unique<prints::CsvCopy>(csvPath);
        csv_->header(layout_.csvHeader, layout_.csvHeaderFinalSeparator);
    }
    // The hooks hold `this`, so the report must stay at the same address for as long as the cycle
    // lives.
    cycle_ = std::make_unique<prints::PageCycle>(
        canvas_, layout_.style,
        prints::PageCycle::Hooks{.startPage =
                                     [this](prints::PageGeometry& g) {
                                         g.Y = layout_.firstLine * g.LH;
                                         // Zero marks a page without rows; finishPage() tests for
                                         // it.
                                         lastRule_ = 0;
                                     },
                                 .finishPage = [this](prints::PageGeometry& g) { finishPage(g); }});
}

void SearchReport::drawCells(const std::vector<Cell>& cells)
{
    prints::PageGeometry& g = page();
    for (const Cell& cell : cells) {
        // Shrinking takes precedence: a cell that sets both shrinkTo and size is drawn by the
        // first branch and its size is ignored.
        if (cell.shrinkTo > 0) {
            prints::TextShrunk(canvas_, g, cell.align, g.at(cell.at), g.Y, cell.text, cell.shrinkTo * g.u,
                               g.fontSize + 0.5);
        } else if (cell.size > 0) {
            canvas_.setFont(g.family, cell.size);
            canvas_.text(cell.align, g.at(cell.at), g.Y, cell.text);
            // The cell's own size must not carry over to the cells after it.
            prints::SetBaseFont(canvas_, g);
        } else {
            canvas_.text(cell.align, g.at(cell.at), g.Y, cell.text);
        }
    }
}

void SearchReport::row(const std::vector<Cell>& cells, const std::function<void(prints::CsvCopy&)>& csv,
                       bool struckOut)
{
    // Comes before Y is moved, since a new page sets Y again and an advance made earlier would be
    // lost.
    cycle_->beforeRow();
    prints::PageGeometry& g = page();
    g.Y += g.LH;
    canvas_.setStrikeOut(struckOut);
    drawCells(cells);
    canvas_.setStrikeOut(false);
    if (csv_) {
        if (csv)
            csv(*csv_);
        // The CSV line is ended even when no writer was given, so every printed row has its line
        // in the file.
        csv_->endLine();
    }
    // The rule lies a fifth of a line below the text and doubles as the lower end of the column
    // rules.
    lastRule_ = g.Y + g.LH / 5;
    canvas_.line(g.LEFT, lastRule_, g.RIGHT, lastRule_);
}

// Unlike row() it writes no CSV and leaves lastRule_ alone, so a totals line stands below the
// column grid and not inside it.
void SearchReport::line(double advance, const std::vector<Cell>& cells, bool bold)
{
    cycle_->beforeRow();
    prints::PageGeometry& g = page();
    g.Y += advance * g.LH;
    canvas_.setBold(bold);
    for (const Cell& cell : cells)
        canvas_.text(cell.align, g.at(cell.at), g.Y, cell.text);
    prints::SetBaseFont(canvas_, g);
}

void SearchReport::finishPage(prints::PageGeometry& g)
{
    canvas_.setFont(prints::kTimes, layout_.titleSize);
    canvas_.setBold(true);
    canvas_.textCentre(g.C, 2 * canvas_.lineHeight(), layout_.title);
    prints::SetBaseFont(canvas_, g);
    if (!layout_.frame)
        return;
    const double top = 5 * g.LH;
    const double under = layout_.underRule * g.LH;
    canvas_.line(g.LEFT, top, g.RIGHT, top);
    canvas_.line(g.LEFT, under, g.RIGHT, under);
    // The rules between the columns of a group start under its heading.
    const double groupRule = 6.2 * g.LH;
    for (const GroupTitle& group : layout_.groupTitles) {
        canvas_.textCentre(g.at((group.from + group.to) / 2), 5.95 * g.LH, group.text);
        canvas_.line(g.at(group.from), groupRule, g.at(group.to), groupRule);
    }
    for (const ColumnTitle& title : layout_.titles)
        canvas_.textCentre(g.at(title.at), layout_.titlesLine * g.LH, title.text);
    // On a page without rows the column rules stop at the line under the headings.
    const double bottom = lastRule_ > 0 ? lastRule_ : under;
    for (const double n : layout_.rules) {
        // The edges of a group do not count as inside it: for a group from 10 to 30, the rules at
        // 10 and 30 start at the top and one at 20 starts under the group heading.
        const bool insideGroup = std::any_of(layout_.groupTitles.begin(), layout_.groupTitles.end(),
                                             [n](const GroupTitle& group) { return n > group.from && n < group.to; });
        canvas_.line(g.at(n), insideGroup ? groupRule : top, g.at(n), bottom);
    }
}

void SearchReport::finish()
{
    // Ends the last page, which draws its title and frame, before the CSV is closed.
    cycle_->finish();
    if (csv_)
        csv_->close();
}

QString Printed(double value, int decimals)
{
    return store::FormatItalianNumber(0, decimals, value);
}

double Rounded(double value, int decimals)
{
    // Rounds in place; value is this function's own copy, so the caller's number is unchanged.
    store::RoundDecimals(value, decimals);
    return value;
}

} // namespace reports
