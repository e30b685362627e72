/*
 * Supplies the pick list of a table: it runs the screen and returns the chosen code, gathers the
 * rows and titles from the table's files, and prints such a list. Choosing passes through the
 * shared context, where the table name goes in before the screen opens and the choice is read
 * after it. Printing has two steps: a layout worked out purely from sizes and text measurements,
 * then the painting of that layout. Page size and measurements must therefore be in the same unit.
 */
#include "kit/PickList.h"

#include "platform/Screens.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/Tables.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kit {

namespace {

using store::ConfigRecord;

constexpr int kPortraitBelow = 91;
constexpr int kPrintPointSize = 12;
constexpr int kLargestTried = 13;
constexpr int kSmallestPointSize = 3;

QString printFamily() { return QStringLiteral("Courier New"); }

// The columns of one entry, and the least widths of those columns, by the table's layout.
struct TableLayout {
    std::vector<int> minWidths;
    std::function<QStringList(const ConfigRecord&)> columns;
};

// Two tables have fixed columns built from their numeric fields; any other shows field 0 and each
// further field whose INTERI entry in the structure record is above 0. With INTERI 0, 5, 0, 8 the
// columns are fields 0, 1 and 3.
TableLayout layoutOf(const QString& table, const ConfigRecord& structure)
{
    if (table == u"ACCISE")
        return {{11, 11}, [](const ConfigRecord& e) {
                    return QStringList{store::FormatItalianDate(e.REALI1[0]),
                                       store::FormatItalianNumber(3, 5, e.REALI1[1])};
                }};
    if (table == u"PRAZ")
        return {{0, 12, 12}, [](const ConfigRecord& e) {
                    return QStringList{e.ST1250[0].toQString(), store::FormatItalianNumber(0, 0, e.REALI1[1]),
                                       store::FormatItalianNumber(0, 0, e.REALI1[0])};
                }};

    std::vector<std::size_t> fields{0};
    for (std::size_t i = 1; i < structure.INTERI.size(); ++i)
        if (structure.INTERI[i] > 0)
            fields.push_back(i);
    std::vector<int> minWidths(fields.size(), 0);
    if (table == u"MATPRIME")
        minWidths[0] = 20;
    // The field list is captured by copy, because the function returned here is called after this
    // one has ended.
    return {minWidths, [fields](const ConfigRecord& e) {
                QStringList columns;
                for (std::size_t i : fields)
                    columns << e.ST1250[i].toQString();
                return columns;
            }};
}

} // namespace

// No value means that nothing was chosen (a negative choice); an empty text means that a choice
// was made but its record was not found. Callers can tell the two apart.
std::optional<QString> PickTableCode(store::Context& ctx, const QString& tableName)
{
    ctx.TableName = tableName;
    ctx.screens().show(QStringLiteral("TFLISTVIEW"));
    if (ctx.ListChoice < 0)
        return std::nullopt;
    if (!store::FindTableRecord(ctx, ctx.ListChoice, store::TablePath(ctx.DataFolder, tableName, u"TAB")))
        return QString();
    return ctx.FoundTableRecord.ST1250[0].toQString().trimmed();
}

PickListFeed BuildPickListFeed(const std::filesystem::path& dataFolder, const QString& tableName)
{
    PickListFeed feed;
    const QString table = tableName.trimmed();
    try {
        // Record 0 of the STR file describes the table: its titles and, for most tables, which
        // fields are columns. Without it the feed stays empty.
        const std::optional<ConfigRecord> read = store::ConfigFile(store::TablePath(dataFolder, table, u"STR")).read(0);
        if (!read)
            return feed;
        ConfigRecord structure = *read;
        store::TrimConfigRecord(structure);
        feed.windowTitle = structure.ST2250[1].toQString();
        feed.titles = structure.ST2250[2].toQString().split(u';');

        const TableLayout layout = layoutOf(table, structure);
        feed.minWidths = layout.minWidths;
        for (ConfigRecord entry : store::ConfigFile(store::TablePath(dataFolder, table, u"TAB")).readAll()) {
            // Trimmed before the columns are built, since their texts are taken from the record as
            // they stand.
            store::TrimConfigRecord(entry);
            feed.rows.push_back({layout.columns(entry), entry.Number});
        }
    } catch (const store::IoError&) {
        // A table that cannot be read lists nothing; the caller then gets no choice.
        feed.rows.clear();
    }
    return feed;
}

// Each column counts one letter more than its width. Widths 20, 30 and 38 give 21 + 31 + 39 = 91
// letters, the first total that turns the page.
bool ListPrintsLandscape(const std::vector<int>& letters)
{
    int n = 0;
    for (int w : letters)
        n += w + 1;
    return n >= kPortraitBelow;
}

