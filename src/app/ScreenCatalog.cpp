#include "app/ScreenCatalog.h"

#include "app/Screens.h"
#include "app/TFCANCMOVIM.h"
#include "app/TFLISTVIEW.h"
#include "app/TFSCEGLIMOVIMENTO.h"

namespace app {

namespace {

// The registry owns its screens, so they have no parent window: they are application-modal and
// centred on the screen.
template <class Screen>
ScreenRegistry::Factory make(store::Context& ctx)
{
    return [&ctx] { return std::make_unique<Screen>(ctx); };
}

} // namespace

void RegisterProgramScreens(ScreenRegistry& screens, store::Context& ctx)
{
    screens.add(QStringLiteral("TFLISTVIEW"), make<TFLISTVIEW>(ctx));
    screens.add(QStringLiteral("TFSCEGLIMOVIMENTO"), make<TFSCEGLIMOVIMENTO>(ctx));
    screens.add(QStringLiteral("TFCANCMOVIM"), make<TFCANCMOVIM>(ctx));
}

} // namespace app
