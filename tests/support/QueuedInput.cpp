/*
 * Feeds mouse, key and close events into Qt's window system queue, addressed to the native window
 * that holds a widget. The Queue functions return before the event is handled; TakeEventsFor() or
 * another running event loop delivers it.
 */
#include "support/QueuedInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace testing_support {

namespace {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

QWindow* WindowOf(QWidget* widget)
{
    // The handle is null until the native window exists, so the widget's window must have been
    // shown first.
    QWindow* window = widget->window()->windowHandle();
    Q_ASSERT(window);
    return window;
}

} // namespace

void QueueClick(QWidget* widget)
{
    const QPoint middle = widget->rect().center();
    const QPointF local = widget->mapTo(widget->window(), middle);
    const QPointF global = widget->mapToGlobal(middle);
    QWindow* window = WindowOf(widget);
    // The first button argument is the state after the event, the second the button that changed:
    // left is held on the press, none on the release.
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
}

void QueueKey(QWidget* widget, Qt::Key key, const QString& text)
{
    QWindow* window = WindowOf(widget);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, Qt::NoModifier, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
}

void QueueClose(QWidget* widget)
{
    QWindowSystemInterface::handleCloseEvent<Queued>(WindowOf(widget));
}

void TakeEventsFor(std::chrono::milliseconds span)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < span.count()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns early when the queue is empty; the short sleep keeps the loop
        // from spinning.
        QThread::msleep(5);
    }
}

} // namespace testing_support
