#include "kit/EntryKit.h"

#include "platform/Prompt.h"
#include "platform/Screens.h"
#include "store/Context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVariant>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace kit {

namespace {

// An event filter owned by the field it filters.
class KeyFilter final : public QObject {
public:
    using Accept = std::function<bool(QLineEdit*, QKeyEvent*)>; // true: the key was handled here
    KeyFilter(QWidget* field, Accept accept) : QObject(field), accept_(std::move(accept)) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        return accept_(qobject_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(event));
    }

private:
    Accept accept_;
};

bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Keys that edit or move rather than type: always let through.
bool isControlKey(const QKeyEvent* key)
{
    const QString text = key->text();
    return text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab
        || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape || isEnter(key)
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool refuse()
{
    QApplication::beep();
    return true;
}

// Whether a "-" typed now would become the first character of the field.
bool minusGoesFirst(const QLineEdit* field)
{
    const QString text = field->text();
    const int from = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const int length = field->hasSelectedText() ? static_cast<int>(field->selectedText().size()) : 0;
    return from == 0 && !text.mid(length).contains(u'-');
}

// The rules for every text field of the program.
// A field the clerk enters by keyboard (Tab, Enter, a check or a list sending the focus there, a
// screen opening on it) has its whole text selected, and so has a field whose text the program puts
// in while the clerk is in it (a proposal, the degrees of the lot picked from the list). What is
// typed next replaces the text instead of being added to it: typing 13 over "12,4" gives 13, never
// "12,413". A field entered with the mouse keeps the caret where it was clicked, and a field the
// clerk comes back to from another program, with the text he left in it, is left as it was.
// Tab leaves a text of several lines as it leaves every other field, instead of typing a tab, and
// Enter moves on from one that is only there to be read.
class KeyboardEntryRules final : public QObject {
public:
    explicit KeyboardEntryRules(QApplication* application) : QObject(application)
    {
        application->installEventFilter(this);
        connect(application, &QApplication::focusChanged, this, &KeyboardEntryRules::focusChanged);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* text = qobject_cast<QTextEdit*>(watched))
                text->setTabChangesFocus(true);
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched))
                plain->setTabChangesFocus(true);
            return false;
        }
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event)) && readOnlyText(watched)) {
            FocusNextField(static_cast<QWidget*>(watched));
            return true;
        }
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))
            && pressFocusedButton(watched, static_cast<QKeyEvent*>(event)))
            return true;
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            focusIn(field, static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::FocusOut:
            // Left because the window lost the focus: coming back with the same text resumes.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
                field->setProperty(leftText, field->text());
            else
                field->setProperty(leftText, QVariant());
            break;
        case QEvent::KeyPress: {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            const int key = keyEvent->key();
            const bool movesOn = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab
                || key == Qt::Key_Backtab || key == Qt::Key_Escape;
            if (refusedByMask(field, keyEvent)) // it would empty the selection and put nothing in
                return refuse();
            typing_ = movesOn ? nullptr : field;
            break;
        }
        case QEvent::InputMethod:
        case QEvent::Drop:
            typing_ = field;
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr const char* leftText = "kitTextLeftByDeactivation";

    // A character that a field with a mask of digits (a date, a time) does not take. Typed over the
    // selected text it would empty the field and put nothing in: it is refused as any key filter
    // refuses a key, and the text stays.
    static bool refusedByMask(const QLineEdit* field, const QKeyEvent* key)
    {
        const QString mask = field->inputMask().section(u';', 0, 0);
        if (mask.isEmpty() || isControlKey(key) || key->text().front() < u' ')
            return false;
        const QChar c = key->text().front();
        if (c.isDigit())
            return false;
        static const QString digitsOnly = QStringLiteral("90#d<>!");
        for (const QChar m : mask)
            if (m.isLetter() && !digitsOnly.contains(m))
                return false; // a mask that takes letters judges for itself
        return !mask.contains(c) || digitsOnly.contains(c);
    }

    // Enter on the button that shows the focus presses that button. Qt presses only an auto-default
    // button itself; any other passes the key up to its window, which then presses its default button
    // (CONFERMA, while the focus shows on "Abbandona") or nothing at all. The key reaches the window
    // only when neither the button nor a filter of its screen took it.
    static bool pressFocusedButton(QObject* watched, const QKeyEvent* key)
    {
        auto* window = qobject_cast<QWidget*>(watched);
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (!window || !window->isWindow() || !button || button->window() != window || key->isAutoRepeat()
            || !button->isVisible() || !button->isEnabled())
            return false;
        button->click();
        return true;
    }

    // A text of several lines that is there to be read (a flow's outcome): Enter moves on from it.
    static bool readOnlyText(QObject* watched)
    {
        if (auto* text = qobject_cast<QTextEdit*>(watched))
            return text->isReadOnly();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(watched))
            return plain->isReadOnly();
        return false;
    }

    void focusIn(QLineEdit* field, Qt::FocusReason reason)
    {
        if (!field->property(watchedText).toBool()) {
            field->setProperty(watchedText, true);
            connect(field, &QLineEdit::textChanged, this, [this, field] { textPutIn(field); });
        }
        const QVariant left = field->property(leftText);
        field->setProperty(leftText, QVariant());
        if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason)
            return;
        if (reason == Qt::ActiveWindowFocusReason && left.isValid() && left.toString() == field->text())
            return;
        // The field handles its own focus-in after this filter (and moves the caret, in a field with
        // an input mask); the selection is made once the focus change is complete.
        entering_ = field;
    }

    void focusChanged(QWidget*, QWidget* now)
    {
        typing_ = nullptr;
        QPointer<QLineEdit> entering = entering_;
        entering_ = nullptr;
        if (entering && now == entering && QApplication::focusWidget() == entering && !entering->isReadOnly())
            entering->selectAll();
    }

    // The text changed while the clerk is in the field, other than by what he types there.
    void textPutIn(QLineEdit* field)
    {
        if (field != typing_ && QApplication::focusWidget() == field && field->isActiveWindow() && !field->isReadOnly())
            field->selectAll();
    }

    static constexpr const char* watchedText = "kitTextWatched";
    QPointer<QLineEdit> entering_;
    QPointer<QLineEdit> typing_;
};

