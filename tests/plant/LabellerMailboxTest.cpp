/*
 * Runs the labeller mailbox reader against a local IMAP server and checks which reports are
 * imported, in what order, and which mails end up flagged deleted. In most tests start brings up
 * the server with its mails, account stores settings that point at one of its ports, and
 * ReadLabellerMailbox does the work. Results are read from the texts the import callback recorded,
 * the flags on the server and the messages at the prompt. The server has to run before the account
 * is saved, since its ports are asked from it. Separate tests cover the conversion of a report and
 * the settings screen.
 */
#include "plant/LabellerMailbox.h"
#include "plant/PlantAccounts.h"
#include "plant/PlantExchange.h"
#include "plant/TFACCOUNT_MAIL.h"
#include "store/IoError.h"
#include "store/RecordFile.h"
#include "support/Keys.h"
#include "support/LocalImapServer.h"
#include "support/TestContext.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using testing_support::FixtureAttachment;
using testing_support::FixtureMail;
using testing_support::LocalImapServer;
using testing_support::TestContext;
using testing_support::readBytes;

// A labeller report as the labeller writes it: UTF-16 little-endian with a byte-order mark.
QByteArray Report(const QString& text)
{
    QByteArray out("\xff\xfe", 2);
    for (QChar c : text) {
        // Low byte before high byte, so é (U+00E9) goes out as e9 00.
        out += static_cast<char>(c.unicode() & 0xff);
        out += static_cast<char>(c.unicode() >> 8);
    }
    return out;
}

// A unit shrinks to its low byte, so the result is Latin-1 for text like this: e9 00 becomes the
// single byte e9.
TEST(LabellerReport, EveryNonZeroUnitKeepsItsLowByteAndTheByteOrderMarkGoes)
{
    EXPECT_EQ(plant::ConvertLabellerReport(Report(QStringLiteral("14-03-2024;10:42\r\nbirra é"))),
              QByteArray("14-03-2024;10:42\r\nbirra \xe9"));
    // There is no byte-order mark here. The seven bytes are the units A, 0 and B followed by a
    // lone C; the zero unit and the unpaired byte are both dropped, which leaves AB.
    EXPECT_EQ(plant::ConvertLabellerReport(QByteArray("A\0\0\0B\0C", 7)), QByteArray("AB")); // a zero unit, an odd byte
}

// Fixture dates are relative to the test clock's today, 15/03/2024.
struct Mailbox : ::testing::Test {
    TestContext t;
    // Null until start runs, and left null by tests that need no server.
    std::unique_ptr<LocalImapServer> server;
    QStringList imported; // temp.txt as each labeller import saw it

    void SetUp() override
    {
        // Records instead of importing. The file is read inside the callback because its path
        // depends on the context alone, so a later report can replace the content. Tests that need
        // the real import, or one that fails, replace this callback.
        t.ctx.Plant.ImportLabellerData = [this](store::Context& ctx) {
            imported << QString::fromLatin1(QByteArray::fromStdString(readBytes(plant::LabellerReportPath(ctx))));
        };
    }
    // Messages are numbered from 1 in the order given, so the last one counts as the newest. The
    // flags pair up with them by position, and the list may be shorter than the messages.
    void start(std::vector<QByteArray> messages, std::vector<QString> flags = {}, bool startTls = true)
    {
        LocalImapServer::Options options;
        options.messages = std::move(messages);
        options.flags = std::move(flags);
        options.startTls = startTls;
        server = std::make_unique<LocalImapServer>(options);
        // Makes the reader accept the server's test certificate. A test that wants it refused has
        // to clear this after calling start.
        t.ctx.Installation.CaFile = server->caFile();
    }
    // The choice selects how encryption begins, 0 for STARTTLS and 1 for TLS from the first byte.
    // The port really used is the one written after the colon in the server name, as the test
    // server does not listen on the standard ports.
    void account(int imapChoice, quint16 port, const QString& password = QStringLiteral("segreto"))
    {
        plant::MailAccount a;
        a.imapServer = QStringLiteral("127.0.0.1:%1").arg(port);
        a.address = QStringLiteral("etichettatrice@birrificio.it");
        a.password = password;
        a.imapPort = imapChoice;
        plant::SaveMailAccount(t.ctx, a);
    }
};

