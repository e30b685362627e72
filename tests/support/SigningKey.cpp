/*
 * Makes real key pairs and signatures with the openssl command and uses them to test a signature
 * check. The constructor writes the private key into the object's own temporary folder and derives
 * the public key from it; sign() then passes the data and the signature through files in the same
 * folder. The shared expectation runs one key of each kind through the check it is given, where an
 * empty result means the signature was accepted.
 */
#include "support/SigningKey.h"

#include "support/LocalHttpServer.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace testing_support {

namespace {

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

QByteArray fileBytes(const std::filesystem::path& file)
{
    const std::string bytes = readBytes(file);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

// dir_ is ready when the body runs, because its constructor throws if the folder cannot be made,
// so the key paths can be used at once.
SigningKey::SigningKey(Kind kind) : kind_(kind)
{
    QStringList generate{QStringLiteral("genpkey"), QStringLiteral("-out"), pathText(privateKey())};
    switch (kind) {
    case Kind::Ed25519:
        generate << QStringLiteral("-algorithm") << QStringLiteral("ed25519");
        break;
    case Kind::Rsa2048:
    case Kind::Rsa1024:
        // genpkey wants -algorithm ahead of -pkeyopt, since the option is applied to the algorithm
        // already chosen.
        generate << QStringLiteral("-algorithm") << QStringLiteral("RSA") << QStringLiteral("-pkeyopt")
                 << (kind == Kind::Rsa2048 ? QStringLiteral("rsa_keygen_bits:2048") : QStringLiteral("rsa_keygen_bits:1024"));
        break;
    case Kind::EcP256:
        generate << QStringLiteral("-algorithm") << QStringLiteral("EC") << QStringLiteral("-pkeyopt")
                 << QStringLiteral("ec_paramgen_curve:P-256");
        break;
    }
    RunOpenssl(generate, QStringLiteral("signing key"));
    // Reads the private key file back, so it has to follow the generation.
    RunOpenssl({QStringLiteral("pkey"), QStringLiteral("-in"), pathText(privateKey()), QStringLiteral("-pubout"),
                QStringLiteral("-out"), pathText(publicKey())},
               QStringLiteral("signing key"));
}

QByteArray SigningKey::publicKeyPem() const
{
    return fileBytes(publicKey());
}

QByteArray SigningKey::sign(const QByteArray& data) const
{
    // Both file names are fixed, so each call overwrites the data and signature of the one before.
    const std::filesystem::path in = dir_ / "dati";
    const std::filesystem::path out = dir_ / "firma";
    writeBytes(in, data.toStdString());
    // Ed25519 takes the message itself and no separate digest, so it cannot go through dgst;
    // -rawin tells pkeyutl that the input is not a hash.
    if (kind_ == Kind::Ed25519)
        RunOpenssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"), QStringLiteral("-inkey"),
                    pathText(privateKey()), QStringLiteral("-in"), pathText(in), QStringLiteral("-out"), pathText(out)},
                   QStringLiteral("signature"));
    else
        RunOpenssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), pathText(privateKey()),
                    QStringLiteral("-out"), pathText(out), pathText(in)},
                   QStringLiteral("signature"));
    return fileBytes(out);
}

void ExpectOnlyStrongKeysTaken(const SignatureCheck& check)
{
    const QByteArray data("contenuto firmato");
    struct Case {
        SigningKey::Kind kind;
        bool taken;
    };
    const Case cases[] = {
        {SigningKey::Kind::Ed25519, true},
        {SigningKey::Kind::Rsa2048, true},
        {SigningKey::Kind::Rsa1024, false},
        {SigningKey::Kind::EcP256, false},
    };
    for (const Case& c : cases) {
        // The trace shows the kind by its position in the enum: 2 is Rsa1024.
        SCOPED_TRACE(static_cast<int>(c.kind));
        const SigningKey key(c.kind);
        const QByteArray signature = key.sign(data);
        // A reason means refusal, so has_value() is the opposite of `taken`. For Rsa1024 and
        // EcP256 the signature is genuine and a reason is expected all the same.
        EXPECT_EQ(check(data, signature, key.publicKeyPem()).has_value(), !c.taken);
        // A flipped byte of the content never verifies.
        QByteArray changed = data;
        // The write detaches `changed` from `data`, which stays intact for the next key; only the
        // first letter differs, not the length.
        changed[0] = 'C';
        EXPECT_TRUE(check(changed, signature, key.publicKeyPem()).has_value());
    }
    // The check has to answer with a reason here too; an exception would fail the test.
    EXPECT_TRUE(check(data, QByteArray(), "non una chiave").has_value());
}

} // namespace testing_support
