#pragma once

// The report of a search: a title, columns laid out in letter widths from LEFT, one line per
// listed record with a rule under it, and the CSV copy written line by line in step with the
// printed rows. Every line, totals included, checks the page break first, so nothing is printed
// below the break line; each finished page gets the title, the column titles and the frame.

#include "prints/CsvCopy.h"
#include "prints/PageFrame.h"
#include "prints/ReportCanvas.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace reports {

// One column title, centred at `at` u from LEFT.
struct ColumnTitle {
    double at;
    QString text;
};

// A heading over the columns from `from` to `to` u from LEFT, centred over them and ruled under.
struct GroupTitle {
    double from;
    double to;
    QString text;
};

struct SearchLayout {
    prints::PageStyle style;       // base font and margins (a = b = k)
    double titleSize = 12;         // the title's size, bold
    QString title;
    std::vector<ColumnTitle> titles;
    std::vector<GroupTitle> groupTitles; // a line of headings over groups of columns, above the titles
    std::vector<double> rules;     // the vertical rules, in u from LEFT (0 and the width included)
    QStringList csvHeader;         // empty: no CSV copy
    bool csvHeaderFinalSeparator = true;
    // The heading's lines, in line heights: the first row's Y starts at `firstLine`; the column
    // titles stand on `titlesLine` between the rules at 5 and `underRule`, group titles, when there
    // are any, above them. A report without a frame has only its title: no rules and no column titles.
    double firstLine = 7;
    double titlesLine = 6.5;
    double underRule = 7;
    bool frame = true;
};

// A printed cell: `text` aligned at `at` u from LEFT; shrunk to `shrinkTo` u when above 0.
struct Cell {
    prints::Align align;
    double at;
    QString text;
    double shrinkTo = 0;
    double size = 0; // a size other than the base font's
};

inline Cell Centre(double at, const QString& text, double shrinkTo = 0) { return {prints::Align::Centre, at, text, shrinkTo}; }
inline Cell Right(double at, const QString& text) { return {prints::Align::Right, at, text, 0}; }
inline Cell Left(double at, const QString& text) { return {prints::Align::Left, at, text, 0}; }

class SearchReport {
public:
    // Starts the first page; creates the CSV copy at `csvPath` anew (when the layout has a header).
    // Throws store::IoError.
    SearchReport(prints::ReportCanvas& canvas, SearchLayout layout, const std::filesystem::path& csvPath = {});

    // A listed record: the page break, Y one line on, the cells, its CSV line (`csv` fills the
    // fields; the line is ended here), the rule under it. A struck-out row prints its texts struck
    // through (set after the page break, whose fonts would clear it).
    void row(const std::vector<Cell>& cells, const std::function<void(prints::CsvCopy&)>& csv = {},
             bool struckOut = false);

    // A line after the rows (totals, a year's total): the page break, Y on by `advance` line
    // heights, the cells in bold or not, no rule and no CSV line.
    void line(double advance, const std::vector<Cell>& cells, bool bold);

    // Finishes the last page and writes the CSV copy. Throws store::IoError.
    void finish();

    prints::PageGeometry& page() { return cycle_->page(); }

private:
    void drawCells(const std::vector<Cell>& cells);
    void finishPage(prints::PageGeometry& g);

    prints::ReportCanvas& canvas_;
    SearchLayout layout_;
    std::unique_ptr<prints::CsvCopy> csv_;
    std::unique_ptr<prints::PageCycle> cycle_;
    double lastRule_ = 0; // the rule under the last row of the page; 0 while the page has none
};

// Numbers as the search reports print them: Italian format, width 0.
QString Printed(double value, int decimals = 0);

// Numbers rounded with the program's rule.
double Rounded(double value, int decimals);

} // namespace reports
