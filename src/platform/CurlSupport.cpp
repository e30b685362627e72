#include "platform/CurlSupport.h"

namespace platform::curl_support {

CURLcode GlobalInit()
{
    // libcurl wants its global set-up done once, before any handle, and not concurrently with
    // other libcurl calls; a function-local static gives exactly that.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    return result;
}

bool Append(Slist& list, const QByteArray& line)
{
    curl_slist* extended = curl_slist_append(list.get(), line.constData());
    if (!extended)
        return false;
    (void)list.release();
    list.reset(extended);
    return true;
}

void RequireVerifiedTls(CURL* curl, const QByteArray& caFile)
{
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    } else {
#ifdef Q_OS_WIN
        // OpenSSL on Windows has no CA bundle of its own: use the system's certificate store.
        curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    }
}

void SetTimeouts(CURL* curl, long connectMs, long totalMs, long defaultConnectMs, long defaultTotalMs)
{
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs > 0 ? connectMs : defaultConnectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs > 0 ? totalMs : defaultTotalMs);
}

QString ErrorText(CURLcode rc, const char* errorBuffer)
{
    QString error = QString::fromUtf8(curl_easy_strerror(rc));
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (!detail.isEmpty() && detail != error)
        error += QStringLiteral(": ") + detail;
    return error;
}

Session::Session(const QString& user, const QString& password, const QString& caFile)
    : user_(user.toUtf8()), password_(password.toUtf8()), caFile_(caFile.toLocal8Bit())
{
    GlobalInit();
}

bool Session::open()
{
    easy_.reset(curl_easy_init());
    return isOpen();
}

std::optional<QString> Session::perform(const QByteArray& url, const char* protocol, bool tls, long connectMs,
                                        long totalMs, long defaultConnectMs, long defaultTotalMs)
{
    if (!easy_)
        return QStringLiteral("non connesso");
    CURL* curl = easy_.get();
    errorBuffer_[0] = '\0';
    url_ = url;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(curl, CURLOPT_URL, url_.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocol);
    SetTimeouts(curl, connectMs, totalMs, defaultConnectMs, defaultTotalMs);
    if (tls) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        RequireVerifiedTls(curl, caFile_);
    } else {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    }
    curl_easy_setopt(curl, CURLOPT_USERNAME, user_.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.constData());
    const CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK)
        return ErrorText(rc, errorBuffer_);
    return std::nullopt;
}

} // namespace platform::curl_support
