#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class QLineEdit;
class QPushButton;
class QWidget;

namespace app {

// Small pieces every entry screen uses, so that all of them behave alike.

// A push button with its object name and caption.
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

// Enter (Return or keypad Enter) in `field` moves the focus to the next field, as Tab does.
void MoveFocusOnEnter(QWidget* field);

// What is typed into `field` becomes capitals.
void ForceCapitals(QLineEdit* field);

// Key filters: a refused key beeps. Digits only (with backspace); optionally a "-" as the first
// character. Decimal fields also take one "," (a typed "." becomes ",").
void AcceptDigits(QLineEdit* field, bool allowMinus = false);
void AcceptDecimal(QLineEdit* field, bool allowMinus = false);

// A "DD/MM/YYYY" date field with the blanks shown as "_".
void MakeDateField(QLineEdit* field);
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

private:
    void focusChanged(QWidget* old, QWidget* now);

    QPointer<QWidget> window_;
    std::map<QWidget*, std::function<void(QWidget*)>> handlers_;
    bool suspended_ = false;
    bool running_ = false;
};

} // namespace app
