/*
 * Tests the download of the signing module end to end: a local HTTP server offers a module and its
 * signature from a temporary folder, and a fresh TestContext stands for the installation that
 * fetches them. Each download test fills an UpdateSite, points the context at the server through
 * configure, runs UpdateSigningModule or clicks through the TFPERCORSI screen, then compares the
 * prompt's messages with the bytes left in the program folder. The order matters: configure sets
 * the valid state, and the failure cases spoil one part of it afterwards. Two smaller tests check
 * which keys are accepted and how the error text is stripped.
 */
#include "store/SigningModule.h"
#include "settings/SigningModuleDownload.h"
#include "settings/TFPERCORSI.h"
#include "store/FileIo.h"
#include "store/RecordFile.h"
#include "support/LocalHttpServer.h"
#include "support/SigningKey.h"
#include "support/TestContext.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace store;
using testing_support::LocalHttpServer;
using testing_support::readBytes;
using testing_support::SigningKey;
using testing_support::TempDir;
using testing_support::TestContext;
using testing_support::writeBytes;
namespace fs = std::filesystem;

namespace {

const QString kUpdated = QStringLiteral("La DLL è stata aggiornata");
const std::string kOldModule = "modulo installato in precedenza";
// The length is explicit because the content holds a NUL: 1 + 25 + 2 + 3 = 31 bytes, while a
// length taken by strlen would stop at 28. The literal is split after \x7f because the E of ELF is
// a hex digit and would be read as part of the escape. CR LF, NUL and 0xff would also reveal any
// text conversion on the way.
const QByteArray kNewModule = QByteArray("\x7f" "ELF nuovo modulo di firma\r\n\0\x01\xff", 31);

std::string moduleName()
{
    return store::SigningModuleFileName().toStdString();
}

// The update server's folder, offering the module and its signature.
struct UpdateSite {
    TempDir dir;
    // The subfolder has to exist before offer writes the two files into it.
    UpdateSite() { fs::create_directories(dir / "Chilkat"); }
    fs::path module() const { return dir / "Chilkat" / moduleName(); }
    fs::path signature() const { return dir / "Chilkat" / (moduleName() + ".sig"); }
    // Writes both files anew, so a call also undoes whatever an earlier case removed or overwrote.
    void offer(const QByteArray& content, const QByteArray& signatureBytes) const
    {
        WriteFileAtomically(module(), content);
        WriteFileAtomically(signature(), signatureBytes);
    }
};

LocalHttpServer::Options tls()
{
    LocalHttpServer::Options options;
    options.tls = true;
    return options;
}

fs::path installedModule(const TestContext& t)
{
    return t.ctx.ProgramFolder / moduleName();
}

// The installation set for the download: the TLS server, its certificate trusted and the maker's
// key given as a plain name in DATI_GEN.
void configure(TestContext& t, const LocalHttpServer& server, const SigningKey& key)
{
    t.ctx.Installation.UpdateServer = server.baseUrl();
    t.ctx.Installation.CaFile = server.caFile();
    WriteFileAtomically(t.data("PRODUTTORE.PEM"), key.publicKeyPem());
    // Only the name is stored, while the file itself was written through t.data; the two must
    // agree for the key to be found.
    t.ctx.Installation.MakerPublicKeyFile = QStringLiteral("PRODUTTORE.PEM");
}

// True if a code from 0 to 13 occurs, the same range that DownloadErrorMessage strips; code 14
// already passes.
bool hasControlBelow14(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() <= 13)
            return true;
    }
    return false;
}

} // namespace

TEST(SigningModuleDownload, AGoodSignatureReplacesTheModuleAtomically)
{
    for (const SigningKey::Kind kind : {SigningKey::Kind::Ed25519, SigningKey::Kind::Rsa2048}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const SigningKey key(kind);
        UpdateSite site;
        site.offer(kNewModule, key.sign(kNewModule));
        LocalHttpServer server(site.dir.path(), tls());
        TestContext t;
        configure(t, server, key);
        writeBytes(installedModule(t), kOldModule);
        // A second name for the old file: rewriting it in place would change what this shows too.
        fs::create_hard_link(installedModule(t), t.ctx.ProgramFolder / "vecchio.bak");

        EXPECT_TRUE(settings::UpdateSigningModule(t.ctx));
        EXPECT_EQ(t.prompt.messages(), QStringList{kUpdated});
        EXPECT_EQ(ReadFileBytes(installedModule(t)), kNewModule);
        // The second link still shows the old bytes only if the new module came in as a separate
        // file that took over the name.
        EXPECT_EQ(readBytes(t.ctx.ProgramFolder / "vecchio.bak"), kOldModule);
        int files = 0;
        for (const auto& entry : fs::directory_iterator(t.ctx.ProgramFolder))
            files += entry.is_regular_file() ? 1 : 0;
        // The two are the module and vecchio.bak; a temporary file left by the download would make
        // three.
        EXPECT_EQ(files, 2); // nothing left over beside the module
    }
}

