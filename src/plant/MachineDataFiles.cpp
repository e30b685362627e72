/*
 * Builds the paths of the yearly machine data files and of the labeller's report; the year is
 * checked before it enters a name, so 1900 and 9999 pass while 1899 throws.
 */
#include "plant/MachineDataFiles.h"

#include "store/Context.h"
#include "store/IoError.h"
#include "store/Paths.h"

#include <QString>

namespace plant {

std::filesystem::path MachineDataPath(const store::Context& ctx, int year, QStringView extension)
{
    if (year < FirstMachineDataYear || year > LastMachineDataYear)
        throw store::IoError(QStringLiteral("Anno non valido per un file dei dati macchina: %1").arg(year));
    return store::RegisterPath(ctx.LogFolder, QString::number(year), extension);
}

std::filesystem::path LabellerReportPath(const store::Context& ctx)
{
    return ctx.TempFolder / LabellerReportName;
}

} // namespace plant
