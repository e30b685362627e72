// The signing module's implementation: OpenSSL's CMS signer for both certificate sources, PKCS#12
// files through OpenSSL itself, smartcards and tokens through libp11.

#include "signing_module/QuernaldoSigning.h"

#include <libp11.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if defined(_WIN32)
#define QS_EXPORT extern "C" __declspec(dllexport)
#else
#define QS_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The PKCS#11 return value of a login on a locked PIN; libp11 reports it as the error's reason.
constexpr unsigned long kCkrPinLocked = 0xA4;

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

using BioPtr = Owned<BIO, BIO_free_all>;
using X509Ptr = Owned<X509, X509_free>;
using KeyPtr = Owned<EVP_PKEY, EVP_PKEY_free>;
using CmsPtr = Owned<CMS_ContentInfo, CMS_ContentInfo_free>;
using Pkcs12Ptr = Owned<PKCS12, PKCS12_free>;

void FreeCertStack(STACK_OF(X509) * certs) { sk_X509_pop_free(certs, X509_free); }
using CertStackPtr = Owned<STACK_OF(X509), FreeCertStack>;

// A call's result with the reason of a failure.
struct Outcome {
    int status = QS_OK;
    std::string detail;
};

Outcome Fail(int status, std::string detail = {})
{
    return {status, std::move(detail)};
}

// The messages of OpenSSL's error queue, joined; the queue is emptied.
std::string TakeOpenSslErrors()
{
    std::string text;
    unsigned long code = 0;
    while ((code = ERR_get_error()) != 0) {
        char line[256];
        ERR_error_string_n(code, line, sizeof line);
        if (!text.empty())
            text += "; ";
        text += line;
    }
    return text;
}

// Certificate files exported by Windows often still use RC2 or 3DES with SHA-1, which OpenSSL 3 keeps
// in its legacy provider. Loading any provider by name stops the default one from loading by itself,
// so both are loaded, once. A missing legacy provider only makes such files fail with their reason.
void LoadProviders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
    });
}

// A serial number as compared: upper-case hexadecimal digits without leading zeros ("0" for zero).
// Blanks, colons and dashes typed between the digits are dropped. Empty when the text holds
// anything else or no digit at all.
std::string NormalisedSerial(const char* typed)
{
    std::string digits;
    for (const char* p = typed; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isspace(c) || c == ':' || c == '-')
            continue;
        if (!std::isxdigit(c))
            return {};
        digits += static_cast<char>(std::toupper(c));
    }
    if (digits.empty())
        return {};
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : digits.substr(first);
}

std::string CertificateSerial(X509* cert)
{
    BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
    if (number == nullptr)
        return {};
    char* hex = BN_bn2hex(number);
    BN_free(number);
    if (hex == nullptr)
        return {};
    std::string serial = NormalisedSerial(hex);
    OPENSSL_free(hex);
    return serial;
}

// The signature itself: CMS signed data embedding `content` unchanged (binary: no line-ending
// conversion), SHA-256, the signer's certificate and `extra` certificates, and the CAdES-BES signed
// attributes content type, signing time, message digest and signing-certificate-v2 only (no
// S/MIME capabilities).
Outcome SignContent(const unsigned char* content, std::size_t contentSize, X509* cert, EVP_PKEY* key,
                    STACK_OF(X509) * extra, std::vector<unsigned char>& out)
{
    if (contentSize > static_cast<std::size_t>(INT_MAX))
        return Fail(QS_BAD_ARGUMENT, "file da firmare troppo grande");
    static const unsigned char nothing = 0;
    BioPtr in(BIO_new_mem_buf(contentSize > 0 ? content : &nothing, static_cast<int>(contentSize)));
    if (!in)
        return Fail(QS_SIGN_FAILED, TakeOpenSslErrors());
    CmsPtr cms(CMS_sign(nullptr, nullptr, extra, nullptr, CMS_BINARY | CMS_PARTIAL));
    if (!cms)
        return Fail(QS_SIGN_FAILED, TakeOpenSslErrors());
    if (CMS_add1_signer(cms.get(), cert, key, EVP_sha256(), CMS_BINARY | CMS_NOSMIMECAP | CMS_CADES) == nullptr)
        return Fail(QS_SIGN_FAILED, TakeOpenSslErrors());
    if (CMS_final(cms.get(), in.get(), nullptr, CMS_BINARY) != 1)
        return Fail(QS_SIGN_FAILED, TakeOpenSslErrors());
    unsigned char* der = nullptr;
    const int size = i2d_CMS_ContentInfo(cms.get(), &der);
    if (size <= 0)
        return Fail(QS_SIGN_FAILED, TakeOpenSslErrors());
    out.assign(der, der + size);
    OPENSSL_free(der);
    return {};
}