void InstallKeyboardEntryRules()
{
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        new KeyboardEntryRules(application);
}

} // namespace

// Every program and test that uses the entry kit has the rules, from the moment its application exists.
Q_COREAPP_STARTUP_FUNCTION(InstallKeyboardEntryRules)

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    // A dialog makes its first auto-default button the default one, which then takes every Enter
    // that no field uses (a radio button, a check box) and opens a list or a file dialog instead of
    // moving on.
    button->setAutoDefault(false);
    button->setDefault(false);
    PressOnEnter(button);
    return button;
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (active_) {
        active_ = false;
        QApplication::restoreOverrideCursor();
    }
}

void FitOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame and caption the window system adds are known only once the window is shown.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    window->resize(window->size().boundedTo(area.size() - frame).expandedTo(window->minimumSizeHint()));
    QRect placed = window->frameGeometry();
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    const bool centred = !window->testAttribute(Qt::WA_Moved);
    window->move(placed.topLeft());
    if (centred)
        window->setAttribute(Qt::WA_Moved, false); // centred again at the next showing
}

namespace {

bool usable(const QWidget* w, const QWidget* window)
{
    return w->window() == window && w->isVisibleTo(window) && w->isEnabled();
}

// The radio buttons `w` is one choice of: its button group's, else the exclusive buttons beside it
// under the same parent. Empty for anything else.
QList<QAbstractButton*> choicesOf(QWidget* w)
{
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || !button->isCheckable())
        return {};
    if (QButtonGroup* group = button->group())
        return group->buttons();
    if (!button->autoExclusive() || !button->parentWidget())
        return {};
    QList<QAbstractButton*> choices;
    for (QAbstractButton* b :
         button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (b->autoExclusive() && b->isCheckable())
            choices.append(b);
    return choices;
}

// The choice a radio group is entered on: the chosen one, else the first that can take the focus.
QAbstractButton* entryChoice(const QList<QAbstractButton*>& choices, const QWidget* window)
{
    QAbstractButton* first = nullptr;
    for (QAbstractButton* b : choices) {
        if (!usable(b, window))
            continue;
        if (b->isChecked())
            return b;
        if (!first)
            first = b;
    }
    return first;
}

} // namespace

