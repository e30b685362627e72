#pragma once

#include "support/TempDir.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

namespace testing_support {

// A key pair made with the openssl command, able to sign as the maker signs the files it publishes.
class SigningKey {
public:
    enum class Kind { Ed25519, Rsa2048, Rsa1024, EcP256 };

    explicit SigningKey(Kind kind);

    std::filesystem::path publicKey() const { return dir_ / "pubblica.pem"; }
    QByteArray publicKeyPem() const;

    // The detached signature of `data`: SHA-256 for RSA and EC, the message itself for Ed25519.
    QByteArray sign(const QByteArray& data) const;

private:
    std::filesystem::path privateKey() const { return dir_ / "privata.pem"; }

    Kind kind_;
    TempDir dir_;
};

// A signature check of the program: nothing when `signature` over `data` verifies with the PEM public
// key, otherwise the reason.
using SignatureCheck =
    std::function<std::optional<QString>(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem)>;

// Expects `check` to take signatures by Ed25519 and RSA keys of 2048 bits or more only, and never a
// signature over other data.
void ExpectOnlyStrongKeysTaken(const SignatureCheck& check);

} // namespace testing_support
