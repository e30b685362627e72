#pragma once

#include <chrono>
#include <functional>

namespace platform {

// Waits of the GUI thread that keep the program's windows painted: while it waits, the thread runs
// a local event loop in which windows repaint, timers run and the hourglass stays, while what the
// clerk does meanwhile (keys, clicks, the window's close button) is dropped: it acts neither
// during the wait nor after it, as if the program had not been listening. A click on a button
// that started the wait must not start it again once it is over.

// Pauses for `span`.
void PauseWithoutInput(std::chrono::milliseconds span);

// Runs `work` on a thread of its own and waits for it to end as above; what `work` throws is thrown
// here. `work` must not touch widgets, nor anything the GUI thread may change while it waits.
void RunWithoutInput(const std::function<void()>& work);

} // namespace platform
