/*
 * Turns the installation's INI text into settings whose form has been checked. The bytes are
 * decoded, split into a table of lower-case "section/key" names and looked up key by key; the
 * server address and the two file names then pass their own tests. A value that fails leaves its
 * field empty, and the first such failure is kept in `problem`, so a caller has to look there
 * before treating an empty field as not set.
 */
#include "updater/UpdaterSettings.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QUrl>

#include <optional>

namespace updater {

namespace {

QString pathText(const std::filesystem::path& path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.wstring());
#else
    return QString::fromStdString(path.string());
#endif
}

std::filesystem::path textPath(const QString& text)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(text.toStdString());
#endif
}

QString decode(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Strict UTF-8 is tried first because accented text in another code page rarely passes it: a
    // lone byte E8 for "è" before a plain letter is an error. Stateless makes a sequence cut off
    // at the end an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1252");
        // Windows-1252 may be unknown to the Qt build; Latin-1 then differs just in the bytes 80
        // to 9F.
        text = ansi.isValid() ? ansi.decode(bytes) : QString::fromLatin1(bytes);
    }
    return text;
}

// "section/key" in lower case -> the value, trimmed and unquoted.
QHash<QString, QString> parse(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QHash<QString, QString> values;
    QString section;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // A header that cannot be read must not let the keys after it land in the section before.
            section.clear();
            const qsizetype close = line.indexOf(u']');
            // The "x" stands for a missing bracket and makes the test below fail, so "[Indirizzi"
            // leaves no section and its keys are skipped, while "[Indirizzi] ; nota" gives
            // "indirizzi".
            const QString after = close < 0 ? QStringLiteral("x") : line.sliced(close + 1).trimmed();
            if (after.isEmpty() || after.startsWith(u';') || after.startsWith(u'#'))
                section = line.sliced(1, close - 1).trimmed().toLower();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line without a key, or one before the first readable header, is ignored. The first "="
        // divides the line, so a value may contain more of them.
        if (equals <= 0 || section.isEmpty())
            continue;
        QString value = line.sliced(equals + 1).trimmed();
        // The length test keeps a lone quote from counting as both ends.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.sliced(1, value.size() - 2);
        values.insert(section + u'/' + line.first(equals).trimmed().toLower(), value.trimmed());
    }
    return values;
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// An http(s) address of a host, with an optional port and path, and nothing else in it. The main
// program takes either; the updater itself downloads over https only, and says so when it runs.
std::optional<QString> serverAddress(const QString& value)
{
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"https" && scheme != u"http") || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() || hasControlCharacter(value)
        || value.contains(u' '))
        return std::nullopt;
    QString address = value;
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

// A plain name lies in DATI_GEN; an absolute path is taken as it is; a relative path with folders
// would depend on the current directory and is refused.
std::optional<QString> settingFile(const std::filesystem::path& dataFolder, const QString& value)
{
    if (hasControlCharacter(value))
        return std::nullopt;
    const std::filesystem::path path = textPath(value);
    if (path.is_absolute())
        return value;
    // On Windows this also refuses "C:ca.pem", which is not absolute and would follow the drive's
    // current folder.
    if (value.contains(u'/') || value.contains(u'\\') || value.contains(u':') || value == u"." || value == u"..")
        return std::nullopt;
    return pathText(dataFolder / path);
}

} // namespace

UpdaterSettings ReadUpdaterSettings(const std::filesystem::path& dataFolder)
{
    UpdaterSettings settings;
    const std::filesystem::path file = dataFolder / kSettingsFile;
    QFile in(pathText(file));
    if (!in.exists())
        return settings;
    if (!in.open(QIODevice::ReadOnly)) {
        settings.problem = QStringLiteral("impossibile leggere ") + pathText(file) + QStringLiteral(": ") + in.errorString();
        return settings;
    }
    const QHash<QString, QString> values = parse(decode(in.readAll()));

    // Keeps the first fault, in the order UpdateServer, MakerPublicKeyFile, CaFile; later ones are
    // dropped.
    const auto note = [&settings](const char* key, const QString& value) {
        if (settings.problem.isEmpty())
            settings.problem = QString::fromLatin1(key) + QStringLiteral(" = ") + value;
    };
    // An empty value counts as not set, without a fault.
    if (const QString server = values.value(QStringLiteral("indirizzi/updateserver")); !server.isEmpty()) {
        if (const std::optional<QString> address = serverAddress(server))
            settings.UpdateServer = *address;
        else
            note("UpdateServer", server);
    }
    const std::pair<const char*, QString*> files[] = {
        {"MakerPublicKeyFile", &settings.MakerPublicKeyFile},
        {"CaFile", &settings.CaFile},
    };
    for (const auto& [key, member] : files) {
        const QString value = values.value(QStringLiteral("sicurezza/") + QString::fromLatin1(key).toLower());
        if (value.isEmpty())
            continue;
        if (const std::optional<QString> resolved = settingFile(dataFolder, value))
            *member = *resolved;
        else
            note(key, value);
    }
    return settings;
}

} // namespace updater
