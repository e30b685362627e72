#pragma once

namespace store {
class Context;
}

namespace kit {
class ScreenRegistry;
}

namespace app {

// Registers every screen the program has into the registry the main window opens them from.
void RegisterProgramScreens(kit::ScreenRegistry& screens, store::Context& ctx);

} // namespace app
