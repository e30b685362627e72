/*
 * Signs a flow file through a separately loaded signing module and leaves the signed copy beside
 * it. Sign picks the method from the settings, and each method collects and checks its own inputs,
 * then hands SignFile two functions: one that makes the module call and one that words a failing
 * status for the user. SignFile does what both share: loading the module, reading the file,
 * calling, copying the result and writing it. Expected failures come back as a SigningResult with
 * a reason; for smart cards a refused PIN is also remembered.
 */
#include "customs/SigningAdapter.h"

#include "signing_module/QuernaldoSigning.h"
#include "store/Context.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/SettingsFiles.h"
#include "store/SigningModule.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLibrary>

#include <functional>
#include <optional>
#include <utility>

namespace customs {

namespace {

constexpr int kSmartcard = 1;
constexpr int kCertificateFile = 2;

// A secret's bytes, wiped when they are no longer needed.
struct SecretBytes {
    // Blanks around the secret are trimmed and do not reach the module. The text comes by value,
    // so callers move their string in instead of keeping one.
    explicit SecretBytes(QString text)
        : bytes(text.toUtf8().trimmed())
    {
        text.fill(QChar(0));
    }
    ~SecretBytes() { bytes.fill('\0'); }
    // A copied QByteArray shares its data until one side is written; the fill in the destructor
    // would then detach and leave the other side's bytes as they were.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    QByteArray bytes;
};

struct ModuleFunctions {
    qs_sign_with_pfx_fn signWithPfx = nullptr;
    qs_sign_with_token_fn signWithToken = nullptr;
    qs_free_fn free = nullptr;
};

// The module's functions; nothing, with the reason, when it is missing or is not the one this
// program speaks to. The library stays loaded for the rest of the run.
std::optional<ModuleFunctions> LoadModule(const store::Context& ctx, QString& reason)
{
    const QString path = store::PathText(ctx.ProgramFolder / store::PathFromText(store::SigningModuleFileName()));
    // Checked apart from loading, so that a missing module and one that does not load get
    // different messages.
    if (!store::SigningModulePresent(ctx)) {
        reason = QStringLiteral("Il modulo di firma %1 non è presente nella cartella del programma.").arg(path);
        return std::nullopt;
    }
    QLibrary library(path);
    if (!library.load()) {
        reason = QStringLiteral("Il modulo di firma %1 non può essere caricato: %2").arg(path, library.errorString());
        return std::nullopt;
    }
    // The symbols are found by name only and cast to the types of the interface header. Nothing
    // checks the signatures, which is why the version is compared before any other function is
    // called.
    const auto version = reinterpret_cast<qs_interface_version_fn>(library.resolve(QS_INTERFACE_VERSION_NAME));
    ModuleFunctions functions;
    functions.signWithPfx = reinterpret_cast<qs_sign_with_pfx_fn>(library.resolve(QS_SIGN_WITH_PFX_NAME));
    functions.signWithToken = reinterpret_cast<qs_sign_with_token_fn>(library.resolve(QS_SIGN_WITH_TOKEN_NAME));
    functions.free = reinterpret_cast<qs_free_fn>(library.resolve(QS_FREE_NAME));
    // The order matters: the version function is called only once it is known to exist. A function
    // that was not found is null and makes the module count as unsuitable.
    if (version == nullptr || version() != QS_INTERFACE_VERSION || functions.signWithPfx == nullptr
        || functions.signWithToken == nullptr || functions.free == nullptr) {
        reason = QStringLiteral("Il modulo di firma %1 non è adatto a questa versione del programma: aggiornarlo "
                                "dalle impostazioni di firma.")
                     .arg(path);
        return std::nullopt;
    }
    return functions;
}

// One call of the module: the signed bytes or the status and the module's own detail.
using ModuleCall = std::function<int(const ModuleFunctions&, const QByteArray& content, unsigned char** signedData,
                                     size_t* signedSize, char* detail, size_t detailSize)>;
// The reason shown to the user for a status of the module, given its detail.
using Explain = std::function<QString(int status, const QString& detail)>;

SigningResult Failure(QString reason)
{
    return {false, std::move(reason)};
}

// Reads the flow file, has the module sign it and writes the signed copy beside it.
SigningResult SignFile(const store::Context& ctx, const std::filesystem::path& flowPath, const ModuleCall& call,
                       const Explain& explain)
{
    const QString flowText = store::PathText(flowPath);
    // Tested before the module is loaded, so a wrong path is reported as such even where no module
    // is installed.
    if (!QFileInfo(flowText).isFile())
        return Failure(QStringLiteral("Il file da firmare %1 non esiste.").arg(flowText));
    QString reason;
    const std::optional<ModuleFunctions> module = LoadModule(ctx, reason);
    if (!module)
        return Failure(reason);
    try {
        const QByteArray content = store::ReadFileBytes(flowPath);
        unsigned char* signedData = nullptr;
        size_t signedSize = 0;
        // Zeroed, so a module that writes no detail leaves an empty text, which WithDetail omits.
        char detail[512] = {};
        const int status = call(*module, content, &signedData, &signedSize, detail, sizeof detail);
        // The explanation is asked for only with a failing status; SignWithSmartcard relies on
        // this to notice a refused PIN.
        if (status != QS_OK)
            return Failure(explain(status, QString::fromUtf8(detail).trimmed()));
        // The signed bytes belong to the module. They are copied and given back through its own
        // free function, since it may use another allocator, and this happens before the write so
        // that a write that throws leaves nothing to release.
        const QByteArray signedCopy(reinterpret_cast<const char*>(signedData), static_cast<qsizetype>(signedSize));
        module->free(signedData);
        store::WriteFileAtomically(SignedCopyPath(flowPath), signedCopy);
    } catch (const store::IoError& e) {
        return Failure(e.text());
    }
    return {true, {}};
}

QString WithDetail(const QString& reason, const QString& detail)
{
    // Both values go in with one call to arg, so a "%2" inside the reason, for example in a file
    // path, is not taken for a place marker.
    return detail.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, detail);
}

QString SigningFailed(const QString& detail)
{
    return WithDetail(QStringLiteral("La firma del file non è riuscita."), detail);
}

} // namespace

