#include "kit/TFCANCMOVIM.h"

#include "kit/EntryKit.h"

#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QValidator>
#include <QVBoxLayout>

namespace kit {

namespace {

const QString kConfirmation = QStringLiteral("SI");
const QString kNoConfirmation = QStringLiteral("NO");

// Days and months may be typed with one digit, the year needs all four.
const QString kDateMask = QStringLiteral("00/00/9999;_");

// The confirmation is typed in capitals whatever the keyboard's state.
class CapitalsValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override
    {
        (void)position;
        input = input.toUpper();
        return Acceptable;
    }
};

// Runs a handler once: focus moves that the handler itself causes (a message taking the focus,
// a field given it back) must not run handlers in the middle of it.
class BusyGuard {
public:
    explicit BusyGuard(bool& busy) : busy_(busy), entered_(!busy) { busy_ = true; }
    ~BusyGuard()
    {
        if (entered_)
            busy_ = false;
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    bool entered() const { return entered_; }

private:
    bool& busy_;
    bool entered_;
};


bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// A key that changes a field's text, as opposed to moving through the form.
bool typesText(const QKeyEvent* key)
{
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        return true;
    if (isEnter(key) || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape)
        return false;
    return !key->text().isEmpty();
}

// A field is left when the focus moves to another control of the screen, not when the screen
// itself loses the focus to another window or a menu.
bool leavesField(const QFocusEvent* focus)
{
    return focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason;
}

} // namespace

TFCANCMOVIM::TFCANCMOVIM(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx), deletion_(ctx)
{
    setObjectName(QStringLiteral("FCANCMOVIM"));
    resize(900, 520);

    LDADA = new QLabel(QStringLiteral("Dalla data"), this);
    MDADA = new QLineEdit(this);
    LDAAL = new QLabel(QStringLiteral("Alla data"), this);
    MDAAL = new QLineEdit(this);
    ELENCO = new QListWidget(this);
    BTUTTI = MakeButton(this, "BTUTTI", "Tutti");
    BNESSUNO = MakeButton(this, "BNESSUNO", "Nessuno");
    LCONF = new QLabel(QStringLiteral("Digita \"SI\" per cancellare:"), this);
    ECONF = new QLineEdit(this);
    BABBANDONA = MakeButton(this, "BABBANDONA", "&Abbandona");

    LDADA->setObjectName(QStringLiteral("LDADA"));
    MDADA->setObjectName(QStringLiteral("MDADA"));
    LDAAL->setObjectName(QStringLiteral("LDAAL"));
    MDAAL->setObjectName(QStringLiteral("MDAAL"));
    ELENCO->setObjectName(QStringLiteral("ELENCO"));
    LCONF->setObjectName(QStringLiteral("LCONF"));
    ECONF->setObjectName(QStringLiteral("ECONF"));

    LDADA->setBuddy(MDADA);
    LDAAL->setBuddy(MDAAL);
    LCONF->setBuddy(ECONF);
    for (QLineEdit* date : {MDADA, MDAAL}) {
        date->setInputMask(kDateMask);
        date->setFixedWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    }
    ECONF->setMaxLength(2);
    ECONF->setValidator(new CapitalsValidator(ECONF));
    ECONF->setFixedWidth(ECONF->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 16);
    ECONF->setText(kNoConfirmation);
    ELENCO->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ELENCO->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    auto* dates = new QHBoxLayout;
    dates->addWidget(LDADA);
    dates->addWidget(MDADA);
    dates->addSpacing(24);
    dates->addWidget(LDAAL);
    dates->addWidget(MDAAL);
    dates->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BTUTTI);
    bottom->addWidget(BNESSUNO);
    bottom->addStretch();
    bottom->addWidget(LCONF);
    bottom->addWidget(ECONF);
    bottom->addSpacing(24);
    bottom->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addWidget(ELENCO, 1);
    layout->addLayout(bottom);

    // The confirmation comes last, so that Enter or Tab from it leaves it for the dates (and
    // deletes on "SI"); "Abbandona" is reached from it only going back.
    setTabOrder(MDADA, MDAAL);
    setTabOrder(MDAAL, ELENCO);
    setTabOrder(ELENCO, BTUTTI);
    setTabOrder(BTUTTI, BNESSUNO);
    setTabOrder(BNESSUNO, BABBANDONA);
    setTabOrder(BABBANDONA, ECONF);

    for (QWidget* field : {static_cast<QWidget*>(MDADA), static_cast<QWidget*>(MDAAL),
                           static_cast<QWidget*>(ELENCO), static_cast<QWidget*>(ECONF)})
        field->installEventFilter(this);

    connect(BTUTTI, &QPushButton::clicked, this, &TFCANCMOVIM::BTUTTIClick);
    connect(BNESSUNO, &QPushButton::clicked, this, &TFCANCMOVIM::BNESSUNOClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFCANCMOVIM::BABBANDONAClick);
}

