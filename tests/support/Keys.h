#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace testing_support {

// Keys typed one by one into whatever has the focus, with the text a keyboard gives them;
// "\b" is Backspace, "\r" Enter. False when nothing has the focus.
inline bool TypeKeys(const QString& keys)
{
    for (const QChar c : keys) {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return false;
        const int key = c == u'\b' ? int(Qt::Key_Backspace)
            : c == u'\r'           ? int(Qt::Key_Return)
                                   : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == u'\b' ? QString() : QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, c == u'\b' ? QString() : QString(c));
        QApplication::sendEvent(target, &release);
    }
    return true;
}

// A key that types nothing (an arrow, Escape) pressed and released on whatever has the focus.
// False when nothing has the focus.
inline bool PressKey(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return false;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    return true;
}

// A screen shown as the program shows it and made the active window.
inline void ShowActive(QWidget* screen)
{
    screen->show();
    screen->activateWindow();
    QApplication::setActiveWindow(screen);
    QApplication::processEvents();
}

// A control given the focus, as Tab or a click would.
inline void Enter(QWidget* control)
{
    control->setFocus(Qt::TabFocusReason);
}

// A field entered and typed over. False when the keys found no focus.
inline bool TypeOver(QLineEdit* field, const QString& keys)
{
    Enter(field);
    field->selectAll();
    return TypeKeys(keys);
}

} // namespace testing_support
