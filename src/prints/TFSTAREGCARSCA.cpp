/*
 * Fits the shared register screen to the wort register: the base class receives the register kind,
 * while caption and printing each read ActionMode when called; a value other than kWortPerDay
 * gives the per-period caption.
 */
#include "prints/TFSTAREGCARSCA.h"

#include "prints/WortRegister.h"
#include "store/Context.h"

namespace prints {

TFSTAREGCARSCA::TFSTAREGCARSCA(store::Context& ctx, QWidget* parent)
    : RegisterScreen(ctx, WortRegisterKind(), QStringLiteral("FSTAREGCARSCA"), parent)
{
}

QString TFSTAREGCARSCA::caption() const
{
    return ctx_.ActionMode == kWortPerDay ? QStringLiteral("Registro del Mosto per GIORNO")
                                          : QStringLiteral("Registro del Mosto per PERIODO");
}

void TFSTAREGCARSCA::printRegister(ReportCanvas& canvas, const RegisterJob& job)
{
    PrintWortRegister(canvas, ctx_, job, ctx_.ActionMode);
}

} // namespace prints
