#include "platform/Waiting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

namespace platform {

namespace {

// Drops the user's input for as long as it lives. An event loop told to exclude user input only
// defers it: the window system keeps it and delivers it when the wait is over, so a click made
// during the wait would act afterwards. Here the loop takes every event and this filter swallows
// the input ones.
class InputDropped final : public QObject {
public:
    InputDropped()
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~InputDropped() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }
    InputDropped(const InputDropped&) = delete;
    InputDropped& operator=(const InputDropped&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            return true;
        case QEvent::ShortcutOverride:
            // Taken here, so that the key goes on as a key press, which is dropped, and never
            // reaches a button's or a menu's shortcut.
            event->accept();
            return true;
        case QEvent::Close:
            // The window system's close (the title bar's button) reaches a window's widget as a
            // spontaneous event; the program's own closes do not, and pass. (The platform window
            // below it gets both alike.)
            if (!watched->isWidgetType() || !event->spontaneous())
                return false;
            event->ignore();
            return true;
        default:
            return false;
        }
    }
};

void RunLoop(QEventLoop& loop)
{
    const InputDropped dropped;
    loop.exec(QEventLoop::AllEvents);
}

} // namespace

void PauseWithoutInput(std::chrono::milliseconds span)
{
    if (span.count() <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    RunLoop(loop);
}

void RunWithoutInput(const std::function<void()>& work)
{
    std::exception_ptr failure;
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Queued to this thread: a work that ends before the loop starts still ends it.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    RunLoop(loop);
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace platform
