#include "platform/Waiting.h"

#include "support/QueuedInput.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using testing_support::QueueClick;
using testing_support::QueueClose;
using testing_support::QueueKey;
using testing_support::TakeEventsFor;

// A screen with a field and a button, active, the field focused.
struct Screen {
    Screen()
    {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        button = new QPushButton(QStringLiteral("&CONFERMA"), &window);
        layout->addWidget(field);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        TakeEventsFor(50ms);
    }

    QDialog window;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;
};

} // namespace

// What the clerk does while the program waits (a click, keys, Enter on the dialog, its close button)
// is queued by the window system as it happens; it is dropped, and nothing of it acts after the
// wait either. Input after the wait acts as ever.
TEST(WaitWithoutInput, ClicksKeysAndClosesMadeDuringTheWaitAreDroppedNotReplayed)
{
    const struct {
        const char* what;
        std::function<void()> wait;
    } waits[] = {
        {"a pause", [] { platform::PauseWithoutInput(400ms); }},
        {"work on its own thread", [] { platform::RunWithoutInput([] { QThread::msleep(400); }); }},
    };
    for (const auto& w : waits) {
        Screen s;
        // Keys first: the click would take the focus from the field.
        QTimer::singleShot(100ms, [&s] {
            QueueKey(s.field, Qt::Key_A, QStringLiteral("a"));
            QueueKey(s.field, Qt::Key_Return, QStringLiteral("\r")); // the dialog's button
            QueueClick(s.button);
            QueueClose(&s.window);
        });
        bool repainted = false;
        QTimer::singleShot(200ms, [&] { repainted = true; }); // timers run during the wait
        w.wait();
        TakeEventsFor(200ms);
        EXPECT_TRUE(repainted) << w.what;
        EXPECT_EQ(s.clicks, 0) << w.what;
        EXPECT_EQ(s.field->text(), QString()) << w.what;
        EXPECT_TRUE(s.window.isVisible()) << w.what;

        QueueKey(s.field, Qt::Key_B, QStringLiteral("b"));
        QueueClick(s.button);
        TakeEventsFor(100ms);
        EXPECT_EQ(s.clicks, 1) << w.what;
        EXPECT_EQ(s.field->text(), QStringLiteral("b")) << w.what;
        QueueClose(&s.window);
        TakeEventsFor(100ms);
        EXPECT_FALSE(s.window.isVisible()) << w.what;
    }
}

// The program's own closes are no input: a window closed by the program during a wait closes.
TEST(WaitWithoutInput, TheProgramsOwnCloseDuringTheWaitCloses)
{
    Screen s;
    QTimer::singleShot(50ms, &s.window, [&s] { s.window.close(); });
    platform::PauseWithoutInput(200ms);
    EXPECT_FALSE(s.window.isVisible());
}
