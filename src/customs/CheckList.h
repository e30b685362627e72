#pragma once

#include <QStringList>

#include <vector>

class QListWidget;

namespace customs {

// The tick lists of the flow screens: one line per record, each with its tick box.

// Replaces the lines; each starts ticked or not.
void FillCheckList(QListWidget* list, const QStringList& lines, bool ticked);
// "Tutti" and "Nessuno".
void TickAll(QListWidget* list, bool ticked);
// The ticked lines, in list order.
std::vector<int> TickedRows(const QListWidget* list);

} // namespace customs
