/*
 * Asks two S/N questions about rounding and stores the answers as a pair of booleans. Each time
 * the dialog is shown, FormShow loads the stored values into the fields; CONFERMA checks both
 * answers, saves them and closes, while Abbandona closes without saving. Answers are checked both
 * on leaving a field and on confirming, and reported_ is shared between the two paths so that one
 * wrong answer does not bring up two messages in a row. Exit checks are suspended whenever the
 * code itself moves the focus.
 */
#include "settings/TFARROTONDAMENTI.h"

#include "kit/EntryKit.h"
#include "store/SettingsFiles.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace settings {

namespace {

const QString kYes = QStringLiteral("S");
const QString kNo = QStringLiteral("N");

QString answerOf(bool yes)
{
    return yes ? kYes : kNo;
}

} // namespace

TFARROTONDAMENTI::TFARROTONDAMENTI(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FARROTONDAMENTI"));
    setWindowTitle(QStringLiteral("Imposta gli arrotondamenti da applicare nei registri"));

    LINTERI1 = new QLabel(QStringLiteral("Arrotonda i litri di birra per ogni condizionamento alla parte intera, come "
                                         "previsto dall'art.35 comma 1? S/N"),
                          this);
    INTERI1 = new QLineEdit(this);
    LINTERI2 = new QLabel(QStringLiteral("Arrotonda gli ETTOGRADI per ogni condizionamento alla parte intera? S/N"), this);
    INTERI2 = new QLineEdit(this);
    LNOTA = new QLabel(QStringLiteral("Non è previsto dal T.U.A. ma alcune dogane pretendono l'arrotondamento "), this);
    BCONF = new QPushButton(QStringLiteral("&CONFERMA"), this);
    BABBANDONA = new QPushButton(QStringLiteral("&Abbandona"), this);

    LINTERI1->setObjectName(QStringLiteral("LINTERI1"));
    INTERI1->setObjectName(QStringLiteral("INTERI1"));
    LINTERI2->setObjectName(QStringLiteral("LINTERI2"));
    INTERI2->setObjectName(QStringLiteral("INTERI2"));
    LNOTA->setObjectName(QStringLiteral("LNOTA"));
    BCONF->setObjectName(QStringLiteral("BCONF"));
    BABBANDONA->setObjectName(QStringLiteral("BABBANDONA"));

    LINTERI1->setBuddy(INTERI1);
    LINTERI2->setBuddy(INTERI2);
    QFont noteFont = LNOTA->font();
    noteFont.setItalic(true);
    LNOTA->setFont(noteFont);
    // Both fields hold a single character, as wide as two capital W plus 16 pixels.
    for (QLineEdit* field : {INTERI1, INTERI2}) {
        field->setMaxLength(1);
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 16);
        kit::ForceCapitals(field);
        kit::MoveFocusOnEnter(field);
        // textEdited fires for the user's typing but not for setText, so loading the fields leaves
        // reported_ alone. Once the text changes, a wrong answer counts as new and is reported
        // again.
        connect(field, &QLineEdit::textEdited, this, [this] { reported_ = nullptr; });
    }
    for (QPushButton* button : {BCONF, BABBANDONA}) {
        kit::PressOnEnter(button);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field
        // would then click one instead of moving the focus on.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* questions = new QGridLayout;
    questions->setColumnStretch(0, 1);
    questions->addWidget(LINTERI1, 0, 0);
    questions->addWidget(INTERI1, 0, 1);
    questions->addWidget(LINTERI2, 1, 0);
    questions->addWidget(INTERI2, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BCONF);
    buttons->addWidget(BABBANDONA);

    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(questions);
    layout->addSpacing(4);
    layout->addWidget(LNOTA);
    layout->addSpacing(16);
    layout->addLayout(buttons);

    setTabOrder(INTERI1, INTERI2);
    setTabOrder(INTERI2, BCONF);
    setTabOrder(BCONF, BABBANDONA);

    exits_ = new kit::FieldExits(this);
    exits_->on(INTERI1, [this](QWidget*) { INTERI1Exit(); });
    exits_->on(INTERI2, [this](QWidget*) { INTERI2Exit(); });

    connect(BCONF, &QPushButton::clicked, this, &TFARROTONDAMENTI::BCONFClick);
    connect(BABBANDONA, &QPushButton::clicked, this, &TFARROTONDAMENTI::BABBANDONAClick);
}

TFARROTONDAMENTI::~TFARROTONDAMENTI() = default;

void TFARROTONDAMENTI::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Reloading then would overwrite answers not yet saved.
    if (!event->spontaneous())
        FormShow();
}

// Reloads both answers and forgets any earlier report, so the dialog can be shown more than once.
void TFARROTONDAMENTI::FormShow()
{
    // Held until the function returns, so that neither the message box nor setFocus sets off a
    // field's exit check.
    const kit::SuspendedExits suspended(exits_);
    reported_ = nullptr;
    try {
        const store::Roundings roundings = LoadRoundings(ctx_);
        INTERI1->setText(answerOf(roundings.litres));
        INTERI2->setText(answerOf(roundings.hectolitreDegrees));
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        // Queued so that the dialog closes after the show event now running has finished, not in
        // the middle of it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
    INTERI1->setFocus();
}

// Returns true for a valid answer without touching the focus or reported_. For a wrong one the
// focus always goes back, even when the message is skipped.
bool TFARROTONDAMENTI::checkAnswer(QLineEdit* field)
{
    if (store::IsYesNoAnswer(field->text()))
        return true;
    // With "X" in INTERI1, a click on CONFERMA first runs INTERI1Exit, which reports it and sets
    // reported_; the check in BCONFClick then finds the same field and stays silent.
    if (reported_ != field) {
        reported_ = field;
        ctx_.prompt().showMessage(QStringLiteral("Digita:  S =Sì   oppure N =No"));
    }
    field->setFocus();
    return false;
}

void TFARROTONDAMENTI::INTERI1Exit()
{
    // Clearing first means that each departure from the field with a wrong answer is reported,
    // even if the text is the same as before.
    reported_ = nullptr;
    checkAnswer(INTERI1);
}

void TFARROTONDAMENTI::INTERI2Exit()
{
    reported_ = nullptr;
    checkAnswer(INTERI2);
}

void TFARROTONDAMENTI::BCONFClick()
{
    // The click runs its own checks: the focus it moves must not start a field's check as well.
    bool answered = false;
    {
        const kit::SuspendedExits suspended(exits_);
        // The && stops at the first wrong answer, so one message at most appears and the focus
        // stays on the earlier field.
        answered = checkAnswer(INTERI1) && checkAnswer(INTERI2);
    }
    // The silence lasts for one click only: pressing CONFERMA again with the same wrong answer
    // reports it.
    reported_ = nullptr;
    if (!answered)
        return;
    try {
        // Only a capital "S" is stored as yes; other text that passed the check is stored as no.
        SaveRoundings(ctx_, {INTERI1->text() == kYes, INTERI2->text() == kYes});
    } catch (const store::IoError& error) {
        ctx_.prompt().showMessage(error.text());
        // The dialog stays open with the answers still in place, so the user can try again.
        return;
    }
    accept();
}

void TFARROTONDAMENTI::BABBANDONAClick()
{
    reject();
}

} // namespace settings
