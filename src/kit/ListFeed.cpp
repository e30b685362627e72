/*
 * Turns list rows into a text feed and back, joining the two halves through a file in the given
 * folder. Writing builds the whole text first and hands it over in one call; reading walks the
 * lines with a single index and decides by position and first character what each one is. Both
 * halves must keep the same line order and marks, or rows come back split or merged.
 */
#include "kit/ListFeed.h"

#include "store/Cp1252.h"
#include "store/FileIo.h"

namespace kit {

namespace {

QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

} // namespace

void WriteListFeed(const std::filesystem::path& file, const std::vector<FeedRow>& rows)
{
    QString text;
    for (const FeedRow& row : rows) {
        // A row without columns still writes an empty first line, so its "@" line is not taken for
        // a first column; it comes back with one empty text.
        text += (row.columns.isEmpty() ? QString() : oneLine(row.columns.front())) + QStringLiteral("\r\n");
        text += u'@' + QString::number(row.number) + QStringLiteral("\r\n");
        for (qsizetype i = 1; i < row.columns.size(); ++i)
            text += u'\t' + oneLine(row.columns[i]) + QStringLiteral("\r\n");
    }
    const std::string bytes = store::UnicodeToCp1252(text);
    store::WriteFileAtomically(file, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::vector<FeedRow> ReadListFeed(const std::filesystem::path& file)
{
    const QByteArray bytes = store::ReadFileBytes(file);
    QStringList lines = store::Cp1252ToUnicode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
                            .split(QStringLiteral("\r\n"));
    // The last CR LF leaves one empty piece after the split, which would become an extra row. An
    // empty file gives just that piece, hence no rows.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();

    std::vector<FeedRow> rows;
    qsizetype i = 0;
    while (i < lines.size()) {
        FeedRow row;
        row.columns << lines[i++];
        if (i < lines.size() && lines[i].startsWith(u'@'))
            row.number = lines[i++].mid(1).toInt();
        while (i < lines.size() && lines[i].startsWith(u'\t'))
            row.columns << lines[i++].mid(1);
        rows.push_back(row);
    }
    return rows;
}

std::vector<FeedRow> ThroughListFeed(const std::filesystem::path& tempFolder, const std::vector<FeedRow>& rows)
{
    const std::filesystem::path file = tempFolder / "TABELLA.TXT";
    WriteListFeed(file, rows);
    return ReadListFeed(file);
}

} // namespace kit
