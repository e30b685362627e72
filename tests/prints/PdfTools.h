#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace testing_support {

// Runs one of poppler's tools and returns what it printed; a marker text when it failed.
inline QString RunPdfTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString PdfPath(const std::filesystem::path& file)
{
    return QString::fromStdString(file.string());
}

// The text of one page (from 1), in reading order.
inline QString PdfPageText(const std::filesystem::path& file, int page)
{
    return RunPdfTool(QStringLiteral("pdftotext"),
                      {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                       QStringLiteral("-layout"), PdfPath(file), QStringLiteral("-")});
}

inline QString PdfInfo(const std::filesystem::path& file)
{
    return RunPdfTool(QStringLiteral("pdfinfo"), {PdfPath(file)});
}

// "Page size: 841.89 x 595.276 pts (A4)" as width and height in points; 0 x 0 when missing.
inline QSizeF PdfPageSize(const QString& info)
{
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    return size.hasMatch() ? QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()) : QSizeF();
}

} // namespace testing_support
