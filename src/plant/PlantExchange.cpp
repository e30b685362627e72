#include "plant/PlantExchange.h"

#include "plant/PlantExports.h"
#include "plant/PlantFiles.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/IoError.h"

namespace plant {

void RunExchange(store::Context& ctx, void (*exchange)(store::Context&))
{
    try {
        exchange(ctx);
    } catch (const store::IoError& error) {
        ctx.prompt().showMessage(error.text());
    }
}

void InstallPlantExchange(store::Context& ctx)
{
    const auto hook = [](void (*exchange)(store::Context&)) {
        return [exchange](store::Context& c) { RunExchange(c, exchange); };
    };
    ctx.Plant.ExportPendingPreventive = hook(&ExportPendingPreventive);
    ctx.Plant.BuildLotAvailability = hook(&BuildLotAvailability);
    ctx.Plant.ImportBrewhousePlcData = hook(&ImportBrewhousePlcData);
    ctx.Plant.ImportPackagingPlcData = hook(&ImportPackagingPlcData);
    ctx.Plant.ImportTemperatures = hook(&ImportTemperatures);
    ctx.Plant.ImportLabellerData = hook(&ImportLabellerData);
}

} // namespace plant
