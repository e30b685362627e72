/*
 * Shows a year box above a list of records and leaves the outcome in the shared context: the year
 * in `ChosenYear`, the picked number or -1 in `ChosenRecordNo`. A show starts from today's year
 * and fills the list. After that the year is read when the focus leaves its box: the event filter
 * calls LANNOExit, which either sends the focus back or rebuilds the list. A pick accepts the
 * dialog; leaving goes through reject.
 */
#include "kit/TFSCEGLIMOVIMENTO.h"

#include "kit/ChooserRows.h"
#include "kit/FeedList.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/Paths.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

namespace {

constexpr int kFirstYear = 2019;
constexpr int kLastYear = 2060;

} // namespace

TFSCEGLIMOVIMENTO::TFSCEGLIMOVIMENTO(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FSCEGLIMOVIMENTO"));
    setMinimumSize(300, 300);

    auto* yearLabel = new QLabel(QStringLiteral("Anno del movimento"), this);
    LANNO = new QLineEdit(this);
    LANNO->setObjectName(QStringLiteral("LANNO"));
    LANNO->setMaxLength(4);
    LANNO->setFixedWidth(LANNO->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    LANNO->installEventFilter(this);
    yearLabel->setBuddy(LANNO);

    LISTA = new FeedList(this);
    LISTA->setObjectName(QStringLiteral("LISTA"));
    LISTA->installEventFilter(this);
    connect(LISTA, &FeedList::picked, this, &TFSCEGLIMOVIMENTO::LISTAPick);

    BABBANDONA = new QPushButton(QStringLiteral("&Abbandona"), this);
    BABBANDONA->setObjectName(QStringLiteral("BABBANDONA"));
    BABBANDONA->setAutoDefault(false);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFSCEGLIMOVIMENTO::BABBANDONAClick);

    auto* top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(LANNO);
    top->addStretch();
    top->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(LISTA);
}

void TFSCEGLIMOVIMENTO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising; running
    // FormShow then would throw away the year typed.
    if (!event->spontaneous())
        FormShow();
}

void TFSCEGLIMOVIMENTO::FormShow()
{
    ctx_.ChosenYear = store::YearText(ctx_.today());
    LANNO->setText(ctx_.ChosenYear);
    BuildList();
    LISTA->setFocus();
}

void TFSCEGLIMOVIMENTO::BuildList()
{
    // Cleared before the rows change, so that a number picked from an earlier list cannot outlast
    // a rebuild.
    ctx_.ChosenRecordNo = -1;
    const ChooserList list = BuildChooserList(ctx_, ctx_.ModeLetter, ctx_.ChosenYear);
    if (list.caption)
        setWindowTitle(*list.caption);
    // The list goes through the work folder's list feed, as the pick list's does.
    LISTA->setRows(list.titles, ThroughListFeed(ctx_.TempFolder, list.rows), list.minWidths);
    resize(LISTA->fittingWindowSize(QSize(300, 300), ListWindowLimit(ctx_.MaxFormWidth, ctx_.MaxFormHeight)));
}

void TFSCEGLIMOVIMENTO::LANNOExit()
{
    ctx_.ChosenYear = LANNO->text().trimmed();
    // Text that is no valid year becomes 0, which lies below the range and is refused with the
    // rest: 2018 and 2061 fail, 2019 and 2060 pass.
    const int year = store::IsValidYear(ctx_.ChosenYear) ? ctx_.ChosenYear.toInt() : 0;
    if (year < kFirstYear || year > kLastYear) {
        LANNO->setFocus();
        return;
    }
    LISTA->setFocus();
    BuildList();
}

void TFSCEGLIMOVIMENTO::LISTAPick(std::int32_t number)
{
    ctx_.ChosenRecordNo = number;
    accept();
}

void TFSCEGLIMOVIMENTO::BABBANDONAClick()
{
    reject();
}

void TFSCEGLIMOVIMENTO::reject()
{
    // QDialog sends Escape and the window's close button here too, so these ways of leaving also
    // give -1.
    ctx_.ChosenRecordNo = -1;
    QDialog::reject();
}

bool TFSCEGLIMOVIMENTO::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LANNO) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                LISTA->setFocus(); // leaving the year checks it
                return true;
            }
            const QString typed = key->text();
            // Arrow keys and the like carry no text and pass; a typed 5 passes, a typed x beeps
            // and is dropped.
            const bool control = typed.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Escape
                || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (!control && !(typed.size() == 1 && typed[0] >= u'0' && typed[0] <= u'9')) {
                QApplication::beep();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Switching to another window or opening a popup menu does not count as leaving the
            // year: a refused year would otherwise pull the focus back at that moment.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
                LANNOExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kit
