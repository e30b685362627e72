#pragma once

#include <QByteArray>
#include <QString>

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

// A connection kept open from one transfer to the next (an FTP or IMAP session): the handle, the
// login and the trust store. Between transfers the caller resets the handle and sets what its own
// transfer needs; perform() adds what every transfer of the session shares.
class Session {
public:
    Session(const QString& user, const QString& password, const QString& caFile);

    // A fresh handle (a new connection at the next transfer); false when out of memory.
    bool open();
    bool isOpen() const { return static_cast<bool>(easy_); }
    CURL* handle() const { return easy_.get(); }

    // One transfer on `url`, libcurl allowed only `protocol`; with `tls` (always verified) the
    // upgrade is required where the protocol starts plain. The error text when it fails.
    // Time-outs of zero or less take the defaults.
    std::optional<QString> perform(const QByteArray& url, const char* protocol, bool tls, long connectMs,
                                   long totalMs, long defaultConnectMs, long defaultTotalMs);

private:
    Easy easy_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    QByteArray user_;
    QByteArray password_;
    QByteArray caFile_;
    QByteArray url_;
};

} // namespace platform::curl_support
