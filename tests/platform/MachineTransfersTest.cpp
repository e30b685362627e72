#include "platform/CurlFtpSession.h"
#include "platform/CurlImapSession.h"
#include "platform/ReceivedMail.h"

#include <gtest/gtest.h>

namespace {

TEST(FtpListing, EntriesKeepTheirNamesWholeAndTellFilesFromFolders)
{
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
    EXPECT_EQ(platform::ParseExists("* FLAGS (\\Seen)\r\n* 17 EXISTS\r\n* 0 RECENT\r\n"), 17);
    EXPECT_FALSE(platform::ParseExists("* OK [UIDNEXT 5]\r\n"));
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
    EXPECT_EQ(parsed.date, QDateTime(QDate(2024, 3, 12), QTime(7, 0), Qt::UTC));
    ASSERT_EQ(parsed.attachments.size(), 1u);
    EXPECT_EQ(parsed.attachments[0].fileName, QStringLiteral("EXP_DATA.CSV"));
    EXPECT_EQ(parsed.attachments[0].data, QByteArray("\xff\xfe\x31\x00", 4));

    QByteArray undated = mail;
    undated.replace("Tue, 12 Mar 2024 08:00:00 +0100", "la settimana scorsa");
    EXPECT_FALSE(platform::ParseReceivedMail(undated).date.isValid());
    EXPECT_TRUE(platform::ParseReceivedMail("not a mail at all").attachments.empty());
}

} // namespace
