/*
 * The parsers of FTP listings, IMAP answers and mails get fixed bytes here and need no server,
 * while the FTP and IMAP sessions talk to a local server started in the test itself. A session
 * test copies the server's port and CA file into an account, builds the session from it and must
 * connect or log in before any other command. Failure shows as an empty or false result, with the
 * reason in the session's error().
 */
#include "platform/CurlFtpSession.h"
#include "platform/CurlImapSession.h"
#include "platform/ReceivedMail.h"
#include "support/LocalFtpServer.h"
#include "support/LocalImapServer.h"
#include "support/TempDir.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

TEST(FtpListing, EntriesKeepTheirNamesWholeAndTellFilesFromFolders)
{
    // Seven lines go in and four entries come out: the cdir and pdir lines and the one without a
    // space are dropped. The name starts after the first space, so LINEA 1.CSV keeps its own space
    // and ;strano.csv its semicolon. The last line ends in a bare LF and still counts.
    const QByteArray listing = "type=cdir;perm=el; /macchine\r\n"
                               "type=pdir;perm=el; /\r\n"
                               "modify=20240314;size=12;type=file; LINEA 1.CSV\r\n"
                               "Type=DIR;size=0; cartella.csv\r\n"
                               "size=3;type=file; ;strano.csv\r\n"
                               "garbage-without-a-space\r\n"
                               "type=OS.unix=symlink; link.csv\n";
    const std::vector<platform::FtpEntry> entries = platform::ParseMachineListing(listing);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, QStringLiteral("LINEA 1.CSV"));
    EXPECT_TRUE(entries[0].isFile);
    EXPECT_EQ(entries[1].name, QStringLiteral("cartella.csv"));
    EXPECT_FALSE(entries[1].isFile);
    EXPECT_EQ(entries[2].name, QStringLiteral(";strano.csv"));
    EXPECT_TRUE(entries[2].isFile);
    EXPECT_FALSE(entries[3].isFile); // only a plain file counts as one
}

TEST(ImapAnswers, CountsIdentifiersAndFlagsAreReadFromUntaggedLines)
{
    // The number is tied to the word EXISTS: 17 is taken and the 0 of RECENT is not.
    EXPECT_EQ(platform::ParseExists("* FLAGS (\\Seen)\r\n* 17 EXISTS\r\n* 0 RECENT\r\n"), 17);
    EXPECT_FALSE(platform::ParseExists("* OK [UIDNEXT 5]\r\n"));
    // The 3 is the message's sequence number; the identifier is the 812 after UID.
    EXPECT_EQ(platform::ParseFetchedUid("* 3 FETCH (UID 812)\r\n"), 812);
    EXPECT_FALSE(platform::ParseFetchedUid("* 3 FETCH (FLAGS ())\r\n"));
    EXPECT_EQ(platform::ParseFetchedFlags("* 3 FETCH (UID 9 FLAGS (\\Seen $Label1))\r\n"),
              (QStringList{"\\Seen", "$Label1"}));
    EXPECT_EQ(platform::ParseFetchedFlags("* 3 FETCH (FLAGS ())\r\n"), QStringList{});
}

TEST(ImapAnswers, OnlyFlagAtomsAreSentBack)
{
    for (const char* flag : {"\\Seen", "\\Deleted", "$Label1", "Junk"})
        EXPECT_TRUE(platform::IsFlagAtom(QString::fromLatin1(flag))) << flag;
    // A space or a closing parenthesis would end the atom early inside a flag list, and a CR LF
    // would end the whole line, so that what follows went out as a command of its own.
    for (const char* flag : {"", "a b", "x)", "\\Seen\r\nA1 LOGOUT", "\"q\"", "\\\\"})
        EXPECT_FALSE(platform::IsFlagAtom(QString::fromLatin1(flag))) << flag;
}

TEST(ReceivedMailParts, AttachmentsAreDecodedAndAnUnreadableDateIsInvalid)
{
    const QByteArray mail = "Date: Tue, 12 Mar 2024 08:00:00 +0100\r\nMIME-Version: 1.0\r\n"
                            "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                            "--b\r\nContent-Type: text/plain\r\n\r\ntesto\r\n"
                            "--b\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
                            "Content-Disposition: attachment; filename=\"EXP_DATA.CSV\"\r\n\r\n"
                            "//4xAA==\r\n--b--\r\n";
    const platform::ReceivedMail parsed = platform::ParseReceivedMail(mail);
    // 08:00 at +0100 is 07:00 UTC; QDateTime compares instants, so the zone the parser keeps does
    // not matter.
    EXPECT_EQ(parsed.date, QDateTime(QDate(2024, 3, 12), QTime(7, 0), Qt::UTC));
    ASSERT_EQ(parsed.attachments.size(), 1u);
    EXPECT_EQ(parsed.attachments[0].fileName, QStringLiteral("EXP_DATA.CSV"));
    // The length is given because the last byte is zero: read as a plain C string, the value would
    // stop at three bytes.
    EXPECT_EQ(parsed.attachments[0].data, QByteArray("\xff\xfe\x31\x00", 4));

    QByteArray undated = mail;
    undated.replace("Tue, 12 Mar 2024 08:00:00 +0100", "la settimana scorsa");
    EXPECT_FALSE(platform::ParseReceivedMail(undated).date.isValid());
    EXPECT_TRUE(platform::ParseReceivedMail("not a mail at all").attachments.empty());
}

