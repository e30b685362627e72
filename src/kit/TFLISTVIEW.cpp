/*
 * Shows the rows of the table named in the context and leaves the outcome in ListChoice: the
 * picked number, or -1. Each program-made showing runs FormShow, which rebuilds the rows, passes
 * them through the list feed and sizes the window. OK and the list's own signal meet in LISTAPick,
 * and printing reads back what the list shows.
 */
#include "kit/TFLISTVIEW.h"

#include "kit/FeedList.h"
#include "kit/PickList.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kit {

namespace {

const QSize kMinimumSize(300, 300);

} // namespace

TFLISTVIEW::TFLISTVIEW(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FLISTVIEW"));
    setMinimumSize(kMinimumSize);

    LISTA = new FeedList(this);
    LISTA->setObjectName(QStringLiteral("LISTA"));
    connect(LISTA, &FeedList::picked, this, &TFLISTVIEW::LISTAPick);

    auto button = [this](const char* name, const char* text, void (TFLISTVIEW::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        // Without this, QDialog would let Enter press one of the buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    BOK = button("BOK", "&OK", &TFLISTVIEW::BOKClick);
    BSTAMPA = button("BSTAMPA", "&Stampa", &TFLISTVIEW::BSTAMPAClick);
    BABBANDONA = button("BABBANDONA", "&Abbandona", &TFLISTVIEW::BABBANDONAClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BOK);
    buttons->addWidget(BSTAMPA);
    buttons->addStretch();
    buttons->addWidget(BABBANDONA);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LISTA);
    layout->addLayout(buttons);
}

void TFLISTVIEW::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, such as a restore after minimizing; it
    // must not reset the choice or reload the list.
    if (!event->spontaneous())
        FormShow();
}

void TFLISTVIEW::FormShow()
{
    ctx_.ListChoice = -1;
    const PickListFeed feed = BuildPickListFeed(ctx_.DataFolder, ctx_.TableName);
    // The rows reach the list through the work folder's list feed, which is rebuilt every time.
    std::vector<FeedRow> rows;
    // On a failure rows stays empty: after the message the window still opens, with its titles but
    // nothing to pick.
    try {
        rows = ThroughListFeed(ctx_.TempFolder, feed.rows);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    setWindowTitle(feed.windowTitle);
    LISTA->setRows(feed.titles, rows, feed.minWidths);

    // Keeps the maximum from falling below the minimum: a limit of 250 x 600 becomes 300 x 600.
    const QSize maximum = ListWindowLimit(ctx_.MaxFormWidth, ctx_.MaxFormHeight).expandedTo(kMinimumSize);
    setMaximumSize(maximum);
    resize(LISTA->fittingWindowSize(kMinimumSize, maximum));
    LISTA->setFocus();
}

void TFLISTVIEW::BOKClick()
{
    // With no row selected the window stays open.
    if (const std::optional<std::int32_t> number = LISTA->selectedNumber())
        LISTAPick(*number);
}

void TFLISTVIEW::LISTAPick(std::int32_t number)
{
    ctx_.ListChoice = number;
    accept();
}

void TFLISTVIEW::BABBANDONAClick()
{
    reject();
}

// Escape and the window's close button arrive here too, so every cancel clears the choice.
void TFLISTVIEW::reject()
{
    ctx_.ListChoice = -1;
    QDialog::reject();
}

void TFLISTVIEW::BSTAMPAClick()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!ctx_.prompt().choosePrinter(printer))
        return;

    ListPrintInput input;
    input.title = windowTitle();
    input.letters = LISTA->columnLetters();
    for (int c = 0; c < LISTA->columnCount(); ++c) {
        const QTableWidgetItem* header = LISTA->horizontalHeaderItem(c);
        // A missing header or cell becomes an empty text, which keeps titles, widths and row texts
        // aligned by column.
        input.titles << (header ? header->text() : QString());
    }
    for (int r = 0; r < LISTA->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < LISTA->columnCount(); ++c) {
            const QTableWidgetItem* cell = LISTA->item(r, c);
            row << (cell ? cell->text() : QString());
        }
        input.rows.push_back(row);
    }
    PrintList(printer, input);
}

} // namespace kit
