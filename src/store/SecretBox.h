#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace store {

// The per-installation key that protects the passwords and the PIN kept in the data files.
// It is generated at random the first time it is needed and kept in a key file beside the data,
// never in the program.
class SecretKey {
public:
    static constexpr const char* kFileName = "CHIAVE.KEY";
    static constexpr std::size_t kLength = 64;

    // Reads the key file of `folder`, creating it with a new random key when it is missing
    // (of several PCs creating it at once, exactly one key lands and every one of them uses it). A key file
    // of the wrong size is never replaced: that would make every protected value unreadable.
    // Throws IoError.
    static SecretKey LoadOrCreate(const std::filesystem::path& folder);

    static SecretKey FromBytes(const std::array<unsigned char, kLength>& bytes);

    const std::array<unsigned char, kLength>& bytes() const { return bytes_; }

private:
    std::array<unsigned char, kLength> bytes_{};
};

// A password or PIN in protected form for a string field of `capacity` characters: a marker
// followed by the authenticated encryption of the value (padded, so the length does not show)
// in base64. The value holds at most ProtectableLength(capacity) bytes; nothing when longer.
std::size_t ProtectableLength(std::size_t capacity);
std::optional<std::string> ProtectSecret(const SecretKey& key, std::string_view clear, std::size_t capacity);

// True when the stored text has the protected form.
bool IsProtectedSecret(std::string_view stored, std::size_t capacity);

// The clear value of a stored text: a protected one decrypted, any other taken as written by an
// earlier release that kept it in clear. Nothing when the text has the protected form but does
// not open with this key (another installation's key file, or a damaged value).
std::optional<std::string> RevealSecret(const SecretKey& key, std::string_view stored, std::size_t capacity);

} // namespace store
