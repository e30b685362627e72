/*
 * Sends mail through CurlSmtpSender to a local SMTP server that records the logins and messages it
 * receives, so a test can compare the sender's result with what really arrived. The helpers build
 * matching halves: serverWith prepares the server's options and clientFor the settings to reach
 * it, both from the same user and password, and a test then alters the one value it is about. A
 * SilentListener takes the server's place where no connection may be made or no answer may come.
 * The last tests cover the functions that check and split addresses and server fields.
 */
#include "platform/CurlSmtpSender.h"
#include "platform/MailAddress.h"
#include "support/LocalSmtpServer.h"
#include "SilentListener.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using platform::CurlSmtpSender;
using platform::MailEnvelope;
using platform::MailResult;
using platform::MailSecurity;
using platform::MailServer;
using testing_support::LocalSmtpServer;
using testing_support::SilentListener;
using Mode = LocalSmtpServer::Mode;

const QString kUser = QStringLiteral("birrificio@pec.prova.test");
const QString kPassword = QStringLiteral("Segreta!1");

// Returns options and not a running server, so a test can still change them before construction.
// Without auth the user and password stay unset, which gives a server that asks for no login.
LocalSmtpServer::Options serverWith(Mode mode, bool auth = true)
{
    LocalSmtpServer::Options options;
    options.mode = mode;
    if (auth) {
        options.user = kUser;
        options.password = kPassword;
    }
    return options;
}

// Needs a server that is already running, for its port and certificate file. The host is given as
// localhost, the name that the certificate and greeting checks rely on, and not as an IP address.
MailServer clientFor(const LocalSmtpServer& server, MailSecurity security, bool login = true)
{
    MailServer client;
    client.host = QStringLiteral("localhost");
    client.port = server.port();
    client.security = security;
    client.caFile = server.caFile();
    if (login) {
        client.user = kUser;
        client.password = kPassword;
    }
    client.connectTimeoutMs = 5000;
    client.totalTimeoutMs = 15000;
    return client;
}

// Lines end in CR LF as SMTP requires, and the empty line before the body separates it from the
// headers.
QByteArray message(const QByteArray& body = "Buongiorno.\r\n")
{
    return "From: <" + kUser.toLatin1() + ">\r\nTo: <dogana@pec.prova.test>\r\nSubject: prova\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n" + body;
}

// The recipients here are the ones given to the server; the To header inside the message is fixed
// and does not follow them.
MailEnvelope envelope(QStringList recipients = {QStringLiteral("dogana@pec.prova.test")})
{
    return MailEnvelope{kUser, std::move(recipients), message()};
}

// A missing value or one that is not an array gives an empty list, so the comparison fails instead
// of the conversion.
QStringList strings(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}

} // namespace

