#pragma once

#include "kit/ListFeed.h"

#include <QTableWidget>

#include <optional>
#include <vector>

namespace kit {

// The list of the pick list and of the choosers: a read-only report of rows with grid lines and
// whole-row selection, in Courier New 9 pt, sorted by a click on a column title (ascending, by
// case-sensitive text). Enter or a double click on a selected row picks it.
class FeedList final : public QTableWidget {
    Q_OBJECT

public:
    explicit FeedList(QWidget* parent = nullptr);

    // Fills the list. Each column is as wide as its longest text (titles not counted) and at least
    // minWidths[i] letters (missing entries: 0); a width below 5 counts as 5; 13 columns at most.
    // On the screen a column is also wide enough for its title. The first row is selected.
    void setRows(const QStringList& titles, const std::vector<FeedRow>& rows, const std::vector<int>& minWidths = {});

    // The columns' widths in letters, as computed by the last setRows.
    const std::vector<int>& columnLetters() const { return letters_; }
    // The number of the selected row, if any.
    std::optional<std::int32_t> selectedNumber() const;
    // The window size that fits the list: the columns plus 50 pixels wide, a line per row twice
    // over high, held within minimum and maximum.
    QSize fittingWindowSize(QSize minimum, QSize maximum) const;

signals:
    void picked(std::int32_t number);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill(std::optional<std::int32_t> selected);
    void sortByColumn(int column);
    void pickSelected();

    std::vector<int> letters_;
    std::vector<FeedRow> rows_; // in the order shown
};

// The largest size of a list window: `MaxFormWidth` x `MaxFormHeight` when they are set, otherwise
// the screen's available area less a margin.
QSize ListWindowLimit(int maxFormWidth, int maxFormHeight);

} // namespace kit
