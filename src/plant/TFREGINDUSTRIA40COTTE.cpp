/*
 * Fits the shared PLC registration screen to the brewhouse: the constructor fixes its texts for
 * the wort register, and the two overrides pass the plant import and one year's registration to
 * the brewhouse code.
 */
#include "plant/TFREGINDUSTRIA40COTTE.h"

#include "plant/PlcBrews.h"
#include "store/Context.h"

namespace plant {

namespace {
const QString kCaption = QStringLiteral("Protocolla i dati prelevati dal PLC nel registro doganale del Mosto");
} // namespace

TFREGINDUSTRIA40COTTE::TFREGINDUSTRIA40COTTE(store::Context& ctx, QWidget* parent)
    : PlcRegistrationScreen(ctx, "FREGINDUSTRIA40COTTE", kCaption, kCaption + QStringLiteral(" dell'anno:"), parent)
{
}

void TFREGINDUSTRIA40COTTE::importPlantData()
{
    ctx_.runPlant(ctx_.Plant.ImportBrewhousePlcData);
}

void TFREGINDUSTRIA40COTTE::registerYear(int year, const RegistrationLog& log)
{
    RegisterPlcBrews(ctx_, year, log);
}

} // namespace plant
