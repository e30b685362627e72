#include "app/ScreenCatalog.h"

#include "app/Screens.h"
#include "app/TFARROTONDAMENTI.h"
#include "app/TFCAMBIAPSW.h"
#include "app/TFCANCMOVIM.h"
#include "app/TFCODICI.h"
#include "app/TFDATIAZIENDA.h"
#include "app/TFGIACENZE.h"
#include "app/TFIMPOSTALASTAMPANTE.h"
#include "app/TFINDWEB.h"
#include "app/TFINFO.h"
#include "app/TFLISTVIEW.h"
#include "app/TFMATPRI.h"
#include "app/TFPERCORSI.h"
#include "app/TFPRODAZ.h"
#include "app/TFSCEGLIMOVIMENTO.h"
#include "app/TFSTRUTAB.h"
#include "app/TFTABACCISE.h"
#include "movements/TFCONDIZIONAMENTO.h"
#include "movements/TFLAVAGGIO.h"
#include "movements/TFPRODUZIONE.h"
#include "prints/TFSTAREGCARSCA.h"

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
    screens.add(QStringLiteral("TFGIACENZE"), make<TFGIACENZE>(ctx));
    screens.add(QStringLiteral("TFINDWEB"), make<TFINDWEB>(ctx));
    screens.add(QStringLiteral("TFPERCORSI"), make<TFPERCORSI>(ctx));
    screens.add(QStringLiteral("TFARROTONDAMENTI"), make<TFARROTONDAMENTI>(ctx));
    screens.add(QStringLiteral("TFIMPOSTALASTAMPANTE"), make<TFIMPOSTALASTAMPANTE>(ctx));
    screens.add(QStringLiteral("TFINFO"), make<TFINFO>(ctx));
    screens.add(QStringLiteral("TFDATIAZIENDA"), make<TFDATIAZIENDA>(ctx));
    screens.add(QStringLiteral("TFCAMBIAPSW"), make<TFCAMBIAPSW>(ctx));
    screens.add(QStringLiteral("TFCODICI"), make<TFCODICI>(ctx), true); // created for each use
    screens.add(QStringLiteral("TFMATPRI"), make<TFMATPRI>(ctx));
    screens.add(QStringLiteral("TFTABACCISE"), make<TFTABACCISE>(ctx));
    screens.add(QStringLiteral("TFSTRUTAB"), make<TFSTRUTAB>(ctx));
    screens.add(QStringLiteral("TFPRODAZ"), make<TFPRODAZ>(ctx));
    screens.add(QStringLiteral("TFPRODUZIONE"), make<movements::TFPRODUZIONE>(ctx));
    screens.add(QStringLiteral("TFLAVAGGIO"), make<movements::TFLAVAGGIO>(ctx));
    screens.add(QStringLiteral("TFSTAREGCARSCA"), make<prints::TFSTAREGCARSCA>(ctx));
    screens.add(QStringLiteral("TFCONDIZIONAMENTO"), make<movements::TFCONDIZIONAMENTO>(ctx));
}

} // namespace app
