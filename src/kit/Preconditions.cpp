#include "kit/Preconditions.h"

#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Dates.h"
#include "store/RecordFile.h"
#include "store/UserFile.h"

#include <cmath>

namespace kit {

namespace {

constexpr int kMaxPasswordWarnings = 3;
constexpr double kPasswordLifeDays = 90;
constexpr double kPasswordWarningDays = 85;

std::filesystem::path companyFile(const store::Context& ctx)
{
    return ctx.DataFolder / "UTENTE.001";
}

// Older company records keep no password-change address: point them at the installation's page.
void completePasswordPage(store::Context& ctx)
{
    const QString address = PasswordPageAddress(ctx);
    if (address.isEmpty())
        return;
    const store::UserRecordFile file(companyFile(ctx));
    std::optional<store::UserRecord> stored = file.read(0);
    if (!stored || stored->DENOM2.view().find("http") != std::string_view::npos)
        return;
    stored->DENOM2.setQString(address);
    stored->DENOM2Tail = kPasswordPageTail;
    store::PadUserRecord(*stored);
    file.writeAll({*stored}); // the password keeps its stored form
    ctx.CompanyData.DENOM2 = stored->DENOM2;
    ctx.CompanyData.DENOM2Tail = stored->DENOM2Tail;
}

void warnPasswordAge(store::Context& ctx)
{
    const double changed = store::ParseItalianDate(ctx.CompanyData.C_A_P2.toQString().trimmed()).value_or(0);
    if (changed <= 1000 || ctx.PasswordWarnings >= kMaxPasswordWarnings)
        return;
    const double today = ctx.today();
    if (today - changed > kPasswordLifeDays) {
        ctx.prompt().showMessage(QStringLiteral("Attenzione la password per il Sistema Telematico è scaduta!"));
        ++ctx.PasswordWarnings;
    } else if (today - changed > kPasswordWarningDays) {
        ++ctx.PasswordWarnings;
        const auto daysLeft = static_cast<long long>(std::trunc(changed + kPasswordLifeDays - today));
        ctx.prompt().showMessage(QStringLiteral("Attenzione la password per il Sistema Telematico scadrà tra ")
                                 + QString::number(daysLeft) + QStringLiteral(" giorni"));
    }
}

bool UsesOutsideSigningProgram(const store::ConfigRecord& signing)
{
    // Any value but the two integrated methods is taken for the outside program, as the settings
    // screen shows it.
    const std::int32_t method = signing.INTERI[0];
    return method != 1 && method != 2;
}

// A settings file's single record, trimmed; a cleared record when the file is missing or empty.
store::ConfigRecord readSettings(const std::filesystem::path& path)
{
    store::ConfigRecord r;
    store::InitConfigRecord(r);
    if (std::optional<store::ConfigRecord> stored = store::ConfigFile(path).read(0))
        r = *stored;
    store::TrimConfigRecord(r);
    return r;
}

} // namespace

QString PasswordPageAddress(const store::Context& ctx)
{
    const QString host = ctx.Installation.CustomsTelematicHost;
    if (host.isEmpty())
        return {};
    return QStringLiteral("https://") + host
        + QStringLiteral("/TelematicoFunzioniDiAccessoWEB/FunzioniDiAccessoAutServlet?UC=1&");
}

bool HasSigningFolders(const store::ConfigRecord& signing)
{
    return !signing.ST1250[1].toQString().trimmed().isEmpty() && !signing.ST1250[2].toQString().trimmed().isEmpty();
}

bool CheckPreconditions(store::Context& ctx)
{
    bool complete = true;

    store::InitUserRecord(ctx.CompanyData);
    if (std::optional<store::LoadedUserRecord> loaded = store::ReadUserFile(companyFile(ctx), ctx.secretKey())) {
        ctx.CompanyData = loaded->record;
        completePasswordPage(ctx);
    }
    store::TrimUserRecord(ctx.CompanyData);
    warnPasswordAge(ctx);

    if (ctx.CompanyData.CAUESO == "C" || ctx.CompanyData.CAUESO == "E") {
        ctx.EnergyMeter = ctx.CompanyData.CAUESO == "E";
    } else {
        ctx.prompt().showMessage(QStringLiteral("NON SONO STATI COMPILATI I DATI AZIENDALI"));
        complete = false;
    }

    const std::filesystem::path localSigning = ctx.TempFolder / "APPL.CFG";
    ctx.ApplCfg = readSettings(localSigning);
    // A machine without a folder of files to sign has no signing settings yet, and starts from the
    // installation's; unless it chose integrated signing, which needs no such folder: copying
    // the installation's over it would lose its own certificate and PIN.
    if (ctx.ApplCfg.ST1250[1].empty() && UsesOutsideSigningProgram(ctx.ApplCfg)) {
        if (std::optional<store::ConfigRecord> master = store::ConfigFile(ctx.DataFolder / "APPL.CFG").read(0)) {
            store::ConfigFile(localSigning).writeAll({*master});
            ctx.ApplCfg = *master;
            store::TrimConfigRecord(ctx.ApplCfg);
        }
    }
    if (UsesOutsideSigningProgram(ctx.ApplCfg) && !HasSigningFolders(ctx.ApplCfg)) {
        ctx.prompt().showMessage(kSigningFoldersMissing);
        complete = false;
    }

    ctx.WebCfg = readSettings(ctx.DataFolder / "WEB.CFG");
    if (ctx.WebCfg.ST1250[3].empty() || ctx.WebCfg.ST1250[5].empty()) {
        ctx.prompt().showMessage(QStringLiteral("NON SONO STATI INDICATI I PERCORSI WEB"));
        complete = false;
    }
    return complete;
}

void EnsureCompanyFile(store::Context& ctx)
{
    const store::UserRecordFile file(companyFile(ctx));
    if (file.exists())
        return;
    store::UserRecord cleared;
    store::InitUserRecord(cleared);
    file.writeAll({cleared});
}

} // namespace kit
