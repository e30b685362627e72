#include "store/InstallationSettings.h"

#include "platform/Prompt.h"
#include "store/Cp1252.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <array>

namespace store {

namespace {

// Sets one member from a non-empty value; false when the value is not valid for it (the member is
// then left at its default).
using Setter = bool (*)(InstallationSettings&, const QString&);

struct Key {
    const char* section;
    const char* name;
    Setter set;
};

std::optional<bool> parseBool(const QString& value)
{
    // "sì" may come decomposed (i + combining grave) from some editors.
    const QString v = value.normalized(QString::NormalizationForm_C).toLower();
    if (v == u"1" || v == u"true" || v == u"si" || v == u"s\u00EC" || v == u"yes")
        return true;
    if (v == u"0" || v == u"false" || v == u"no")
        return false;
    return std::nullopt;
}

bool setBool(bool& member, const QString& value)
{
    const std::optional<bool> parsed = parseBool(value);
    if (!parsed)
        return false;
    member = *parsed;
    return true;
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A DNS name or a dotted IPv4 address: labels of letters, digits and "-" (not at either end),
// separated by single dots.
bool isHostName(QStringView host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (const QStringView label : host.split(u'.')) {
        if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
            return false;
        for (const QChar c : label) {
            if (!isAsciiLetterOrDigit(c) && c != u'-')
                return false;
        }
    }
    return true;
}

bool isPort(QStringView port)
{
    if (port.isEmpty() || port.size() > 5)
        return false;
    int number = 0;
    for (const QChar c : port) {
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number >= 1 && number <= 65535;
}

bool isHostAndPort(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return isHostName(text);
    return isHostName(text.first(colon)) && isPort(text.sliced(colon + 1));
}

bool setHost(QString& member, const QString& value)
{
    if (!isHostAndPort(value))
        return false;
    member = value;
    return true;
}

// The characters a URL path may hold as they are (RFC 3986 pchar and "/"); anything else must come
// percent-encoded, and "?" or "#" would start a query or fragment, which a base address has not.
bool isUrlPath(QStringView path)
{
    static const QString kAllowed = QStringLiteral("-._~!$&'()*+,;=:@/");
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (isAsciiLetterOrDigit(c) || kAllowed.contains(c))
            continue;
        if (c == u'%' && i + 2 < path.size() && isHexDigit(path[i + 1]) && isHexDigit(path[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

bool setUpdateServer(InstallationSettings& s, const QString& value)
{
    QString scheme;
    for (const char* candidate : {"http", "https"}) {
        if (value.startsWith(QLatin1String(candidate) + QStringLiteral("://"), Qt::CaseInsensitive))
            scheme = QLatin1String(candidate);
    }
    if (scheme.isEmpty())
        return false;
    const QStringView rest = QStringView(value).sliced(scheme.size() + 3);
    const qsizetype slash = rest.indexOf(u'/');
    const QStringView authority = slash < 0 ? rest : rest.first(slash);
    QStringView path = slash < 0 ? QStringView() : rest.sliced(slash);
    if (!isHostAndPort(authority) || !isUrlPath(path))
        return false;
    while (path.endsWith(u'/'))
        path.chop(1);
    s.UpdateServer = scheme + QStringLiteral("://") + authority.toString() + path.toString();
    return true;
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

bool isAbsolutePath(const QString& text)
{
    return PathFromText(text).is_absolute();
}

// A plain name (resolved by the user against its own folder) or an absolute path; a relative path
// with folders would depend on the current directory.
bool setFile(QString& member, const QString& value)
{
    if (hasControlCharacter(value) || !(IsPlainFileName(value) || isAbsolutePath(value)))
        return false;
    member = value;
    return true;
}

// The PKCS#11 module is loaded into the process: a bare name would be looked up on the library
// search path, so only an absolute path is taken.
bool setAbsoluteFile(QString& member, const QString& value)
{
    if (hasControlCharacter(value) || !isAbsolutePath(value))
        return false;
    member = value;
    return true;
}

// The maker's site is opened by the desktop's browser: only an http(s) address of a proper host,
// without credentials in it.
bool setWebSite(QString& member, const QString& value)
{
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || !isHostName(url.host())
        || !url.userInfo().isEmpty() || hasControlCharacter(value))
        return false;
    member = value;
    return true;
}

// A mail address becomes the start of a "mailto:" address: characters that would begin its
// query or split it are refused, so the subject and body that follow are the program's own.
bool setMailAddress(QString& member, const QString& value)
{
    static const QString kLocalAllowed = QStringLiteral(".!#$%'*+-/=^_`{|}~");
    const qsizetype at = value.indexOf(u'@');
    if (at <= 0 || value.indexOf(u'@', at + 1) >= 0 || !isHostName(QStringView(value).sliced(at + 1)))
        return false;
    for (const QChar c : QStringView(value).first(at)) {
        if (!isAsciiLetterOrDigit(c) && !kLocalAllowed.contains(c))
            return false;
    }
    member = value;
    return true;
}

bool setText(QString& member, const QString& value)
{
    if (hasControlCharacter(value))
        return false;
    member = value;
    return true;
}

bool setLines(QStringList& member, const QString& value)
{
    if (hasControlCharacter(value))
        return false;
    member.clear();
    for (const QString& line : value.split(u'|'))
        member.append(line.trimmed());
    return true;
}

const std::array<Key, 26> kKeys{{
    {"Installazione", "BrewhousePlc", [](InstallationSettings& s, const QString& v) { return setBool(s.BrewhousePlc, v); }},
    {"Installazione", "PackagingPlc", [](InstallationSettings& s, const QString& v) { return setBool(s.PackagingPlc, v); }},
    {"Installazione", "PackagingLine",
     [](InstallationSettings& s, const QString& v) {
         if (v != u"0" && v != u"1")
             return false;
         s.PackagingLine = v == u"1" ? 1 : 0;
         return true;
     }},
    {"Installazione", "LabellerPlc", [](InstallationSettings& s, const QString& v) { return setBool(s.LabellerPlc, v); }},
    {"Installazione", "FermenterTemperatures",
     [](InstallationSettings& s, const QString& v) { return setBool(s.FermenterTemperatures, v); }},
    {"Installazione", "MachineDataByFtp",
     [](InstallationSettings& s, const QString& v) { return setBool(s.MachineDataByFtp, v); }},
    {"Installazione", "SalesImportSource",
     [](InstallationSettings& s, const QString& v) {
         if (v.compare(u"ZEBLORA", Qt::CaseInsensitive) == 0)
             s.SalesImportSource = SalesImportKind::ManagementProgram;
         else if (v.compare(u"FATTURAZIONE", Qt::CaseInsensitive) == 0)
             s.SalesImportSource = SalesImportKind::InvoicingProgram;
         else
             return false;
         return true;
     }},
    {"Installazione", "LetterTemperatureLines",
     [](InstallationSettings& s, const QString& v) { return setBool(s.LetterTemperatureLines, v); }},
    {"Installazione", "LabellerCodeColumn",
     [](InstallationSettings& s, const QString& v) { return setBool(s.LabellerCodeColumn, v); }},
    {"Installazione", "FlowRecordPrefix",
     [](InstallationSettings& s, const QString& v) {
         const QString upper = v.toUpper();
         if (upper != u"ALCOMB" && upper != u"ALCODA")
             return false;
         s.FlowRecordPrefix = upper;
         return true;
     }},
    {"Installazione", "CarryOverCutoff",
     [](InstallationSettings& s, const QString& v) {
         const std::optional<double> day = ParseItalianDate(v);
         if (!day)
             return false;
         s.CarryOverCutoff = day;
         return true;
     }},
    {"Indirizzi", "UpdateServer", setUpdateServer},
    {"Indirizzi", "CustomsTelematicHost",
     [](InstallationSettings& s, const QString& v) { return setHost(s.CustomsTelematicHost, v); }},
    {"Indirizzi", "CustomsServiceProductionHost",
     [](InstallationSettings& s, const QString& v) { return setHost(s.CustomsServiceProductionHost, v); }},
    {"Indirizzi", "CustomsServiceTestHost",
     [](InstallationSettings& s, const QString& v) { return setHost(s.CustomsServiceTestHost, v); }},
    {"Programmi", "BrewhouseProgram",
     [](InstallationSettings& s, const QString& v) { return setFile(s.BrewhouseProgram, v); }},
    {"Programmi", "CanningProgram", [](InstallationSettings& s, const QString& v) { return setFile(s.CanningProgram, v); }},
    {"Programmi", "BottlingProgram",
     [](InstallationSettings& s, const QString& v) { return setFile(s.BottlingProgram, v); }},
    {"Programmi", "Pkcs11Module",
     [](InstallationSettings& s, const QString& v) { return setAbsoluteFile(s.Pkcs11Module, v); }},
    {"Sicurezza", "MakerPublicKeyFile",
     [](InstallationSettings& s, const QString& v) { return setFile(s.MakerPublicKeyFile, v); }},
    {"Sicurezza", "CaFile", [](InstallationSettings& s, const QString& v) { return setFile(s.CaFile, v); }},
    {"Produttore", "MakerWebSite", [](InstallationSettings& s, const QString& v) { return setWebSite(s.MakerWebSite, v); }},
    {"Produttore", "MakerSupportMail",
     [](InstallationSettings& s, const QString& v) { return setMailAddress(s.MakerSupportMail, v); }},
    {"Produttore", "MakerLogoText", [](InstallationSettings& s, const QString& v) { return setText(s.MakerLogoText, v); }},
    {"Produttore", "MakerContactLines",
     [](InstallationSettings& s, const QString& v) { return setLines(s.MakerContactLines, v); }},
    {"Produttore", "MakerMailBody", [](InstallationSettings& s, const QString& v) { return setText(s.MakerMailBody, v); }},
}};

QString lookupKey(const QString& section, const QString& key)
{
    return section.toLower() + u'/' + key.toLower();
}

// The file is meant to be UTF-8, but Notepad on an older Windows saves in the ANSI code page: a
// file that is not valid UTF-8 is read as code page 1252 rather than with its accents mangled.
QString decodeIniText(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = Cp1252ToUnicode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return text;
}

// Every "key = value" of the file under "section/key" in lower case, the value trimmed but still
// quoted as written. A later duplicate replaces an earlier one.
QHash<QString, QString> parseIni(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    QHash<QString, QString> values;
    QString section;
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // A header that cannot be read must not let the keys after it land in the previous section.
            section.clear();
            const qsizetype close = line.indexOf(u']');
            if (close < 0)
                continue;
            const QString after = line.sliced(close + 1).trimmed();
            if (after.isEmpty() || after.startsWith(u';') || after.startsWith(u'#'))
                section = line.sliced(1, close - 1).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || section.isEmpty())
            continue;
        const QString key = line.first(equals).trimmed();
        if (!key.isEmpty())
            values.insert(lookupKey(section, key), line.sliced(equals + 1).trimmed());
    }
    return values;
}

QString unquoted(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.sliced(1, value.size() - 2);
    return value;
}

} // namespace

InstallationSettings ReadInstallationSettings(const std::filesystem::path& dataFolder, platform::Prompt& prompt)
{
    const std::filesystem::path file = dataFolder / kInstallationSettingsFile;
    const QHash<QString, QString> values = parseIni(decodeIniText(ReadFileBytes(file)));

    InstallationSettings settings;
    for (const Key& key : kKeys) {
        const auto found = values.constFind(lookupKey(QString::fromLatin1(key.section), QString::fromLatin1(key.name)));
        if (found == values.constEnd())
            continue;
        const QString value = unquoted(*found);
        // An empty value (quoted blanks included) means the key is not set.
        if (value.trimmed().isEmpty())
            continue;
        if (!key.set(settings, value)) {
            prompt.showMessage(QStringLiteral("ATTENZIONE: IMPOSTAZIONE NON VALIDA NEL FILE ")
                               + QDir::toNativeSeparators(PathText(file)) + QStringLiteral("\r\r")
                               + QString::fromLatin1(key.name) + QStringLiteral(" = ") + *found
                               + QStringLiteral("\r\rVIENE USATO IL VALORE PREDEFINITO"));
        }
    }
    return settings;
}

QString InstallationFile(const std::filesystem::path& dataFolder, const QString& name)
{
    if (name.isEmpty() || isAbsolutePath(name))
        return name;
    return PathText(dataFolder / PathFromText(name));
}

} // namespace store
