#pragma once

namespace store {
class Context;
}

namespace app {

class ScreenRegistry;

// Registers every screen the program has into the registry the main window opens them from.
void RegisterProgramScreens(ScreenRegistry& screens, store::Context& ctx);

} // namespace app
