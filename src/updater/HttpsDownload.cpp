/*
 * Fetches one https file into memory in a single blocking call. HttpsGet checks the request, sets
 * up a libcurl handle and runs it, while collect() appends each arriving piece to the result's
 * body through a Sink that carries the size limit. Failures come back as text in the result, with
 * the body emptied.
 */
#include "updater/HttpsDownload.h"

#include <curl/curl.h>

#include <memory>

namespace updater {

namespace {

// libcurl's global set-up, once and before any handle.
CURLcode globalInit()
{
    // A local static is initialised once even when several threads arrive together. A failed
    // set-up is remembered too and not tried again.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    return result;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
// libcurl does not copy a header list, so its owner has to live until the transfer is over.
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Ties the C callback to the caller's result; body is borrowed, not owned. overflow is needed
// because libcurl reports any callback refusal as the same write error, whether the limit or
// memory was the cause.
struct Sink {
    QByteArray* body;
    qint64 limit;
    bool overflow = false;
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // Tested before appending, so the body never exceeds the limit. With a limit of 100 and 90
    // bytes held, a piece of 10 is taken and one of 11 is refused.
    if (static_cast<qint64>(sink->body->size()) + static_cast<qint64>(bytes) > sink->limit) {
        sink->overflow = true;
        return 0; // anything but `bytes` makes libcurl abort the transfer
    }
    try {
        sink->body->append(data, static_cast<qsizetype>(bytes));
    } catch (...) {
        return 0; // no exception may cross libcurl's C frames
    }
    return bytes;
}

DownloadResult failure(const QString& error)
{
    DownloadResult result;
    result.error = error;
    return result;
}

} // namespace

DownloadResult HttpsGet(const DownloadRequest& request)
{
    if (!request.url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return failure(QStringLiteral("indirizzo non sicuro (serve https): %1").arg(request.url));
    // libcurl takes a maximum file size of zero as no limit at all, so a limit is demanded here.
    if (request.maxBytes <= 0)
        return failure(QStringLiteral("dimensione massima non indicata per %1").arg(request.url));
    if (const CURLcode rc = globalInit(); rc != CURLE_OK)
        return failure(QString::fromUtf8(curl_easy_strerror(rc)));

    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle)
        return failure(QStringLiteral("impossibile avviare il trasferimento"));
    CURL* curl = handle.get();
    std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, "Accept: text/html, */*"));
    if (!headers)
        return failure(QStringLiteral("memoria esaurita"));

    // A default-built request supplies the time-outs, so their values are written only in the
    // struct.
    const DownloadRequest defaults;
    const long connectMs = request.connectTimeoutMs > 0 ? request.connectTimeoutMs : defaults.connectTimeoutMs;
    const long totalMs = request.totalTimeoutMs > 0 ? request.totalTimeoutMs : defaults.totalTimeoutMs;

    DownloadResult result;
    Sink sink{&result.body, request.maxBytes};
    // Zero-filled, so it reads as empty text if libcurl writes no detail.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        // Without this a CA directory built into libcurl would be consulted beside the given file.
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    } else {
#ifdef Q_OS_WIN
        // OpenSSL on Windows has no CA bundle of its own: use the system's certificate store.
        curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    }
    // A declared length above the limit fails before the body is read; the write callback
    // catches answers without one.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    const CURLcode rc = curl_easy_perform(curl);
    // Read even after a failure: a transfer stopped by the size limit already has its status, and
    // the choice of message below depends on it.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (rc != CURLE_OK) {
        result.body.clear();
        // An error page longer than the file asked for still says what the server answered.
        if (result.status != 0 && result.status != 200) {
            result.error = QStringLiteral("%1: HTTP %2").arg(request.url).arg(result.status);
        } else if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
            result.error = QStringLiteral("%1: risposta più lunga di %2 byte").arg(request.url).arg(request.maxBytes);
        } else {
            result.error = request.url + QStringLiteral(": ") + QString::fromUtf8(curl_easy_strerror(rc));
            // libcurl's detail is added only when it says more than the general text for the code.
            const QString detail = QString::fromUtf8(errorBuffer).trimmed();
            if (!detail.isEmpty() && detail != QString::fromUtf8(curl_easy_strerror(rc)))
                result.error += QStringLiteral(": ") + detail;
        }
        return result;
    }
    // Other successes do not count: a 204 or 206 ends here as a failure, as does an unfollowed
    // 302.
    result.ok = result.status == 200;
    if (!result.ok) {
        result.body.clear();
        result.error = QStringLiteral("%1: HTTP %2").arg(request.url).arg(result.status);
    }
    return result;
}

} // namespace updater
