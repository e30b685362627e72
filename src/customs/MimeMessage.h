#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace customs {

// A mail with a plain-text body and one attached file, written as RFC 5322 / MIME text with
// CR LF lines: multipart/mixed, the body as UTF-8 text and the file as application/octet-stream
// (application/pdf for ".pdf"), both base64 in lines of 76 characters. Subject and file name
// go out as RFC 2047 encoded words when they are not plain ASCII.
struct MailContent {
    QString from;
    QStringList to;
    QString subject;
    QString body;             // line breaks as typed; written as CR LF
    QString attachmentName;   // the file's name as the receiver sees it
    QByteArray attachment;
    QDateTime date;           // the Date header
    QString messageIdToken;   // the unique left part of the Message-ID (letters and digits)
};

struct BuiltMessage {
    QByteArray text;
    QString error; // why it was not built ("" when built)
};

// Refuses (with the reason) a subject or file name holding control characters and any address
// that is not a plain address, so that no value can add lines to the header.
BuiltMessage BuildMimeMessage(const MailContent& content);

// A header value as RFC 2047 encoded words (UTF-8, base64) when it holds anything but printable
// ASCII, else as it is; `used` is the length of the header's name and ": " on the first line.
// Long values are folded into several words on continuation lines.
QByteArray EncodeHeaderWords(const QString& value, int used);

} // namespace customs
