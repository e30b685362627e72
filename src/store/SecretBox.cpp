/*
 * Seals passwords into short text that fits a fixed-width field and opens them again with a key
 * kept in a file. The key is loaded first, or created once, and handed to the sealing and opening
 * calls. A sealed value is the marker followed by base64 of the tag and then the ciphertext, and
 * its length depends only on the field's capacity. Sealing and opening must therefore be given the
 * same capacity, since a value of another length is taken for clear text.
 */
#include "store/SecretBox.h"

#include "store/FileIo.h"
#include "store/IoError.h"

#include <QByteArray>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace store {

namespace {

constexpr std::string_view kMarker = "~1";
constexpr std::size_t kTagLength = 16;

// Deterministic authenticated encryption (AES-SIV): the synthetic IV doubles as the tag, so a
// 20-character password fits a 50-character field with its marker.
struct CipherDeleter {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER, CipherDeleter>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

// The caller owns the fetched cipher. The fetch yields null when no loaded OpenSSL provider offers
// this mode, and that becomes an exception here.
Cipher fetchCipher()
{
    Cipher cipher(EVP_CIPHER_fetch(nullptr, "AES-256-SIV", nullptr));
    if (!cipher)
        throw std::runtime_error("AES-256-SIV is not available");
    return cipher;
}

// Bytes of payload (tag and ciphertext) that a field can carry after the marker.
std::size_t payloadLength(std::size_t capacity)
{
    // Without this test the unsigned subtraction below would wrap round for a capacity under 2.
    if (capacity <= kMarker.size())
        return 0;
    // Dividing first drops any incomplete base64 group: 50 gives 48 / 4 * 3 = 36 bytes, and 51
    // gives 36 too.
    return (capacity - kMarker.size()) / 4 * 3;
}

// Returns the tag and ciphertext, or nothing unless marker, base64 and exact length all match.
// Stray characters such as trailing blanks make the decoding fail.
std::optional<QByteArray> decodePayload(std::string_view stored, std::size_t capacity)
{
    const std::size_t payload = payloadLength(capacity);
    if (payload <= kTagLength || stored.substr(0, kMarker.size()) != kMarker)
        return std::nullopt;
    const std::string_view text = stored.substr(kMarker.size());
    const auto result = QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!result || static_cast<std::size_t>(result.decoded.size()) != payload)
        return std::nullopt;
    return result.decoded;
}

} // namespace

SecretKey SecretKey::FromBytes(const std::array<unsigned char, kLength>& bytes)
{
    SecretKey key;
    key.bytes_ = bytes;
    return key;
}

// An existing key file is not overwritten, because values sealed under its key could no longer be
// opened. One of the wrong size raises IoError instead of being regenerated.
SecretKey SecretKey::LoadOrCreate(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / kFileName;
    const QString path = PathText(file);
    if (!QFile::exists(path)) {
        std::array<unsigned char, kLength> fresh{};
        if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1)
            throw IoError(QStringLiteral("Impossibile generare la chiave di protezione delle password."));
        // Of several PCs creating it at once exactly one key lands, whole; the others read that one.
        CreateWholeFileIfMissing(file, QByteArrayView(reinterpret_cast<const char*>(fresh.data()),
                                                      static_cast<qsizetype>(fresh.size())));
    }
    // Read back even after creating it, since the key that landed may be another PC's.
    const QByteArray bytes = ReadFileBytes(file);
    if (static_cast<std::size_t>(bytes.size()) != kLength)
        throw IoError(QStringLiteral("Il file della chiave di protezione %1 è danneggiato: le password memorizzate "
                                     "non possono essere lette.")
                          .arg(path));
    std::array<unsigned char, kLength> key{};
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return FromBytes(key);
}

// The limit is in bytes, not characters: a capacity of 50 leaves 36 - 16 = 20. Zero means the
// field is too small to hold a sealed value.
std::size_t ProtectableLength(std::size_t capacity)
{
    const std::size_t payload = payloadLength(capacity);
    return payload > kTagLength ? payload - kTagLength : 0;
}

std::optional<std::string> ProtectSecret(const SecretKey& key, std::string_view clear, std::size_t capacity)
{
    const std::size_t padded = ProtectableLength(capacity);
    // A NUL inside the password is refused because opening cuts the text at the first NUL.
    if (padded == 0 || clear.size() > padded || clear.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string plain(clear);
    // Padding to the full length gives every value sealed for this capacity the same size, which
    // decodePayload checks.
    plain.resize(padded, '\0');

    const Cipher cipher = fetchCipher();
    CipherContext ctx(EVP_CIPHER_CTX_new());
    std::string sealed(kTagLength + padded, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    int written = 0;
    int finalWritten = 0;
    // No IV is passed, as SIV derives it from the key and plaintext. The whole text goes through
    // one update call, and the tag can be read only after encryption, so it is written into the 16
    // bytes reserved at the front.
    if (!ctx || EVP_EncryptInit_ex2(ctx.get(), cipher.get(), key.bytes().data(), nullptr, nullptr) != 1
        || EVP_EncryptUpdate(ctx.get(), out + kTagLength, &written,
                             reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(padded))
            != 1
        || EVP_EncryptFinal_ex(ctx.get(), out + kTagLength + written, &finalWritten) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(kTagLength), out) != 1)
        throw std::runtime_error("password protection failed");

    const QByteArray text = QByteArray(sealed.data(), static_cast<qsizetype>(sealed.size()))
                                .toBase64(QByteArray::OmitTrailingEquals);
    return std::string(kMarker) + text.toStdString();
}

bool IsProtectedSecret(std::string_view stored, std::size_t capacity)
{
    return decodePayload(stored, capacity).has_value();
}

// Text that is not in sealed form comes back unchanged. An empty result means that decryption
// failed, for instance because the key differs or the value was altered.
std::optional<std::string> RevealSecret(const SecretKey& key, std::string_view stored, std::size_t capacity)
{
    const std::optional<QByteArray> sealed = decodePayload(stored, capacity);
    if (!sealed)
        return std::string(stored); // kept in clear by an earlier release

    const auto* in = reinterpret_cast<const unsigned char*>(sealed->constData());
    const std::size_t length = static_cast<std::size_t>(sealed->size()) - kTagLength;
    const Cipher cipher = fetchCipher();
    CipherContext ctx(EVP_CIPHER_CTX_new());
    std::string plain(length, '\0');
    int written = 0;
    int finalWritten = 0;
    // The tag must be set before the update, since it is also the IV that decryption starts from.
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), cipher.get(), key.bytes().data(), nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(kTagLength),
                               const_cast<unsigned char*>(in))
            != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &written, in + kTagLength,
                             static_cast<int>(length))
            != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + written, &finalWritten)
            != 1)
        return std::nullopt;
    // Drops the padding: with 20 bytes, an 8-byte password is cut at index 8, while a 20-byte one
    // has no NUL and stays whole.
    plain.resize(plain.find('\0') == std::string::npos ? plain.size() : plain.find('\0'));
    return plain;
}

} // namespace store
