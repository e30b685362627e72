/*
 * Fits the shared register screen to the plain-width packaged-product register. The titles are
 * looked up from the company data at each caption call, so a changed regime shows the next time;
 * ActionMode picks the ending and goes on to the printing.
 */
#include "prints/TFSTAREG_CONDIZIONATO.h"

#include "prints/PackagedRegister.h"
#include "store/Context.h"

namespace prints {

TFSTAREG_CONDIZIONATO::TFSTAREG_CONDIZIONATO(store::Context& ctx, QWidget* parent)
    : RegisterScreen(ctx, PackagedRegisterKind(), QStringLiteral("FSTAREG_CONDIZIONATO"), parent)
{
}

QString TFSTAREG_CONDIZIONATO::caption() const
{
    return PackagedRegisterTitles(SuspendedRegime(ctx_.CompanyData)).caption
           + (ctx_.ActionMode == kPackagedPerDay ? QStringLiteral(" per GIORNO") : QStringLiteral(" per PERIODO"));
}

void TFSTAREG_CONDIZIONATO::printRegister(ReportCanvas& canvas, const RegisterJob& job)
{
    PrintPackagedRegister(canvas, ctx_, job, ctx_.ActionMode, PackagedWidth::Plain);
}

} // namespace prints