TEST(SigningModuleDownload, AnythingLessLeavesTheInstalledModuleAndSaysWhy)
{
    const SigningKey key(SigningKey::Kind::Ed25519);
    const SigningKey other(SigningKey::Kind::Ed25519);
    UpdateSite site;
    LocalHttpServer server(site.dir.path(), tls());
    // Serves the same folder without TLS, so the scheme of the address is the only thing that
    // differs in the plain http case.
    LocalHttpServer plain(site.dir.path());

    struct Case {
        const char* name;
        std::function<void(TestContext&)> arrange; // after a good offer and installation
        // Part of the expected message, compared without regard to case, so that a case can't pass
        // by failing for some other reason.
        const char* reasonHas;
    };
    const Case cases[] = {
        {"signature of other content",
         [&](TestContext&) { WriteFileAtomically(site.signature(), key.sign("altro contenuto")); }, "firma"},
        {"signature by another key", [&](TestContext&) { WriteFileAtomically(site.signature(), other.sign(kNewModule)); },
         "firma"},
        {"empty signature", [&](TestContext&) { WriteFileAtomically(site.signature(), QByteArray()); }, "firma"},
        {"no signature file", [&](TestContext&) { fs::remove(site.signature()); }, "404"},
        {"module not found", [&](TestContext&) { fs::remove(site.module()); }, "404"},
        {"no key configured", [](TestContext& t) { t.ctx.Installation.MakerPublicKeyFile.clear(); }, "chiave"},
        {"key file missing",
         [](TestContext& t) { t.ctx.Installation.MakerPublicKeyFile = QStringLiteral("MANCANTE.PEM"); }, "MANCANTE.PEM"},
        {"key file not a key", [](TestContext& t) { writeBytes(t.data("PRODUTTORE.PEM"), "non una chiave\r\n"); },
         "chiave"},
        {"server's certificate not trusted", [](TestContext& t) { t.ctx.Installation.CaFile.clear(); }, "SSL"},
        {"plain http server", [&](TestContext& t) { t.ctx.Installation.UpdateServer = plain.baseUrl(); }, "https"},
        {"no update server", [](TestContext& t) { t.ctx.Installation.UpdateServer.clear(); }, "server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Renewed for each case because several of them delete or overwrite files in the shared
        // site.
        site.offer(kNewModule, key.sign(kNewModule));
        TestContext t;
        configure(t, server, key);
        writeBytes(installedModule(t), kOldModule);
        // Must come after configure and the installation, which would otherwise overwrite what the
        // case has spoiled.
        c.arrange(t);

        EXPECT_FALSE(settings::UpdateSigningModule(t.ctx));
        // ASSERT rather than EXPECT, since front() below needs a non-empty list; a failure here
        // ends the whole test, including the remaining cases.
        ASSERT_EQ(t.prompt.messages().size(), 1);
        const QString message = t.prompt.messages().front();
        EXPECT_TRUE(message.startsWith(QStringLiteral("ERRORE: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.reasonHas), Qt::CaseInsensitive)) << message.toStdString();
        EXPECT_FALSE(hasControlBelow14(message)) << message.toStdString();
        EXPECT_EQ(readBytes(installedModule(t)), kOldModule);
    }

    // Without a module installed, a failed download leaves none.
    site.offer(kNewModule, other.sign(kNewModule));
    // A new context has no module written into it, unlike those in the loop, so a file found
    // afterwards could only come from the rejected download.
    TestContext t;
    configure(t, server, key);
    EXPECT_FALSE(settings::UpdateSigningModule(t.ctx));
    EXPECT_FALSE(store::SigningModulePresent(t.ctx));
}

TEST(SigningModuleDownload, OnlyRsaOfAtLeast2048BitsOrEd25519KeysAreTaken)
{
    // The helper receives the signature check itself as a function, so the key rules are tested
    // without a server or a download.
    testing_support::ExpectOnlyStrongKeysTaken(settings::CheckSignature);
}

TEST(SigningModuleDownload, TheErrorTextLosesEveryCharacterUpToCode13)
{
    // CR, LF and tab vanish without a space in their place, so "1\r\nriga\t2" becomes "1riga2". Of
    // the characters appended below, 0x01 and 0x0D go while 0x0E, the first code above the limit,
    // stays.
    QString text = QStringLiteral("riga 1\r\nriga\t2 è");
    text += QChar(0x01);
    text += QChar(0x0E);
    text += QChar(0x0D);
    text += u'!';
    EXPECT_EQ(settings::DownloadErrorMessage(text), QStringLiteral("ERRORE: riga 1riga2 è") + QChar(0x0E) + u'!');
}

// ---------------------------------------------------------------------------------------------
// The signing settings screen

TEST(SigningModuleDownload, TheScreensButtonDownloadsTheModule)
{
    const SigningKey key(SigningKey::Kind::Ed25519);
    UpdateSite site;
    site.offer(kNewModule, key.sign(kNewModule));
    LocalHttpServer server(site.dir.path(), tls());
    TestContext t;
    configure(t, server, key);
    settings::TFPERCORSI screen(t.ctx);
    screen.show();
    screen.INTERI0Items[1]->click();
    screen.BDLL->click();
    EXPECT_EQ(t.prompt.messages(), QStringList{kUpdated});
    EXPECT_EQ(ReadFileBytes(installedModule(t)), kNewModule);
    // Unlike confirming with BCONF, the download button leaves the screen open.
    EXPECT_TRUE(screen.isVisible());
}

TEST(SigningModuleDownload, ConfirmingIntegratedSigningWithoutTheModuleFetchesItAndSavesWhateverTheOutcome)
{
    const SigningKey key(SigningKey::Kind::Rsa2048);
    UpdateSite site;
    LocalHttpServer server(site.dir.path(), tls());
    struct Case {
        const char* name;
        // Both the index of the radio button clicked and the value expected in INTERI[0] after
        // saving.
        int method;
        bool offered;       // the server has the module
        bool installed;     // the module already lies in the program folder
        const char* told;   // the message's beginning; "" for none
    };
    // In the last two cases the server has no module, so an attempted download would produce an
    // error message; the empty text thus shows that none was tried. Methods 1 and 2 need the
    // module, method 0 does not.
    const Case cases[] = {
        {"smartcard, download succeeds", 1, true, false, "La DLL è stata aggiornata"},
        {"certificate file, download fails", 2, false, false, "ERRORE: "},
        {"module already there", 1, false, true, ""},
        {"outside program", 0, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case offered; removing a file that doesn't exist is not an error,
        // so the first pass is fine too.
        fs::remove(site.module());
        if (c.offered)
            site.offer(kNewModule, key.sign(kNewModule));
        TestContext t;
        configure(t, server, key);
        if (c.installed)
            writeBytes(installedModule(t), kOldModule);
        settings::TFPERCORSI screen(t.ctx);
        screen.show();
        screen.INTERI0Items[c.method]->click();
        screen.BCONF->click();

        const QStringList told = t.prompt.messages();
        if (*c.told) {
            ASSERT_EQ(told.size(), 1);
            // The expected text contains "è", hence fromUtf8.
            EXPECT_TRUE(told.front().startsWith(QString::fromUtf8(c.told))) << told.front().toStdString();
        } else {
            EXPECT_TRUE(told.isEmpty());
        }
        // Present if it was downloaded or already there: true for the first and third cases, false
        // for the other two.
        EXPECT_EQ(store::SigningModulePresent(t.ctx), c.offered || c.installed);
        EXPECT_FALSE(screen.isVisible());
        // The choice is read back from record 0 on disk, which shows that it was saved even when
        // the download failed.
        EXPECT_EQ(ConfigFile(t.ctx.TempFolder / "APPL.CFG").read(0).value().INTERI[0], c.method);
    }
}