std::filesystem::path SignedCopyPath(const std::filesystem::path& flowPath)
{
    std::filesystem::path signedPath = flowPath;
    // Appended to the whole name and not put in place of the extension: "flow.txt" becomes
    // "flow.txt.p7m".
    signedPath += ".p7m";
    return signedPath;
}

SigningAdapter::SigningAdapter(store::Context& ctx)
    : ctx_(ctx)
{
}

SigningResult SigningAdapter::Sign(const std::filesystem::path& flowPath)
{
    // Any value other than the two known methods ends with a reason, before a file or the module
    // is touched.
    switch (ctx_.ApplCfg.INTERI[0]) {
    case kSmartcard:
        return SignWithSmartcard(flowPath);
    case kCertificateFile:
        return SignWithPfx(flowPath);
    default:
        return Failure(QStringLiteral("Le impostazioni di firma non scelgono la firma integrata: il file non è stato "
                                      "firmato."));
    }
}

SigningResult SigningAdapter::SignWithPfx(const std::filesystem::path& flowPath)
{
    store::SigningSettings settings = store::SigningSettingsOf(ctx_, ctx_.ApplCfg);
    // For this method the settings' pin field holds the certificate's password. It is moved out
    // before the first return, so the wiping destructor runs on every way out.
    const SecretBytes password(std::exchange(settings.pin, QString()));
    if (settings.pinUnreadable)
        return Failure(QStringLiteral("La password del certificato memorizzata non si può leggere con la chiave di "
                                      "questa installazione: inserirla di nuovo nelle impostazioni di firma."));
    const QString certificate = settings.certificateFile.trimmed();
    if (certificate.isEmpty())
        return Failure(QStringLiteral("Il percorso del certificato di firma non è impostato."));
    if (!QFileInfo(certificate).isFile())
        return Failure(QStringLiteral("Il certificato di firma %1 non esiste.").arg(certificate));
    QByteArray pfx;
    try {
        // Read here and not in SignFile, because only this method needs it; an unreadable
        // certificate is reported before the module is loaded.
        pfx = store::ReadFileBytes(store::PathFromText(certificate));
    } catch (const store::IoError& e) {
        return Failure(e.text());
    }
    // Captures by reference, which holds because SignFile makes the call before it returns, while
    // pfx and password are still alive.
    const ModuleCall call = [&](const ModuleFunctions& module, const QByteArray& content, unsigned char** data,
                                size_t* size, char* detail, size_t detailSize) {
        return module.signWithPfx(reinterpret_cast<const unsigned char*>(content.constData()),
                                  static_cast<size_t>(content.size()),
                                  reinterpret_cast<const unsigned char*>(pfx.constData()),
                                  static_cast<size_t>(pfx.size()), password.bytes.constData(), data, size, detail,
                                  detailSize);
    };
    const Explain explain = [&](int status, const QString& detail) {
        switch (status) {
        case QS_PFX_PASSWORD:
            return QStringLiteral("La password del certificato di firma %1 non è corretta: correggerla nelle "
                                  "impostazioni di firma.")
                .arg(certificate);
        case QS_PFX_UNREADABLE:
            // The module's detail is added here and in the default case, where the status alone
            // says little; the other two messages already tell the user what to correct.
            return WithDetail(QStringLiteral("Il file %1 non è un certificato di firma che si possa aprire.")
                                  .arg(certificate),
                              detail);
        case QS_PFX_NO_KEY:
            return QStringLiteral("Il file %1 non contiene un certificato con la sua chiave privata.").arg(certificate);
        default:
            return SigningFailed(detail);
        }
    };
    return SignFile(ctx_, flowPath, call, explain);
}

