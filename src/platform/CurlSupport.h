#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

#include <curl/curl.h>

#include <memory>
#include <optional>

namespace platform::curl_support {

// What every libcurl transfer of the program shares.

// libcurl's global set-up, done once before any handle.
CURLcode GlobalInit();

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Appends a line to a list; false when out of memory (the list is then unchanged).
bool Append(Slist& list, const QByteArray& line);

// TLS 1.2 or later, the peer's certificate and host name verified. With `caFile` set, that PEM
// file alone is the trust store; otherwise the system's.
void RequireVerifiedTls(CURL* curl, const QByteArray& caFile);

// Connect and overall time-outs; zero or less (libcurl's "for ever") becomes the given default.
void SetTimeouts(CURL* curl, long connectMs, long totalMs, long defaultConnectMs, long defaultTotalMs);

// The error of a failed transfer: libcurl's text for the code, with the detail of its error
// buffer when that says more.
QString ErrorText(CURLcode rc, const char* errorBuffer);

// Where a transfer's incoming bytes go, bounded: collected into `bytes` or written to `device`,
// at most `limit` of them (zero or less: no bound). Past the limit the transfer stops and
// `overflow` tells why.
struct BoundedSink {
    QByteArray* bytes = nullptr;
    QIODevice* device = nullptr;
    qint64 limit = 0;
    qint64 received = 0;
    bool overflow = false;
};

// Makes `sink` receive what the transfer brings; a length the server declares above the limit
// stops the transfer before the body comes. The sink must outlive the transfer.
void ReceiveInto(CURL* curl, BoundedSink& sink);

// A size as the messages give it: "16 MiB", "512 KiB" or "100 byte".
QString SizeText(qint64 bytes);

// The error of a failed transfer with a server, in the program's words: what went wrong, naming
// the server (and the port where the connection itself failed). libcurl's own English text is
// never part of it.
QString TransferError(CURLcode rc, const QString& host, int port, const BoundedSink& sink);

// What one transfer of a session may take. A connect or overall time-out of zero or less (libcurl's
// "for ever") takes the session's default; a read time-out above zero ends a transfer when the
// server sends nothing for that long, be it the answer to a command or the rest of a body.
struct TransferLimits {
    long connectMs = 0;
    long totalMs = 0;
    long readMs = 0;
    qint64 maxBytes = 0; // what the server may send in one transfer
};

// A connection kept open from one transfer to the next (an FTP or IMAP session): the handle, the
// login and the trust store. Between transfers the caller resets the handle and sets what its own
// transfer needs; perform() adds what every transfer of the session shares.
class Session {
public:
    Session(const QString& host, int port, const QString& user, const QString& password, const QString& caFile);

    // A fresh handle (a new connection at the next transfer); false when out of memory.
    bool open();
    bool isOpen() const { return static_cast<bool>(easy_); }
    CURL* handle() const { return easy_.get(); }

    // One transfer on `url`, libcurl allowed only `protocol`; with `tls` (always verified) the
    // upgrade is required where the protocol starts plain. What the server sends goes to `sink`
    // (with none it is dropped), bounded by the limits' size. The error text (TransferError) when
    // it fails.
    std::optional<QString> perform(const QByteArray& url, const char* protocol, bool tls, const TransferLimits& limits,
                                   const TransferLimits& defaults, BoundedSink* sink = nullptr);

    // Whether the last transfer stopped because the server sent more than its limit.
    bool overflowed() const { return overflowed_; }

private:
    Easy easy_;
    QString host_;
    int port_ = 0;
    bool overflowed_ = false;
    QByteArray user_;
    QByteArray password_;
    QByteArray caFile_;
    QByteArray url_;
};

} // namespace platform::curl_support
