#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace testing_support {

// Accepts the next real modal message box as soon as it shows, keeping its text; a modal window
// still open after five seconds is closed by force, so a test that waits for a box that never
// comes fails instead of hanging. Arm it before the step that shows the box.
class AcceptNextMessageBox {
public:
    explicit AcceptNextMessageBox(QObject* owner) : state_(std::make_shared<State>())
    {
        std::weak_ptr<State> weak = state_;
        state_->poll = [weak] {
            const std::shared_ptr<State> state = weak.lock();
            if (!state)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                state->text = box->text();
                box->accept();
                return;
            }
            QTimer::singleShot(20, state->poll);
        };
        QTimer::singleShot(20, state_->poll);
        QTimer::singleShot(5000, owner, [weak] {
            const std::shared_ptr<State> state = weak.lock();
            if (!state)
                return;
            state->forced = true;
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
    }

    // The text of the box that was accepted; empty while none showed.
    QString text() const { return state_->text; }
    // A modal window had to be closed by force.
    bool forced() const { return state_->forced; }

private:
    struct State {
        std::function<void()> poll;
        QString text;
        bool forced = false;
    };
    std::shared_ptr<State> state_;
};

} // namespace testing_support
