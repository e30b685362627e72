#pragma once

#include "kit/ListFeed.h"

#include <QLineF>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QPrinter;

namespace store {
class Context;
}

namespace kit {

// Opens the pick list of the code table `tableName` over the current screen. When an entry is
// chosen, gives its code (`ST1250`[0], trimmed), with the entry in `FoundTableRecord`, or an
// empty text when the entry is no longer in the table; nothing when the list was left without a
// choice. Throws store::IoError.
std::optional<QString> PickTableCode(store::Context& ctx, const QString& tableName);

// What the pick list shows of a code table: the window title and column titles of its structure
// file, each column's minimum width in letters, and one row per entry in file order, standing for
// the entry's `Number`.
struct PickListFeed {
    QString windowTitle;
    QStringList titles;
    std::vector<int> minWidths;
    std::vector<FeedRow> rows;
};

// The pick list of DATI_GEN/<tableName>.TAB, laid out by DATI_GEN/<tableName>.STR:
//   ACCISE   the date and the rate (5 decimals), at least 11 letters each;
//   PRAZ     the code, the expected degrees Plato and the yield, the numbers at least 12 letters;
//   others   the code and every further field that the structure file gives a width;
//            MATPRIME's first column at least 20 letters.
// A table or structure file that is missing or cannot be read (or a name that is not a table
// name) gives no rows; without a readable structure file there are no titles either.
PickListFeed BuildPickListFeed(const std::filesystem::path& dataFolder, const QString& tableName);

// ---- Printing the list ----------------------------------------------------------------------

// A list as printed: its title, the column titles, each column's width in letters and the rows in
// the order shown.
struct ListPrintInput {
    QString title;
    QStringList titles;
    std::vector<int> letters;
    std::vector<QStringList> rows;
};

// The measurements of the print font (Courier New) at a point size, in the units of the page.
struct ListPrintMetrics {
    std::function<double(int pointSize, const QString& text)> textWidth;
    std::function<double(int pointSize)> lineHeight;
};

// A text whose top left corner lies at `at`.
struct PrintedText {
    QPointF at;
    QString text;
    friend bool operator==(const PrintedText&, const PrintedText&) = default;
};

struct PrintedPage {
    std::vector<PrintedText> texts;
    std::vector<QLineF> rules;
};

struct ListPrintLayout {
    bool landscape = false;
    int pointSize = 12;
    double letterWidth = 0; // one letter of the chosen size
    double lineHeight = 0;
    std::vector<PrintedPage> pages;
};

// Landscape when the columns with one letter between them add up to 91 letters or more.
bool ListPrintsLandscape(const std::vector<int>& letters);

// The pages of the list on a page of `page` size (the printable area, in the metrics' units):
// Courier New 12 pt, smaller when the table would not fit across; on every page the page number
// at the right of line 1, the title centred on line 3, the column titles ruled between lines 5 and
// 7, then one row per line from line 8 until the page is full. The table is centred across.
ListPrintLayout LayOutListPrint(const ListPrintInput& input, QSizeF page, const ListPrintMetrics& metrics);

// Paints laid-out pages on a printer that is ready to print (orientation already set).
void PaintListPrint(QPrinter& printer, const ListPrintLayout& layout);

// Sets the orientation, lays the list out with the printer's own font metrics and prints it.
void PrintList(QPrinter& printer, const ListPrintInput& input);

} // namespace kit
