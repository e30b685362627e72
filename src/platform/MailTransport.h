#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// How the connection to the mail server is protected.
enum class MailSecurity {
    None,        // plain SMTP: no TLS, and therefore never any credentials
    ImplicitTls, // TLS from the first byte (port 465)
    StartTls,    // plain greeting, then STARTTLS, which the server must offer
};

struct MailServer {
    QString host;            // a host name or an IPv4 address, nothing else
    int port = 465;
    MailSecurity security = MailSecurity::ImplicitTls;
    // The EHLO greeting's name; empty: the host itself.
    QString greetingName;
    // Log in with these when the server offers LOGIN; empty user: no login. Refused over None.
    QString user;
    QString password;
    int connectTimeoutMs = 15000;
    int totalTimeoutMs = 120000;
    QString caFile;          // extra trusted CA certificates (PEM); empty = the system's
};

// One message as it goes over the wire: the envelope and the complete RFC 5322 text (CR LF lines).
struct MailEnvelope {
    QString from;
    QStringList recipients;
    QByteArray message;
};

struct MailResult {
    bool ok = false;
    QString error; // why it failed, for messages ("" when ok)
};

// Sending mail as the program uses it: where TLS is used the server's certificate and host name
// are always verified and TLS starts at version 1.2; STARTTLS, when asked for, is required, not
// hoped for; credentials never go over a connection without TLS; connect and overall time-outs.
class MailTransport {
public:
    virtual ~MailTransport() = default;
    virtual MailResult send(const MailServer& server, const MailEnvelope& envelope) = 0;
};

} // namespace platform
