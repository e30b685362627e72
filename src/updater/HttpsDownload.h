#pragma once

#include <QByteArray>
#include <QString>

namespace updater {

// One file fetched from the update server.
struct DownloadRequest {
    QString url;                  // https:// only: anything else fails before a connection is made
    QString caFile;               // PEM file that alone is the trust store; empty = the system's CAs
    qint64 maxBytes = 0;          // a longer answer fails; must be above zero
    int connectTimeoutMs = 10000; // zero or less: these defaults
    int totalTimeoutMs = 120000;
};

struct DownloadResult {
    bool ok = false;   // a complete answer with status 200
    long status = 0;   // HTTP status, 0 when none arrived
    QByteArray body;   // empty unless ok: a partial answer is never handed out
    QString error;     // why it failed ("" when ok)
};

// A plain GET (Accept "text/html, */*") on libcurl, synchronous. The server's certificate and
// host name are always verified, TLS starts at version 1.2, redirects are reported as their 3xx
// status and never followed, and both the connection and the whole transfer have time-outs.
DownloadResult HttpsGet(const DownloadRequest& request);

} // namespace updater
