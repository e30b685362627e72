#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace testing_support {

// Keys typed one by one into whatever has the focus, with the text a keyboard gives them; "\t"
// moves on as Tab does.
inline void typeKeys(const QString& keys)
{
    for (const QChar c : keys) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        const int key = c == u'\t' ? Qt::Key_Tab : c.toUpper().unicode();
        const QString text = c == u'\t' ? QString() : QString(c);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
}

// A screen shown as the active window, as a menu action shows it.
inline void showActive(QWidget* screen)
{
    screen->show();
    screen->activateWindow();
    QApplication::setActiveWindow(screen);
    QApplication::processEvents();
}

} // namespace testing_support
