#pragma once

#include "support/Fixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace testing_support {

// An advance communication as REGISTRI/<yyyy>.PRV holds it: record number, production date,
// yearly number and, when it was sent, the sending date (sent at 09:15).
inline store::MovementRecord advanceRecord(int number, const char* date, int yearly, const char* sent = "")
{
    return movement(number, date, " ", [&](store::MovementRecord& m) {
        m.NUMCTT = yearly;
        m.NUMDOC = "06:00";
        m.TBIRRA = "BIONDA";
        m.LITPRE = 800;
        if (*sent) {
            m.DATPRE = day(sent);
            m.LMOSTO = "09:15";
        }
    });
}

// Keys typed one by one into whatever has the focus, with the text a keyboard gives them; "\t"
// moves on as Tab does.
inline void typeKeys(const QString& keys)
{
    for (const QChar c : keys) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        const int key = c == u'\t' ? int(Qt::Key_Tab) : int(c.toUpper().unicode());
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
