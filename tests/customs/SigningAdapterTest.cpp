/*
 * Signs a small flow file through SigningAdapter, with certificate files and with a software
 * token, and checks both the signature and what is left in the folder. Pki builds the certificates
 * and the token once per program; the fixture then gives each test its own program folder, flow
 * file and login log. A test saves signing settings, creates an adapter and signs, so the settings
 * must be saved first. Successful results are verified by the openssl command and taken apart with
 * OpenSSL's CMS parser. Card tests also count the logins logged by a PKCS#11 module, because each
 * wrong PIN costs a try on a real card.
 */
#include "customs/SigningAdapter.h"

#include "SigningCertificate.h"
#include "signing_module/QuernaldoSigning.h"
#include "store/SettingsFiles.h"
#include "store/SigningModule.h"
#include "support/TestContext.h"

#include <QCryptographicHash>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>

using customs::SignedCopyPath;
using customs::SigningAdapter;
using customs::SigningResult;
using testing_support::readBytes;
using testing_support::TestContext;
using testing_support::writeBytes;
namespace fs = std::filesystem;

namespace {

// A flow file's bytes as the program writes them, with what a careless signer would change:
// CR LF and a lone LF, a code page 1252 letter, a NUL byte and no final line break.
const std::string kFlowContent = std::string("ALCOMB0001IT00ABC12345\r\nriga con \xe8 accentata\nfine\0coda", 51);

// The blank makes the password a test of argument passing too: QProcess hands over a list, so no
// shell splits it. The failure tests search reasons for "egreto", which matches this password and
// its lower-case variant.
constexpr const char* kPfxPassword = "Segreto 42";
constexpr const char* kPin = "246810";
constexpr const char* kCardSerial = "A1B2C3D4"; // the token certificate's serial, without its leading zero byte

// PKCS#11 token flags the counting module can add to what the token reports.
constexpr unsigned long kPinFinalTry = 0x00020000;
constexpr unsigned long kPinLocked = 0x00040000;

QString pathText(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// Runs a tool to its end and returns its output. It throws if the tool cannot start, takes over 60
// seconds, crashes or exits with a non-zero code, so a setup step that fails stops the tests at
// once. Both output streams are merged: the exception then carries the tool's error text, and the
// RC2 check below finds its line whichever stream it is on.
std::string run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " " + arguments.join(u' ').toStdString() + ": "
                                 + process.readAll().toStdString());
    return process.readAll().toStdString();
}

std::string openssl(const QStringList& arguments)
{
    return run(QStringLiteral("openssl"), arguments);
}

// The test's own certificates and token, made once per test program: a CA, the brewery's certificate
// signed by it in two certificate files (current and legacy encryption), and a SoftHSM2 token in a
// folder of its own holding the same certificate with its key.
class Pki {
public:
    // Built on the first call and kept until the program ends, when the temporary folder goes with
    // it. If the constructor throws, nothing is kept and the next call tries again.
    static Pki& instance()
    {
        static Pki pki;
        return pki;
    }

    // Joins the name to the folder without checking that the file exists; the "missing.pfx" case
    // relies on that.
    fs::path file(const std::string& name) const { return root_ / name; }
    const QByteArray& certificateDer() const { return certificateDer_; }

private:
    // The steps depend on each other: certificates first, then the two certificate files, then the
    // token with the key and the certificate. Each tool call throws on failure, so a finished
    // object has all of them.
    Pki()
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        root_ = fs::path(dir_.path().toStdString());
        // A serial whose encoding starts with a zero byte, as card serials often do.
        testing_support::MakeSigningCertificate(root_, QStringLiteral("0x00A1B2C3D4"));
        // The DER form has two uses: its hash is compared with the one inside each signature, and
        // it is the form written to the token below.
        openssl({"x509", "-in", pathText(file("leaf.pem")), "-outform", "DER", "-out", pathText(file("leaf.der"))});
        certificateDer_ = QByteArray::fromStdString(readBytes(file("leaf.der")));
        // Arguments shared by both certificate files, so they hold the same key, certificate and
        // CA under the same password and differ in encryption alone.
        const QStringList pkcs12{"pkcs12", "-export", "-inkey", pathText(file("leaf.key")), "-in",
                                 pathText(file("leaf.pem")), "-certfile", pathText(file("ca.pem")), "-passout",
                                 QStringLiteral("pass:") + kPfxPassword};
        openssl(pkcs12 + QStringList{"-out", pathText(file("current.pfx"))});
        openssl(pkcs12 + QStringList{"-legacy", "-out", pathText(file("legacy.pfx"))});
        // Makes sure -legacy had its effect. If both files used modern encryption, the legacy
        // cases would still pass while testing nothing new.
        if (openssl({"pkcs12", "-in", pathText(file("legacy.pfx")), "-info", "-noout", "-nokeys", "-legacy", "-passin",
                     QStringLiteral("pass:") + kPfxPassword})
                .find("RC2") == std::string::npos)
            throw std::runtime_error("the legacy certificate file is not RC2-encrypted");