// The limit made small so that a few hundred entries pass it; the import keeps the default.
TEST(FtpLimits, AListingOrAFileLongerThanTheLimitStopsWithTheProgramsError)
{
    testing_support::LocalFtpServer server(testing_support::LocalFtpServer::Options{});
    const std::filesystem::path folder = server.root() / "macchine";
    std::filesystem::create_directories(folder);
    // 400 entries make some 24000 bytes, past the 16384 allowed below.
    for (int i = 0; i < 400; ++i) // some 60 bytes of listing each
        testing_support::writeBytes(folder / QStringLiteral("LINEA_%1.CSV").arg(i, 4, 10, QLatin1Char('0')).toStdString(), "x");
    // One byte over the limit and exactly at it: 16385 must be refused, 16384 must pass.
    testing_support::writeBytes(server.root() / "troppo.csv", std::string(16 * 1024 + 1, 'a'));
    testing_support::writeBytes(server.root() / "giusto.csv", std::string(16 * 1024, 'a'));

    platform::FtpServer account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = server.port();
    account.user = QStringLiteral("linea");
    account.password = QStringLiteral("segreta");
    account.caFile = server.caFile();
    account.maxTransferBytes = 16 * 1024;
    platform::CurlFtpSession session(account);
    ASSERT_TRUE(session.connect()) << session.error().toStdString();
    const QString tooMuch = QStringLiteral("il server 127.0.0.1 ha inviato più di 16 KiB: trasferimento interrotto");

    // The listing is refused as a whole; a shortened list could be taken for a complete one.
    EXPECT_FALSE(session.list(QStringLiteral("macchine/")));
    EXPECT_EQ(session.error(), tooMuch);

    const testing_support::TempDir local;
    const struct {
        const char* name;
        bool fetched;
    } files[] = {{"troppo.csv", false}, {"giusto.csv", true}}; // the session goes on after a refusal
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::filesystem::path copy = local / f.name;
        EXPECT_EQ(session.download(QString::fromLatin1(f.name), QString::fromStdString(copy.string())), f.fetched);
        // A refused download must leave no partial copy behind.
        EXPECT_EQ(std::filesystem::exists(copy), f.fetched);
        if (f.fetched)
            EXPECT_EQ(std::filesystem::file_size(copy), 16u * 1024);
        else
            EXPECT_EQ(session.error(), tooMuch);
    }
    // The empty path lists the server's root, where macchine, troppo.csv and giusto.csv make the
    // 3.
    const auto root = session.list(QString());
    ASSERT_TRUE(root) << session.error().toStdString();
    EXPECT_EQ(root->size(), 3u);
}

// A server that stops answering after the login: the command fails after the read time-out.
TEST(ImapTimeouts, AServerThatFallsSilentFailsTheCommandAfterTenSeconds)
{
    testing_support::LocalImapServer::Options options;
    options.messages = {testing_support::FixtureMail(QStringLiteral("Thu, 14 Mar 2024 18:00:00 +0000"),
                                                     QStringLiteral("Rapporto"), {})};
    testing_support::LocalImapServer server(options);
    platform::ImapServer account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = server.tlsPort();
    account.user = options.user;
    account.password = options.password;
    account.caFile = server.caFile();
    platform::CurlImapSession session(account);
    ASSERT_TRUE(session.login()) << session.error().toStdString();
    ASSERT_EQ(session.select(QStringLiteral("INBOX")), 1);

    // Paused only after login and select have succeeded, so the silence falls on uidOf alone.
    server.pause();
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(session.uidOf(1));
    const qint64 ms = waited.elapsed();
    server.resume();
    // The lower bound shows that the command really waited instead of failing at once; the upper
    // one leaves a slow machine some room beyond the ten seconds.
    EXPECT_GE(ms, 9000);
    EXPECT_LT(ms, 20000);
    EXPECT_EQ(session.error(), QStringLiteral("il server 127.0.0.1 non ha risposto entro il tempo previsto"));
}

} // namespace