SigningResult SigningAdapter::SignWithSmartcard(const std::filesystem::path& flowPath)
{
    store::SigningSettings settings = store::SigningSettingsOf(ctx_, ctx_.ApplCfg);
    const SecretBytes pin(std::exchange(settings.pin, QString()));
    // Set at the end of this method after a refusal. Returning here keeps the same wrong PIN from
    // being sent again, as smart cards lock after a few wrong attempts.
    if (pinRefused_)
        return Failure(QStringLiteral("La smart card ha già rifiutato il PIN memorizzato: correggerlo nelle impostazioni "
                                      "di firma prima di firmare di nuovo."));
    if (settings.pinUnreadable)
        return Failure(QStringLiteral("Il PIN memorizzato non si può leggere con la chiave di questa installazione: "
                                      "inserirlo di nuovo nelle impostazioni di firma."));
    const QString pkcs11Module = ctx_.Installation.Pkcs11Module.trimmed();
    // A relative path would be resolved against the current folder, so the same setting could name
    // different files from one run to the next.
    if (pkcs11Module.isEmpty() || !QFileInfo(pkcs11Module).isAbsolute())
        return Failure(QStringLiteral("Il modulo PKCS#11 della smart card non è impostato: indicarne il percorso "
                                      "completo come Pkcs11Module nelle impostazioni dell'installazione."));
    if (!QFileInfo(pkcs11Module).isFile())
        return Failure(QStringLiteral("Il modulo PKCS#11 della smart card %1 non esiste.").arg(pkcs11Module));
    const QString serial = settings.serialNumber.trimmed();
    // Kept in named variables because the module receives bare pointers into them, which must stay
    // valid during the call. An empty serial number is not refused here but passed on for the
    // module to judge.
    const QByteArray moduleBytes = pkcs11Module.toUtf8();
    const QByteArray serialBytes = serial.toUtf8();
    const ModuleCall call = [&](const ModuleFunctions& module, const QByteArray& content, unsigned char** data,
                                size_t* size, char* detail, size_t detailSize) {
        return module.signWithToken(reinterpret_cast<const unsigned char*>(content.constData()),
                                    static_cast<size_t>(content.size()), moduleBytes.constData(),
                                    serialBytes.constData(), pin.bytes.constData(), data, size, detail, detailSize);
    };
    const Explain explain = [&](int status, const QString& detail) {
        switch (status) {
        case QS_TOKEN_MODULE:
            return WithDetail(QStringLiteral("Il modulo PKCS#11 della smart card %1 non può essere usato.")
                                  .arg(pkcs11Module),
                              detail);
        case QS_TOKEN_ABSENT:
            return QStringLiteral("Nessuna smart card o token USB è inserito.");
        case QS_SERIAL_INVALID:
            return QStringLiteral("Il numero di serie del certificato \"%1\" non è un numero esadecimale: correggerlo "
                                  "nelle impostazioni di firma.")
                .arg(serial);
        case QS_CERT_NOT_FOUND:
            // The detail lists the serial numbers found on the card: with serial "1A" and detail
            // "2B" the sentence ends in "1A (numeri di serie presenti: 2B)."
            return QStringLiteral("Sulla smart card non c'è il certificato con il numero di serie %1%2.")
                .arg(serial, detail.isEmpty() ? QString()
                                              : QStringLiteral(" (numeri di serie presenti: %1)").arg(detail));
        // A missing PIN is not tested before the call; it is the module that reports it.
        case QS_PIN_MISSING:
            return QStringLiteral("Il PIN della smart card non è impostato: inserirlo nelle impostazioni di firma.");
        case QS_PIN_LOCKED:
            return QStringLiteral("Il PIN della smart card è bloccato: sbloccarlo con il PUK prima di firmare.");
        // The PIN was not used up in this case, so pinRefused_ stays as it is and a later signing
        // asks the card again.
        case QS_PIN_FINAL_TRY:
            return QStringLiteral("Alla smart card resta un solo tentativo per il PIN: il programma non lo usa per non "
                                  "bloccarla. Verificare il PIN con il programma della smart card.");
        case QS_PIN_INCORRECT:
            return QStringLiteral("La smart card ha rifiutato il PIN: correggerlo nelle impostazioni di firma.");
        case QS_KEY_NOT_FOUND:
            return QStringLiteral("Sulla smart card manca la chiave privata del certificato %1.").arg(serial);
        default:
            return SigningFailed(detail);
        }
    };
    // Wraps explain to record the refusal before the message is made. The "or" keeps the flag once
    // set, and only an incorrect PIN sets it, not a locked or missing one.
    return SignFile(ctx_, flowPath, call, [&](int status, const QString& detail) {
        pinRefused_ = pinRefused_ || status == QS_PIN_INCORRECT;
        return explain(status, detail);
    });
}

} // namespace customs