        // SoftHSM needs the token folder to exist and finds it through this configuration file.
        // The variable is set before the first tool runs, since child processes inherit it; a
        // module loaded into this process later reads it as well.
        fs::create_directories(file("tokens"));
        writeBytes(file("softhsm2.conf"),
                   "directories.tokendir = " + file("tokens").string() + "\nobjectstore.backend = file\nlog.level = ERROR\n");
        qputenv("SOFTHSM2_CONF", QByteArray::fromStdString(file("softhsm2.conf").string()));
        // --free takes the first unused slot, so the slot number is not known beforehand; the
        // later commands find the token by its label "firma".
        run(QStringLiteral("softhsm2-util"), {"--init-token", "--free", "--label", "firma", "--pin", kPin, "--so-pin",
                                               "13579135"});
        // softhsm2-util imports keys in PKCS#8 form, so the key is converted first, without
        // encryption.
        openssl({"pkcs8", "-topk8", "-nocrypt", "-in", pathText(file("leaf.key")), "-out", pathText(file("leaf.p8"))});
        run(QStringLiteral("softhsm2-util"), {"--import", pathText(file("leaf.p8")), "--token", "firma", "--label",
                                               "chiave", "--id", "01", "--pin", kPin});
        // The import above stores the key alone, so the certificate is added separately. Both get
        // id 01, the usual PKCS#11 way to tell which key belongs to a certificate. This login goes
        // straight to SoftHSM, not through the counting module, so it does not enter any test's
        // count.
        run(QStringLiteral("pkcs11-tool"), {"--module", SOFTHSM2_MODULE, "--token-label", "firma", "--login", "--pin",
                                             kPin, "--write-object", pathText(file("leaf.der")), "--type", "cert",
                                             "--id", "01", "--label", "certificato"});
    }

    QTemporaryDir dir_;
    fs::path root_;
    QByteArray certificateDer_;
};

// The content of a signed file when `openssl cms -verify` accepts it against the test CA (the
// content taken from inside the file); throws otherwise.
std::string verifiedContent(const fs::path& p7m)
{
    // Lies beside the signed file, in the folder whose contents the tests list next, so it is
    // removed before returning.
    const fs::path out = p7m.parent_path() / "verified.out";
    // -binary keeps openssl from converting line ends, which would alter the lone LF in the flow
    // and make the comparison fail. Naming the test CA makes the chain part of the check: a
    // signature by an unrelated certificate is an error, and openssl() throws.
    openssl({"cms", "-verify", "-binary", "-inform", "DER", "-in", pathText(p7m), "-CAfile",
             pathText(Pki::instance().file("ca.pem")), "-out", pathText(out)});
    const std::string content = readBytes(out);
    fs::remove(out);
    return content;
}

// One DER element: its tag and the bytes of its content.
struct Der {
    unsigned char tag = 0;
    QByteArray content;
};

