#pragma once

#include "platform/MailTransport.h"

namespace platform {

// MailTransport on libcurl's SMTP, one connection per message, synchronous.
//
// ImplicitTls speaks smtps:// (TLS from the first byte); StartTls speaks smtp:// and insists on
// STARTTLS, so a server that does not offer it fails the send before anything else is said.
// Wherever TLS is used it starts at version 1.2 and the certificate and host name are verified
// (with caFile set, that PEM file alone is the trust store).
//
// The login uses the LOGIN mechanism when the server announces AUTH; a server that announces no
// AUTH at all gets the message without a login. A user set together with MailSecurity::None is
// refused before connecting, so a password never travels in clear.
//
// Host, greeting name and addresses are checked before a connection is made: the host must be a
// host name or IPv4 address, every address a plain address (IsMailAddress), and neither user nor
// password may hold a NUL; what fails is named in the error instead of being sent.
class CurlSmtpSender final : public MailTransport {
public:
    CurlSmtpSender();
    MailResult send(const MailServer& server, const MailEnvelope& envelope) override;
};

} // namespace platform
