/*
 * Fits the shared register screen to the raw-materials register by day. ActionMode is read at the
 * moment of each call, so caption and printed rows follow the same choice; a value other than
 * kRawAllMaterials gives the caption by single material.
 */
#include "prints/TFSTAREGCARSCAMP.h"

#include "prints/RawMaterialsByDay.h"
#include "store/Context.h"

namespace prints {

TFSTAREGCARSCAMP::TFSTAREGCARSCAMP(store::Context& ctx, QWidget* parent)
    : RegisterScreen(ctx, RawMaterialsByDayKind(), QStringLiteral("FSTAREGCARSCAMP"), parent)
{
}

QString TFSTAREGCARSCAMP::caption() const
{
    return ctx_.ActionMode == kRawAllMaterials
               ? QStringLiteral("Registro delle Materie Prime x giorno di tutte le materie prime")
               : QStringLiteral("Registro delle Materie Prime x giorno e per materia prima");
}

void TFSTAREGCARSCAMP::printRegister(ReportCanvas& canvas, const RegisterJob& job)
{
    PrintRawMaterialsByDay(canvas, ctx_, job, ctx_.ActionMode);
}

} // namespace prints
