#include "plant/TFREGINDUSTRIA40.h"

#include "plant/PackagingResults.h"
#include "store/Context.h"

namespace plant {

TFREGINDUSTRIA40::TFREGINDUSTRIA40(store::Context& ctx, QWidget* parent)
    : PlcRegistrationScreen(ctx, "FREGINDUSTRIA40", QStringLiteral("Protocolla i dati prelevati dal PLC nel registro doganale del prodotto condizionato"),
                            QStringLiteral("Protocolla i dati prelevati dal PLC nel registro doganale del prodotto condizionato dell'anno:"), parent)
{
}

void TFREGINDUSTRIA40::importPlantData()
{
    ctx_.runPlant(ctx_.Plant.ImportPackagingPlcData);
}

void TFREGINDUSTRIA40::registerYear(int year, const RegistrationLog& log)
{
    RegisterPackagingResults(ctx_, year, log);
}

} // namespace plant
