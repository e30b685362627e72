/*
 * Turns the parts of a mail into the full text of a message, ready as bytes. BuildMimeMessage
 * first checks sender, recipients, subject, file name and token, and stops at the first that fails
 * with a reason and no text; after that it only appends lines in their final order. The subject
 * goes through EncodeHeaderWords directly and the file name by way of quotedParameter, while body
 * and attachment both end in base64Lines.
 */
#include "customs/MimeMessage.h"

#include "platform/MailAddress.h"

#include <QLocale>
#include <QRegularExpression>

namespace customs {

namespace {

constexpr int kLineLimit = 76;

// CR and LF fall in the first range; inside a header value they would begin a new header line.
bool hasControlCharacters(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0))
            return true;
    return false;
}

bool isPlainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // The division comes first, giving two bytes per full line: 100 encoded characters reserve 100
    // + 2 + 2 = 104, just what lines of 76 and 24 with their CR LF take.
    out.reserve(encoded.size() + encoded.size() / kLineLimit * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += kLineLimit)
        out += encoded.mid(i, kLineLimit) + "\r\n";
    return out;
}

QByteArray withCrLf(const QString& text)
{
    QString normal = text;
    // Pairs are reduced before single CRs, otherwise one CR LF would become two line breaks.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QByteArray out = normal.toUtf8();
    out.replace("\n", "\r\n");
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

// RFC 5322 date in English whatever the locale: "Fri, 18 Dec 2026 09:15:00 +0100".
QByteArray mailDate(const QDateTime& date)
{
    const QLocale c = QLocale::c();
    // Minutes, with the sign written apart from the digits: -210 gives "-", "03" and "30", so
    // "-0330", and -30 still keeps its minus sign.
    const int offset = date.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(date, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

// A parameter value in quotes, ASCII; other characters as encoded words, which mail readers take.
QByteArray quotedParameter(const QString& value)
{
    // Passing the whole limit as used length leaves the first word its minimum of 12 base64
    // characters; the folds are then taken out, as the quoted value must stay on one line.
    if (!isPlainAscii(value))
        return '"' + EncodeHeaderWords(value, kLineLimit).replace("\r\n ", " ") + '"';
    QByteArray out = value.toLatin1();
    // Backslashes are doubled first, so that those added before quotes are not doubled again.
    out.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + out + '"';
}

} // namespace

QByteArray EncodeHeaderWords(const QString& value, int used)
{
    if (isPlainAscii(value))
        return value.toLatin1();
    // Each word carries whole characters (never half a UTF-8 sequence) and stays within 75
    // characters; "=?UTF-8?B?" and "?=" take 12 of them.
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    // For the subject `used` is 9, so 76 - 9 - 12 = 55 characters are left, which hold 52 of
    // base64 or 39 bytes of text.
    const int firstRoom = std::max(12, kLineLimit - used - 12);
    int room = firstRoom;
    for (qsizetype i = 0; i < value.size(); ++i) {
        qsizetype length = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QByteArray character = value.mid(i, length).toUtf8();
        i += length - 1;
        // Base64 turns each started group of 3 bytes into 4 characters, so the size is rounded up
        // before it is compared: 40 bytes need 56.
        if ((chunk.size() + character.size() + 2) / 3 * 4 > room) {
            flush();
            // Later lines lose one character to the leading blank of the fold.
            room = kLineLimit - 1 - 12;
        }
        chunk += character;
    }
    flush();
    return out;
}

BuiltMessage BuildMimeMessage(const MailContent& content)
{
    if (!platform::IsMailAddress(content.from))
        return {{}, QStringLiteral("indirizzo del mittente non valido: %1").arg(content.from)};
    if (content.to.isEmpty())
        return {{}, QStringLiteral("nessun destinatario")};
    for (const QString& address : content.to)
        if (!platform::IsMailAddress(address))
            return {{}, QStringLiteral("indirizzo del destinatario non valido: %1").arg(address)};
    if (hasControlCharacters(content.subject))
        return {{}, QStringLiteral("l'oggetto contiene caratteri non ammessi")};
    if (content.attachmentName.isEmpty() || hasControlCharacters(content.attachmentName))
        return {{}, QStringLiteral("nome dell'allegato non valido")};
    static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!token.match(content.messageIdToken).hasMatch())
        return {{}, QStringLiteral("identificativo del messaggio non valido")};

    const QByteArray domain = content.from.sliced(content.from.lastIndexOf(u'@') + 1).toLatin1();
    // Base64 has no "-", so no line of the encoded parts can look like a "--" delimiter. The "="
    // is why the Content-Type line quotes the boundary.
    const QByteArray boundary = "=_QUERNALDO_" + content.messageIdToken.toLatin1();
    const bool pdf = content.attachmentName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);

    QByteArray m;
    m += "Date: " + mailDate(content.date) + "\r\n";
    m += "From: <" + content.from.toLatin1() + ">\r\n";
    m += "To: ";
    for (qsizetype i = 0; i < content.to.size(); ++i)
        m += (i > 0 ? ",\r\n <" : "<") + content.to[i].toLatin1() + '>';
    m += "\r\n";
    m += "Subject: " + EncodeHeaderWords(content.subject, 9) + "\r\n";
    m += "Message-ID: <" + content.messageIdToken.toLatin1() + '@' + domain + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    // The empty line ends the header; the sentence after it stands before the first delimiter,
    // where MIME readers ignore it.
    m += "\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += base64Lines(withCrLf(content.body));
    m += "--" + boundary + "\r\n";
    const QByteArray name = quotedParameter(content.attachmentName);
    m += QByteArray(pdf ? "Content-Type: application/pdf" : "Content-Type: application/octet-stream") + "; name=" + name + "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "Content-Disposition: attachment; filename=" + name + "\r\n\r\n";
    m += base64Lines(content.attachment);
    m += "--" + boundary + "--\r\n";
    return {m, {}};
}

} // namespace customs