void FocusNextField(QWidget* from)
{
    QWidget* window = from->window();
    const QList<QAbstractButton*> own = choicesOf(from);
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        if (!usable(next, window) || next->focusPolicy() == Qt::NoFocus)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(next); b && own.contains(b))
            continue;
        // Qt lets only one choice of a group keep Tab; the group is entered all the same.
        const QList<QAbstractButton*> choices = choicesOf(next);
        if (!choices.isEmpty()) {
            if (QAbstractButton* choice = entryChoice(choices, window)) {
                choice->setFocus(Qt::TabFocusReason);
                return;
            }
            continue;
        }
        if (next->focusPolicy() & Qt::TabFocus) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void ButtonsLastInTabOrder(QWidget* window, const QList<QWidget*>& buttons)
{
    QWidget* last = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !buttons.contains(w))
            last = w;
    for (QWidget* button : buttons) {
        if (last)
            QWidget::setTabOrder(last, button);
        last = button;
    }
}

void MoveFocusOnEnter(QWidget* field)
{
    new KeyFilter(field, [field](QLineEdit*, QKeyEvent* key) {
        if (!isEnter(key))
            return false;
        FocusNextField(field);
        return true;
    });
}

namespace {

// A group entered by keyboard on a choice that is not the chosen one (Qt's own Tab goes to the
// first, or the last going back) has the focus moved onto the chosen one.
class ChosenTakesTheFocus final : public QObject {
public:
    ChosenTakesTheFocus(QAbstractButton* choice, QList<QAbstractButton*> choices)
        : QObject(choice), choice_(choice), choices_(std::move(choices))
    {
        choice->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || choice_->isChecked())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        if (QAbstractButton* chosen = entryChoice(choices_, choice_->window()); chosen && chosen->isChecked())
            chosen->setFocus(reason);
        return false;
    }

private:
    QAbstractButton* choice_;
    QList<QAbstractButton*> choices_;
};

} // namespace

void RadioGroupKeys(const QList<QAbstractButton*>& choices, std::function<void()> chosenByKey)
{
    for (QAbstractButton* button : choices) {
        new ChosenTakesTheFocus(button, choices);
        new KeyFilter(button, [button, choices, chosenByKey](QLineEdit*, QKeyEvent* key) {
            if (isEnter(key)) {
                FocusNextField(button);
                return true;
            }
            int step = 0;
            if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
                step = -1;
            else if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
                step = 1;
            if (step == 0 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return false;
            // The arrows stop at the first and the last choice: Up on the first never wraps round
            // to the last.
            for (qsizetype at = choices.indexOf(button) + step; at >= 0 && at < choices.size(); at += step) {
                QAbstractButton* target = choices.at(at);
                if (!usable(target, button->window()))
                    continue;
                target->setChecked(true);
                target->setFocus(Qt::TabFocusReason);
                if (chosenByKey)
                    chosenByKey();
                break;
            }
            return true;
        });
    }
}

void RadioGroupKeys(QButtonGroup* group, std::function<void()> chosenByKey)
{
    RadioGroupKeys(group->buttons(), std::move(chosenByKey));
}

void FocusRadioGroup(QButtonGroup* group)
{
    const QList<QAbstractButton*> choices = group->buttons();
    if (choices.isEmpty())
        return;
    QAbstractButton* choice = entryChoice(choices, choices.first()->window());
    (choice ? choice : choices.first())->setFocus(Qt::OtherFocusReason);
}

QLineEdit* MakeLotField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromUtf8(name));
    field->setMaxLength(20);
    ForceCapitals(field);
    MoveFocusOnEnter(field);
    return field;
}

