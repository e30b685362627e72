#include "kit/FeedList.h"

#include "store/Cp1252.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace kit {

namespace {

constexpr int kMaxColumns = 13;
constexpr int kMinLetters = 5;

} // namespace

FeedList::FeedList(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    verticalHeader()->hide();
    setFont(QFont(QStringLiteral("Courier New"), 9));

    // Compact rows, one line of text each, as a report list shows them.
    const QFontMetrics metrics(font());
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(metrics.height());
    verticalHeader()->setDefaultSectionSize(metrics.height() + 4);

    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &FeedList::sortByColumn);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { pickSelected(); });
}

void FeedList::setRows(const QStringList& titles, const std::vector<FeedRow>& rows, const std::vector<int>& minWidths)
{
    // As many columns as the rows have or the caller asks widths for; with neither, one per title,
    // so that an empty list still shows what it would list.
    qsizetype columns = static_cast<qsizetype>(minWidths.size());
    for (const FeedRow& row : rows)
        columns = std::max(columns, row.columns.size());
    if (columns == 0)
        columns = titles.size();
    columns = std::min<qsizetype>(columns, kMaxColumns);

    letters_.assign(static_cast<std::size_t>(columns), 0);
    for (qsizetype c = 0; c < columns; ++c) {
        int& w = letters_[static_cast<std::size_t>(c)];
        if (static_cast<std::size_t>(c) < minWidths.size())
            w = minWidths[static_cast<std::size_t>(c)];
        for (const FeedRow& row : rows)
            if (c < row.columns.size())
                w = std::max(w, static_cast<int>(row.columns[c].size()));
        w = std::max(w, kMinLetters);
    }

    rows_ = rows;
    clear();
    setColumnCount(static_cast<int>(columns));
    QStringList headers;
    for (qsizetype c = 0; c < columns; ++c)
        headers << titles.value(c);
    setHorizontalHeaderLabels(headers);

    // Each column as wide as its texts, and never so narrow that its title is cut (an empty list
    // shows only the titles).
    const int letter = QFontMetrics(font()).horizontalAdvance(u'W');
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, std::max((letters_[static_cast<std::size_t>(c)] + 2) * letter,
                                   horizontalHeader()->sectionSizeHint(c)));

    fill(rows_.empty() ? std::nullopt : std::optional<std::int32_t>(rows_.front().number));
}

void FeedList::fill(std::optional<std::int32_t> selected)
{
    clearContents();
    setRowCount(static_cast<int>(rows_.size()));
    int selectedRow = -1;
    for (int r = 0; r < rowCount(); ++r) {
        const FeedRow& row = rows_[static_cast<std::size_t>(r)];
        for (int c = 0; c < columnCount(); ++c) {
            auto* item = new QTableWidgetItem(row.columns.value(c));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setData(Qt::UserRole, row.number);
            setItem(r, c, item);
        }
        if (selectedRow < 0 && selected && row.number == *selected)
            selectedRow = r;
    }
    clearSelection();
    if (selectedRow >= 0) {
        setCurrentCell(selectedRow, 0);
        selectRow(selectedRow);
    }
}

void FeedList::sortByColumn(int column)
{
    // Always ascending, by the texts as the files hold them (code page 1252, byte by byte, so
    // capitals before small letters and "DD/MM/YYYY" dates as text); equal texts keep their order.
    const std::optional<std::int32_t> selected = selectedNumber();
    std::vector<std::pair<std::string, FeedRow>> keyed;
    keyed.reserve(rows_.size());
    for (const FeedRow& row : rows_)
        keyed.emplace_back(store::UnicodeToCp1252(row.columns.value(column)), row);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        rows_[i] = std::move(keyed[i].second);
    fill(selected);
}

std::optional<std::int32_t> FeedList::selectedNumber() const
{
    if (!selectionModel())
        return std::nullopt;
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty())
        return std::nullopt;
    const QTableWidgetItem* cell = item(selected.front().row(), 0);
    if (!cell)
        return std::nullopt;
    return cell->data(Qt::UserRole).toInt();
}

QSize FeedList::fittingWindowSize(QSize minimum, QSize maximum) const
{
    int width = 50;
    for (int c = 0; c < columnCount(); ++c)
        width += columnWidth(c);
    const int height = verticalHeader()->defaultSectionSize() * rowCount() * 2;
    return QSize(width, height).boundedTo(maximum).expandedTo(minimum);
}

void FeedList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Taken here even with nothing selected, so that Enter never reaches the window's buttons.
        event->accept();
        pickSelected();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

QSize ListWindowLimit(int maxFormWidth, int maxFormHeight)
{
    if (maxFormWidth > 0 && maxFormHeight > 0)
        return QSize(maxFormWidth, maxFormHeight);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    return QSize(available.width() - 50, available.height() - 100);
}

void FeedList::pickSelected()
{
    if (const std::optional<std::int32_t> number = selectedNumber())
        emit picked(*number);
}

} // namespace kit