// The security asked for against what the server offers: TLS at once, STARTTLS, a server without
// STARTTLS, and no TLS at all. Where TLS is used it is 1.2 or later and the login travels inside
// it; where it is refused nothing at all reaches the server.
TEST(SmtpSender, SecurityAgainstWhatTheServerOffers)
{
    // serverAuthInClear makes a plain server ready to take a login without TLS. When nothing
    // arrives there, it is the client that held back and not the server that refused.
    struct Case {
        const char* name;
        Mode serverMode;
        bool serverAuthInClear;
        MailSecurity security;
        bool login;
        bool sent;
        bool tls;
    };
    const Case cases[] = {
        {"implicit TLS", Mode::ImplicitTls, false, MailSecurity::ImplicitTls, true, true, true},
        {"STARTTLS offered", Mode::StartTls, false, MailSecurity::StartTls, true, true, true},
        {"STARTTLS not offered", Mode::Plain, true, MailSecurity::StartTls, true, false, false},
        {"implicit TLS against a plain server", Mode::Plain, true, MailSecurity::ImplicitTls, true, false, false},
        {"no TLS, no login", Mode::Plain, false, MailSecurity::None, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The login flag goes to both sides, so the row without a login has a server that wants
        // none and a client that has none.
        LocalSmtpServer::Options options = serverWith(c.serverMode, c.login);
        options.authWithoutTls = c.serverAuthInClear;
        LocalSmtpServer server(options);
        const MailResult result = CurlSmtpSender().send(clientFor(server, c.security, c.login), envelope());
        EXPECT_EQ(result.ok, c.sent) << result.error.toStdString();
        EXPECT_EQ(result.error.isEmpty(), c.sent);
        const auto messages = server.messages();
        // An ASSERT, because the checks below read the first message and need it to exist.
        ASSERT_EQ(messages.size(), c.sent ? 1u : 0u);
        // Runs for the refused rows as well, so a login that leaked before the failure would be
        // caught even though no message followed.
        for (const QJsonObject& login : server.logins())
            EXPECT_TRUE(login.value(QStringLiteral("tls")).toBool()) << "credentials sent in clear";
        if (!c.sent)
            continue;
        const QJsonObject& received = messages.front();
        EXPECT_EQ(received.value(QStringLiteral("tls")).toBool(), c.tls);
        if (c.tls) {
            const QString version = received.value(QStringLiteral("tls_version")).toString();
            EXPECT_TRUE(version == QLatin1String("TLSv1.2") || version == QLatin1String("TLSv1.3")) << version.toStdString();
        }
        // Without a login the server's record has no name to give, which reads as an empty string.
        EXPECT_EQ(received.value(QStringLiteral("authenticated_as")).toString(), c.login ? kUser : QString());
        EXPECT_EQ(received.value(QStringLiteral("mail_from")).toString(), kUser);
        // The greeting names the server the client speaks to.
        EXPECT_EQ(received.value(QStringLiteral("ehlo")).toString(), QStringLiteral("localhost"));
    }
}

TEST(SmtpSender, LogsInWithTheLoginMechanism)
{
    LocalSmtpServer server(serverWith(Mode::StartTls));
    ASSERT_TRUE(CurlSmtpSender().send(clientFor(server, MailSecurity::StartTls), envelope()).ok);
    const auto logins = server.logins();
    ASSERT_EQ(logins.size(), 1u);
    // Pins the mechanism as well as the credentials: switching to another one would fail here even
    // if the server accepted it.
    EXPECT_EQ(logins[0].value(QStringLiteral("mechanism")).toString(), QStringLiteral("LOGIN"));
    EXPECT_EQ(logins[0].value(QStringLiteral("login")).toString(), kUser);
    EXPECT_EQ(logins[0].value(QStringLiteral("password")).toString(), kPassword);
}

TEST(SmtpSender, AWrongPasswordSendsNothing)
{
    LocalSmtpServer server(serverWith(Mode::ImplicitTls));
    MailServer client = clientFor(server, MailSecurity::ImplicitTls);
    // Only the password is changed, so the TLS part succeeds and the failure comes from the login.
    // The message must not then be sent without one.
    client.password = QStringLiteral("sbagliata");
    const MailResult result = CurlSmtpSender().send(client, envelope());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(server.messages().empty());
}

// A server that asks for no login gets the message without one, whatever the settings hold.
TEST(SmtpSender, AServerWithoutLoginGetsTheMessageWithoutOne)
{
    // The second argument sets up the server without a login, while clientFor below still fills in
    // user and password.
    LocalSmtpServer server(serverWith(Mode::ImplicitTls, false));
    const MailResult result = CurlSmtpSender().send(clientFor(server, MailSecurity::ImplicitTls), envelope());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(server.logins().empty());
    ASSERT_EQ(server.messages().size(), 1u);
}

// Credentials asked for over a plain connection are refused before connecting, even when the
// server would take them.
TEST(SmtpSender, CredentialsNeverTravelWithoutTls)
{
    LocalSmtpServer::Options options = serverWith(Mode::Plain);
    options.authWithoutTls = true;
    LocalSmtpServer server(options);
    const MailResult result = CurlSmtpSender().send(clientFor(server, MailSecurity::None, true), envelope());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(server.logins().empty());
    EXPECT_TRUE(server.messages().empty());
}

TEST(SmtpSender, TheServerCertificateAndHostNameAreVerified)
{
    struct Case {
        const char* name;
        QStringList certificateNames;
        bool trustCertificate;
    };
    // Each row breaks one condition for the host localhost: the first keeps the certificate file
    // but has another name in the certificate, the second has the right name but gets no
    // certificate file.
    const Case cases[] = {
        {"certificate of another host", {QStringLiteral("DNS:posta.altrove.test")}, true},
        {"certificate not trusted", {QStringLiteral("DNS:localhost")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalSmtpServer::Options options = serverWith(Mode::ImplicitTls);
        options.certificateNames = c.certificateNames;
        LocalSmtpServer server(options);
        MailServer client = clientFor(server, MailSecurity::ImplicitTls);
        if (!c.trustCertificate)
            client.caFile.clear();
        EXPECT_FALSE(CurlSmtpSender().send(client, envelope()).ok);
        // The certificate is judged before the login, so a server that fails the check never sees
        // the password.
        EXPECT_TRUE(server.logins().empty());
        EXPECT_TRUE(server.messages().empty());
    }
}

TEST(SmtpSender, OneMessageReachesEveryRecipientAndALeadingDotSurvives)
{
    LocalSmtpServer server(serverWith(Mode::ImplicitTls));
    MailEnvelope mail = envelope({QStringLiteral("dogana@pec.prova.test"), QStringLiteral("ufficio@pec.prova.test")});
    // In SMTP a line holding a single dot ends the message, so the sender doubles a leading dot
    // and the server removes one. The second line travels as ".." and the third as "..seconda
    // riga"; without the doubling the mail would end after "prima riga".
    mail.message = message("prima riga\r\n.\r\n.seconda riga\r\n");
    const MailResult result = CurlSmtpSender().send(clientFor(server, MailSecurity::ImplicitTls), mail);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const auto messages = server.messages();
    // One message with two recipients, not one copy for each.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(strings(messages[0].value(QStringLiteral("rcpt_tos"))),
              QStringList({QStringLiteral("dogana@pec.prova.test"), QStringLiteral("ufficio@pec.prova.test")}));
    EXPECT_EQ(messages[0].value(QStringLiteral("body")).toString(), QStringLiteral("prima riga\r\n.\r\n.seconda riga\r\n"));
}

TEST(SmtpSender, ARefusedRecipientFailsTheWholeMessage)
{
    LocalSmtpServer::Options options = serverWith(Mode::ImplicitTls);
    // Only the second address is refused. The first would be accepted, so a partial delivery would
    // show up as a message on the server.
    options.reject = {QStringLiteral("chiusa@pec.prova.test")};
    LocalSmtpServer server(options);
    const MailResult result = CurlSmtpSender().send(
        clientFor(server, MailSecurity::ImplicitTls),
        envelope({QStringLiteral("dogana@pec.prova.test"), QStringLiteral("chiusa@pec.prova.test")}));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(server.messages().empty());
}

// Values that could smuggle in further commands or reach another host are refused before any
// connection is made.
TEST(SmtpSender, UnsafeValuesAreRefusedBeforeConnecting)
{
    SilentListener listener;
    ASSERT_NE(listener.port(), 0);
    struct Case {
        const char* name;
        // Each function spoils one value of settings that are otherwise complete, so the refusal
        // can be put down to that value.
        std::function<void(MailServer&, MailEnvelope&)> spoil;
    };
    // The line breaks would start new SMTP commands, the first one adding a recipient. The slash
    // and the at sign would change which part counts as the host once placed in a URL, and a NUL
    // would cut the user name down to "a" in a C string.
    const Case cases[] = {
        {"sender with a line break", [](MailServer&, MailEnvelope& e) { e.from = QStringLiteral("a@b.it>\r\nRCPT TO:<x@y.it"); }},
        {"recipient with a line break", [](MailServer&, MailEnvelope& e) { e.recipients = {QStringLiteral("a@b.it\r\nDATA")}; }},
        {"recipient that is not an address", [](MailServer&, MailEnvelope& e) { e.recipients = {QStringLiteral("dogana")}; }},
        {"no recipient", [](MailServer&, MailEnvelope& e) { e.recipients.clear(); }},
        {"host with a path", [](MailServer& s, MailEnvelope&) { s.host = QStringLiteral("localhost/x@altro"); }},
        {"user with a NUL", [](MailServer& s, MailEnvelope&) { s.user = QStringLiteral("a") + QChar(0) + QStringLiteral("b"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailServer client;
        client.host = QStringLiteral("127.0.0.1");
        client.port = listener.port();
        client.security = MailSecurity::ImplicitTls;
        client.user = kUser;
        client.password = kPassword;
        client.totalTimeoutMs = 2000;
        MailEnvelope mail = envelope();
        c.spoil(client, mail);
        const MailResult result = CurlSmtpSender().send(client, mail);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        // Asked after send has returned, so a connection made during the call would already have
        // reached the listener.
        EXPECT_FALSE(listener.connectionArrived(0));
    }
}

TEST(SmtpSender, AServerThatNeverAnswersTimesOut)
{
    SilentListener listener;
    ASSERT_NE(listener.port(), 0);
    MailServer client;
    client.host = QStringLiteral("127.0.0.1");
    client.port = listener.port();
    // An SMTP server speaks first, so with STARTTLS the client connects in clear and then waits
    // for a greeting that never comes.
    client.security = MailSecurity::StartTls;
    client.connectTimeoutMs = 1000;
    client.totalTimeoutMs = 1500;
    QElapsedTimer clock;
    clock.start();
    const MailResult result = CurlSmtpSender().send(client, envelope());
    EXPECT_FALSE(result.ok);
    // The limit is far above the 1.5 s allowed in total; it only tells giving up from hanging.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(MailAddresses, WhatCountsAsAnAddress)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // A valid address here has an unquoted ASCII local part without leading or doubled dots, and a
    // domain of at least two labels, none empty or starting with a hyphen. Surrounding blanks are
    // refused and not trimmed; trimming belongs to SplitAddressList.
    const Case cases[] = {
        {"birrificio@pec.it", true},
        {"nome.cognome+pec@posta-cert.aruba.it", true},
        {"UD.ACCISE@PCE.AGENZIADOGANE.IT", true},
        {"", false},
        {"dogana", false},
        {"@pec.it", false},
        {"dogana@", false},
        {"dogana@pec", false},            // a single label is no mail domain
        {"dogana@pec..it", false},
        {"dogana@-pec.it", false},
        {".dogana@pec.it", false},
        {"dog..ana@pec.it", false},
        {"dog ana@pec.it", false},
        {"dogana@pec.it ", false},
        {"\"dogana\"@pec.it", false},
        {"<dogana@pec.it>", false},
        {"dogana@pec.it,altra@pec.it", false},
        {"dogana@pec.it\r\nBcc: x@y.it", false},
        {"doganà@pec.it", false},
    };
    // The texts are read as UTF-8, so the accented row reaches the check as one non-ASCII letter.
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsMailAddress(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(MailAddresses, ARecipientListIsSplitAtCommasAndTrimmed)
{
    // The commas give four pieces, two of them blank. Blank pieces are dropped after trimming, so
    // a trailing or doubled comma does no harm, and a list of nothing else is empty.
    EXPECT_EQ(platform::SplitAddressList(u" a@b.it , c@d.it,,  "), QStringList({QStringLiteral("a@b.it"), QStringLiteral("c@d.it")}));
    EXPECT_TRUE(platform::SplitAddressList(u" , ").isEmpty());
}

// A server field takes "host" or "host:port"; a port that is not one gives nothing.
TEST(MailAddresses, AServerFieldIsSplitIntoHostAndPort)
{
    // Ports run from 1 to 65535, and both ends are tried together with their refused neighbours 0
    // and 65536. A colon with nothing after it is refused and does not fall back to the default
    // port.
    const struct {
        const char* text;
        bool valid;
        const char* host;
        int port;
    } cases[] = {
        {"smtp.pec.it", true, "smtp.pec.it", 465},
        {" 127.0.0.1:8025 ", true, "127.0.0.1", 8025},
        {"smtp.pec.it:1", true, "smtp.pec.it", 1},
        {"smtp.pec.it:65535", true, "smtp.pec.it", 65535},
        {"smtp.pec.it:0", false, "", 0},
        {"smtp.pec.it:65536", false, "", 0},
        {"smtp.pec.it:porta", false, "", 0},
        {"smtp.pec.it:", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The 465 passed here is the port returned when the text names none, as in the first row.
        const std::optional<platform::HostAndPort> split = platform::SplitHostPort(QString::fromLatin1(c.text), 465);
        // An ASSERT, so that a wrong outcome stops the test before host and port are compared.
        ASSERT_EQ(split.has_value(), c.valid);
        if (split) {
            EXPECT_EQ(split->host, QString::fromLatin1(c.host));
            EXPECT_EQ(split->port, c.port);
        }
    }
}