QByteArray Mail(const char* date, std::vector<FixtureAttachment> attachments)
{
    return FixtureMail(QString::fromLatin1(date), QStringLiteral("Rapporto"), attachments);
}

// The text passes through Report, so the attachment carries the labeller's encoding and the reader
// has to convert it before importing.
FixtureAttachment Attached(const char* name, const char* text)
{
    return FixtureAttachment{QString::fromLatin1(name), Report(QString::fromLatin1(text))};
}

// Thirty days before 15/03/2024 is 14/02/2024, as February has 29 days that year: mail 2 is just
// inside the limit and mail 1 is outside. Reading runs from mail 6 down to mail 1, while the
// attachments within one mail keep their own order, hence "first" before "second". The undated
// mail 4 is passed over without ending the reading, or mail 2 would be missed.
TEST_F(Mailbox, ReportsAreFiledNewestFirstBackToThirtyDaysOnBothPorts)
{
    for (const int choice : {0, 1}) {
        SCOPED_TRACE(choice == 0 ? "STARTTLS" : "TLS");
        // Both rounds share one fixture, so the records of the first would otherwise count in the
        // second.
        imported.clear();
        start({
            Mail("Mon, 12 Feb 2024 09:00:00 +0000", {Attached("EXP_DATA.CSV", "old")}),            // 1: too old, ends the reading
            Mail("Wed, 14 Feb 2024 10:00:00 +0000", {Attached("exp_data.csv", "thirty days")}),   // 2
            Mail("Thu, 15 Feb 2024 10:00:00 +0000", {Attached("EXP_DATA.CSV", "gone")}),          // 3: flagged deleted
            Mail("sometime last week", {Attached("EXP_DATA.CSV", "undated")}),                     // 4: no readable date
            Mail("Tue, 12 Mar 2024 08:00:00 +0000",
                 {Attached("PROD_EXP_DATA.CSV", "first"), Attached("DATA.CSV", "other"),
                  Attached("../../EXP_DATA.CSV", "second")}),                                      // 5
            Mail("Thu, 14 Mar 2024 18:00:00 +0000", {}),                                           // 6: no report
        },
              {QString(), QString(), QStringLiteral("T"), QString(), QStringLiteral("S"), QString()});
        account(choice, choice == 0 ? server->startTlsPort() : server->tlsPort());

        plant::ReadLabellerMailbox(t.ctx);

        EXPECT_TRUE(t.prompt.messages().isEmpty()) << t.prompt.messages().join(u'|').toStdString();
        // PROD_EXP_DATA.CSV and the lower-case exp_data.csv are accepted as report names, DATA.CSV
        // is not.
        EXPECT_EQ(imported, (QStringList{"first", "second", "thirty days"}));
        // Its flags as they were, plus deleted.
        EXPECT_EQ(server->flags(5), QStringLiteral("ST"));
        // Mail 2 had no flags and gains only T: reading a mail does not mark it as seen.
        EXPECT_EQ(server->flags(2), QStringLiteral("T"));
        for (int untouched : {1, 4, 6})
            EXPECT_FALSE(server->flags(untouched).contains(u'T')) << untouched;
        EXPECT_FALSE(std::filesystem::exists(t.ctx.TempFolder.parent_path() / "EXP_DATA.CSV"));
        // The folder part of "../../EXP_DATA.CSV" is dropped, and the report is saved in the
        // temporary folder under its bare name.
        EXPECT_TRUE(std::filesystem::exists(t.ctx.TempFolder / "EXP_DATA.CSV"));
        // Ends this round's server before the next start creates one with fresh flags and other
        // ports.
        server.reset();
    }
}

// Only the first mail gets a flag; the second, beyond the end of the flag list, starts without
// one. The skip is decided by the flag, since both mails are recent and carry a valid report name.
TEST_F(Mailbox, AMailAlreadyFlaggedDeletedIsSkipped)
{
    start({Mail("Thu, 14 Mar 2024 18:00:00 +0000", {Attached("EXP_DATA.CSV", "done")}),
           Mail("Thu, 14 Mar 2024 19:00:00 +0000", {Attached("EXP_DATA.CSV", "new")})},
          {QStringLiteral("T")});
    account(1, server->tlsPort());
    plant::ReadLabellerMailbox(t.ctx);
    EXPECT_EQ(imported, QStringList{"new"});
}

