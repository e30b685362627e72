#pragma once

#include "prints/CsvCopy.h"
#include "prints/ReportDocument.h"
#include "store/Cp1252.h"
#include "store/FileIo.h"

#include <QString>
#include <QStringList>

#include <filesystem>

namespace reports_testing {

// The lines of a CSV copy as text (CR LF ends every line).
inline QStringList CsvLines(const std::filesystem::path& path)
{
    const QByteArray bytes = store::ReadFileBytes(path);
    QStringList lines = store::Cp1252ToUnicode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
                            .split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Every text of every page, in drawing order.
inline QStringList AllTexts(const prints::ReportDocument& d)
{
    QStringList out;
    for (const prints::ReportPage& p : d.pages)
        out << p.textList();
    return out;
}

} // namespace reports_testing
