/*
 * Holds the set-up, limits and error texts that libcurl transfers share, and the session that
 * keeps one handle across several of them. A session's transfer applies time-outs, size bound,
 * encryption and login to the handle, then runs it. Incoming bytes pass through a callback that
 * counts them in a BoundedSink and stops the transfer at the limit. The sink's overflow flag is
 * read again when the error text is chosen, because libcurl's own code does not tell an overflow
 * from a failed write. The session must be opened before its first transfer.
 */
#include "platform/CurlSupport.h"

#include <QIODevice>

namespace platform::curl_support {

namespace {

// libcurl's write callback. `bytes` takes precedence over `device`; with neither set the data is
// dropped but still counted, so the limit holds there too.
size_t WriteBounded(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<BoundedSink*>(user);
    const size_t bytes = size * count;
    const auto length = static_cast<qint64>(bytes);
    // The block that would cross the limit is refused whole: with a limit of 10 and 8 received, a
    // block of 3 gives 11 and none of it is stored.
    if (sink->limit > 0 && sink->received + length > sink->limit) {
        sink->overflow = true;
        return 0; // anything but `bytes` makes libcurl abort the transfer
    }
    try {
        if (sink->bytes)
            sink->bytes->append(data, static_cast<qsizetype>(length));
        else if (sink->device && sink->device->write(data, length) != length)
            return 0;
    } catch (...) {
        return 0; // no exception may cross libcurl's C frames
    }
    sink->received += length;
    return bytes;
}

// Rounds up to whole seconds, so that a short positive time never becomes 0, which would change
// the option's meaning: 1 gives 1, 1000 gives 1, 1500 gives 2.
long Seconds(long ms)
{
    return (ms + 999) / 1000;
}

} // namespace

CURLcode GlobalInit()
{
    // libcurl wants its global set-up done once, before any handle, and not concurrently with
    // other libcurl calls; a function-local static gives exactly that.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    // A failed set-up is remembered as well: later calls return the same code without trying
    // again.
    return result;
}

bool Append(Slist& list, const QByteArray& line)
{
    // Copies the text, so a temporary `line` is fine; an empty list is passed as null and starts a
    // new one.
    curl_slist* extended = curl_slist_append(list.get(), line.constData());
    if (!extended)
        return false;
    (void)list.release();
    // The old head is now part of the extended list and usually the same pointer, hence the
    // release before this reset: otherwise the reset would free the list just taken over.
    list.reset(extended);
    return true;
}

void RequireVerifiedTls(CURL* curl, const QByteArray& caFile)
{
    // This constant sets the lowest accepted version, not the only one.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate match the host name; VERIFYPEER alone checks only
    // the chain of trust.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        // Clears the certificate directory libcurl may have built in, which would otherwise add
        // its own authorities to those of the file.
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
    // Keeps libcurl from using signals for its time-outs, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs > 0 ? connectMs : defaultConnectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs > 0 ? totalMs : defaultTotalMs);
}

QString ErrorText(CURLcode rc, const char* errorBuffer)
{
    QString error = QString::fromUtf8(curl_easy_strerror(rc));
    // libcurl may leave the buffer empty; then the general text stands alone.
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (!detail.isEmpty() && detail != error)
        error += QStringLiteral(": ") + detail;
    return error;
}

void ReceiveInto(CURL* curl, BoundedSink& sink)
{
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBounded);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // This acts on a size the server declares; WriteBounded catches data that comes without one.
    // Zero means no bound and also clears a limit left by an earlier transfer.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit > 0 ? sink.limit : 0));
}