QPushButton* MakeLotListButton(QWidget* parent, const char* name)
{
    QPushButton* button = MakeButton(parent, name, "Elenco");
    button->setFocusPolicy(Qt::ClickFocus);
    return button;
}

void LeaveLotField(QLineEdit* field, const std::function<LotLookUp()>& lookUp,
                   const std::function<bool()>& pickFromList)
{
    if (lookUp() != LotLookUp::NotFound)
        return;
    if (!pickFromList())
        field->setFocus(Qt::OtherFocusReason);
}

void MoveFocusOnEnter(QWidget* field, QWidget* next)
{
    new KeyFilter(field, [next](QLineEdit*, QKeyEvent* key) {
        if (!isEnter(key))
            return false;
        next->setFocus(Qt::TabFocusReason);
        return true;
    });
}

void PressOnEnter(QPushButton* button)
{
    new KeyFilter(button, [button](QLineEdit*, QKeyEvent* key) {
        if (!isEnter(key) || key->isAutoRepeat())
            return false;
        button->click();
        return true;
    });
}

namespace {

void ConvertWhileTyping(QLineEdit* field, QString (QString::*convert)() const &)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field, convert](const QString& text) {
        const QString converted = (text.*convert)();
        if (converted == text)
            return;
        const int cursor = field->cursorPosition();
        field->setText(converted);
        field->setCursorPosition(cursor);
    });
}

} // namespace

void ForceCapitals(QLineEdit* field)
{
    ConvertWhileTyping(field, &QString::toUpper);
}

void ForceLowerCase(QLineEdit* field)
{
    ConvertWhileTyping(field, &QString::toLower);
}

void AcceptDigits(QLineEdit* field, bool allowMinus)
{
    new KeyFilter(field, [allowMinus](QLineEdit* line, QKeyEvent* key) {
        if (isControlKey(key))
            return false;
        const QChar c = key->text().front();
        if (c >= u'0' && c <= u'9')
            return false;
        if (allowMinus && c == u'-' && line && minusGoesFirst(line))
            return false;
        return refuse();
    });
}

void AcceptDecimal(QLineEdit* field, bool allowMinus)
{
    new KeyFilter(field, [allowMinus](QLineEdit* line, QKeyEvent* key) {
        if (isControlKey(key) || !line)
            return false;
        QChar c = key->text().front();
        if (c >= u'0' && c <= u'9')
            return false;
        if (allowMinus && c == u'-' && minusGoesFirst(line))
            return false;
        if (c == u'.')
            c = u',';
        if (c == u',' && !line->text().contains(u',')) {
            line->insert(QStringLiteral(","));
            return true;
        }
        return refuse();
    });
}

namespace {

bool keptInNumber(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u',' || c == u'-';
}

QString groupedNumber(const QString& typed)
{
    QString plain = typed;
    plain.remove(u'.');
    const qsizetype comma = plain.indexOf(u',');
    QString integer;
    QString decimals;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain[i] >= u'0' && plain[i] <= u'9')
            (comma < 0 || i < comma ? integer : decimals) += plain[i];
    }
    QString grouped = plain.contains(u'-') ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += u'.';
        grouped += integer[i];
    }
    if (comma >= 0) {
        grouped += u',';
        grouped += decimals;
    }
    return grouped;
}

} // namespace