ListPrintLayout LayOutListPrint(const ListPrintInput& input, QSizeF page, const ListPrintMetrics& metrics)
{
    ListPrintLayout layout;
    layout.landscape = ListPrintsLandscape(input.letters);

    int n = 0;
    for (int w : input.letters)
        n += w + 1;

    // The table must fit across the page: when it does not at the usual size, take the largest
    // size at which it does, down to a size that is still legible.
    layout.pointSize = kPrintPointSize;
    // Measured as one run of n letters, the full table width including the extra letter per
    // column. If no size fits, the loop ends with the smallest one still set.
    if (metrics.textWidth(kPrintPointSize, QString(n, u'W')) > page.width()) {
        for (int size = kLargestTried; size >= kSmallestPointSize; --size) {
            layout.pointSize = size;
            if (metrics.textWidth(size, QString(n, u'M')) <= page.width())
                break;
        }
    }

    const double c = metrics.textWidth(layout.pointSize, QStringLiteral("W"));
    const double h = metrics.lineHeight(layout.pointSize);
    layout.letterWidth = c;
    layout.lineHeight = h;

    // Half of the spare width goes on either side, so the table is centred.
    const double left = (page.width() - n * c) / 2;
    const double right = left + n * c;
    std::vector<double> columnLeft;
    double x = left;
    for (int w : input.letters) {
        columnLeft.push_back(x);
        x += (w + 1) * c;
    }

    // Starts a page with its number, title and column heads. The number is taken before the page
    // is added, so the first is 1. Heights are in lines: title at 3, head box from 5 to 7, rows
    // from 8.
    auto newPage = [&] {
        PrintedPage p;
        const QString number = QStringLiteral("Pagina ") + QString::number(layout.pages.size() + 1);
        p.texts.push_back({{page.width() - metrics.textWidth(layout.pointSize, number), h}, number});
        p.texts.push_back({{(page.width() - metrics.textWidth(layout.pointSize, input.title)) / 2, 3 * h}, input.title});
        p.rules.emplace_back(left, 5 * h, right, 5 * h);
        p.rules.emplace_back(left, 7 * h, right, 7 * h);
        for (double edge : columnLeft)
            p.rules.emplace_back(edge, 5 * h, edge, 7 * h);
        p.rules.emplace_back(right, 5 * h, right, 7 * h);
        for (std::size_t i = 0; i < columnLeft.size(); ++i)
            p.texts.push_back({{columnLeft[i] + c, 5.5 * h}, input.titles.value(static_cast<qsizetype>(i))});
        layout.pages.push_back(std::move(p));
    };

    // Each text starts one letter inside its column: the first one letter from the table's left
    // edge, each further one a letter after the previous column's width.
    const double rowsPerPage = page.height() / h - 10;
    // Made before any row, so an empty list still prints one page with its heads.
    newPage();
    int onPage = 0;
    for (const QStringList& row : input.rows) {
        // The first test keeps a very short page, where the limit is negative, from being left
        // with heads and no row.
        if (onPage > 0 && onPage > rowsPerPage) {
            newPage();
            onPage = 0;
        }
        const double y = (8 + onPage) * h;
        // Goes by the columns that have a width; texts beyond them are not printed, and missing
        // ones count as empty.
        for (std::size_t i = 0; i < columnLeft.size(); ++i) {
            const QString text = row.value(static_cast<qsizetype>(i));
            if (!text.isEmpty())
                layout.pages.back().texts.push_back({{columnLeft[i] + c, y}, text});
        }
        ++onPage;
    }
    return layout;
}

void PaintListPrint(QPrinter& printer, const ListPrintLayout& layout)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // Set after begin, which resets the painter's settings.
    painter.setFont(QFont(printFamily(), layout.pointSize));
    const double ascent = QFontMetricsF(painter.font(), &printer).ascent();
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        // The printer already stands on its first page once painting has begun; a call for that
        // one too would put a blank sheet in front.
        if (p > 0)
            printer.newPage();
        // The layout gives the top of each text, while drawText wants its baseline, so the ascent
        // is added.
        for (const PrintedText& t : layout.pages[p].texts)
            painter.drawText(QPointF(t.at.x(), t.at.y() + ascent), t.text);
        for (const QLineF& rule : layout.pages[p].rules)
            painter.drawLine(rule);
    }
    painter.end();
}

void PrintList(QPrinter& printer, const ListPrintInput& input)
{
    // Must come before the area is read, because turning the page swaps its width and height. The
    // layout is then computed for the paper as it will be printed.
    printer.setPageOrientation(ListPrintsLandscape(input.letters) ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    // Measured against the printer, not the screen, so that text widths are in the same printer
    // pixels as the area.
    const ListPrintMetrics metrics{
        [&printer](int size, const QString& text) {
            return QFontMetricsF(QFont(printFamily(), size), &printer).horizontalAdvance(text);
        },
        [&printer](int size) { return QFontMetricsF(QFont(printFamily(), size), &printer).height(); },
    };
    PaintListPrint(printer, LayOutListPrint(input, area.size(), metrics));
}

} // namespace kit
