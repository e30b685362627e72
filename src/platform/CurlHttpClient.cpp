#include "platform/CurlHttpClient.h"

#include "platform/CurlSupport.h"

namespace platform {

namespace {

using namespace curl_support;

struct Sink {
    QByteArray* body;
    qint64 limit;
    bool overflow = false;
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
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

bool isHttpUrl(const QString& url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool isSafeHeaderPart(const QByteArray& part)
{
    return !part.contains('\r') && !part.contains('\n') && !part.contains('\0');
}

HttpResponse failure(const QString& error)
{
    HttpResponse response;
    response.error = error;
    return response;
}

} // namespace

CurlHttpClient::CurlHttpClient()
{
    GlobalInit();
}

HttpResponse CurlHttpClient::get(const HttpRequest& request)
{
    if (!isHttpUrl(request.url))
        return failure(QStringLiteral("not an http or https address: %1").arg(request.url));
    if (const CURLcode rc = GlobalInit(); rc != CURLE_OK)
        return failure(QString::fromUtf8(curl_easy_strerror(rc)));

    Easy handle(curl_easy_init());
    if (!handle)
        return failure(QStringLiteral("cannot start an HTTP transfer"));
    CURL* curl = handle.get();

    Slist headers;
    for (const auto& [name, value] : request.headers) {
        if (name.isEmpty() || !isSafeHeaderPart(name) || !isSafeHeaderPart(value) || name.contains(':'))
            return failure(QStringLiteral("invalid request header: %1").arg(QString::fromLatin1(name)));
        // "Name:" would tell libcurl to drop the header; "Name;" is its way to send an empty one.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        if (!Append(headers, line))
            return failure(QStringLiteral("out of memory for request headers"));
    }

    const HttpRequest defaults;
    const qint64 limit = request.maxBodyBytes > 0 ? request.maxBodyBytes : 0;

    HttpResponse response;
    Sink sink{&response.body, limit};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    SetTimeouts(curl, request.connectTimeoutMs, request.totalTimeoutMs, defaults.connectTimeoutMs,
                defaults.totalTimeoutMs);
    RequireVerifiedTls(curl, caFile);
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    // A declared length above the limit fails before the body is read; the write callback
    // catches answers without one.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);

    if (rc != CURLE_OK) {
        response.ok = false;
        response.body.clear(); // a partial answer is never handed out
        if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
            response.error = QStringLiteral("answer longer than %1 bytes").arg(limit);
        } else {
            response.error = ErrorText(rc, errorBuffer);
        }
        return response;
    }

    response.ok = response.status == 200;
    if (!response.ok)
        response.error = QStringLiteral("HTTP %1").arg(response.status);
    return response;
}

} // namespace platform