Outcome SignWithPfx(const unsigned char* content, std::size_t contentSize, const unsigned char* pfx,
                    std::size_t pfxSize, const char* password, std::vector<unsigned char>& out)
{
    // The reasons are for the brewery's office, in its language: OpenSSL's own texts are dropped.
    if (pfx == nullptr || pfxSize == 0)
        return Fail(QS_PFX_UNREADABLE, "il file del certificato è vuoto");
    if (pfxSize > static_cast<std::size_t>(INT_MAX))
        return Fail(QS_PFX_UNREADABLE, "il file del certificato è troppo grande");
    LoadProviders();
    BioPtr bio(BIO_new_mem_buf(pfx, static_cast<int>(pfxSize)));
    Pkcs12Ptr p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!p12) {
        TakeOpenSslErrors();
        return Fail(QS_PFX_UNREADABLE, "il file non è in formato PKCS#12");
    }
    // The integrity check is what a wrong password fails; decryption errors after it are the
    // file's (an algorithm this OpenSSL cannot use).
    if (PKCS12_mac_present(p12.get()) && PKCS12_verify_mac(p12.get(), password, -1) != 1) {
        const bool empty = password[0] == '\0';
        if (!empty || PKCS12_verify_mac(p12.get(), nullptr, 0) != 1) {
            TakeOpenSslErrors();
            return Fail(QS_PFX_PASSWORD, "la password non apre il file del certificato");
        }
    }
    EVP_PKEY* rawKey = nullptr;
    X509* rawCert = nullptr;
    STACK_OF(X509)* rawChain = nullptr;
    if (PKCS12_parse(p12.get(), password, &rawKey, &rawCert, &rawChain) != 1) {
        TakeOpenSslErrors();
        return Fail(QS_PFX_UNREADABLE, "il file del certificato usa una cifratura che il modulo di firma non sa aprire");
    }
    KeyPtr key(rawKey);
    X509Ptr cert(rawCert);
    CertStackPtr chain(rawChain);
    if (!key || !cert || X509_check_private_key(cert.get(), key.get()) != 1) {
        TakeOpenSslErrors();
        return Fail(QS_PFX_NO_KEY, "il file non contiene un certificato con la sua chiave privata");
    }
    return SignContent(content, contentSize, cert.get(), key.get(), chain.get(), out);
}

// libp11's context with its module loaded and its slots listed; everything is released at the end.
class Token {
public:
    ~Token()
    {
        if (slots_ != nullptr)
            PKCS11_release_all_slots(ctx_, slots_, slotCount_);
        if (loaded_)
            PKCS11_CTX_unload(ctx_);
        if (ctx_ != nullptr)
            PKCS11_CTX_free(ctx_);
    }

    Outcome open(const char* module)
    {
        ctx_ = PKCS11_CTX_new();
        if (ctx_ == nullptr)
            return Fail(QS_TOKEN_MODULE, TakeOpenSslErrors());
        if (PKCS11_CTX_load(ctx_, module) != 0)
            return Fail(QS_TOKEN_MODULE, std::string(module) + ": " + TakeOpenSslErrors());
        loaded_ = true;
        if (PKCS11_enumerate_slots(ctx_, &slots_, &slotCount_) != 0)
            return Fail(QS_TOKEN_MODULE, TakeOpenSslErrors());
        return {};
    }

    // The certificate with the serial number among the tokens' public objects, with its slot.
    // Fills `seen` with the serial numbers found, for the user to compare.
    PKCS11_CERT* find(const std::string& serial, PKCS11_SLOT*& slot, bool& anyToken, std::string& seen)
    {
        anyToken = false;
        // Slot by slot: libp11's own token iteration (find_next_token) can deadlock.
        for (unsigned int n = 0; n < slotCount_; ++n) {
            PKCS11_SLOT* s = &slots_[n];
            if (s->token == nullptr || !s->token->initialized)
                continue;
            anyToken = true;
            PKCS11_CERT* certs = nullptr;
            unsigned int count = 0;
            if (PKCS11_enumerate_certs(s->token, &certs, &count) != 0)
                continue;
            for (unsigned int i = 0; i < count; ++i) {
                if (certs[i].x509 == nullptr)
                    continue;
                const std::string own = CertificateSerial(certs[i].x509);
                if (own == serial) {
                    slot = s;
                    return &certs[i];
                }
                if (!seen.empty())
                    seen += ", ";
                seen += own;
            }
        }
        return nullptr;
    }

private:
    PKCS11_CTX* ctx_ = nullptr;
    bool loaded_ = false;
    PKCS11_SLOT* slots_ = nullptr;
    unsigned int slotCount_ = 0;
};

