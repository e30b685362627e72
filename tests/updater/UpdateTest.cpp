#include "updater/Release.h"
#include "updater/TFAGGIORNA.h"
#include "updater/Update.h"
#include "updater/UpdaterShell.h"
#include "support/LocalHttpServer.h"
#include "support/SigningKey.h"
#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;
using testing_support::LocalHttpServer;
using testing_support::readBytes;
using testing_support::SigningKey;
using testing_support::TempDir;
using testing_support::writeBytes;

const QString kFailed = QStringLiteral("Aggiornamento non riuscito");
const QString kCompleted = QStringLiteral(
    "Aggiornamento completato, nel file AGGIORNAMENTI_QUERNALDO.doc sono descritte le modifiche apportate");

constexpr double kInstalledDay = 46174; // 01/06/2026
const std::string kOldProgram = "#!/bin/sh\necho programma installato\n";
const std::string kOldNotes = "note del rilascio precedente";

// The version file's bytes, written without the updater's own reading of them.
std::string versionBytes(double day)
{
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &day, 8); // the test machines are little-endian, like the file
    return bytes;
}

QByteArray qbytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QString pathText(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// What the maker publishes.
struct Published {
    QByteArray program = QByteArray("\x7f" "ELF nuovo programma\r\n\0\x01\xff", 27);
    std::string version = versionBytes(46374);
    QByteArray notes = "Novità del rilascio del 18/12/2026";
    QByteArray date = "18/12/2026";
};

QByteArray hashLine(const char* name, const QByteArray& content)
{
    return QByteArray("FILE ") + name + ' ' + QByteArray::number(content.size()) + ' '
        + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + "\r\n";
}

// The update server's folder.
class UpdateSite {
public:
    UpdateSite() { fs::create_directories(folder()); }
    fs::path root() const { return dir_.path(); }
    fs::path file(const std::string& name) const { return folder() / name; }

    static QByteArray manifestOf(const Published& release)
    {
        return "RILASCIO QUERNALDO\r\nDATA " + release.date + "\r\n" + hashLine("QUERNALDO.exe", release.program)
            + hashLine("VERS_QUERNALDO.DAT", qbytes(release.version))
            + hashLine("AGGIORNAMENTI_QUERNALDO.doc", release.notes);
    }

    void publish(const Published& release, const SigningKey& key, QByteArray manifest = {}) const
    {
        if (manifest.isEmpty())
            manifest = manifestOf(release);
        writeBytes(file("QUERNALDO.exe"), release.program.toStdString());
        writeBytes(file("VERS_QUERNALDO.DAT"), release.version);
        writeBytes(file("AGGIORNAMENTI_QUERNALDO.doc"), release.notes.toStdString());
        writeBytes(file("RILASCIO_QUERNALDO.TXT"), manifest.toStdString());
        writeBytes(file("RILASCIO_QUERNALDO.TXT.sig"), key.sign(manifest).toStdString());
    }

private:
    fs::path folder() const { return dir_ / "aggiornamenti"; }
    TempDir dir_;
};

// A program folder as the main program leaves it, set up to update from `server`.
class Installation {
public:
    Installation(const LocalHttpServer& server, const SigningKey& key)
    {
        fs::create_directories(dir_ / "DATI_GEN");
        writeBytes(dir_ / "DATI_GEN" / "PRODUTTORE.PEM", key.publicKeyPem().toStdString());
        configure(server.baseUrl(), server.caFile(), "PRODUTTORE.PEM");
        writeBytes(program(), kOldProgram);
        fs::permissions(program(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        writeBytes(version(), versionBytes(kInstalledDay));
        writeBytes(notes(), kOldNotes);
    }

    void configure(const QString& server, const QString& caFile, const std::string& keyFile) const
    {
        writeBytes(dir_ / "DATI_GEN" / "QUERNALDO.INI",
                   "[Indirizzi]\r\nUpdateServer=" + server.toStdString() + "\r\n[Sicurezza]\r\nMakerPublicKeyFile=" + keyFile
                       + "\r\nCaFile=" + caFile.toStdString() + "\r\n");
    }

    fs::path folder() const { return dir_.path(); }
    fs::path program() const { return dir_ / updater::ProgramFileName().toStdString(); }
    fs::path backup() const { return dir_ / updater::BackupFileName().toStdString(); }
    fs::path version() const { return dir_ / "DATI_GEN" / "VERS_QUERNALDO.DAT"; }
    fs::path notes() const { return dir_ / "AGGIORNAMENTI_QUERNALDO.doc"; }

    // Every file below the folder with its content.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
            if (entry.is_regular_file())
                found[fs::relative(entry.path(), dir_.path()).string()] = readBytes(entry.path());
        }
        return found;
    }

private:
    TempDir dir_;
};

class RecordingShell final : public updater::UpdaterShell {
public:
    void showMessage(const QString& text) override { messages.append(text); }
    void openDocument(const QString& path) override { opened.append(path); }
    QStringList messages;
    QStringList opened;
};

LocalHttpServer::Options tls()
{
    LocalHttpServer::Options options;
    options.tls = true;
    return options;
}

// The updater's window as the user works it: CONFERMA, after which the window must have closed.
void confirm(const Installation& installation, RecordingShell& shell)
{
    updater::TFAGGIORNA window(installation.folder(), shell);
    window.show();
    auto* button = window.findChild<QPushButton*>(QStringLiteral("BCONF"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

bool hasLineBreakOrControl(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() <= 13)
            return true;
    }
    return false;
}

void expectFailureSaying(const RecordingShell& shell, const char* reasonHas)
{
    ASSERT_EQ(shell.messages.size(), 2) << shell.messages.join(u'|').toStdString();
    EXPECT_TRUE(shell.messages[0].startsWith(QStringLiteral("ERRORE: "))) << shell.messages[0].toStdString();
    EXPECT_TRUE(shell.messages[0].contains(QString::fromUtf8(reasonHas), Qt::CaseInsensitive))
        << shell.messages[0].toStdString();
    EXPECT_FALSE(hasLineBreakOrControl(shell.messages[0]));
    EXPECT_EQ(shell.messages[1], kFailed);
    EXPECT_TRUE(shell.opened.isEmpty());
}

// The program shares its file while it runs, as the main program does.
class RunningProgram {
public:
    explicit RunningProgram(const fs::path& program) : fd_(::open(program.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (fd_ < 0 || ::flock(fd_, LOCK_SH | LOCK_NB) != 0)
            throw std::runtime_error("cannot share-lock " + program.string());
    }
    ~RunningProgram() { stop(); }
    void stop()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

class UpdateTest : public ::testing::Test {
protected:
    SigningKey key{SigningKey::Kind::Ed25519};
    UpdateSite site;
};

TEST_F(UpdateTest, AGoodReleaseReplacesTheProgramKeepingTheOldOneAndOpensTheNotes)
{
    const Published release;
    site.publish(release, key);
    const LocalHttpServer server(site.root(), tls());
    const Installation installation(server, key);
    const fs::perms programPerms = fs::status(installation.program()).permissions();

    RecordingShell shell;
    confirm(installation, shell);

    EXPECT_EQ(shell.messages, QStringList{kCompleted});
    EXPECT_EQ(shell.opened, QStringList{pathText(installation.notes())});
    EXPECT_EQ(qbytes(readBytes(installation.program())), release.program);
    EXPECT_EQ(fs::status(installation.program()).permissions(), programPerms); // still runnable
    EXPECT_EQ(readBytes(installation.backup()), kOldProgram);
    EXPECT_EQ(readBytes(installation.version()), release.version);
    EXPECT_EQ(qbytes(readBytes(installation.notes())), release.notes);
    std::map<std::string, std::string> files = installation.files();
    EXPECT_EQ(files.size(), 6u) << "left over beside the installed files"; // + INI, key
}

TEST_F(UpdateTest, ABadReleaseInstallsNothing)
{
    const SigningKey other(SigningKey::Kind::Ed25519);
    const LocalHttpServer server(site.root(), tls());
    const LocalHttpServer plain(site.root());
    LocalHttpServer::Options cut = tls();
    cut.truncatedPath = QStringLiteral("/aggiornamenti/QUERNALDO.exe");
    const LocalHttpServer cutting(site.root(), cut);

    struct Case {
        const char* name;
        std::function<void(const Installation&)> arrange; // after a good release was published
        const char* reasonHas;
    };
    const Published good;
    const auto republish = [&](const std::function<void(Published&)>& change) {
        Published release;
        change(release);
        site.publish(release, key);
    };
    const Case cases[] = {
        {"signed by another key", [&](const Installation&) { site.publish(good, other); }, "firma"},
        {"description changed after signing",
         [&](const Installation&) {
             QByteArray manifest = UpdateSite::manifestOf(good);
             const QByteArray signature = key.sign(manifest);
             manifest.replace("18/12/2026", "19/12/2026");
             writeBytes(site.file("RILASCIO_QUERNALDO.TXT"), manifest.toStdString());
             writeBytes(site.file("RILASCIO_QUERNALDO.TXT.sig"), signature.toStdString());
         },
         "firma"},
        {"no signature", [&](const Installation&) { fs::remove(site.file("RILASCIO_QUERNALDO.TXT.sig")); }, "404"},
        {"no release description", [&](const Installation&) { fs::remove(site.file("RILASCIO_QUERNALDO.TXT")); }, "404"},
        {"program differs from its hash",
         [&](const Installation&) {
             QByteArray program = good.program;
             program[5] = 'X';
             writeBytes(site.file("QUERNALDO.exe"), program.toStdString());
         },
         "SHA-256"},
        {"program longer than announced",
         [&](const Installation&) { writeBytes(site.file("QUERNALDO.exe"), good.program.toStdString() + "x"); }, "byte"},
        {"program shorter than announced",
         [&](const Installation&) { writeBytes(site.file("QUERNALDO.exe"), good.program.left(20).toStdString()); },
         "byte"},
        {"program cut off on the way",
         [&](const Installation& i) { i.configure(cutting.baseUrl(), cutting.caFile(), "PRODUTTORE.PEM"); },
         "QUERNALDO.exe"},
        {"change notes differ from their hash",
         [&](const Installation&) {
             QByteArray notes = good.notes;
             notes.replace("18/12", "19/12");
             writeBytes(site.file("AGGIORNAMENTI_QUERNALDO.doc"), notes.toStdString());
         },
         "SHA-256"},
        {"version file of another date",
         [&](const Installation&) { republish([](Published& r) { r.version = versionBytes(46375); }); }, "18/12/2026"},
        {"older than the installed release",
         [&](const Installation&) {
             republish([](Published& r) {
                 r.date = "17/05/2026";
                 r.version = versionBytes(46159);
             });
         },
         "non è più recente"},
        {"the installed release again",
         [&](const Installation&) {
             republish([](Published& r) {
                 r.date = "01/06/2026";
                 r.version = versionBytes(kInstalledDay);
             });
         },
         "non è più recente"},
        {"description without the change notes",
         [&](const Installation&) {
             QByteArray manifest = UpdateSite::manifestOf(good);
             manifest.truncate(manifest.indexOf("FILE AGGIORNAMENTI"));
             site.publish(good, key, manifest);
         },
         "AGGIORNAMENTI_QUERNALDO.doc"},
        {"plain http server", [&](const Installation& i) { i.configure(plain.baseUrl(), QString(), "PRODUTTORE.PEM"); },
         "https"},
        {"server's certificate not trusted",
         [&](const Installation& i) { i.configure(server.baseUrl(), QString(), "PRODUTTORE.PEM"); }, "SSL"},
        {"no maker's key set", [&](const Installation& i) { i.configure(server.baseUrl(), server.caFile(), ""); }, "chiave"},
        {"maker's key file missing",
         [&](const Installation& i) { i.configure(server.baseUrl(), server.caFile(), "MANCANTE.PEM"); }, "MANCANTE.PEM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.publish(good, key);
        const Installation installation(server, key);
        c.arrange(installation);
        std::map<std::string, std::string> before = installation.files();
        before["AGGIORNAMENTI_QUERNALDO.doc"].clear(); // emptied first, whatever follows

        RecordingShell shell;
        confirm(installation, shell);

        expectFailureSaying(shell, c.reasonHas);
        EXPECT_EQ(installation.files(), before);
    }
}

TEST_F(UpdateTest, AServerWithoutTheChangeNotesInstallsTheReleaseButReportsTheFailure)
{
    const Published release;
    site.publish(release, key);
    fs::remove(site.file("AGGIORNAMENTI_QUERNALDO.doc"));
    const LocalHttpServer server(site.root(), tls());
    const Installation installation(server, key);

    RecordingShell shell;
    confirm(installation, shell);

    expectFailureSaying(shell, "AGGIORNAMENTI_QUERNALDO.doc: HTTP 404");
    EXPECT_EQ(qbytes(readBytes(installation.program())), release.program);
    EXPECT_EQ(readBytes(installation.version()), release.version);
    EXPECT_EQ(readBytes(installation.notes()), "");
}

TEST_F(UpdateTest, EmptyChangeNotesAreASuccessWithNothingToOpen)
{
    Published release;
    release.notes.clear();
    site.publish(release, key);
    const LocalHttpServer server(site.root(), tls());
    const Installation installation(server, key);

    RecordingShell shell;
    confirm(installation, shell);

    EXPECT_EQ(shell.messages, QStringList{kCompleted});
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_EQ(readBytes(installation.notes()), "");
    EXPECT_EQ(qbytes(readBytes(installation.program())), release.program);
}

TEST_F(UpdateTest, WhileTheMainProgramRunsNothingIsReplaced)
{
    const Published release;
    site.publish(release, key);
    const LocalHttpServer server(site.root(), tls());
    const Installation installation(server, key);
    RunningProgram running(installation.program());
    std::map<std::string, std::string> before = installation.files();
    before["AGGIORNAMENTI_QUERNALDO.doc"].clear();

    RecordingShell shell;
    confirm(installation, shell);
    expectFailureSaying(shell, "in esecuzione");
    EXPECT_EQ(installation.files(), before);

    // Once it has ended, the next attempt installs.
    running.stop();
    RecordingShell again;
    confirm(installation, again);
    EXPECT_EQ(again.messages, QStringList{kCompleted});
    EXPECT_EQ(qbytes(readBytes(installation.program())), release.program);
}

TEST_F(UpdateTest, TheVersionFileGoesInLastSoItNeverClaimsAReleaseThatIsNotThere)
{
    const Published release;
    site.publish(release, key);
    const LocalHttpServer server(site.root(), tls());
    const Installation installation(server, key);
    // A version file that cannot be replaced: everything before it is in place, and the
    // installation still claims the old release, so the main program offers the update again.
    fs::remove(installation.version());
    fs::create_directories(installation.version() / "occupato");

    RecordingShell shell;
    confirm(installation, shell);

    expectFailureSaying(shell, "VERS_QUERNALDO.DAT");
    EXPECT_EQ(qbytes(readBytes(installation.program())), release.program);
    EXPECT_EQ(readBytes(installation.backup()), kOldProgram);
    EXPECT_EQ(qbytes(readBytes(installation.notes())), release.notes);
    EXPECT_TRUE(fs::is_directory(installation.version()));
    for (const auto& [name, content] : installation.files())
        EXPECT_EQ(name.find(".nuovo"), std::string::npos) << name;
}

TEST_F(UpdateTest, AbandoningChangesNoFile)
{
    const LocalHttpServer server(site.root(), tls());
    const Installation installation(server, key);
    const std::map<std::string, std::string> before = installation.files();
    RecordingShell shell;
    updater::TFAGGIORNA window(installation.folder(), shell);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Aggiornamento QUERNALDO"));
    window.findChild<QPushButton*>(QStringLiteral("BABBANDONA"))->click();

    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_EQ(installation.files(), before);
}

TEST(UpdateMessages, AnErrorIsShownOnOneLine)
{
    EXPECT_EQ(updater::ErrorMessage(QStringLiteral("riga uno\r\nriga\tdue\x0b\x0c fine")),
              QStringLiteral("ERRORE: riga unorigadue fine"));
    EXPECT_EQ(updater::ErrorMessage(QStringLiteral("accentate èà ~")), QStringLiteral("ERRORE: accentate èà ~"));
}

} // namespace
