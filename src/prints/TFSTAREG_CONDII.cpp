/*
 * Fits the shared register screen to the packaged-product register with guarantee columns. The
 * titles are requested with a fixed true, so company data plays no part here; ActionMode decides
 * just the caption's ending and is handed on to the printing.
 */
#include "prints/TFSTAREG_CONDII.h"

#include "prints/PackagedRegister.h"
#include "store/Context.h"

namespace prints {

TFSTAREG_CONDII::TFSTAREG_CONDII(store::Context& ctx, QWidget* parent)
    : RegisterScreen(ctx, PackagedRegisterKind(), QStringLiteral("FSTAREG_CONDII"), parent)
{
}

QString TFSTAREG_CONDII::caption() const
{
    return PackagedRegisterTitles(true).caption
           + (ctx_.ActionMode == kPackagedPerDay ? QStringLiteral(" per GIORNO") : QStringLiteral(" per PERIODO"));
}

void TFSTAREG_CONDII::printRegister(ReportCanvas& canvas, const RegisterJob& job)
{
    PrintPackagedRegister(canvas, ctx_, job, ctx_.ActionMode, PackagedWidth::WithGuarantees);
}

} // namespace prints