// Reads one element starting at `at` and leaves `at` just behind it, so repeated calls walk
// through neighbours. It expects a complete element with a one-byte tag, which is enough for the
// structures read here.
Der readDer(const QByteArray& bytes, qsizetype& at)
{
    Der element;
    element.tag = static_cast<unsigned char>(bytes.at(at++));
    qsizetype length = static_cast<unsigned char>(bytes.at(at++));
    // A length byte below 0x80 is the length itself. Otherwise its low seven bits say how many
    // length bytes follow, highest first: 82 01 0A means two bytes, 0x010A, so 266 bytes of
    // content.
    if (length & 0x80) {
        const int octets = length & 0x7f;
        length = 0;
        for (int i = 0; i < octets; ++i)
            length = (length << 8) | static_cast<unsigned char>(bytes.at(at++));
    }
    element.content = bytes.mid(at, length);
    at += length;
    return element;
}

// The first element of a byte string. Applied to another element's content, it goes one level
// down, which is how nested sequences are opened below.
Der firstDer(const QByteArray& bytes)
{
    qsizetype at = 0;
    return readDer(bytes, at);
}

// What the test reads back from the signature itself, with OpenSSL's parser.
struct SignerView {
    // The values are copies, so the view stays usable after the parsed CMS structure is freed. An
    // attribute that is absent leaves its byte array empty, which then fails the comparison in
    // expectFlowSignature.
    int signers = 0;
    std::set<std::string> signedAttributes; // dotted OIDs
    std::string digestAlgorithm;            // dotted OID
    QByteArray messageDigest;
    QByteArray signingCertificateV2; // DER of the attribute's value
};

// The last argument asks for the number form even where OpenSSL knows a name, so the results can
// be compared with the dotted strings in the expectations.
std::string dotted(const ASN1_OBJECT* object)
{
    char text[100];
    OBJ_obj2txt(text, sizeof text, object, 1);
    return text;
}

SignerView viewSigner(const fs::path& p7m)
{
    const std::string der = readBytes(p7m);
    SignerView view;
    // The memory BIO reads from der without copying it, so der has to stay alive until parsing is
    // done. The BIO is freed before the null check, so the throw does not leak it.
    BIO* bio = BIO_new_mem_buf(der.data(), static_cast<int>(der.size()));
    CMS_ContentInfo* cms = d2i_CMS_bio(bio, nullptr);
    BIO_free(bio);
    if (cms == nullptr)
        throw std::runtime_error("not CMS");
    // get0 functions return pointers owned by cms. What the view needs must be copied out before
    // cms is freed at the end.
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
    view.signers = sk_CMS_SignerInfo_num(signers);
    // Only the first signer is looked at; the count is recorded so that the caller can insist on
    // exactly one.
    CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, 0);
    for (int i = 0; i < CMS_signed_get_attr_count(signer); ++i)
        view.signedAttributes.insert(dotted(X509_ATTRIBUTE_get0_object(CMS_signed_get_attr(signer, i))));
    X509_ALGOR* digest = nullptr;
    X509_ALGOR* signature = nullptr;
    // The two null arguments skip the signer's key and certificate. The digest algorithm is then
    // reduced to its OID; its parameters are not looked at.
    CMS_SignerInfo_get0_algs(signer, nullptr, nullptr, &digest, &signature);
    const ASN1_OBJECT* digestObject = nullptr;
    X509_ALGOR_get0(&digestObject, nullptr, nullptr, digest);
    view.digestAlgorithm = dotted(digestObject);
    // With -3 OpenSSL returns the value only if the attribute occurs once and has a single value
    // of the given type. A doubled attribute therefore reads as missing.
    const auto* md = static_cast<const ASN1_OCTET_STRING*>(
        CMS_signed_get0_data_by_OBJ(signer, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
    if (md != nullptr)
        view.messageDigest = QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(md)), ASN1_STRING_length(md));
    // This object is allocated here, unlike the one from OBJ_nid2obj, and so is freed below. For a
    // SEQUENCE the returned string holds the whole encoding, tag and length included, which is why
    // the caller starts by opening the outer sequence.
    ASN1_OBJECT* essOid = OBJ_txt2obj("1.2.840.113549.1.9.16.2.47", 1);
    const auto* ess = static_cast<const ASN1_STRING*>(CMS_signed_get0_data_by_OBJ(signer, essOid, -3, V_ASN1_SEQUENCE));
    if (ess != nullptr)
        view.signingCertificateV2 = QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(ess)),
                                               ASN1_STRING_length(ess));
    ASN1_OBJECT_free(essOid);
    CMS_ContentInfo_free(cms);
    return view;
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A CAdES-BES signature of the flow: verifies against the CA, embeds the content unchanged, one
// signer with SHA-256 and exactly the four signed attributes, the message digest of the content
// and, in signing-certificate-v2, the SHA-256 hash of the signing certificate (the default hash,
// so no algorithm is named before it).
void expectFlowSignature(const fs::path& p7m)
{
    // A missing file ends this helper here, before the tools below would throw on it.
    ASSERT_TRUE(fs::exists(p7m));
    EXPECT_EQ(verifiedContent(p7m), kFlowContent);
    const SignerView view = viewSigner(p7m);
    EXPECT_EQ(view.signers, 1);
    EXPECT_EQ(view.digestAlgorithm, "2.16.840.1.101.3.4.2.1");
    // Content type, message digest, signing time and signing-certificate-v2. The sets are compared
    // as wholes, so an extra attribute, such as a list of S/MIME capabilities, fails just as a
    // missing one does.
    const std::set<std::string> cades{"1.2.840.113549.1.9.3", "1.2.840.113549.1.9.4", "1.2.840.113549.1.9.5",
                                      "1.2.840.113549.1.9.16.2.47"};
    EXPECT_EQ(view.signedAttributes, cades);
    EXPECT_EQ(view.messageDigest, sha256(QByteArray::fromStdString(kFlowContent)));
    // SigningCertificateV2 ::= SEQUENCE { certs SEQUENCE OF ESSCertIDv2 }
    // ESSCertIDv2 ::= SEQUENCE { hashAlgorithm DEFAULT sha256, certHash OCTET STRING, issuerSerial }
    const Der certs = firstDer(firstDer(view.signingCertificateV2).content);
    const Der firstId = firstDer(certs.content);
    const Der certHash = firstDer(firstId.content);
    EXPECT_EQ(certHash.tag, 0x04);
    EXPECT_EQ(certHash.content, sha256(Pki::instance().certificateDer()));
}

