/*
 * Performs one blocking HTTP GET or POST per call, each on a fresh libcurl handle, so nothing is
 * shared between requests. get() and post() both end in perform(), where a null body means GET.
 * Address, credentials and headers are checked before any connection is made; then the options are
 * set, the transfer runs and its outcome is put into the response. Failures are reported through
 * ok and error in the response.
 */
#include "platform/CurlHttpClient.h"

#include "platform/CurlSupport.h"

namespace platform {

namespace {

using namespace curl_support;

bool isHttpUrl(const QString& url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool isHttpsUrl(const QString& url)
{
    return url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Line breaks would start a new header line and a NUL would cut the C string short.
bool isSafeHeaderPart(const QByteArray& part)
{
    return !part.contains('\r') && !part.contains('\n') && !part.contains('\0');
}

// The other fields keep the defaults of HttpResponse.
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
    return perform(request, nullptr, nullptr);
}

HttpResponse CurlHttpClient::post(const HttpRequest& request, const QByteArray& contentType, const QByteArray& body)
{
    return perform(request, &contentType, &body);
}

HttpResponse CurlHttpClient::perform(const HttpRequest& request, const QByteArray* contentType, const QByteArray* body)
{
    if (!isHttpUrl(request.url))
        return failure(QStringLiteral("not an http or https address: %1").arg(request.url));
    // Either one alone counts, so a password without a user name also requires https.
    const bool credentials = !request.userName.isEmpty() || !request.password.isEmpty();
    if (credentials && !isHttpsUrl(request.url))
        return failure(QStringLiteral("credentials are sent over https only: %1").arg(request.url));
    // The constructor ignores this result, so a libcurl that could not start is reported here,
    // with the request that needed it.
    if (const CURLcode rc = GlobalInit(); rc != CURLE_OK)
        return failure(QString::fromUtf8(curl_easy_strerror(rc)));

    Easy handle(curl_easy_init());
    if (!handle)
        return failure(QStringLiteral("cannot start an HTTP transfer"));
    CURL* curl = handle.get();

    Slist headers;
    QList<QPair<QByteArray, QByteArray>> requestHeaders = request.headers;
    if (contentType)
        requestHeaders.prepend({QByteArrayLiteral("Content-Type"), *contentType});
    // One bad header fails the whole request. A colon is refused in the name only, where it would
    // move the border between name and value.
    for (const auto& [name, value] : requestHeaders) {
        if (name.isEmpty() || !isSafeHeaderPart(name) || !isSafeHeaderPart(value) || name.contains(':'))
            return failure(QStringLiteral("invalid request header: %1").arg(QString::fromLatin1(name)));
        // "Name:" would tell libcurl to drop the header; "Name;" is its way to send an empty one.
        if (!Append(headers, value.isEmpty() ? name + ';' : name + ": " + value))
            return failure(QStringLiteral("out of memory for request headers"));
    }
    // libcurl would otherwise ask a larger body to wait for "100 Continue", which many servers
    // never send: the request would stall for a second first.
    if (body && !Append(headers, QByteArrayLiteral("Expect:")))
        return failure(QStringLiteral("out of memory for request headers"));

    const HttpRequest defaults;
    const qint64 limit = request.maxBodyBytes > 0 ? request.maxBodyBytes : 0;

    HttpResponse response;
    BoundedSink sink;
    sink.bytes = &response.body;
    sink.limit = limit;
    // libcurl writes its message here during the transfer; zeroed, it reads as an empty string
    // when nothing is written.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();
    const QByteArray userName = request.userName.toUtf8();
    const QByteArray password = request.password.toUtf8();

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A redirect comes back as its 3xx status, so body and credentials do not travel on to another
    // address.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets a body hold NUL bytes, since libcurl would otherwise measure it
        // as a C string; an empty body goes out as a POST of zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        // libcurl does not copy this data: the caller's body must stay alive until the transfer
        // ends, which the blocking call ensures.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    if (credentials) {
        // With Basic as the only method, libcurl sends the credentials in the first request
        // without waiting for a 401.
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, userName.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    SetTimeouts(curl, request.connectTimeoutMs, request.totalTimeoutMs, defaults.connectTimeoutMs,
                defaults.totalTimeoutMs);
    RequireVerifiedTls(curl, caFile);
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    ReceiveInto(curl, sink);

    const CURLcode rc = curl_easy_perform(curl);
    // Read before rc is looked at, so a transfer that broke off still reports the status it had
    // received; it is 0 when no answer came.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // The text belongs to the handle, so it is copied before the handle is freed.
    const char* answeredType = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &answeredType) == CURLE_OK && answeredType)
        response.contentType = QByteArray(answeredType);

    if (rc != CURLE_OK) {
        response.ok = false;
        response.body.clear(); // a partial answer is never handed out
        // The limit can show in two ways: the sink overflowed while receiving, or libcurl itself
        // gave up on the size.
        if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
            response.error = QStringLiteral("answer longer than %1 bytes").arg(limit);
        } else {
            response.error = ErrorText(rc, errorBuffer);
        }
        return response;
    }

    // Only 200 counts as success: a 204 or a 404 gives ok false and "HTTP 204" or "HTTP 404", with
    // the received body left in place.
    response.ok = response.status == 200;
    if (!response.ok)
        response.error = QStringLiteral("HTTP %1").arg(response.status);
    return response;
}

} // namespace platform
