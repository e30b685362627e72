/*
 * Sends one mail message over SMTP, with a fresh libcurl handle for each call. The request is
 * checked first, and a refused one never reaches the network. What passes becomes byte strings, a
 * recipient list and handle options, after which curl_easy_perform blocks until the exchange has
 * ended. Meanwhile libcurl pulls the message through a read callback that walks the caller's
 * array. Data handed over by pointer must therefore stay alive and unchanged until that call
 * returns.
 */
#include "platform/CurlSmtpSender.h"

#include "platform/CurlSupport.h"
#include "platform/MailAddress.h"

#include <cstring>

namespace platform {

namespace {

using namespace curl_support;

// A read position over a message it does not own; the array must outlive the transfer.
struct Source {
    const QByteArray* data;
    qsizetype offset = 0;
};

// libcurl's read callback: each call copies the next piece and moves the offset. With a 100-byte
// message and room for 64, successive calls give 64, 36 and then 0, which tells libcurl that the
// message is complete.
size_t supply(char* buffer, size_t size, size_t count, void* user)
{
    auto* source = static_cast<Source*>(user);
    const qsizetype left = source->data->size() - source->offset;
    const qsizetype chunk = std::min<qsizetype>(left, static_cast<qsizetype>(size * count));
    if (chunk <= 0)
        return 0;
    std::memcpy(buffer, source->data->constData() + source->offset, static_cast<size_t>(chunk));
    source->offset += chunk;
    return static_cast<size_t>(chunk);
}

MailResult failure(const QString& error)
{
    return MailResult{false, error};
}

// The reason the request cannot be sent, or an empty text.
QString refusal(const MailServer& server, const MailEnvelope& envelope)
{
    if (!IsHostName(server.host))
        return QStringLiteral("nome del server non valido: %1").arg(server.host);
    if (server.port < 1 || server.port > 65535)
        return QStringLiteral("porta non valida: %1").arg(server.port);
    if (!server.greetingName.isEmpty() && !IsHostName(server.greetingName))
        return QStringLiteral("nome di saluto non valido: %1").arg(server.greetingName);
    if (!server.user.isEmpty() && server.security == MailSecurity::None)
        return QStringLiteral("le credenziali non vengono inviate su una connessione non crittografata");
    // libcurl takes both as C strings, so a NUL would silently cut them short.
    if (server.user.contains(QChar(0)) || server.password.contains(QChar(0)))
        return QStringLiteral("credenziali non valide");
    // Addresses are later placed between angle brackets in SMTP commands; this check keeps out
    // line breaks and brackets that would alter those commands.
    if (!IsMailAddress(envelope.from))
        return QStringLiteral("indirizzo del mittente non valido: %1").arg(envelope.from);
    if (envelope.recipients.isEmpty())
        return QStringLiteral("nessun destinatario");
    for (const QString& recipient : envelope.recipients)
        if (!IsMailAddress(recipient))
            return QStringLiteral("indirizzo del destinatario non valido: %1").arg(recipient);
    return {};
}

} // namespace

CurlSmtpSender::CurlSmtpSender()
{
    GlobalInit();
}

MailResult CurlSmtpSender::send(const MailServer& server, const MailEnvelope& envelope)
{
    if (const QString refused = refusal(server, envelope); !refused.isEmpty())
        return failure(refused);
    // The set-up runs only once, so this reads the result remembered from the constructor's call.
    if (const CURLcode rc = GlobalInit(); rc != CURLE_OK)
        return failure(QString::fromUtf8(curl_easy_strerror(rc)));

    Easy handle(curl_easy_init());
    if (!handle)
        return failure(QStringLiteral("impossibile avviare l'invio"));
    CURL* curl = handle.get();

    Slist recipients;
    for (const QString& recipient : envelope.recipients)
        if (!Append(recipients, '<' + recipient.toLatin1() + '>'))
            return failure(QStringLiteral("memoria esaurita"));

    // The EHLO name travels as the address's path; it has been checked to be a plain host name.
    const QString greeting = server.greetingName.isEmpty() ? server.host : server.greetingName;
    const bool implicitTls = server.security == MailSecurity::ImplicitTls;
    // Host and greeting have passed IsHostName, so neither can hold a slash or an @ that would
    // change how the URL is read, and toLatin1 loses nothing. An empty greeting name was replaced
    // by the host, so the path is never empty.
    const QByteArray url = (implicitTls ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://"))
        + server.host.toLatin1() + ':' + QByteArray::number(server.port) + '/' + greeting.toLatin1();
    const QByteArray from = '<' + envelope.from.toLatin1() + '>';
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = server.caFile.toLocal8Bit();
    // Supplies the default time-outs for a server whose own are zero or negative.
    const MailServer defaults;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Source source{&envelope.message};

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, implicitTls ? "smtps" : "smtp");
    SetTimeouts(curl, server.connectTimeoutMs, server.totalTimeoutMs, defaults.connectTimeoutMs,
                defaults.totalTimeoutMs);
    if (server.security == MailSecurity::None) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    } else {
        // For STARTTLS: the upgrade is required, never skipped when the server does not offer it.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        RequireVerifiedTls(curl, caFile);
    }
    // Without a user no credentials are set, even if a password is present.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    // libcurl does not copy this list, so `recipients` must live until the transfer is over.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());
    // Makes libcurl send a message body; the size below tells it how many bytes `supply` will
    // deliver.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(envelope.message.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &supply);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);

    const CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK)
        return failure(ErrorText(rc, errorBuffer));
    return MailResult{true, {}};
}

} // namespace platform
