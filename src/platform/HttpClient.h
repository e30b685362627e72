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
};

struct HttpResponse {
    bool ok = false;     // a complete answer with status 200
    long status = 0;     // HTTP status, 0 when none arrived
    QByteArray body;
    QString error;       // why it failed, for messages ("" when ok)
};

// HTTP(S) as the program uses it: the server's certificate and host name are always verified,
// TLS 1.2 or later, connect and overall time-outs, no redirects followed.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpResponse get(const HttpRequest& request) = 0;
};

} // namespace platform
