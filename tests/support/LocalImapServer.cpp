/*
 * Builds a private dovecot setup in a temporary folder and runs it for a test. The constructor
 * writes the certificate, maildir, password file and configuration, starts the master process, and
 * returns only once its ports accept connections. flags() finds a message by rebuilding the start
 * of the file name the constructor gave it. pause() keeps the ids of the processes it stops in
 * paused_, which resume() empties. FixtureMail() stands apart and builds the raw bytes of a mail
 * with attachments.
 */
#include "support/LocalImapServer.h"

#include "support/ServerProcess.h"
#include "store/IoError.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

[[noreturn]] void fail(const QString& why)
{
    throw std::runtime_error(("IMAP server: " + why).toStdString());
}

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port the OS has just handed out on 127.0.0.1 (dovecot cannot announce the one it gets).
quint16 FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 makes the kernel choose a free port; getsockname() then writes the choice
    // back into address.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    const bool ok = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    // Closed before fail() can throw, and before dovecot has to bind the same port itself.
    if (s >= 0)
        ::close(s);
    if (!ok)
        fail(QStringLiteral("no free port"));
    return ntohs(address.sin_port);
}

void Write(const std::filesystem::path& path, const QByteArray& bytes)
{
    QFile file(store::PathText(path));
    // A short write counts as a failure too, so a test does not go on with a cut-off file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write ") + store::PathText(path));
}

// Probes by making a real connection and dropping it at once; only the result of connect()
// matters.
bool Accepts(quint16 port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    const bool ok = s >= 0 && ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (s >= 0)
        ::close(s);
    return ok;
}

// Who owns the mail and runs the login processes: the test's own user, or when the tests run as
// root (dovecot refuses root for both) the unprivileged users Debian's package provides.
struct Users {
    QString login, internal, internalGroup;
    uid_t mailUid;
    gid_t mailGid;
};

Users RunAs()
{
    if (geteuid() != 0) {
        const passwd* self = getpwuid(geteuid());
        const group* own = getgrgid(getegid());
        const QString name = self ? QString::fromLocal8Bit(self->pw_name) : QString();
        // A group id without an entry gives an empty name, and the constructor then leaves
        // default_internal_group out of the configuration.
        const QString groupName = own ? QString::fromLocal8Bit(own->gr_name) : QString();
        return Users{name, name, groupName, geteuid(), getegid()};
    }
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        fail(QStringLiteral("no user nobody"));
    return Users{QStringLiteral("dovenull"), QStringLiteral("dovecot"), QStringLiteral("dovecot"), nobody->pw_uid,
                 nobody->pw_gid};
}

void ChownTree(const std::filesystem::path& top, uid_t uid, gid_t gid)
{
    // Only root may give files to another user; otherwise RunAs() has picked the current user, who
    // owns them already.
    if (geteuid() != 0)
        return;
    (void)::chown(top.c_str(), uid, gid);
    // The iterator does not visit top itself, hence the separate chown before the loop.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
        (void)::chown(entry.path().c_str(), uid, gid);
}

} // namespace

