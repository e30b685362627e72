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
    ctx.Plant.ImportTemperatures = [](store::Context& c) { RunExchange(c, [](store::Context& d) { ImportTemperatures(d); }); };
    ctx.Plant.LoadTemperatures = hook(&LoadTemperatures);
    // These two are called by readers that must learn of a failure: the FTP import then leaves its
    // files on the server and the mailbox reader leaves the mail, so the rows are fetched again.
    // Every caller shows the error itself.
    ctx.Plant.ImportPackagingPlcData = &ImportPackagingPlcData;
    ctx.Plant.ImportLabellerData = &ImportLabellerData;
}

} // namespace plant