class SigningAdapterTest : public ::testing::Test {
public:
    // Runs before the first test, so the slow key and token creation happens once and a broken
    // tool shows up there.
    static void SetUpTestSuite() { Pki::instance(); }

    void SetUp() override
    {
        // The adapter looks for the signing module in the program folder, so each test gets its
        // own copy, which it may delete or replace without harm to the others.
        fs::copy_file(SIGNING_MODULE_FILE, tc.ctx.ProgramFolder / store::SigningModuleFileName().toStdString());
        flowFolder = tc.ctx.ProgramFolder / "XFIRMA" / "2026";
        fs::create_directories(flowFolder);
        flow = flowFolder / "ABCD1216.C03";
        writeBytes(flow, kFlowContent);
        // Card signing goes through the counting module, which writes a line to the log per login
        // and can add token flags.
        tc.ctx.Installation.Pkcs11Module = QStringLiteral(COUNTING_PKCS11_MODULE);
        loginLog = tc.dir / "logins.txt";
        // Environment variables belong to the whole process and outlast a test. The log is pointed
        // at this test's folder, and flags left by an earlier card case are cleared.
        qputenv("COUNTING_PKCS11_LOG", QByteArray::fromStdString(loginLog.string()));
        qunsetenv("COUNTING_PKCS11_FLAGS");
    }

    // The module and the flow file back in place after a case that took them away.
    void restoreFolders()
    {
        const fs::path module = tc.ctx.ProgramFolder / store::SigningModuleFileName().toStdString();
        // copy_file throws if the target exists, hence the check. The flow is simply written
        // again, whether it was removed or not.
        if (!fs::exists(module))
            fs::copy_file(SIGNING_MODULE_FILE, module);
        writeBytes(flow, kFlowContent);
    }