// No account was saved, so the reader has nothing to connect with and asks for the settings
// instead of showing an error.
TEST_F(Mailbox, WithoutSettingsTheSettingsScreenOpensAndNothingIsRead)
{
    plant::ReadLabellerMailbox(t.ctx);
    EXPECT_EQ(t.screens.shown, QStringList{"TFACCOUNT_MAIL"});
    EXPECT_TRUE(imported.isEmpty());
}

// The whole list of messages is compared, so a second message or a further line from the server's
// answer would fail the test. The host is named without its port.
TEST_F(Mailbox, ALoginThatFailsIsShownOnOneLine)
{
    start({Mail("Thu, 14 Mar 2024 18:00:00 +0000", {Attached("EXP_DATA.CSV", "x")})});
    account(1, server->tlsPort(), QStringLiteral("sbagliata"));
    plant::ReadLabellerMailbox(t.ctx);
    EXPECT_EQ(t.prompt.messages(),
              QStringList{"ERRORE: il server 127.0.0.1 ha rifiutato il nome utente o la password"});
    EXPECT_TRUE(imported.isEmpty());
}

TEST_F(Mailbox, AServerThatCannotBeReachedIsNamedInTheMessage)
{
    plant::MailAccount a;
    // The account is filled by hand because the helper fixes the host to 127.0.0.1. The 1 after
    // the colon is the port, where nothing is expected to listen; it has no link with imapPort,
    // where 1 selects TLS.
    a.imapServer = QStringLiteral("localhost:1");
    a.address = QStringLiteral("etichettatrice@birrificio.it");
    a.password = QStringLiteral("segreto");
    a.imapPort = 1;
    plant::SaveMailAccount(t.ctx, a);
    plant::ReadLabellerMailbox(t.ctx);
    EXPECT_EQ(t.prompt.messages(), QStringList{"ERRORE: impossibile collegarsi al server localhost sulla porta 1"});
}

// With STARTTLS not offered, the reader must give up and not go on in clear text, which would
// expose the password. The mail is neither imported nor marked as seen.
TEST_F(Mailbox, PortOneFortyThreeInsistsOnStartTls)
{
    start({Mail("Thu, 14 Mar 2024 18:00:00 +0000", {Attached("EXP_DATA.CSV", "x")})}, {}, false);
    account(0, server->startTlsPort());
    plant::ReadLabellerMailbox(t.ctx);
    EXPECT_EQ(t.prompt.messages(), QStringList{"ERRORE: il server 127.0.0.1 non offre una connessione crittografata"});
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_FALSE(server->flags(1).contains(u'S'));
}

TEST_F(Mailbox, AnUntrustedCertificateIsRefused)
{
    start({Mail("Thu, 14 Mar 2024 18:00:00 +0000", {Attached("EXP_DATA.CSV", "x")})});
    account(1, server->tlsPort());
    // Has to follow start, which sets the CA file.
    t.ctx.Installation.CaFile.clear(); // the system's CAs do not know the test certificate
    plant::ReadLabellerMailbox(t.ctx);
    EXPECT_EQ(t.prompt.messages(), QStringList{"ERRORE: il certificato del server 127.0.0.1 non è riconosciuto"});
    EXPECT_TRUE(imported.isEmpty());
}

// The import itself asks for another read, as happens when an event arrives in the middle of one.
// The inner call must return at once: two mails give exactly two imports, where a nested read
// would take the same mails again.
TEST_F(Mailbox, AReadStartedWhileOneRunsDoesNothing)
{
    start({Mail("Thu, 14 Mar 2024 18:00:00 +0000", {Attached("EXP_DATA.CSV", "a")}),
           Mail("Thu, 14 Mar 2024 19:00:00 +0000", {Attached("EXP_DATA.CSV", "b")})});
    account(1, server->tlsPort());
    plant::InstallLabellerMailbox(t.ctx);
    int imports = 0;
    t.ctx.Plant.ImportLabellerData = [&imports](store::Context& ctx) {
        ++imports;
        ctx.runPlant(ctx.Plant.ReadLabellerMailbox); // the window activated again meanwhile
    };
    t.ctx.runPlant(t.ctx.Plant.ReadLabellerMailbox);
    EXPECT_EQ(imports, 2);
    EXPECT_EQ(server->flags(1), QStringLiteral("T"));
    EXPECT_EQ(server->flags(2), QStringLiteral("T"));
}

