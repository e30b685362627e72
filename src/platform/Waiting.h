#pragma once

#include <chrono>
#include <functional>

namespace platform {

// Waits of the GUI thread that keep the program's windows painted: while it waits, the thread runs
// a local event loop that takes no user input, so windows repaint, timers run and the hourglass
// stays, but no key or click acts until the wait is over (they are handled afterwards, as a window
// that was busy would handle them).

// Pauses for `span`.
void PauseWithoutInput(std::chrono::milliseconds span);

// Runs `work` on a thread of its own and waits for it to end as above; what `work` throws is thrown
// here. `work` must not touch widgets, nor anything the GUI thread may change while it waits.
void RunWithoutInput(const std::function<void()>& work);

} // namespace platform
