/*
 * Runs a modal choice of one raw-material movement from a year's register and hands the result
 * back through the shared context. Showing the dialog sets the year to today's and fills the list;
 * leaving the year field with another valid year fills it again. Picking a row stores its record
 * number and accepts, while every way out through reject() stores -1. Callers therefore read
 * ChosenRecordNo and ChosenYear from the context once the dialog has closed.
 */
#include "movements/TFSCEGLICARSCAMP.h"

#include "kit/EntryKit.h"
#include "kit/FeedList.h"
#include "kit/ListFeed.h"
#include "movements/RawMaterialEntry.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Paths.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace movements {

TFSCEGLICARSCAMP::TFSCEGLICARSCAMP(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FSCEGLICARSCAMP"));
    setWindowTitle(QStringLiteral("MODIFICA UN MOVIMENTO DI MATERIA PRIMA"));
    setMinimumSize(300, 300);

    auto* yearLabel = new QLabel(QStringLiteral("Anno del movimento"), this);
    LANNO = new QLineEdit(this);
    LANNO->setObjectName(QStringLiteral("LANNO"));
    LANNO->setMaxLength(4);
    LANNO->setFixedWidth(LANNO->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    kit::AcceptDigits(LANNO);
    kit::MoveFocusOnEnter(LANNO);
    yearLabel->setBuddy(LANNO);

    LISTA = new kit::FeedList(this);
    LISTA->setObjectName(QStringLiteral("LISTA"));
    LISTA->installEventFilter(this);
    connect(LISTA, &kit::FeedList::picked, this, &TFSCEGLICARSCAMP::LISTAPick);

    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    connect(BABBANDONA, &QPushButton::clicked, this, &TFSCEGLICARSCAMP::BABBANDONAClick);

    auto* top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(LANNO);
    top->addStretch();
    top->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(LISTA);
    setTabOrder(LANNO, LISTA);
    setTabOrder(LISTA, BABBANDONA);

    exits_ = new kit::FieldExits(this);
    exits_->on(LANNO, [this](QWidget*) { LANNOExit(); });
}

// A spontaneous show comes from the window system, for instance when a minimised window is
// restored; it must not put the year back to today's or lose the selected row.
void TFSCEGLICARSCAMP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFSCEGLICARSCAMP::FormShow()
{
    exits_->suspend(true);
    ctx_.ChosenYear = store::YearText(ctx_.today());
    LANNO->setText(ctx_.ChosenYear);
    LISTA->setFocus();
    // Built by hand because the focus set above may not reach the list until the window is
    // activated, and the event filter ignores that kind of focus change.
    BuildList();
    exits_->suspend(false);
}

void TFSCEGLICARSCAMP::BuildList()
{
    // Cleared before reading, so a failed or empty list leaves no earlier choice behind. After an
    // IoError the rows stay empty and the list shows its titles alone.
    ctx_.ChosenRecordNo = -1;
    std::vector<kit::FeedRow> rows;
    try {
        // The list goes through the work folder's list feed, as every list of records does.
        rows = kit::ThroughListFeed(ctx_.TempFolder, RawMovementRows(ctx_.RegistersFolder, ctx_.ChosenYear));
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    LISTA->setRows(RawMovementTitles(), rows, RawMovementMinWidths());
    // With 5 rows the last index is 4 and that row is selected; with none it is -1 and the
    // selection is skipped.
    if (const int last = LISTA->rowCount() - 1; last >= 0) {
        LISTA->setCurrentCell(last, 0);
        LISTA->selectRow(last);
    }
    resize(LISTA->fittingWindowSize(QSize(300, 300), kit::ListWindowLimit(ctx_.MaxFormWidth, ctx_.MaxFormHeight)));
}

bool TFSCEGLICARSCAMP::LANNOExit()
{
    ctx_.ChosenYear = LANNO->text().trimmed();
    // Text that is not a valid year counts as 0, so one range test covers both cases.
    const int year = store::IsValidYear(ctx_.ChosenYear) ? ctx_.ChosenYear.toInt() : 0;
    if (year < kFirstChooserYear || year > kLastChooserYear) {
        LANNO->setFocus();
        return false;
    }
    // The list rebuilds itself as it takes the focus.
    if (LISTA->hasFocus())
        BuildList();
    else
        LISTA->setFocus(Qt::OtherFocusReason);
    return true;
}

void TFSCEGLICARSCAMP::LISTAPick(std::int32_t number)
{
    ctx_.ChosenRecordNo = number;
    accept();
}

void TFSCEGLICARSCAMP::BABBANDONAClick()
{
    reject();
}

// Escape and the window's close button also end here, not just the button, so the choice is
// dropped on each of these paths.
void TFSCEGLICARSCAMP::reject()
{
    ctx_.ChosenRecordNo = -1;
    QDialog::reject();
}

bool TFSCEGLICARSCAMP::eventFilter(QObject* watched, QEvent* event)
{
    // The list is built afresh whenever the user brings the focus to it.
    if (watched == LISTA && event->type() == QEvent::FocusIn) {
        // Coming back from another window or a popup is not a wish to reload: rebuilding then
        // would throw away the user's selection and jump to the last row.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            BuildList();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace movements
