#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QLineEdit;
class QWidget;
class QListWidget;

namespace store {
class Context;
}

namespace customs {

// The tick lists of the flow screens: one line per record, each with its tick box.

// Replaces the lines; each starts ticked or not.
void FillCheckList(QListWidget* list, const QStringList& lines, bool ticked);
// "Tutti" and "Nessuno".
void TickAll(QListWidget* list, bool ticked);
// Enter in the list moves on to `next`, the control after "Tutti" and "Nessuno": those two change
// every tick at once, and an Enter meant only to move on must never press them (Space or a click does).
void EnterLeavesCheckList(QListWidget* list, QWidget* next);
// The ticked lines, in list order.
std::vector<int> TickedRows(const QListWidget* list);

// The years whose unsent records the flow screens list: 2019 to 2060.
bool IsFlowListYear(const QString& year);

// Lists the unsent records of the year typed in `yearField` into `list`, all ticked, unless
// `listYear` already holds that year (the ticks are kept then). Afterwards `listYear`, the field and
// `WorkingYear` name the register listed, last year's after the January fall-back. A register that
// cannot be read leaves the list empty and says why.
void ListPendingRecords(store::Context& ctx, QListWidget* list, QLineEdit* yearField, QString& listYear,
                        bool& januaryFallback);

} // namespace customs
