/*
 * Rows carry text and a tick box but no link to a record, so a row is known only by its index.
 * ListPendingRecords loads a year, has FillCheckList rebuild the rows and uses the caller's
 * `listYear` to tell whether they still belong to the typed year.
 */
#include "customs/CheckList.h"

#include "customs/FlowFile.h"
#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"
#include "store/Paths.h"

#include <QLineEdit>
#include <QListWidget>

namespace customs {

void EnterLeavesCheckList(QListWidget* list, QWidget* next)
{
    kit::MoveFocusOnEnter(list, next);
}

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

bool IsFlowListYear(const QString& year)
{
    return store::IsValidYear(year) && year.toInt() >= 2019 && year.toInt() <= 2060;
}

void ListPendingRecords(store::Context& ctx, QListWidget* list, QLineEdit* yearField, QString& listYear,
                        bool& januaryFallback)
{
    const QString year = yearField->text().trimmed();
    if (year == listYear || !store::IsValidYear(year))
        return;
    list->clear();
    // Cleared before loading: if the load throws, `listYear` stays empty and a later call with the
    // same year tries again instead of returning above.
    listYear.clear();
    try {
        const PendingList pending = LoadPendingRecords(ctx, year, januaryFallback);
        FillCheckList(list, pending.entries, true);
        listYear = pending.year;
        // The loaded year may differ from the typed one. With the field and `listYear` both set to
        // it, the next call returns early and keeps the user's ticks.
        yearField->setText(pending.year);
        ctx.WorkingYear = pending.year;
    } catch (const store::IoError& error) {
        list->clear();
        ctx.prompt().showMessage(error.text());
    }
}

} // namespace customs