void GroupThousandsWhileTyping(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& typed) {
        const QString grouped = groupedNumber(typed);
        if (grouped == typed)
            return;
        // The cursor stays after as many kept characters as stood before it.
        int kept = 0;
        for (int i = 0; i < field->cursorPosition() && i < typed.size(); ++i)
            kept += keptInNumber(typed[i]) ? 1 : 0;
        int position = 0;
        while (position < grouped.size() && kept > 0) {
            kept -= keptInNumber(grouped[position]) ? 1 : 0;
            ++position;
        }
        field->setText(grouped);
        field->setCursorPosition(position);
    });
}

void CloseForOpeningStocks(QDialog* screen, store::Context& ctx, const QString& message, bool showing)
{
    const auto close = [screen, &ctx, message] {
        ctx.prompt().showMessage(message);
        screen->reject();
        ctx.screens().show(QStringLiteral("TFGIACENZE"));
    };
    if (showing)
        QMetaObject::invokeMethod(screen, close, Qt::QueuedConnection);
    else
        close();
}

void AfterCellEdit(QObject* screen, std::function<void()> step)
{
    QTimer::singleShot(0, screen, std::move(step));
}

bool FilterQuantityKey(QKeyEvent* key, QWidget* target, const QString& cellText, int maxLength)
{
    if (isControlKey(key) || key->key() == Qt::Key_Delete || key->text().front() < u' ')
        return false;
    const QChar typed = key->text().front();
    const QChar c = typed == u'.' ? QChar(u',') : typed;
    if (c != u',' && !(c >= u'0' && c <= u'9'))
        return true;
    if (cellText.trimmed().size() > maxLength)
        return true;
    if (c != typed) {
        QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, key->modifiers(), QStringLiteral(","));
        QApplication::sendEvent(target, &comma);
        return true;
    }
    return false;
}

void MakeDateField(QLineEdit* field)
{
    field->setInputMask(QStringLiteral("99/99/9999;_"));
}

QString DateFieldText(const QLineEdit* field)
{
    QString text = field->text();
    text.remove(u'_').remove(u' ');
    return text == QStringLiteral("//") ? QString() : text;
}

FieldExits::FieldExits(QWidget* window) : QObject(window), window_(window)
{
    connect(qApp, &QApplication::focusChanged, this, &FieldExits::focusChanged);
}

void OnConfirmReached(QWidget* window, QPushButton* confirm, std::function<void()> checks)
{
    QObject::connect(qApp, &QApplication::focusChanged, window,
                     [window, confirm, checks = std::move(checks)](QWidget* old, QWidget* now) {
                         if (now == confirm && old && old->window() == window
                             && QApplication::focusWidget() == confirm && window->isVisible())
                             checks();
                     });
}

namespace {

class FocusInFilter final : public QObject {
public:
    FocusInFilter(QWidget* widget, std::function<void()> entered) : QObject(widget), entered_(std::move(entered))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            entered_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> entered_;
};

} // namespace

void OnFocusIn(QWidget* widget, std::function<void()> entered)
{
    new FocusInFilter(widget, std::move(entered));
}

void FieldExits::on(QWidget* field, std::function<void(QWidget*)> handler)
{
    handlers_[field] = std::move(handler);
}

void FieldExits::focusChanged(QWidget* old, QWidget* now)
{
    if (suspended_ || running_ || !old || !now || !window_ || now->window() != window_ || old->window() != window_)
        return;
    const auto it = handlers_.find(old);
    if (it == handlers_.end())
        return;
    running_ = true; // a handler that moves the focus does not start another check
    it->second(now);
    running_ = false;
}

void UntouchedFlag::watch(QWidget* field)
{
    field->installEventFilter(this);
}

bool UntouchedFlag::divertConfirm(QWidget* first)
{
    if (!set_)
        return false;
    set_ = false;
    if (first)
        first->setFocus(Qt::OtherFocusReason);
    return true;
}

bool UntouchedFlag::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool erases = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
        const bool types = !key->text().isEmpty() && key->text().front() >= u' '
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (erases || types || isEnter(key))
            set_ = false;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kit