TEST_F(Mailbox, AReportTheImportCannotReadIsShownAndItsMailStaysForTheNextRead)
{
    start({Mail("Thu, 14 Mar 2024 18:00:00 +0000", {Attached("EXP_DATA.CSV", "x")})});
    account(1, server->tlsPort());
    // The text of the exception reaches the prompt unchanged, and the exception does not leave
    // ReadLabellerMailbox.
    t.ctx.Plant.ImportLabellerData = [](store::Context&) { throw store::IoError(QStringLiteral("data non valida")); };
    plant::ReadLabellerMailbox(t.ctx);
    EXPECT_EQ(t.prompt.messages(), QStringList{"data non valida"});
    EXPECT_FALSE(server->flags(1).contains(u'T'));
}

// One bad report does not stop the reading, unlike a failed connection. Mail 3 is filed first,
// mail 2 fails on month 13, and mail 1 is still filed after it. Mail 1 also shows that a report
// without a heading loses no line: its first line becomes a job.
TEST_F(Mailbox, AReportItCannotReadKeepsItsMailForTheNextReadAndTheOlderMailsAreStillRead)
{
    start({Mail("Wed, 13 Mar 2024 17:00:00 +0000", // the oldest: no header line, its first line a job
                {Attached("EXP_DATA.CSV", "13-03-2024;16:30:00;33CL;100;150;;;L0\r\n")}),
           Mail("Thu, 14 Mar 2024 18:00:00 +0000",
                {Attached("EXP_DATA.CSV", "Data;Ora\r\n14-13-2024;09:00:00;33CL;100;200;;;L1\r\n")}),
           Mail("Thu, 14 Mar 2024 19:00:00 +0000",
                {Attached("EXP_DATA.CSV", "Data;Ora\r\n14-03-2024;10:42:00;33CL;100;200;;;L1\r\n")})});
    account(1, server->tlsPort());
    // Puts the real import in place of the fixture's recorder, so the jobs reach the year's file.
    plant::InstallPlantExchange(t.ctx);
    plant::ReadLabellerMailbox(t.ctx);
    EXPECT_EQ(t.prompt.messages(), QStringList{"'14/13/2024' non è una data valida"});
    const auto jobs = store::MovementFile(plant::MachineDataPath(t.ctx, 2024, plant::LabellerJobExt)).readAll();
    ASSERT_EQ(jobs.size(), 2u);
    // Jobs are appended as they are read, so the newest mail's job comes first: 10:42 from mail 3,
    // then 16:30 from mail 1.
    EXPECT_EQ(jobs[0].NUMDOC.toQString().trimmed(), QStringLiteral("10:42:00"));
    EXPECT_EQ(jobs[1].NUMDOC.toQString().trimmed(), QStringLiteral("16:30:00"));
    EXPECT_EQ(jobs[1].LMOSTO.toQString().trimmed(), QStringLiteral("L0"));
    EXPECT_EQ(server->flags(3), QStringLiteral("T"));
    EXPECT_FALSE(server->flags(2).contains(u'T')) << "not filed, so not deleted";
    EXPECT_EQ(server->flags(1), QStringLiteral("T"));
}

// The limit applies to the mail as sent, not to the attachment: 13 MiB in base64 grow by a third
// to about 17.3 MiB. The large mail is the newest and so is read first, and breaking off its
// transfer ends the whole read, which is why the older report is not imported either.
TEST_F(Mailbox, AMailLongerThanSixteenMebibytesIsNotTakenAndTheServerIsNamed)
{
    // A report that the old reader would have read whole into memory and filed: 13 MiB, over
    // 17 MiB once encoded in the mail.
    const QByteArray huge(13 * 1024 * 1024, '1');
    start({Mail("Thu, 14 Mar 2024 17:00:00 +0000", {Attached("EXP_DATA.CSV", "older")}),
           FixtureMail(QStringLiteral("Thu, 14 Mar 2024 18:00:00 +0000"), QStringLiteral("Rapporto"),
                       {FixtureAttachment{QStringLiteral("EXP_DATA.CSV"), huge}})});
    account(1, server->tlsPort());
    plant::ReadLabellerMailbox(t.ctx);
    EXPECT_EQ(t.prompt.messages(),
              QStringList{"ERRORE: il server 127.0.0.1 ha inviato più di 16 MiB: trasferimento interrotto"});
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_FALSE(server->flags(2).contains(u'T'));
}

