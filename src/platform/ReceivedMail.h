#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

namespace platform {

// A mail as received (RFC 5322 text), read for what the program takes from it.
struct ReceivedAttachment {
    QString fileName; // as the mail names it: never a path to write to
    QByteArray data;  // decoded from its transfer encoding
};

struct ReceivedMail {
    QDateTime date; // invalid when the Date header is missing or cannot be read
    std::vector<ReceivedAttachment> attachments; // every part that carries a file name, in order
};

ReceivedMail ParseReceivedMail(const QByteArray& message);

} // namespace platform