    // Method 1 signs with the card, 2 with the certificate file and 0 leaves signing to an outside
    // program. The pin argument serves both: it is the card's PIN or the certificate file's
    // password. Both folders are the flow's own, so the signed copy lands beside it.
    void saveSettings(int method, const QString& certificateFile, const QString& pin, const QString& serial)
    {
        store::SigningSettings settings;
        settings.method = method;
        settings.toSignFolder = pathText(flowFolder) + "/";
        settings.signedFolder = pathText(flowFolder) + "/";
        settings.certificateFile = certificateFile;
        settings.pin = pin;
        settings.serialNumber = serial;
        store::SaveSigningSettings(tc.ctx, settings); // the PIN goes into the file protected, and into ApplCfg
    }

    void useCertificateFile(const std::string& name, const QString& password = kPfxPassword)
    {
        saveSettings(2, pathText(Pki::instance().file(name)), password, {});
    }

    void useCard(const QString& serial, const QString& pin = kPin) { saveSettings(1, {}, pin, serial); }

    // Counts line ends, one per login. No log file means that no login was tried and counts as 0.
    int logins() const
    {
        const std::string log = fs::exists(loginLog) ? readBytes(loginLog) : std::string();
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }

    // The files of the flow's folder: after a failure the flow file alone, after a success the flow
    // and its signed copy, never a temporary file left behind.
    std::set<std::string> flowFolderFiles() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(flowFolder))
            names.insert(entry.path().filename().string());
        return names;
    }

    TestContext tc;
    fs::path flowFolder;
    fs::path flow;
    fs::path loginLog;
    const std::set<std::string> flowOnly{"ABCD1216.C03"};
    const std::set<std::string> flowAndSigned{"ABCD1216.C03", "ABCD1216.C03.p7m"};
};

// The suffix is added after the full name, keeping .C03, and the path is worked out without
// touching the disk: this folder does not exist.
TEST_F(SigningAdapterTest, SignedCopyIsTheFlowPathWithP7mInTheSameFolder)
{
    EXPECT_EQ(SignedCopyPath(fs::path("/x/XFIRMA/2026/ABCD1216.C03")), fs::path("/x/XFIRMA/2026/ABCD1216.C03.p7m"));
}

TEST_F(SigningAdapterTest, CertificateFilesOfBothEncryptionsSignTheFlow)
{
    for (const std::string name : {"current.pfx", "legacy.pfx"}) {
        SCOPED_TRACE(name);
        // Removes the copy made in the previous round, so a file left from current.pfx cannot pass
        // for the result of legacy.pfx.
        fs::remove(SignedCopyPath(flow));
        useCertificateFile(name);
        const SigningResult result = SigningAdapter(tc.ctx).SignWithPfx(flow);
        ASSERT_TRUE(result.ok) << result.reason.toStdString();
        expectFlowSignature(SignedCopyPath(flow));
        EXPECT_EQ(flowFolderFiles(), flowAndSigned);
    }
}

// Each case puts the folders back, breaks one thing and signs. The reason must name that fault in
// words the user can act on, must not quote the password, and no partly written file may remain.
TEST_F(SigningAdapterTest, CertificateFileFailuresSayWhyAndLeaveNoSignedFile)
{
    struct Case {
        const char* what;
        std::function<void(SigningAdapterTest&)> arrange;
        QString reasonPart;
    };
    const Case cases[] = {
        {"wrong password", [](SigningAdapterTest& t) { t.useCertificateFile("current.pfx", "Segreto 43"); },
         "password del certificato"},
        {"wrong password, legacy file", [](SigningAdapterTest& t) { t.useCertificateFile("legacy.pfx", "segreto 42"); },
         "password del certificato"},
        {"no such file", [](SigningAdapterTest& t) { t.useCertificateFile("missing.pfx"); }, "non esiste"},
        {"not a certificate file", [](SigningAdapterTest& t) { t.useCertificateFile("ca.pem"); },
         "non è un certificato di firma"},
        {"module not in the program folder",
         [](SigningAdapterTest& t) {
             // The settings stay valid here, so the missing module is the one possible cause of
             // the failure.
             t.useCertificateFile("current.pfx");
             fs::remove(t.tc.ctx.ProgramFolder / store::SigningModuleFileName().toStdString());
         },
         "non è presente nella cartella del programma"},
        {"flow file missing",
         [](SigningAdapterTest& t) {
             t.useCertificateFile("current.pfx");
             fs::remove(t.flow);
         },
         "file da firmare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restoreFolders();
        c.arrange(*this);
        const SigningResult result = SigningAdapter(tc.ctx).SignWithPfx(flow);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.reason.contains(c.reasonPart)) << result.reason.toStdString();
        EXPECT_FALSE(result.reason.contains(QStringLiteral("egreto"))) << result.reason.toStdString();
        EXPECT_FALSE(fs::exists(SignedCopyPath(flow)));
        // The last case deletes the flow itself, so the folder is then not expected to hold it.
        if (fs::exists(flow)) {
            EXPECT_EQ(flowFolderFiles(), flowOnly);
        }
    }
}

