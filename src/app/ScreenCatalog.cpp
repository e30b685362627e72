#include "app/ScreenCatalog.h"

#include "app/Screens.h"

namespace app {

void RegisterProgramScreens(ScreenRegistry& screens, store::Context& ctx)
{
    // Screens join the registry here as they are built.
    (void)screens;
    (void)ctx;
}

} // namespace app
