/*
 * Fetches a signing module and its detached signature from the configured update server and
 * installs the module only once the signature has been confirmed. DownloadSigningModule runs as a
 * chain of checks, each ending in a failed result with its reason, and the write to the program
 * folder is the last step. CheckSignature needs no context or network, only the bytes it is given.
 * UpdateSigningModule wraps the chain and turns its result into a message for the user.
 */
#include "settings/SigningModuleDownload.h"

#include "store/SigningModule.h"
#include "platform/HttpClient.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/FileIo.h"
#include "store/IoError.h"

#include <QDir>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace settings {

namespace {

// Applies to RSA keys only; an Ed25519 key has a fixed size and is not measured against it.
constexpr int kMinimumRsaBits = 2048;
// 65536 bytes. The limit also keeps the key's size within the int that BIO_new_mem_buf takes.
constexpr qsizetype kMaxKeyFileBytes = 64 * 1024;
// 16384 bytes, set on the signature request alone; the module's own request keeps the default
// limit.
constexpr qint64 kMaxSignatureBytes = 16 * 1024;

// One deleter for the three OpenSSL types, picked by overload. unique_ptr calls it only for a
// non-null pointer, so a failed allocation needs no special case.
struct OpenSslFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

ModuleDownload failed(const QString& error)
{
    return {false, error};
}

// Shared by the module and signature requests, so both get the same CA file and the same limits:
// 10 seconds to connect, 180 seconds in total.
platform::HttpRequest requestFor(const store::Context& ctx, const QString& url)
{
    platform::HttpRequest request;
    request.url = url;
    request.connectTimeoutMs = 10000;
    request.totalTimeoutMs = 180000;
    request.caFile = store::InstallationFile(ctx.DataFolder, ctx.Installation.CaFile);
    return request;
}

} // namespace

// Returns the reason for a refusal, so an empty optional means the signature is good. The key's
// type decides the digest; a signature cannot choose its own algorithm.
std::optional<QString> CheckSignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem)
{
    if (publicKeyPem.size() > kMaxKeyFileBytes)
        return QStringLiteral("la chiave pubblica del produttore non è valida");
    // The BIO reads the caller's buffer without copying it, so publicKeyPem must stay alive and
    // unchanged while the key is parsed.
    const std::unique_ptr<BIO, OpenSslFree> bio(BIO_new_mem_buf(publicKeyPem.constData(), static_cast<int>(publicKeyPem.size())));
    const std::unique_ptr<EVP_PKEY, OpenSslFree> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // OpenSSL keeps errors in a per-thread queue; clearing it stops a failed parse from showing up
    // in a later, unrelated OpenSSL call.
    ERR_clear_error();
    if (!key)
        return QStringLiteral("la chiave pubblica del produttore non è valida");

    // Ed25519 signs the message itself: it takes no separate digest.
    const EVP_MD* digest = nullptr;
    // An RSA-PSS key has an id of its own in OpenSSL, so it falls to the default branch and is
    // refused.
    switch (EVP_PKEY_get_base_id(key.get())) {
    case EVP_PKEY_ED25519:
        break;
    case EVP_PKEY_RSA:
        if (EVP_PKEY_get_bits(key.get()) < kMinimumRsaBits)
            return QStringLiteral("la chiave pubblica del produttore è troppo corta");
        digest = EVP_sha256();
        break;
    default:
        return QStringLiteral("la chiave pubblica del produttore non è di un tipo ammesso (RSA o Ed25519)");
    }

    const std::unique_ptr<EVP_MD_CTX, OpenSslFree> context(EVP_MD_CTX_new());
    // The one-shot EVP_DigestVerify is needed because Ed25519 does not work with piecewise
    // updates. Only 1 means success: a mismatch gives 0 and other errors may be negative, so a
    // plain truth test would accept a failure.
    const bool good = context && EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<std::size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<std::size_t>(data.size()))
            == 1;
    ERR_clear_error();
    if (!good)
        return QStringLiteral("la firma del file scaricato non è valida");
    return std::nullopt;
}

ModuleDownload DownloadSigningModule(store::Context& ctx)
{
    const QString server = ctx.Installation.UpdateServer;
    if (server.isEmpty())
        return failed(QStringLiteral("non è impostato il server degli aggiornamenti"));
    if (!server.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return failed(QStringLiteral("il server degli aggiornamenti non usa una connessione sicura (https): "
                                     "il modulo di firma non viene scaricato"));

    // The key first: without it nothing downloaded could be trusted.
    const QString keyFile = store::InstallationFile(ctx.DataFolder, ctx.Installation.MakerPublicKeyFile);
    if (keyFile.isEmpty())
        return failed(QStringLiteral("non è impostata la chiave pubblica del produttore per verificare il file"));
    QByteArray publicKey;
    try {
        publicKey = store::ReadFileBytes(store::PathFromText(keyFile));
    } catch (const store::IoError& error) {
        return failed(error.text());
    }
    // An empty key stops the work here, before any request is sent.
    if (publicKey.isEmpty())
        return failed(QStringLiteral("manca la chiave pubblica del produttore ") + QDir::toNativeSeparators(keyFile));

    const QString url = server + QStringLiteral("/Chilkat/") + store::SigningModuleFileName();
    const platform::HttpResponse module = ctx.http().get(requestFor(ctx, url));
    if (!module.ok)
        return failed(url + QStringLiteral(": ") + module.error);
    if (module.body.isEmpty())
        return failed(url + QStringLiteral(": il file ricevuto è vuoto"));

    // The signature's address is the module's with ".sig" added, so the two must sit side by side
    // on the server.
    platform::HttpRequest signatureRequest = requestFor(ctx, url + QStringLiteral(".sig"));
    signatureRequest.maxBodyBytes = kMaxSignatureBytes;
    const platform::HttpResponse signature = ctx.http().get(signatureRequest);
    if (!signature.ok)
        return failed(QStringLiteral("firma del file non disponibile: ") + signatureRequest.url + QStringLiteral(": ")
                      + signature.error);

    // Checks the same bytes in memory that are written below, so nothing can change between the
    // check and the installation.
    if (const std::optional<QString> fault = CheckSignature(module.body, signature.body, publicKey))
        return failed(*fault);

    try {
        store::WriteFileAtomically(ctx.ProgramFolder / store::PathFromText(store::SigningModuleFileName()), module.body);
    } catch (const store::IoError& error) {
        // A write failure becomes a failed result like the others, so callers need not catch
        // IoError for it.
        return failed(error.text());
    }
    return {true, {}};
}

bool UpdateSigningModule(store::Context& ctx)
{
    const ModuleDownload result = DownloadSigningModule(ctx);
    if (result.ok)
        ctx.prompt().showMessage(QStringLiteral("La DLL è stata aggiornata"));
    else
        ctx.prompt().showMessage(DownloadErrorMessage(result.error));
    return result.ok;
}

// Dropped characters leave no space behind: "a", CR, LF, "b" becomes "ab". Codes 14 to 31 are
// kept.
QString DownloadErrorMessage(const QString& error)
{
    QString kept;
    kept.reserve(error.size());
    for (const QChar c : error) {
        if (c.unicode() > 13)
            kept.append(c);
    }
    return QStringLiteral("ERRORE: ") + kept;
}

} // namespace settings