// The module's own reasons for a certificate file it cannot use reach the user as they are: short,
// in Italian, never OpenSSL's English error text, never the password.
TEST_F(SigningAdapterTest, TheModuleGivesItsCertificateFileReasonsInItalian)
{
    // Loads the module directly and calls its exported function, without the adapter, so status
    // and text are the module's own and not the adapter's wording.
    QLibrary library(QStringLiteral(SIGNING_MODULE_FILE));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    const auto sign = reinterpret_cast<qs_sign_with_pfx_fn>(library.resolve(QS_SIGN_WITH_PFX_NAME));
    ASSERT_NE(sign, nullptr);
    const std::string current = readBytes(Pki::instance().file("current.pfx"));
    const std::string legacy = readBytes(Pki::instance().file("legacy.pfx"));
    const std::string pem = readBytes(Pki::instance().file("ca.pem"));
    // A wrong or empty password and a damaged file must give different statuses, since the user's
    // remedy differs. Half of a real certificate file starts like one but ends too soon, and
    // counts as unreadable, not as a wrong password.
    const struct {
        const char* what;
        std::string pfx;
        const char* password;
        int status;
        const char* detail;
    } cases[] = {
        {"wrong password", current, "Segreto 43", QS_PFX_PASSWORD, "la password non apre il file del certificato"},
        {"wrong password, legacy file", legacy, "segreto 42", QS_PFX_PASSWORD, "la password non apre il file del certificato"},
        {"no password", current, "", QS_PFX_PASSWORD, "la password non apre il file del certificato"},
        {"a PEM certificate", pem, kPfxPassword, QS_PFX_UNREADABLE, "il file non è in formato PKCS#12"},
        {"text", "non sono un certificato", kPfxPassword, QS_PFX_UNREADABLE, "il file non è in formato PKCS#12"},
        {"half a certificate file", current.substr(0, current.size() / 2), kPfxPassword, QS_PFX_UNREADABLE,
         "il file non è in formato PKCS#12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char* signedData = nullptr;
        size_t signedSize = 0;
        char detail[512];
        // Filled with x and left without a terminator, so a module that wrote nothing, or forgot
        // the closing zero, could not match the expected text.
        std::fill(std::begin(detail), std::end(detail), 'x');
        const int status = sign(reinterpret_cast<const unsigned char*>(kFlowContent.data()), kFlowContent.size(),
                                reinterpret_cast<const unsigned char*>(c.pfx.data()), c.pfx.size(), c.password,
                                &signedData, &signedSize, detail, sizeof detail);
        EXPECT_EQ(status, c.status);
        // Still null after a failure, so there is no buffer to give back.
        EXPECT_EQ(signedData, nullptr);
        EXPECT_STREQ(detail, c.detail);
    }
}

// What the flow screen shows of a certificate file that is not one: the adapter's sentence with the
// module's reason.
TEST_F(SigningAdapterTest, AFileThatIsNotACertificateFileIsNamedWithTheModulesReason)
{
    useCertificateFile("ca.pem");
    const SigningResult result = SigningAdapter(tc.ctx).SignWithPfx(flow);
    EXPECT_FALSE(result.ok);
    // The whole sentence is compared, with the path as it was set, so a change in either the
    // adapter's or the module's half shows up here.
    EXPECT_EQ(result.reason, QString::fromUtf8("Il file %1 non è un certificato di firma che si possa aprire. (il file non "
                                               "è in formato PKCS#12)")
                                 .arg(pathText(Pki::instance().file("ca.pem"))));
    EXPECT_EQ(flowFolderFiles(), flowOnly);
}

TEST_F(SigningAdapterTest, AFileInTheModulesPlaceThatIsNotTheModuleIsRefused)
{
    useCertificateFile("current.pfx");
    const fs::path module = tc.ctx.ProgramFolder / store::SigningModuleFileName().toStdString();
    // First a file that is no library at all, then a library without the module's functions.
    writeBytes(module, "non sono una libreria");
    SigningResult result = SigningAdapter(tc.ctx).SignWithPfx(flow);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.reason.contains(QStringLiteral("non può essere caricato"))) << result.reason.toStdString();
    EXPECT_EQ(flowFolderFiles(), flowOnly);

    // A genuine library that loads without error, so this reaches the later check, the search for
    // the signing functions. The two stages have different messages.
    fs::copy_file(COUNTING_PKCS11_MODULE, module, fs::copy_options::overwrite_existing);
    result = SigningAdapter(tc.ctx).SignWithPfx(flow);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.reason.contains(QStringLiteral("non è adatto"))) << result.reason.toStdString();
    EXPECT_EQ(flowFolderFiles(), flowOnly);
}

