/*
 * Tells whether integrated signing can be offered by looking in the program folder for a file, not
 * a folder, with the platform's library name.
 */
#include "store/SigningModule.h"

#include "store/Context.h"
#include "store/IoError.h"

#include <QFileInfo>

namespace store {

QString SigningModuleFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("QUERNALDO_FIRMA.dll");
#else
    return QStringLiteral("libquernaldo_firma.so");
#endif
}

bool SigningModulePresent(const store::Context& ctx)
{
    return QFileInfo(store::PathText(ctx.ProgramFolder / store::PathFromText(SigningModuleFileName()))).isFile();
}

} // namespace store
