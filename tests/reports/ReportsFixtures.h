#pragma once

#include "prints/CsvCopy.h"
#include "prints/FakeMeasurer.h"
#include "prints/ReportDocument.h"
#include "store/Cp1252.h"
#include "store/FileIo.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <functional>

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

// A report drawn with the exact metrics of the fake measurer.
inline prints::ReportDocument Generate(const std::function<void(prints::ReportCanvas&)>& body,
                                       prints::Orientation orientation = prints::Orientation::Landscape)
{
    static testing_support::FakeMeasurer measurer;
    prints::ReportJob job;
    job.format.orientation = orientation;
    return prints::GenerateDocument(job, measurer, body);
}

// The texts printed on the line of the first text `text` of the page, in drawing order.
inline QStringList LineOf(const prints::ReportPage& page, const QString& text)
{
    QStringList line;
    const prints::DrawOp* anchor = page.findText(text);
    if (!anchor)
        return line;
    for (const prints::DrawOp* op : page.texts())
        if (op->y == anchor->y)
            line << op->text;
    return line;
}

// A screen shown and made the active window, as the user sees it.
inline void ShowActive(QWidget& screen)
{
    screen.show();
    QApplication::setActiveWindow(&screen);
    QApplication::processEvents();
}

} // namespace reports_testing