TEST_F(SigningAdapterTest, CardSerialTypedWithOrWithoutSeparatorsSignsWithOneLogin)
{
    // All four forms mean A1B2C3D4: case, blanks, colons, hyphens and a leading zero byte make no
    // difference.
    for (const char* serial : {kCardSerial, "00 a1 b2 c3 d4", "a1:b2:c3:d4", "  A1-B2-C3-D4  "}) {
        SCOPED_TRACE(serial);
        fs::remove(SignedCopyPath(flow));
        // Starts the count again for each form. Exactly one login then means that this signature
        // did not open the session twice.
        fs::remove(loginLog);
        useCard(serial);
        const SigningResult result = SigningAdapter(tc.ctx).SignWithSmartcard(flow);
        ASSERT_TRUE(result.ok) << result.reason.toStdString();
        expectFlowSignature(SignedCopyPath(flow));
        EXPECT_EQ(flowFolderFiles(), flowAndSigned);
        EXPECT_EQ(logins(), 1);
    }
}

TEST_F(SigningAdapterTest, CardFailuresLeaveNoSignedFileAndNeverRiskThePin)
{
    struct Case {
        const char* what;
        QString serial;
        QString pin;
        unsigned long flags;
        int logins;
        QString reasonPart;
    };
    // Only the wrong PIN gets as far as a login. The other cases are refused before one is tried,
    // so they cost no attempt on the card. A serial that is not found is answered with those that
    // are present, and a 0x prefix is refused because x is not a hexadecimal digit.
    const Case cases[] = {
        {"wrong PIN", kCardSerial, "135790", 0, 1, "rifiutato il PIN"},
        {"serial not on the card", "A1B2C3D5", kPin, 0, 0, "A1B2C3D5 (numeri di serie presenti: A1B2C3D4)"},
        {"PIN on its final try", kCardSerial, kPin, kPinFinalTry, 0, "un solo tentativo"},
        {"PIN locked", kCardSerial, kPin, kPinLocked, 0, "bloccato"},
        {"no PIN stored", kCardSerial, "", 0, 0, "PIN della smart card non è impostato"},
        {"serial not a number", "A1B2C3G4", kPin, 0, 0, "non è un numero esadecimale"},
        {"serial with a prefix", "0xA1B2C3D4", kPin, 0, 0, "non è un numero esadecimale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(loginLog);
        // Written as a decimal number and set before the adapter is created. 0 adds no flag to the
        // token's own.
        qputenv("COUNTING_PKCS11_FLAGS", QByteArray::number(static_cast<qulonglong>(c.flags)));
        useCard(c.serial, c.pin);
        const SigningResult result = SigningAdapter(tc.ctx).SignWithSmartcard(flow);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.reason.contains(c.reasonPart)) << result.reason.toStdString();
        // Every string contains the empty one, so the check makes sense only for a PIN that was
        // given.
        if (!c.pin.isEmpty()) {
            EXPECT_FALSE(result.reason.contains(c.pin)) << result.reason.toStdString();
        }
        EXPECT_EQ(logins(), c.logins);
        EXPECT_EQ(flowFolderFiles(), flowOnly);
    }
}

