/*
 * Runs openssl three times to leave a self-signed test CA and a leaf certificate signed by it in
 * one folder. The order matters: the third call reads the CA pair made by the first and the
 * request made by the second. Every call carries the same description, so all three steps report
 * under one name.
 */
#include "SigningCertificate.h"

#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

namespace testing_support {

void MakeSigningCertificate(const std::filesystem::path& folder, const QString& serial)
{
    const auto file = [&folder](const char* name) { return QString::fromStdString((folder / name).string()); };
    const QString what = QStringLiteral("signing certificate");
    // openssl x509 -req does not by itself copy extensions from a request, so the leaf's
    // constraints and key usage come from this section, which the last call selects with
    // -extensions leaf.
    writeBytes(folder / "ext.cnf", "[leaf]\nbasicConstraints=critical,CA:false\nkeyUsage=critical,digitalSignature,nonRepudiation\n");
    RunOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", file("ca.key"), "-out", file("ca.pem"), "-subj",
                "/CN=CA di prova", "-days", "30", "-addext", "basicConstraints=critical,CA:true", "-addext",
                "keyUsage=critical,keyCertSign,cRLSign"},
               what);
    RunOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", file("leaf.key"), "-out", file("leaf.csr"), "-subj",
                "/CN=Birrificio di prova"},
               what);
    RunOpenssl({"x509", "-req", "-in", file("leaf.csr"), "-CA", file("ca.pem"), "-CAkey", file("ca.key"), "-set_serial", serial,
                "-days", "30", "-extfile", file("ext.cnf"), "-extensions", "leaf", "-out", file("leaf.pem")},
               what);
}

} // namespace testing_support