QString SizeText(qint64 bytes)
{
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = kib * kib;
    // A larger unit is used only when it divides exactly, so the figure is never rounded: 1572864
    // gives "1536 KiB", 1536 gives "1536 byte".
    if (bytes >= mib && bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    if (bytes >= kib && bytes % kib == 0)
        return QStringLiteral("%1 KiB").arg(bytes / kib);
    return QStringLiteral("%1 byte").arg(bytes);
}

QString TransferError(CURLcode rc, const QString& host, int port, const BoundedSink& sink)
{
    // Must come before the switch: a transfer stopped by WriteBounded ends as CURLE_WRITE_ERROR,
    // which would otherwise be reported as a failure to save.
    if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED)
        return QStringLiteral("il server %1 ha inviato più di %2: trasferimento interrotto").arg(host, SizeText(sink.limit));
    // Cases that break leave a template whose %1 is filled at the end; those needing a second
    // value return at once.
    QString text;
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        text = QStringLiteral("server %1 non trovato");
        break;
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("impossibile collegarsi al server %1 sulla porta %2").arg(host).arg(port);
    case CURLE_OPERATION_TIMEDOUT:
        text = QStringLiteral("il server %1 non ha risposto entro il tempo previsto");
        break;
    case CURLE_LOGIN_DENIED:
        text = QStringLiteral("il server %1 ha rifiutato il nome utente o la password");
        break;
    case CURLE_USE_SSL_FAILED:
        text = QStringLiteral("il server %1 non offre una connessione crittografata");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        text = QStringLiteral("il certificato del server %1 non è riconosciuto");
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
        text = QStringLiteral("connessione crittografata con il server %1 non riuscita");
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        text = QStringLiteral("la connessione con il server %1 si è interrotta");
        break;
    case CURLE_WRITE_ERROR:
        text = QStringLiteral("impossibile salvare i dati ricevuti dal server %1");
        break;
    case CURLE_OUT_OF_MEMORY:
        text = QStringLiteral("memoria esaurita nello scambio con il server %1");
        break;
    // The FTP codes stand beside the general ones because a Session serves both FTP and IMAP.
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_COULDNT_RETR_FILE:
        text = QStringLiteral("il server %1 ha rifiutato l'operazione");
        break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
        text = QStringLiteral("il server %1 ha dato una risposta non valida");
        break;
    default:
        return QStringLiteral("errore di comunicazione con il server %1 (codice %2)").arg(host).arg(static_cast<int>(rc));
    }
    return text.arg(host);
}

Session::Session(const QString& host, int port, const QString& user, const QString& password, const QString& caFile)
    : host_(host), port_(port), user_(user.toUtf8()), password_(password.toUtf8()), caFile_(caFile.toLocal8Bit())
{
    GlobalInit();
}

bool Session::open()
{
    // The new handle is made before the old one is closed. If that fails, the old one is gone too
    // and the session is no longer open.
    easy_.reset(curl_easy_init());
    return isOpen();
}

std::optional<QString> Session::perform(const QByteArray& url, const char* protocol, bool tls,
                                        const TransferLimits& limits, const TransferLimits& defaults, BoundedSink* sink)
{
    // Cleared before anything can fail, so the flag never describes an earlier transfer.
    overflowed_ = false;
    if (!easy_)
        return QStringLiteral("non connesso");
    CURL* curl = easy_.get();
    url_ = url;
    curl_easy_setopt(curl, CURLOPT_URL, url_.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocol);
    SetTimeouts(curl, limits.connectMs, limits.totalMs, defaults.connectMs, defaults.totalMs);
    // A read time-out: no answer to a command, and no byte of a body, for that long.
    if (const long readMs = limits.readMs > 0 ? limits.readMs : defaults.readMs; readMs > 0) {
        // Covers the wait for a command's answer; the low-speed pair below covers a body, ending
        // it when less than one byte per second arrives for that time.
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, Seconds(readMs));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, Seconds(readMs));
    }
    // Whatever the server sends is bounded, also where the caller expects nothing.
    BoundedSink dropped;
    BoundedSink& received = sink ? *sink : dropped;
    // Replaces any limit the caller put in the sink. The counters restart too, but bytes already
    // collected stay and new ones are appended.
    received.limit = limits.maxBytes > 0 ? limits.maxBytes : defaults.maxBytes;
    received.received = 0;
    received.overflow = false;
    ReceiveInto(curl, received);
    if (tls) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        RequireVerifiedTls(curl, caFile_);
    } else {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    }
    curl_easy_setopt(curl, CURLOPT_USERNAME, user_.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.constData());
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK)
        return std::nullopt;
    // Two ways to exceed the limit: counted while receiving, or declared by the server beforehand.
    overflowed_ = received.overflow || rc == CURLE_FILESIZE_EXCEEDED;
    return TransferError(rc, host_, port_, received);
}

} // namespace platform::curl_support
