#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

struct HttpRequest {
    QString url;                                   // http:// or https:// only
    QList<QPair<QByteArray, QByteArray>> headers;  // extra request headers
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 20000;
    QString caFile;                                // extra trusted CA certificates (PEM); empty = the system's
    qint64 maxBodyBytes = 64 * 1024 * 1024;        // a longer answer fails
    // Basic credentials, sent only over https:// (a request with them to an http:// address
    // fails without connecting). Never part of an error text.
    QString userName;
    QString password;
};

struct HttpResponse {
    bool ok = false;     // a complete answer with status 200
    long status = 0;     // HTTP status, 0 when none arrived
    QByteArray body;
    QByteArray contentType; // the answer's Content-Type, as sent
    QString error;       // why it failed, for messages ("" when ok)
};

// HTTP(S) as the program uses it: the server's certificate and host name are always verified,
// TLS 1.2 or later, connect and overall time-outs, no redirects followed.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpResponse get(const HttpRequest& request) = 0;
    // The same guarantees for a POST of `body` with the given Content-Type.
    virtual HttpResponse post(const HttpRequest& request, const QByteArray& contentType, const QByteArray& body) = 0;
};

} // namespace platform