LocalImapServer::LocalImapServer(Options options) : user_(options.user)
{
    // The dovecot processes run as other users: they must reach the folder.
    ::chmod(dir_.path().c_str(), 0755);
    caFile_ = store::PathText(dir_ / "cert.pem");
    const QString key = store::PathText(dir_ / "key.pem");
    MakeTestCertificate({QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost")}, caFile_, key);
    ::chmod(key.toLocal8Bit().constData(), 0644);

    std::filesystem::create_directories(mailbox() / "tmp");
    std::filesystem::create_directories(mailbox() / "cur");
    std::filesystem::create_directories(mailbox() / "new");
    // The second message (i = 1) with flags "S" becomes "1700000001.M2P1.quernaldo:2,S". The
    // rising timestamps keep the messages in the order given, and flags() relies on this exact
    // pattern. Messages beyond the end of options.flags get no letters.
    for (std::size_t i = 0; i < options.messages.size(); ++i)
        Write(mailbox() / "cur"
                  / QStringLiteral("%1.M%2P1.quernaldo:2,%3")
                        .arg(1700000000 + i)
                        .arg(i + 1)
                        .arg(i < options.flags.size() ? options.flags[i] : QString())
                        .toStdString(),
              options.messages[i]);
    const Users users = RunAs();
    // Comes after the messages are written, so that the mail user owns them as well as the
    // folders.
    ChownTree(dir_ / "mail", users.mailUid, users.mailGid);

    // One passwd-file line: user, password with its scheme, and the other fields left blank, since
    // the static userdb below supplies uid, gid and home.
    Write(dir_ / "users", (options.user + QStringLiteral(":{PLAIN}") + options.password + QStringLiteral("::::::\n")).toUtf8());
    ::chmod((dir_ / "users").c_str(), 0644);

    startTlsPort_ = FreePort();
    // Port 0 marks TLS as absent, and the wait at the end of the constructor then skips this port.
    tlsPort_ = options.startTls ? FreePort() : 0;
    const QString base = store::PathText(dir_.path());
    QString conf;
    conf += QStringLiteral("base_dir = %1/run\nstate_dir = %1/state\nlog_path = %1/dovecot.log\n").arg(base);
    conf += QStringLiteral("protocols = imap\nlisten = 127.0.0.1\nssl = %1\n").arg(options.startTls ? "yes" : "no");
    conf += QStringLiteral("ssl_cert = <%1\nssl_key = <%2\nssl_min_protocol = TLSv1.2\n").arg(caFile_, key);
    conf += QStringLiteral("disable_plaintext_auth = no\nauth_mechanisms = plain login\n");
    conf += QStringLiteral("default_login_user = %1\ndefault_internal_user = %2\n").arg(users.login, users.internal);
    if (!users.internalGroup.isEmpty())
        conf += QStringLiteral("default_internal_group = %1\n").arg(users.internalGroup);
    // Dovecot refuses mail users below these limits, so they are set to the very ids in use,
    // however low.
    conf += QStringLiteral("first_valid_uid = %1\nfirst_valid_gid = %2\n").arg(users.mailUid).arg(users.mailGid);
    // arg() replaces only numbered markers, so %u reaches dovecot, which expands it to the full
    // login name. The result must stay the same folder as mailbox().
    conf += QStringLiteral("mail_location = maildir:%1/mail/%u\n").arg(base);
    conf += QStringLiteral("passdb {\n  driver = passwd-file\n  args = scheme=PLAIN %1/users\n}\n").arg(base);
    conf += QStringLiteral("userdb {\n  driver = static\n  args = uid=%1 gid=%2 home=%3/mail/%u\n}\n")
                .arg(users.mailUid)
                .arg(users.mailGid)
                .arg(base);
    // The empty chroot switches off dovecot's default one for this service, and for anvil below,
    // because a process without root rights cannot change its root.
    conf += QStringLiteral("service imap-login {\n  chroot =\n"
                           "  inet_listener imap {\n    address = 127.0.0.1\n    port = %1\n  }\n")
                .arg(startTlsPort_);
    // Without TLS at all there is no port for TLS from the first byte either.
    if (options.startTls)
        conf += QStringLiteral("  inet_listener imaps {\n    address = 127.0.0.1\n    port = %1\n    ssl = yes\n  }\n")
                    .arg(tlsPort_);
    else
        conf += QStringLiteral("  inet_listener imaps {\n    port = 0\n  }\n");
    // The first brace closes the imap-login block opened above, after whichever imaps listener was
    // added.
    conf += QStringLiteral("}\nservice anvil {\n  chroot =\n}\n");
    Write(dir_ / "dovecot.conf", conf.toUtf8());

    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    // With -F the master stays in the foreground as a direct child, so process_ refers to dovecot
    // itself; pause() and the destructor depend on that.
    process_.start(QStringLiteral("/usr/sbin/dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"), base + QStringLiteral("/dovecot.conf")});
    if (!process_.waitForStarted(10000))
        fail(QStringLiteral("cannot start dovecot: ") + process_.errorString());
    // A started process has not necessarily opened its ports yet, so they are probed every 50 ms
    // for about 15 seconds.
    const QDeadlineTimer deadline(15000);
    while (!Accepts(startTlsPort_) || (tlsPort_ != 0 && !Accepts(tlsPort_))) {
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
            // No destructor runs for an object whose constructor throws, so the process is ended
            // here before its log goes into the exception text.
            process_.kill();
            process_.waitForFinished(5000);
            QFile log(base + QStringLiteral("/dovecot.log"));
            log.open(QIODevice::ReadOnly);
            fail(QStringLiteral("dovecot did not start: ") + QString::fromLocal8Bit(log.readAll()));
        }
        QThread::msleep(50);
    }
}

