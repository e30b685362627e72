#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class QAbstractButton;
class QButtonGroup;
class QDialog;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QWidget;

namespace store {
class Context;
} // namespace store

namespace kit {

// Small pieces every entry screen uses, so that all of them behave alike.
//
// One rule holds for every text field without a call: a field the clerk enters by keyboard (Tab,
// Enter, the return from a pick list or a message, a check sending the focus back, a screen opening
// on it) has its whole text selected, and so has a field whose text the program puts in while the
// clerk is in it (a proposed number, the degrees of the lot picked). What is typed then replaces the
// text instead of being added to it, in masked fields too. A field clicked with the mouse, or
// returned to from another program with its text unchanged, keeps its caret. Tab leaves a text of
// several lines (the mail text) as it leaves any other field.

// A push button with its object name and caption. It is never the screen's default button: Enter
// typed in a field moves on to the next field and never presses a button the focus is not on; Enter
// on the button itself presses it.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption);

// The hourglass while a long step runs; restored on every way out, or earlier by restore().
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void restore();

private:
    bool active_ = true;
};

// A screen being shown fits the screen it opens on: no larger than its free area (as far as the
// screen's minimum size allows) and moved inside it.
void FitOnScreen(QWidget* window);


// `buttons`, in their order, put after every other control of `window` that Tab reaches: buttons
// made before the screen's own fields would otherwise be reached by Enter and Tab before them.
void ButtonsLastInTabOrder(QWidget* window, const QList<QWidget*>& buttons);

// Enter (Return or keypad Enter) in `field` moves the focus to the next field, as Tab does.
void MoveFocusOnEnter(QWidget* field);
// Enter in `field` moves the focus to `next`, passing over the controls between them (buttons that
// change a whole list at once, which an Enter meant only to move on must never press).
void MoveFocusOnEnter(QWidget* field, QWidget* next);

// The focus moved from `from` to the next field Tab would reach: labels, hidden and disabled
// controls are passed over, the other choices of the radio group `from` belongs to too, and a radio
// group is entered on its chosen button (the first when none is chosen).
void FocusNextField(QWidget* from);

// The choices of a radio group behave as one field: Enter on any of them moves on to the field after
// the group, and the arrow keys move between the choices and choose the one they reach, after which
// `chosenByKey` runs (what a click on the choice would do, less moving on).
void RadioGroupKeys(QButtonGroup* group, std::function<void()> chosenByKey = {});
// The same for radio buttons that exclude each other by sharing their parent.
void RadioGroupKeys(const QList<QAbstractButton*>& choices, std::function<void()> chosenByKey = {});
// The focus put on a radio group: on its chosen button, else on the first.
void FocusRadioGroup(QButtonGroup* group);

// A field that takes an existing lot: 20 characters, what is typed becomes capitals (lots are
// written in capitals), Enter moves on.
QLineEdit* MakeLotField(QWidget* parent, const char* name);
// The "Elenco" button beside a lot field that the field itself looks the lot up from: it is left
// out of Enter and Tab, so that leaving the field with either goes on to the next field.
QPushButton* MakeLotListButton(QWidget* parent, const char* name);

// What leaving a lot field found.
enum class LotLookUp {
    Shown,    // the lot is there and its row is shown
    NotFound, // no such lot: the list opens
    Stopped,  // the look-up could not run (the date is wrong, a read failed); it moved the focus itself
};
// Leaving a lot field for another control: `lookUp` finds the typed lot and shows it; a lot not found
// opens the list (`pickFromList`, true when a lot was picked and shown). When neither gives a lot the
// focus goes back to `field`: the clerk types another lot or leaves the screen, and is never held by
// the checks of the fields after it.
void LeaveLotField(QLineEdit* field, const std::function<LotLookUp()>& lookUp,
                   const std::function<bool()>& pickFromList);

// Enter on `button` while it has the focus presses it, also where the button is not the dialog's
// default (so that Enter in a field never presses it).
void PressOnEnter(QPushButton* button);

// What is typed into `field` becomes capitals.
void ForceCapitals(QLineEdit* field);
// What is typed into `field` becomes lower case (server names, mail addresses).
void ForceLowerCase(QLineEdit* field);

// Key filters: a refused key beeps. Digits only (with backspace); optionally a "-" as the first
// character. Decimal fields also take one "," (a typed "." becomes ",").
void AcceptDigits(QLineEdit* field, bool allowMinus = false);
void AcceptDecimal(QLineEdit* field, bool allowMinus = false);

