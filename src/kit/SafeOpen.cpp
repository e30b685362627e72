/*
 * Vets text taken from the settings before anything reaches the context's launcher.
 * StartProgramFile resolves its path through ProgramFilePath, so the place reported and the place
 * started agree.
 */
#include "kit/SafeOpen.h"

#include "platform/Launcher.h"
#include "store/Context.h"
#include "store/IoError.h"
#include "store/Paths.h"

#include <QFileInfo>
#include <QUrl>

namespace kit {

bool OpenWebAddress(store::Context& ctx, const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !(scheme == u"http" || scheme == u"https" || scheme == u"mailto"))
        return false;
    // A mailto address has no host part, so only http and https are refused for lacking one.
    if (scheme != u"mailto" && url.host().isEmpty())
        return false;
    return ctx.launcher().openUrl(url);
}

QString ProgramFilePath(const store::Context& ctx, const QString& program)
{
    const QString name = program.trimmed();
    if (QFileInfo(name).isAbsolute())
        return name;
    if (store::IsPlainFileName(name))
        return store::PathText(ctx.ProgramFolder / store::PathFromText(name));
    return name;
}

ProgramStart StartProgramFile(store::Context& ctx, const QString& program)
{
    const QString name = program.trimmed();
    if (name.isEmpty())
        return ProgramStart::NotSet;
    // ProgramFilePath would return such a relative name unchanged, and QFileInfo would then
    // resolve it against the current directory.
    if (!QFileInfo(name).isAbsolute() && !store::IsPlainFileName(name))
        return ProgramStart::NotFound;
    const QFileInfo file(ProgramFilePath(ctx, name));
    if (!file.isFile() || !file.isExecutable())
        return ProgramStart::NotFound;
    return ctx.launcher().startProgram(file.absoluteFilePath(), {}) ? ProgramStart::Started : ProgramStart::NotStarted;
}

} // namespace kit
