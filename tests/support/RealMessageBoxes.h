#pragma once

#include "platform/QtPrompt.h"
#include "support/ScriptedPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace testing_support {

// While it lives, the messages of a scripted prompt are shown in real modal message boxes, each
// closed with its OK button by a timer once it is up. A message shown from inside a key press or a
// focus change then meets what a user's message box brings (a nested event loop, the focus leaving
// the window and coming back), which a prompt that returns at once hides.
class RealMessageBoxes {
public:
    explicit RealMessageBoxes(ScriptedPrompt& prompt) : prompt_(prompt), boxes_(QStringLiteral("QUERNALDO"))
    {
        prompt_.showMessagesAlso = &boxes_;
        timer_.setInterval(30);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            ++closed_;
            QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
            // The offscreen platform has no window manager to give the window under the box back
            // its activation.
            if (owner) {
                owner->activateWindow();
                QApplication::setActiveWindow(owner);
            }
        });
        timer_.start();
    }
    ~RealMessageBoxes() { prompt_.showMessagesAlso = nullptr; }
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

    // How many boxes were shown and closed.
    int closed() const { return closed_; }

    // Lets the event loop run for a while, so that anything the code left for it happens.
    static void settle(int ms = 100)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

private:
    ScriptedPrompt& prompt_;
    platform::QtPrompt boxes_;
    QTimer timer_;
    int closed_ = 0;
};

// True when `widget` was destroyed while `during` ran: a cell editor destroyed under its own key
// press is a crash waiting to happen, even when this run got away with it.
inline bool DestroyedDuring(QObject* widget, const std::function<void()>& during)
{
    QObject guard;
    bool running = true;
    bool destroyed = false;
    QObject::connect(widget, &QObject::destroyed, &guard, [&] { destroyed = destroyed || running; });
    during();
    running = false;
    return destroyed;
}

} // namespace testing_support