// A number field regrouped while typed: the digits before the "," grouped by "." in threes from
// the right, then the "," with its digits, a "-" in front when one was typed.
void GroupThousandsWhileTyping(QLineEdit* field);

// A key typed into a quantity cell of a grid: digits and "," pass ("." is resent to `target` as
// ","), any other character is dropped silently, and nothing more goes in once the cell's trimmed
// text is longer than `maxLength`. Keys that type nothing (Backspace, Delete, arrows, shortcuts)
// are left alone. True when the key was taken care of here.
bool FilterQuantityKey(QKeyEvent* key, QWidget* target, const QString& cellText, int maxLength);

// A step that shows a message because the text of a grid cell changed runs once the key that
// changed it has been handled: a modal message takes the focus from the cell editor, which the view
// then closes and deletes, and that must never happen under the editor's own key press.
void AfterCellEdit(QObject* screen, std::function<void()> step);

// A "DD/MM/YYYY" date field with the blanks shown as "_".
void MakeDateField(QLineEdit* field);

// An entry screen that cannot go on without the year's opening stocks: `message`, the screen
// closed and the opening stocks (TFGIACENZE) opened. While the screen is still `showing`, all of
// it waits for the screen's modal run to begin: a dialog closed during its own showing would
// leave its caller waiting for ever.
void CloseForOpeningStocks(QDialog* screen, store::Context& ctx, const QString& message, bool showing);
// The text of a date field without its mask blanks ("  /  /    " reads as empty).
QString DateFieldText(const QLineEdit* field);

// Runs a check when a field is left for another control of the same window; a focus lost because
// the window itself lost it (another window, a message box) does not count. The handler gets the
// control that takes the focus.
class FieldExits final : public QObject {
    Q_OBJECT

public:
    explicit FieldExits(QWidget* window);
    void on(QWidget* field, std::function<void(QWidget* next)> handler);
    // While suspended (a check moving the focus itself, a screen being filled), nothing runs.
    void suspend(bool suspended) { suspended_ = suspended; }
    bool suspended() const { return suspended_; }

private:
    void focusChanged(QWidget* old, QWidget* now);

    QPointer<QWidget> window_;
    std::map<QWidget*, std::function<void(QWidget*)>> handlers_;
    bool suspended_ = false;
    bool running_ = false;
};

// Runs `checks` when the focus moves within `window` onto its confirm button and is still there
// (a field's own exit check, connected earlier, may have kept the focus in the field). Connect it
// after the screen's field exits.
void OnConfirmReached(QWidget* window, QPushButton* confirm, std::function<void()> checks);

// Runs `entered` each time `widget` receives the focus, from wherever it comes (a field of the same
// window, a message box closing, the window becoming active again).
void OnFocusIn(QWidget* widget, std::function<void()> entered);

// Suspends a screen's field exits for as long as it lives (a check or a filling that moves the
// focus itself) and gives back the state it found, so that nested uses and early returns leave the
// exits as they were.
class SuspendedExits {
public:
    explicit SuspendedExits(FieldExits* exits) : exits_(exits), was_(exits->suspended()) { exits_->suspend(true); }
    ~SuspendedExits() { exits_->suspend(was_); }
    SuspendedExits(const SuspendedExits&) = delete;
    SuspendedExits& operator=(const SuspendedExits&) = delete;

private:
    FieldExits* exits_;
    bool was_;
};

// The checks-suspended ("untouched") flag of an entry screen: set when the screen is shown for a
// new entry and while a save runs, cleared by any key typed in a watched field (Enter included). While it is set,
// leaving a field checks nothing and entering the confirm button only sends the focus to the first
// field (and clears the flag), so that a user who has typed nothing is never stopped by a check.
class UntouchedFlag final : public QObject {
    Q_OBJECT

public:
    explicit UntouchedFlag(QObject* parent = nullptr) : QObject(parent) {}
    // Keys that type or erase text in `field` (or in an editor inside it), and Enter, clear the flag.
    void watch(QWidget* field);
    void set() { set_ = true; }
    void clear() { set_ = false; }
    bool isSet() const { return set_; }
    // The confirm button entered: while the flag is set, the focus goes to `first`, the flag is
    // cleared and the answer is true (the checks do not run).
    bool divertConfirm(QWidget* first);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool set_ = false;
};

} // namespace kit
