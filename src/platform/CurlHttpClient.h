#pragma once

#include "platform/HttpClient.h"

namespace platform {

// HttpClient on libcurl, one connection per request, synchronous.
//
// Only http:// and https:// addresses are accepted; anything else fails before a connection is
// made. Redirects are reported (status 3xx), never followed. The peer certificate and host name
// are always verified and TLS starts at version 1.2.
//
// Trust store: with caFile empty the system's CA certificates are used. When caFile is set, that
// PEM file alone is the trust store (the system's bundle and folder are not consulted), which is
// what the tests and a private service with its own CA need.
//
// Time-outs of zero or less would mean "wait for ever" to libcurl, so they are replaced by the
// defaults of HttpRequest. Credentials go as Basic authentication and only over https://: a
// request that carries them to an http:// address fails before connecting. A request header whose name or value holds a line break is refused
// rather than sent, so a value taken from settings cannot smuggle in further header lines.
class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient();
    HttpResponse get(const HttpRequest& request) override;
    HttpResponse post(const HttpRequest& request, const QByteArray& contentType, const QByteArray& body) override;

private:
    HttpResponse perform(const HttpRequest& request, const QByteArray* contentType, const QByteArray* body);
};

} // namespace platform