TFCANCMOVIM::~TFCANCMOVIM() = default;

void TFCANCMOVIM::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TFCANCMOVIM::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key) && key->modifiers() == Qt::NoModifier) {
            // From the list Enter goes on to the confirmation: the buttons beside the list are
            // pressed, never passed through.
            if (watched == ELENCO)
                ECONF->setFocus(Qt::TabFocusReason);
            else
                focusNextChild();
            return true;
        }
        if ((watched == MDADA || watched == MDAAL) && typesText(key))
            dateTyped_ = true;
    } else if (event->type() == QEvent::FocusOut && leavesField(static_cast<QFocusEvent*>(event))) {
        // The focus has already moved: the application's focus widget is the one taking it.
        if (watched == MDAAL)
            MDAALExit();
        else if (watched == ECONF)
            ECONFExit(QApplication::focusWidget());
    }
    return QDialog::eventFilter(watched, event);
}

void TFCANCMOVIM::FormShow()
{
    const BusyGuard guard(busy_);
    deletion_.start();
    setWindowTitle(deletion_.caption());
    const double today = ctx_.today();
    MDAAL->setText(store::FormatItalianDate(today));
    MDADA->setText(QStringLiteral("01/01/") + store::YearText(today));
    // Never pre-answered: a "SI" left from an earlier showing must not delete anything.
    ECONF->setText(kNoConfirmation);
    dateTyped_ = false;
    ELENCO->clear();
    MDADA->setFocus();
    checkPeriod();
}

void TFCANCMOVIM::MDAALExit()
{
    if (!dateTyped_)
        return;
    const BusyGuard guard(busy_);
    if (!guard.entered())
        return;
    dateTyped_ = false;
    checkPeriod();
}

void TFCANCMOVIM::BTUTTIClick()
{
    const BusyGuard guard(busy_);
    if (!guard.entered())
        return;
    setAllTicks(true);
    checkPeriod();
}

void TFCANCMOVIM::BNESSUNOClick()
{
    const BusyGuard guard(busy_);
    if (!guard.entered())
        return;
    setAllTicks(false);
    checkPeriod();
}

void TFCANCMOVIM::ECONFExit(QWidget* next)
{
    if (next == BABBANDONA)
        return;
    const BusyGuard guard(busy_);
    if (!guard.entered())
        return;
    if (ECONF->text() != kConfirmation) {
        ELENCO->setFocus();
        return;
    }
    deleteTicked();
}

void TFCANCMOVIM::BABBANDONAClick()
{
    reject();
}

std::vector<int> TFCANCMOVIM::tickedLines() const
{
    std::vector<int> ticked;
    for (int i = 0; i < ELENCO->count(); ++i)
        if (ELENCO->item(i)->checkState() == Qt::Checked)
            ticked.push_back(i);
    return ticked;
}

void TFCANCMOVIM::checkPeriod()
{
    const PeriodCheck check = CheckDeletionPeriod(MDADA->text(), MDAAL->text());
    switch (check.fault) {
    case PeriodFault::None:
        break;
    case PeriodFault::StartNotDate:
        MDADA->clear();
        MDADA->setFocus();
        return;
    case PeriodFault::EndNotDate:
        MDAAL->clear();
        MDAAL->setFocus();
        return;
    case PeriodFault::StartYearOutside:
        MDADA->setFocus();
        return;
    case PeriodFault::YearsDiffer:
        ctx_.prompt().showMessage(kYearsDifferMessage);
        MDAAL->setFocus();
        return;
    case PeriodFault::EndYearOutside:
    case PeriodFault::EndBeforeStart:
        MDAAL->setFocus();
        return;
    }
    try {
        if (deletion_.adopt(check.period))
            fillList();
    } catch (const store::IoError& error) {
        fillList(); // what is left of the list: nothing that could be ticked by mistake
        ctx_.prompt().showMessage(error.text());
    }
}

void TFCANCMOVIM::fillList()
{
    ELENCO->clear();
    for (const QString& line : deletion_.lines()) {
        auto* item = new QListWidgetItem(line, ELENCO);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TFCANCMOVIM::setAllTicks(bool ticked)
{
    for (int i = 0; i < ELENCO->count(); ++i)
        ELENCO->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TFCANCMOVIM::deleteTicked()
{
    WaitCursor wait;
    try {
        deletion_.deleteLines(tickedLines());
    } catch (const store::IoError& error) {
        wait.restore();
        ECONF->setText(kNoConfirmation);
        ctx_.prompt().showMessage(error.text());
        // The registers changed under the list: list them again as they are now.
        checkPeriod();
        ELENCO->setFocus();
        return;
    }
    wait.restore();
    accept();
}

} // namespace kit
