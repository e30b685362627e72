#include "kit/TFLISTVIEW.h"

#include "kit/FeedList.h"
#include "kit/PickList.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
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
    if (!event->spontaneous())
        FormShow();
}

void TFLISTVIEW::FormShow()
{
    ctx_.ListChoice = -1;
    const PickListFeed feed = BuildPickListFeed(ctx_.DataFolder, ctx_.TableName);
    // The rows reach the list through the work folder's list feed, which is rebuilt every time.
    std::vector<FeedRow> rows;
    try {
        const std::filesystem::path file = ctx_.TempFolder / "TABELLA.TXT";
        WriteListFeed(file, feed.rows);
        rows = ReadListFeed(file);
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    setWindowTitle(feed.windowTitle);
    LISTA->setRows(feed.titles, rows, feed.minWidths);

    QSize maximum(ctx_.MaxFormWidth, ctx_.MaxFormHeight);
    if (maximum.width() <= 0 || maximum.height() <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
        maximum = QSize(available.width() - 50, available.height() - 100);
    }
    maximum = maximum.expandedTo(kMinimumSize);
    setMaximumSize(maximum);
    resize(LISTA->fittingWindowSize(kMinimumSize, maximum));
    LISTA->setFocus();
}

void TFLISTVIEW::BOKClick()
{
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
