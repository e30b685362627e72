#include "customs/CheckList.h"

#include <QListWidget>

namespace customs {

void FillCheckList(QListWidget* list, const QStringList& lines, bool ticked)
{
    list->clear();
    for (const QString& line : lines) {
        auto* item = new QListWidgetItem(line, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TickAll(QListWidget* list, bool ticked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

std::vector<int> TickedRows(const QListWidget* list)
{
    std::vector<int> ticked;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            ticked.push_back(i);
    }
    return ticked;
}

} // namespace customs
