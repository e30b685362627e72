#pragma once

#include "customs/PecAccount.h"
#include "platform/CurlSmtpSender.h"
#include "support/LocalSmtpServer.h"
#include "support/TestContext.h"

#include <vector>

namespace mail_test {

inline const QString kOwn = QStringLiteral("birrificio@pec.prova.test");
inline const QString kPassword = QStringLiteral("Segreta!1");
inline const QString kCustoms = QStringLiteral("dogana@pec.prova.test");

// Records what would be sent; sends nothing.
class RecordingMail final : public platform::MailTransport {
public:
    platform::MailResult send(const platform::MailServer& server, const platform::MailEnvelope& envelope) override
    {
        sent.push_back({server, envelope});
        return {true, {}};
    }
    std::vector<std::pair<platform::MailServer, platform::MailEnvelope>> sent;
};

// The transport the program uses, sent to the test server's port whatever port the settings name:
// the security chosen for the settings' port is what goes over the wire. It also keeps the
// server settings each send was given.
class ToTestServer final : public platform::MailTransport {
public:
    explicit ToTestServer(quint16 port) : port_(port) {}
    platform::MailResult send(const platform::MailServer& server, const platform::MailEnvelope& envelope) override
    {
        asked.push_back(server);
        platform::MailServer redirected = server;
        redirected.port = port_;
        redirected.connectTimeoutMs = 5000;
        redirected.totalTimeoutMs = 15000;
        return real_.send(redirected, envelope);
    }
    std::vector<platform::MailServer> asked;

private:
    quint16 port_;
    platform::CurlSmtpSender real_;
};

// A test SMTP server wanting the brewery's login, with the program's transport pointed at it and
// its certificate trusted.
struct MailRig {
    static testing_support::LocalSmtpServer::Options options(testing_support::LocalSmtpServer::Mode mode,
                                                             QStringList reject = {})
    {
        testing_support::LocalSmtpServer::Options o;
        o.mode = mode;
        o.user = kOwn;
        o.password = kPassword;
        o.reject = std::move(reject);
        return o;
    }

    MailRig(testing_support::TestContext& t, const testing_support::LocalSmtpServer::Options& o)
        : server(o), transport(server.port())
    {
        t.ctx.attach(transport);
        t.ctx.Installation.CaFile = server.caFile();
    }

    testing_support::LocalSmtpServer server;
    ToTestServer transport;
};

// The brewery's account on the test server.
inline customs::PecAccount account(int port = 1, bool encrypted = true)
{
    customs::PecAccount a;
    a.server = QStringLiteral("localhost");
    a.address = kOwn;
    a.password = kPassword;
    a.recipients = kCustoms;
    a.port = port;
    a.encrypted = encrypted;
    a.authenticate = true;
    return a;
}

} // namespace mail_test
