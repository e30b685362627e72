#pragma once

#include "support/TempDir.h"

#include <QByteArray>

#include <filesystem>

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

} // namespace testing_support
