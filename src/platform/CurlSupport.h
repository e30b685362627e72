#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <memory>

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

} // namespace platform::curl_support
