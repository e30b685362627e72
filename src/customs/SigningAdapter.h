#pragma once

#include <QString>

#include <filesystem>

namespace store {
class Context;
}

namespace customs {

// The signed copy of a flow file: the same path followed by ".p7m".
std::filesystem::path SignedCopyPath(const std::filesystem::path& flowPath);

// How one signing ended. A failure says why, in words for the user; it never holds the PIN or
// the certificate's password.
struct SigningResult {
    bool ok = false;
    QString reason;
};

// Integrated signing of a flow file through the signing module in the program folder, with the
// signing settings of `ApplCfg` (certificate file, serial number, protected PIN) and the smartcard's
// PKCS#11 module of the installation settings. The signed copy is written under a temporary name
// and renamed, so whoever waits for it never sees half a file; a failure leaves no signed copy.
//
// One adapter serves one flow: once the smartcard has refused the stored PIN, it is not tried again
// until the adapter is made afresh (the user corrects the setting first), so the program can never
// use up the card's tries by itself.
class SigningAdapter {
public:
    explicit SigningAdapter(store::Context& ctx);

    // Signing method 2: the certificate file and its password.
    SigningResult SignWithPfx(const std::filesystem::path& flowPath);
    // Signing method 1: the certificate with the settings' serial number on the smartcard, its PIN.
    SigningResult SignWithSmartcard(const std::filesystem::path& flowPath);
    // By the settings' signing method (1 smartcard, 2 certificate file); any other method signs
    // nothing and says so.
    SigningResult Sign(const std::filesystem::path& flowPath);

private:
    store::Context& ctx_;
    bool pinRefused_ = false;
};

} // namespace customs
