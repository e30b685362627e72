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
    if (scheme != u"mailto" && url.host().isEmpty())
        return false;
    return ctx.launcher().openUrl(url);
}

bool StartProgramFile(store::Context& ctx, const QString& program)
{
    const QString name = program.trimmed();
    QString path;
    if (QFileInfo(name).isAbsolute())
        path = name;
    else if (store::IsPlainFileName(name))
        path = store::PathText(ctx.ProgramFolder / store::PathFromText(name));
    else
        return false;
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable())
        return false;
    return ctx.launcher().startProgram(file.absoluteFilePath(), {});
}

} // namespace kit
