/*
 * Reads the manifest of a release and checks signatures, file contents and version numbers.
 * ParseRelease turns the manifest bytes into a date and a list of files, whose sizes and digests
 * CheckFile compares with the downloaded content. The functions share no state and do not call on
 * each other's verdicts: ParseRelease looks at no signature, so the caller has to pass the same
 * bytes to CheckSignature.
 */
#include "updater/Release.h"

#include <QCryptographicHash>
#include <QDate>
#include <QList>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

namespace updater {

namespace {

constexpr int kMinimumRsaBits = 2048;
// Also keeps the key's size well within the int that OpenSSL's memory BIO takes.
constexpr qsizetype kMaxKeyFileBytes = 64 * 1024;

// Sizes above these are not a release of this program, whatever the manifest says: they keep a
// forged or broken manifest from making the updater hold gigabytes in memory.
constexpr qint64 kMaxProgramBytes = 512LL * 1024 * 1024;
constexpr qint64 kMaxNotesBytes = 64LL * 1024 * 1024;

// One deleter serves the three OpenSSL types; the pointer's type picks the overload.
struct OpenSslFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Doubles as the list of accepted names: -1 marks a name that does not belong to a release. The
// version file's 8 bytes are the ones VersionFromBytes reads.
qint64 largestSize(const QByteArray& name)
{
    if (name == kProgramOnServer)
        return kMaxProgramBytes;
    if (name == kVersionOnServer)
        return 8;
    if (name == kNotesOnServer)
        return kMaxNotesBytes;
    return -1;
}

std::optional<qint64> parseSize(const QByteArray& text)
{
    // Twelve digits reach at most 999,999,999,999, far below the limit of qint64, so the loop
    // cannot overflow. A sign or a space is refused as a non-digit.
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<QByteArray> parseSha256(const QByteArray& text)
{
    if (text.size() != 64)
        return std::nullopt;
    // Each digit is checked first because fromHex silently skips invalid characters and would
    // return a shorter digest.
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return std::nullopt;
    }
    return QByteArray::fromHex(text);
}

ParsedRelease refused(const QString& why)
{
    return {std::nullopt, QStringLiteral("descrizione del rilascio non valida: ") + why};
}

} // namespace

// The pointer leads into files and holds only until that vector changes. ParseRelease also uses
// the search to notice repeated names.
const ReleaseFile* Release::file(const QString& name) const
{
    for (const ReleaseFile& candidate : files) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

// After the heading, DATA and FILE lines may come in any order, but one line that does not fit
// refuses the whole manifest.
ParsedRelease ParseRelease(const QByteArray& manifest)
{
    QList<QByteArray> lines;
    for (QByteArray line : manifest.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Blank lines are dropped before counting, so the line numbers in the messages count only
        // the lines that are kept.
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    if (lines.isEmpty() || lines.front() != "RILASCIO QUERNALDO")
        return refused(QStringLiteral("manca l'intestazione \"RILASCIO QUERNALDO\""));

    Release release;
    bool dated = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splits at every single space: two in a row give an empty word, which changes the count
        // and gets the line refused.
        const QList<QByteArray> words = lines[i].split(' ');
        const QString number = QString::number(i + 1);
        // A second DATA line fails the !dated test and ends as an unrecognised line.
        if (words.size() == 2 && words[0] == "DATA" && !dated) {
            const QDate day = QDate::fromString(QString::fromLatin1(words[1]), QStringLiteral("dd/MM/yyyy"));
            if (!day.isValid())
                return refused(QStringLiteral("data non valida alla riga ") + number);
            // Counts days from 30/12/1899, so 01/01/1900 gives 2.
            release.date = static_cast<double>(QDate(1899, 12, 30).daysTo(day));
            dated = true;
            continue;
        }
        if (words.size() == 4 && words[0] == "FILE") {
            const QString name = QString::fromLatin1(words[1]);
            const std::optional<qint64> size = parseSize(words[2]);
            const std::optional<QByteArray> digest = parseSha256(words[3]);
            const qint64 largest = largestSize(words[1]);
            if (largest < 0 || release.file(name))
                return refused(QStringLiteral("file inatteso o ripetuto alla riga ") + number);
            if (!size || *size > largest || !digest)
                return refused(QStringLiteral("dimensione o impronta non valida alla riga ") + number);
            release.files.push_back({name, *size, *digest});
            continue;
        }
        return refused(QStringLiteral("riga ") + number + QStringLiteral(" non riconosciuta"));
    }
    if (!dated)
        return refused(QStringLiteral("manca la data"));
    // Unknown and repeated names were refused above, so passing this loop means that exactly these
    // three files are listed.
    for (const char* name : {kProgramOnServer, kVersionOnServer, kNotesOnServer}) {
        if (!release.file(QString::fromLatin1(name)))
            return refused(QStringLiteral("manca il file ") + QString::fromLatin1(name));
    }
    return {std::move(release), {}};
}

// An empty optional means success, so a caller must not take a returned value for a good
// signature.
std::optional<QString> CheckSignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem)
{
    if (publicKeyPem.size() > kMaxKeyFileBytes)
        return QStringLiteral("la chiave pubblica del produttore non è valida");
    const std::unique_ptr<BIO, OpenSslFree> bio(BIO_new_mem_buf(publicKeyPem.constData(), static_cast<int>(publicKeyPem.size())));
    const std::unique_ptr<EVP_PKEY, OpenSslFree> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // Empties OpenSSL's error queue for this thread, so that a failed key read does not surface in
    // a later call.
    ERR_clear_error();
    if (!key)
        return QStringLiteral("la chiave pubblica del produttore non è valida");

    // Ed25519 signs the message itself: it takes no separate digest.
    const EVP_MD* digest = nullptr;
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

    // The one-shot verify call is needed because Ed25519 does not support feeding the data in
    // pieces. Only a return of 1 is a match; 0 and negative values both count as a bad signature.
    const std::unique_ptr<EVP_MD_CTX, OpenSslFree> context(EVP_MD_CTX_new());
    const bool good = context && EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<std::size_t>(signature.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<std::size_t>(data.size()))
            == 1;
    ERR_clear_error();
    if (!good)
        return QStringLiteral("la firma della descrizione del rilascio non è valida");
    return std::nullopt;
}

std::optional<QString> CheckFile(const ReleaseFile& file, const QByteArray& content)
{
    // The size goes first: it costs nothing and gives a more telling message for a truncated file
    // than a digest mismatch.
    if (content.size() != file.size)
        return QStringLiteral("%1: ricevuti %2 byte invece di %3").arg(file.name).arg(content.size()).arg(file.size);
    if (QCryptographicHash::hash(content, QCryptographicHash::Sha256) != file.sha256)
        return file.name + QStringLiteral(": il contenuto non corrisponde all'impronta SHA-256 del rilascio");
    return std::nullopt;
}

double VersionFromBytes(const QByteArray& bytes)
{
    if (bytes.size() < 8)
        return 0;
    // Building the number by shifts gives the same result whatever the machine's byte order. The
    // cast to unsigned char matters: a byte such as 0xF0 could otherwise be sign-extended and set
    // all the higher bits.
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    const double value = std::bit_cast<double>(bits);
    // Infinities are turned into 0 as well as NaN.
    return std::isfinite(value) ? value : 0;
}

} // namespace updater