// The first attachment is filed and stays filed, giving a count of 1, but the flag waits for the
// second, which fails on month 13. Flagging after the first would lose the other report.
TEST_F(Mailbox, AMailIsFlaggedOnlyOnceEveryReportItCarriesWasFiled)
{
    start({Mail("Thu, 14 Mar 2024 18:00:00 +0000",
                {Attached("EXP_DATA.CSV", "Data;Ora\r\n14-03-2024;10:42:00;33CL;100;200;;;L1\r\n"),
                 Attached("EXP_DATA.CSV", "Data;Ora\r\n14-13-2024;09:00:00;33CL;100;200;;;L1\r\n")})});
    account(1, server->tlsPort());
    plant::InstallPlantExchange(t.ctx);
    plant::ReadLabellerMailbox(t.ctx);
    EXPECT_EQ(t.prompt.messages(), QStringList{"'14/13/2024' non è una data valida"});
    EXPECT_FALSE(server->flags(1).contains(u'T')) << "its second report is still to be filed";
    EXPECT_EQ(store::MovementFile(plant::MachineDataPath(t.ctx, 2024, plant::LabellerJobExt)).count(), 1);
}

// A first screen saves and a second one, opened on the same context, must show the same choices.
// The password may not appear as plain text in the file, yet has to come back whole.
TEST(MailSettings, TheScreenKeepsItsChoicesAndThePasswordProtected)
{
    TestContext t;
    plant::TFACCOUNT_MAIL screen(t.ctx);
    screen.show();
    EXPECT_TRUE(screen.INTERI_0Items[1]->isChecked()); // 465
    EXPECT_TRUE(screen.INTERI_1Items[1]->isChecked()); // 993
    EXPECT_TRUE(screen.INTERI_2->isChecked());
    EXPECT_TRUE(screen.INTERI_3->isChecked());
    testing_support::ShowActive(&screen);
    testing_support::Enter(screen.ST1250_2);
    // Entered as key presses because the change to lower case is expected while typing; the other
    // fields are simply set.
    ASSERT_TRUE(testing_support::TypeKeys(QStringLiteral("Etichettatrice@Birrificio.IT")));
    EXPECT_EQ(screen.ST1250_2->text(), QStringLiteral("etichettatrice@birrificio.it"));
    // The blanks around the server name are gone when it is read back.
    screen.ST1250_1->setText(QStringLiteral(" imap.birrificio.it "));
    screen.ST1250_3->setText(QStringLiteral("Segreto!"));
    screen.INTERI_0Items[2]->setChecked(true);
    screen.INTERI_1Items[0]->setChecked(true);
    screen.INTERI_2->setChecked(false);
    screen.BCONF->click();
    EXPECT_EQ(screen.result(), QDialog::Accepted);
    EXPECT_EQ(std::string::npos, readBytes(plant::MailAccountFile(t.ctx)).find("Segreto!"));

    plant::TFACCOUNT_MAIL again(t.ctx);
    again.show();
    EXPECT_EQ(again.ST1250_1->text(), QStringLiteral("imap.birrificio.it"));
    EXPECT_EQ(again.ST1250_3->text(), QStringLiteral("Segreto!"));
    EXPECT_TRUE(again.INTERI_0Items[2]->isChecked());
    EXPECT_TRUE(again.INTERI_1Items[0]->isChecked());
    EXPECT_FALSE(again.INTERI_2->isChecked());
    EXPECT_TRUE(again.INTERI_3->isChecked());
    const std::optional<plant::MailAccount> stored = plant::LoadMailAccount(t.ctx);
    ASSERT_TRUE(stored);
    // The first IMAP button is stored as 0, the STARTTLS choice, and the cleared INTERI_2 as
    // encrypted being false.
    EXPECT_EQ(stored->imapPort, 0);
    EXPECT_FALSE(stored->encrypted);
}

} // namespace
