/*
 * Fits the shared PLC registration screen to the packaging line: the constructor fixes its texts,
 * and the two overrides hand the plant import and one year's registration straight to the
 * packaging code, keeping no state.
 */
#include "plant/TFREGINDUSTRIA40.h"

#include "plant/PackagingResults.h"
#include "store/Context.h"

namespace plant {

namespace {
const QString kCaption = QStringLiteral("Protocolla i dati prelevati dal PLC nel registro doganale del prodotto condizionato");
} // namespace

TFREGINDUSTRIA40::TFREGINDUSTRIA40(store::Context& ctx, QWidget* parent)
    : PlcRegistrationScreen(ctx, "FREGINDUSTRIA40", kCaption, kCaption + QStringLiteral(" dell'anno:"), parent)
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