Outcome SignWithToken(const unsigned char* content, std::size_t contentSize, const char* module,
                      const char* typedSerial, const char* pin, std::vector<unsigned char>& out)
{
    const std::string serial = NormalisedSerial(typedSerial);
    if (serial.empty())
        return Fail(QS_SERIAL_INVALID);
    if (pin[0] == '\0')
        return Fail(QS_PIN_MISSING);
    Token token;
    if (Outcome opened = token.open(module); opened.status != QS_OK)
        return opened;
    PKCS11_SLOT* slot = nullptr;
    bool anyToken = false;
    std::string seen;
    PKCS11_CERT* cert = token.find(serial, slot, anyToken, seen);
    if (!anyToken)
        return Fail(QS_TOKEN_ABSENT);
    if (cert == nullptr)
        return Fail(QS_CERT_NOT_FOUND, seen);
    // A card that is locked, or that one more wrong PIN would lock, is left alone: the stored PIN may
    // be the wrong one and only its owner can risk the last try.
    if (slot->token->userPinLocked)
        return Fail(QS_PIN_LOCKED);
    if (slot->token->userPinFinalTry)
        return Fail(QS_PIN_FINAL_TRY);
    int loggedIn = 0;
    if (PKCS11_is_logged_in(slot, 0, &loggedIn) != 0)
        loggedIn = 0;
    const bool login = slot->token->loginRequired && !loggedIn;
    if (login && PKCS11_login(slot, 0, pin) != 0) {
        const unsigned long code = ERR_peek_last_error();
        TakeOpenSslErrors();
        if (ERR_GET_REASON(code) == kCkrPinLocked)
            return Fail(QS_PIN_LOCKED);
        return Fail(QS_PIN_INCORRECT);
    }
    PKCS11_KEY* keyObject = PKCS11_find_key(cert);
    if (keyObject == nullptr)
        return Fail(QS_KEY_NOT_FOUND, TakeOpenSslErrors());
    // The key object keeps its own reference; this one is ours.
    KeyPtr key(PKCS11_get_private_key(keyObject));
    if (!key)
        return Fail(QS_KEY_NOT_FOUND, TakeOpenSslErrors());
    Outcome signedOutcome = SignContent(content, contentSize, cert->x509, key.get(), nullptr, out);
    key.reset();
    if (login)
        PKCS11_logout(slot);
    return signedOutcome;
}

// Hands the outcome back through the C interface.
int Deliver(const Outcome& outcome, const std::vector<unsigned char>& bytes, unsigned char** signedData,
            size_t* signedSize, char* detail, size_t detailSize)
{
    if (detail != nullptr && detailSize > 0) {
        const std::size_t n = std::min(outcome.detail.size(), detailSize - 1);
        std::memcpy(detail, outcome.detail.data(), n);
        detail[n] = '\0';
    }
    ERR_clear_error();
    if (outcome.status != QS_OK)
        return outcome.status;
    auto* copy = static_cast<unsigned char*>(OPENSSL_malloc(bytes.size()));
    if (copy == nullptr)
        return QS_SIGN_FAILED;
    std::memcpy(copy, bytes.data(), bytes.size());
    *signedData = copy;
    *signedSize = bytes.size();
    return QS_OK;
}

} // namespace

QS_EXPORT int qs_interface_version(void)
{
    return QS_INTERFACE_VERSION;
}

QS_EXPORT int qs_sign_with_pfx(const unsigned char* content, size_t content_size, const unsigned char* pfx,
                               size_t pfx_size, const char* password, unsigned char** signed_data,
                               size_t* signed_size, char* detail, size_t detail_size)
{
    if ((content == nullptr && content_size > 0) || password == nullptr || signed_data == nullptr || signed_size == nullptr)
        return QS_BAD_ARGUMENT;
    *signed_data = nullptr;
    *signed_size = 0;
    ERR_clear_error();
    std::vector<unsigned char> bytes;
    const Outcome outcome = SignWithPfx(content, content_size, pfx, pfx_size, password, bytes);
    return Deliver(outcome, bytes, signed_data, signed_size, detail, detail_size);
}

QS_EXPORT int qs_sign_with_token(const unsigned char* content, size_t content_size, const char* pkcs11_module,
                                 const char* serial, const char* pin, unsigned char** signed_data,
                                 size_t* signed_size, char* detail, size_t detail_size)
{
    if ((content == nullptr && content_size > 0) || pkcs11_module == nullptr || pkcs11_module[0] == '\0'
        || serial == nullptr || pin == nullptr || signed_data == nullptr || signed_size == nullptr)
        return QS_BAD_ARGUMENT;
    *signed_data = nullptr;
    *signed_size = 0;
    ERR_clear_error();
    std::vector<unsigned char> bytes;
    const Outcome outcome = SignWithToken(content, content_size, pkcs11_module, serial, pin, bytes);
    return Deliver(outcome, bytes, signed_data, signed_size, detail, detail_size);
}

QS_EXPORT void qs_free(void* data)
{
    OPENSSL_free(data);
}
