#pragma once

#include <QString>
#include <Qt>

#include <chrono>

class QWidget;

namespace testing_support {

// Input as the window system hands it to the program: queued for the event loop, which takes it
// when it next takes user input (QApplication::sendEvent, by contrast, delivers at once). So a
// click queued while the program waits arrives exactly as the clerk's click would.

// A left click in the middle of `widget`, pressed and released.
void QueueClick(QWidget* widget);

// A key pressed and released in the window that holds `widget` (its focused widget gets it), with
// the text it types.
void QueueKey(QWidget* widget, Qt::Key key, const QString& text = {});

// The window system asking to close the window that holds `widget` (its title bar's close button).
void QueueClose(QWidget* widget);

// Runs the event loop for `span`, taking every event, the queued input included.
void TakeEventsFor(std::chrono::milliseconds span);

} // namespace testing_support
