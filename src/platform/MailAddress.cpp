/*
 * Checks mail addresses and host names by syntax alone, with no lookup, and splits the texts that
 * hold them. An address is cut at its last @: the left part must be a dot-atom, the right a domain
 * of labels. Host names use the same domain test with a lower minimum. The two splitting functions
 * do not validate the names they return, so callers must check those separately.
 */
#include "platform/MailAddress.h"

namespace platform {

namespace {

bool isAsciiAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isAtomChar(QChar c)
{
    static constexpr QStringView atomSymbols = u"!#$%&'*+/=?^_`{|}~-";
    return isAsciiAlnum(c) || atomSymbols.contains(c);
}

bool isLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
        return false;
    for (const QChar c : label)
        if (!isAsciiAlnum(c) && c != u'-')
            return false;
    return true;
}

bool isDomain(QStringView domain, qsizetype minimumLabels)
{
    if (domain.isEmpty() || domain.size() > 253)
        return false;
    qsizetype labels = 0;
    // Tokenizing keeps empty parts, so a leading, trailing or doubled dot yields an empty label
    // and is refused.
    for (const QStringView label : domain.tokenize(u'.')) {
        if (!isLabel(label))
            return false;
        ++labels;
    }
    return labels >= minimumLabels;
}

bool isDotAtom(QStringView text)
{
    if (text.isEmpty() || text.front() == u'.' || text.back() == u'.' || text.contains(u".."))
        return false;
    for (const QChar c : text)
        if (c != u'.' && !isAtomChar(c))
            return false;
    return true;
}

} // namespace

bool IsMailAddress(QStringView address)
{
    if (address.size() > 254)
        return false;
    const qsizetype at = address.lastIndexOf(u'@');
    // Covers both a missing @ (-1) and an empty local part (0).
    if (at <= 0)
        return false;
    const QStringView local = address.first(at);
    return local.size() <= 64 && isDotAtom(local) && isDomain(address.sliced(at + 1), 2);
}

bool IsHostName(QStringView host)
{
    // One label is enough here, as in "localhost"; dotted numbers pass as labels of digits.
    return isDomain(host, 1);
}

std::optional<HostAndPort> SplitHostPort(const QString& text, int defaultPort)
{
    const QString trimmed = text.trimmed();
    const qsizetype colon = trimmed.lastIndexOf(u':');
    if (colon < 0)
        return HostAndPort{trimmed, defaultPort};
    bool ok = false;
    // "mail:587" gives 587; "mail:" fails, since an empty text is no number.
    const int port = trimmed.mid(colon + 1).toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return HostAndPort{trimmed.left(colon), port};
}

QStringList SplitAddressList(QStringView list)
{
    QStringList addresses;
    for (const QStringView part : list.tokenize(u',')) {
        const QStringView address = part.trimmed();
        // Skips blanks between commas: "a, ,b," gives a and b.
        if (!address.isEmpty())
            addresses << address.toString();
    }
    return addresses;
}

} // namespace platform
