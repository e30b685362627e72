#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace platform {

// A plain mail address as the program accepts it: local part "@" domain, ASCII only, the local
// part a dot-atom of at most 64 characters, the domain at least two labels of letters, digits
// and inner hyphens, at most 254 characters in all. No blanks, quotes, angle brackets, commas or
// control characters, so an address can go into an SMTP command or a header as it is.
bool IsMailAddress(QStringView address);

// A host name or an IPv4 address in dotted form: labels of letters, digits and inner hyphens.
bool IsHostName(QStringView host);

// "host" or "host:port" of a server field, trimmed: the host and the port written with it, else
// `defaultPort`. Nothing when what follows the last ":" is not a port number (1 to 65535).
struct HostAndPort {
    QString host;
    int port = 0;
};
std::optional<HostAndPort> SplitHostPort(const QString& text, int defaultPort);

// A list of addresses separated by ",", each trimmed of blanks; empty entries are skipped.
QStringList SplitAddressList(QStringView list);

} // namespace platform
