/*
 * Runs the checks made when the main window becomes active, and compares the installed version
 * with the server's. Versions are day numbers on the scale of `ctx.today()`, stored as 8 bytes by
 * `versionBytes` and read back by `versionFrom`, so a newer release is simply a larger number.
 * `RunActivationSteps` ties the steps together, and its result comes from the update offer alone.
 * 0 stands for an unknown version, which on the server side means no offer.
 */
#include "app/Activation.h"

#include "customs/ExciseReminder.h"
#include "platform/HttpClient.h"
#include "platform/Launcher.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/RecordFile.h"

#include <QCoreApplication>
#include <QDir>

#include <bit>
#include <cmath>
#include <cstring>

namespace app {

namespace {

constexpr const char* kVersionFile = "VERS_QUERNALDO.DAT";
constexpr double kFirstCertificateDate = 44000; // expiry dates below this are not set
constexpr double kCertificateNoticeDays = 30;

// The version file holds one 8-byte little-endian real.
double versionFrom(const QByteArray& bytes)
{
    if (bytes.size() < 8)
        return 0;
    // Byte i supplies bits 8*i to 8*i+7, so the result does not depend on the machine's byte
    // order. The cast through `unsigned char` matters: a negative `char` would be sign-extended
    // and set all the higher bits.
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    const double value = std::bit_cast<double>(bits);
    // An infinite server value would exceed every local version and bring the offer back at each
    // check, so it counts as unknown.
    return std::isfinite(value) ? value : 0;
}

QByteArray versionBytes(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(bits >> (8 * i));
    return bytes;
}


} // namespace

double ReadLocalVersion(store::Context& ctx)
{
    const std::filesystem::path file = ctx.DataFolder / kVersionFile;
    if (!std::filesystem::exists(file)) {
        store::WriteFileAtomically(file, versionBytes(ctx.today()));
        return ctx.today();
    }
    return versionFrom(store::ReadFileBytes(file));
}

double FetchServerVersion(store::Context& ctx)
{
    if (ctx.Installation.UpdateServer.isEmpty())
        return 0;
    platform::HttpRequest request;
    request.url = ctx.Installation.UpdateServer + QStringLiteral("/aggiornamenti/") + QString::fromLatin1(kVersionFile);
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("text/html, */*")));
    request.connectTimeoutMs = 3000;
    request.totalTimeoutMs = 8000;
    request.maxBodyBytes = 4096;
    request.caFile = store::InstallationFile(ctx.DataFolder, ctx.Installation.CaFile);
    const platform::HttpResponse response = ctx.http().get(request);
    if (!response.ok)
        return 0;
    try {
        // The answer is read back from the copy just written, so a failed write gives 0 as a
        // failed download does.
        const std::filesystem::path copy = ctx.TempFolder / kVersionFile;
        store::WriteFileAtomically(copy, response.body);
        return versionFrom(store::ReadFileBytes(copy));
    } catch (const store::IoError&) {
        return 0;
    }
}

bool OfferUpdate(store::Context& ctx, const QString& updaterPath)
{
    const double local = ReadLocalVersion(ctx);
    const double server = FetchServerVersion(ctx);
    // Equal versions make no offer, and neither does a server value of 0 against a dated local
    // file.
    if (server <= local)
        return false;
    if (!ctx.prompt().askNoOkDefaultNo(QStringLiteral("E'disponibile un nuovo aggiornamento - premi \"OK\" per AGGIORNARE "),
                              platform::PromptIcon::Warning))
        return false;
    return ctx.launcher().startProgram(updaterPath, {});
}

void WarnCertificateExpiry(store::Context& ctx)
{
    const store::ConfigFile file(ctx.TempFolder / "APPL.CFG");
    store::ConfigRecord settings;
    store::InitConfigRecord(settings);
    // Defaults are written only when the file is missing; an existing file without a readable
    // first record is left as it is.
    if (std::optional<store::ConfigRecord> stored = file.read(0))
        settings = *stored;
    else if (!file.exists())
        file.writeAll({settings});
    const double expiry = settings.REALI1[0];
    // With an expiry of 45400 the warning starts when today exceeds 45370.
    if (expiry > kFirstCertificateDate && expiry - kCertificateNoticeDays < ctx.today())
        ctx.prompt().showMessage(QStringLiteral("Attenzione il certificato di firma scade il ")
                                 + store::FormatItalianDate(expiry));
}

bool RunActivationSteps(store::Context& ctx, const QString& updaterPath, bool screenOpen)
{
    // `screenOpen` is tested first, so with a screen open neither the version file nor the server
    // is consulted.
    const bool endProgram = !screenOpen && OfferUpdate(ctx, updaterPath);
    WarnCertificateExpiry(ctx);
    customs::RemindExciseSummary(ctx);
    if (ctx.Installation.LabellerPlc && !ctx.Installation.MachineDataByFtp)
        ctx.runPlant(ctx.Plant.ReadLabellerMailbox);
    return endProgram;
}

QString UpdaterPath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("AGGIORNAMENTO.exe");
#else
    const QString name = QStringLiteral("AGGIORNAMENTO");
#endif
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

} // namespace app
