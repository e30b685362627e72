/*
 * Runs a registration of machine data in two stages, leaving the actual work to the derived class.
 * Showing the dialog resets it and calls importPlantData; confirming a valid year calls
 * registerYear, whose lines are appended to the memo. The buttons carry the state: BCONF
 * disappears once the run starts, and BFINE appears when it has ended. The year text is also kept
 * in ctx_.ChosenYear. Wherever the code moves the focus itself, it first suspends the exit
 * handlers, so that the year check does not react to its own focus changes.
 */
#include "plant/PlcRegistrationScreen.h"

#include "kit/EntryKit.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/IoError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <optional>

namespace plant {

namespace {

// Empty or non-numeric text fails the conversion and gives nullopt, as does a year out of range.
// Both limits are accepted: 2019 passes, 2018 does not.
std::optional<int> yearIn(const QLineEdit* field)
{
    bool ok = false;
    const int year = field->text().trimmed().toInt(&ok);
    if (!ok || year < PlcRegistrationScreen::kFirstYear || year > PlcRegistrationScreen::kLastYear)
        return std::nullopt;
    return year;
}

} // namespace

PlcRegistrationScreen::PlcRegistrationScreen(store::Context& ctx, const char* formName, const QString& caption,
                                             const QString& yearLabel, QWidget* parent)
    : QDialog(parent), ctx_(ctx)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(caption);
    setModal(true);

    auto* label = new QLabel(yearLabel, this);
    label->setObjectName(QStringLiteral("LANNOPLC"));
    ANNOPLC = new QLineEdit(this);
    ANNOPLC->setObjectName(QStringLiteral("ANNOPLC"));
    ANNOPLC->setMaxLength(4);
    ANNOPLC->setFixedWidth(ANNOPLC->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    label->setBuddy(ANNOPLC);
    kit::AcceptDigits(ANNOPLC);
    kit::MoveFocusOnEnter(ANNOPLC);

    BCONF = kit::MakeButton(this, "BCONF", "&CONFERMA");
    BABBANDONA = kit::MakeButton(this, "BABBANDONA", "&Abbandona");
    BFINE = kit::MakeButton(this, "BFINE", "Terminata");
    for (QPushButton* b : {BCONF, BABBANDONA, BFINE})
        kit::PressOnEnter(b);

    auto* logLabel = new QLabel(QStringLiteral("Risultati operazione:"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    Memo1->setFont(fixed);
    Memo1->setMinimumSize(640, 320);

    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(label);
    yearRow->addWidget(ANNOPLC);
    yearRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);
    auto* end = new QHBoxLayout;
    end->addStretch();
    end->addWidget(BFINE);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(yearRow);
    layout->addLayout(buttons);
    layout->addWidget(logLabel);
    layout->addWidget(Memo1);
    layout->addLayout(end);
    setTabOrder(ANNOPLC, BCONF);
    setTabOrder(BCONF, BABBANDONA);

    exits_ = new kit::FieldExits(this);
    // The handler's result is dropped here; ANNOPLCExit itself puts the focus back when the year
    // is not valid.
    exits_->on(ANNOPLC, [this](QWidget*) { ANNOPLCExit(); });
    connect(BCONF, &QPushButton::clicked, this, &PlcRegistrationScreen::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &PlcRegistrationScreen::BABBANDONAClick);
    connect(BFINE, &QPushButton::clicked, this, &PlcRegistrationScreen::BFINEClick);
}

void PlcRegistrationScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Resetting then would clear the log and import the data again.
    if (!event->spontaneous())
        FormShow();
}

void PlcRegistrationScreen::FormShow()
{
    kit::SuspendedExits quiet(exits_);
    BCONF->setVisible(true);
    ANNOPLC->setText(store::YearText(ctx_.today()));
    // Set before the import, so importPlantData already finds the current year in the context.
    ctx_.ChosenYear = ANNOPLC->text();
    Memo1->clear();
    // A failed import is reported and the screen stays usable, so data filed earlier can still be
    // registered. The wait cursor lives inside the try block and is therefore gone before the
    // message appears.
    try {
        kit::WaitCursor wait;
        importPlantData();
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    BFINE->setVisible(false);
    ANNOPLC->setFocus();
}

bool PlcRegistrationScreen::ANNOPLCExit()
{
    // The text is stored before it is checked, so ChosenYear can briefly hold a year that is out
    // of range.
    ctx_.ChosenYear = ANNOPLC->text();
    if (yearIn(ANNOPLC))
        return true;
    kit::SuspendedExits quiet(exits_);
    ANNOPLC->setFocus();
    return false;
}

void PlcRegistrationScreen::BCONFClick()
{
    // The year is checked again here, so the registration does not depend on the field's exit
    // handler having run.
    const std::optional<int> year = yearIn(ANNOPLC);
    if (!year) {
        ANNOPLC->setFocus();
        return;
    }
    // The focus leaves the button that disappears, and the exits must not send it back.
    kit::SuspendedExits quiet(exits_);
    // Hiding the button limits the registration to one run per showing; FormShow brings it back.
    BCONF->setVisible(false);
    try {
        kit::WaitCursor wait;
        registerYear(*year, [this](const QString& line) { Memo1->appendPlainText(line); });
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
    }
    // Reached after a failure too. Lines logged before the error stay in the memo, and the user
    // closes the screen with this button.
    BFINE->setVisible(true);
    BFINE->setFocus();
}

void PlcRegistrationScreen::BABBANDONAClick()
{
    reject();
}

void PlcRegistrationScreen::BFINEClick()
{
    accept();
}

} // namespace plant