TEST_F(SigningAdapterTest, ARefusedPinIsNotTriedAgainInTheSameFlow)
{
    useCard(kCardSerial, "135790");
    // One adapter serves both attempts because it is what remembers the refusal. The second call
    // stops with its own message and the count stays at 1, so a flow that signs again cannot use
    // up the card's tries.
    SigningAdapter adapter(tc.ctx);
    EXPECT_FALSE(adapter.SignWithSmartcard(flow).ok);
    const SigningResult again = adapter.SignWithSmartcard(flow);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.reason.contains(QStringLiteral("già rifiutato"))) << again.reason.toStdString();
    EXPECT_EQ(logins(), 1);
    EXPECT_FALSE(fs::exists(SignedCopyPath(flow)));

    // Once the user has corrected the PIN, the next flow signs.
    useCard(kCardSerial, kPin);
    // A new adapter carries no memory of the refusal, so it logs in once more and the total
    // becomes 2.
    EXPECT_TRUE(SigningAdapter(tc.ctx).SignWithSmartcard(flow).ok);
    EXPECT_EQ(logins(), 2);
}

TEST_F(SigningAdapterTest, CardWithoutPkcs11ModuleSettingSaysSo)
{
    useCard(kCardSerial);
    // No setting, a bare file name and a full path to a file that is not there. The bare name is
    // refused as well, although a SoftHSM library of that name may be installed.
    for (const QString& module : {QString(), QStringLiteral("libsofthsm2.so"), QStringLiteral("/nessuna/libp11.so")}) {
        SCOPED_TRACE(module.toStdString());
        tc.ctx.Installation.Pkcs11Module = module;
        const SigningResult result = SigningAdapter(tc.ctx).SignWithSmartcard(flow);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.reason.contains(QStringLiteral("modulo PKCS#11"))) << result.reason.toStdString();
        EXPECT_EQ(flowFolderFiles(), flowOnly);
    }
}

TEST_F(SigningAdapterTest, SignFollowsTheSigningMethod)
{
    // Method 2 with a certificate file and a card serial: the file signs, the card is not touched.
    saveSettings(2, pathText(Pki::instance().file("current.pfx")), kPfxPassword, kCardSerial);
    // The card's serial is present but must be ignored: zero logins prove that the file signed.
    // The signed copy is then removed so that the next step has to make its own.
    EXPECT_TRUE(SigningAdapter(tc.ctx).Sign(flow).ok);
    EXPECT_EQ(logins(), 0);
    fs::remove(SignedCopyPath(flow));

    // Method 1 with the same settings: the card signs.
    saveSettings(1, pathText(Pki::instance().file("current.pfx")), kPin, kCardSerial);
    EXPECT_TRUE(SigningAdapter(tc.ctx).Sign(flow).ok);
    EXPECT_EQ(logins(), 1);
    fs::remove(SignedCopyPath(flow));

    // An outside signing program: nothing is signed here, and the caller is told.
    saveSettings(0, pathText(Pki::instance().file("current.pfx")), kPfxPassword, kCardSerial);
    // The certificate file and its password are valid, so the method alone stops the signing. The
    // reason must not be empty, as it is what tells the caller why no signed copy exists.
    const SigningResult result = SigningAdapter(tc.ctx).Sign(flow);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_EQ(flowFolderFiles(), flowOnly);
}

} // namespace