LocalImapServer::~LocalImapServer()
{
    // A stopped process does not act on SIGTERM until it is continued, so without this a paused
    // server would sit out the five seconds and be killed.
    resume();
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

namespace {

// The parent of a process, from /proc/<pid>/stat (its fourth field, after the name in brackets).
int ParentOf(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The name may itself hold spaces or brackets, so the split starts after the last ')'. For "42
    // (a) b) S 7 ..." the rest is "S 7 ...", and fields[1] is the parent, 7.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // The -1 for a vanished process or an odd line matches nothing in pause(), as paused_ holds
    // only real process ids.
    return fields.size() > 1 ? fields[1].toInt() : -1;
}

} // namespace

void LocalImapServer::pause()
{
    const int master = static_cast<int>(process_.processId());
    // processId() is 0 when nothing runs. A non-empty paused_ means the server is already paused,
    // so a second call does nothing.
    if (master <= 0 || !paused_.empty())
        return;
    // The master first, so that it starts no new process meanwhile; then all its descendants.
    ::kill(master, SIGSTOP);
    paused_.push_back(master);
    // Passes over /proc repeat until one finds nothing new, since a child can be listed before its
    // parent. With master 100, its child 120 and that one's child 110, the first pass skips 110
    // and stops 120, and the second stops 110.
    for (bool found = true; found;) {
        found = false;
        QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext()) {
            bool isPid = false;
            const int pid = processes.next().section(u'/', -1).toInt(&isPid);
            // Skips entries of /proc that are not processes, and those stopped already; without
            // the latter check the loop would not end.
            if (!isPid || std::find(paused_.begin(), paused_.end(), pid) != paused_.end())
                continue;
            if (std::find(paused_.begin(), paused_.end(), ParentOf(pid)) != paused_.end()) {
                ::kill(pid, SIGSTOP);
                paused_.push_back(pid);
                found = true;
            }
        }
    }
}

void LocalImapServer::resume()
{
    for (const int pid : paused_)
        ::kill(pid, SIGCONT);
    // Emptying the list lets pause() work again and makes a repeated resume() harmless.
    paused_.clear();
}

std::filesystem::path LocalImapServer::mailbox() const
{
    return dir_ / "mail" / user_.toStdString();
}

QString LocalImapServer::flags(int n) const
{
    // Message n was written with index n - 1, so n = 2 looks for "1700000001.M2P1.quernaldo". Only
    // the part before the flags is compared, because a flag change renames the file.
    const QString prefix = QStringLiteral("%1.M%2P1.quernaldo").arg(1700000000 + n - 1).arg(n);
    for (const char* sub : {"cur", "new"})
        for (const auto& entry : std::filesystem::directory_iterator(mailbox() / sub)) {
            const QString name = QString::fromStdString(entry.path().filename().string());
            if (name.startsWith(prefix))
                return name.section(QStringLiteral(":2,"), 1);
        }
    // Tells a message that is gone from one without flags, which gives an empty string.
    return QStringLiteral("?");
}

QByteArray FixtureMail(const QString& date, const QString& subject, const std::vector<FixtureAttachment>& attachments)
{
    QByteArray mail;
    mail += "From: etichettatrice@birrificio.it\r\nTo: etichettatrice@birrificio.it\r\n";
    mail += "Date: " + date.toLatin1() + "\r\nSubject: " + subject.toUtf8() + "\r\nMIME-Version: 1.0\r\n";
    mail += "Content-Type: multipart/mixed; boundary=\"confine\"\r\n\r\n";
    mail += "--confine\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nRapporto lavori\r\n";
    for (const FixtureAttachment& a : attachments) {
        mail += "--confine\r\nContent-Type: application/octet-stream; name=\"" + a.name.toUtf8() + "\"\r\n";
        mail += "Content-Transfer-Encoding: base64\r\n";
        mail += "Content-Disposition: attachment; filename=\"" + a.name.toUtf8() + "\"\r\n\r\n";
        const QByteArray encoded = a.data.toBase64();
        // MIME limits base64 lines to 76 characters. An attachment of 200 bytes encodes to 268
        // characters, sent as three full lines and one of 40; an empty one adds no line.
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            mail += encoded.mid(i, 76) + "\r\n";
    }
    mail += "--confine--\r\n";
    return mail;
}

} // namespace testing_support
