#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>

namespace customs {

// The body templates of the certified mail are rich-text files, as the word processors and
// the earlier release wrote them. The mail body is plain text, so only the text is read: groups,
// control words, hex escapes (code page 1252) and \u escapes are understood; fonts, colours,
// pictures and other destinations are skipped. \par and \line become line breaks, \tab a tab.
QString RtfToPlainText(const QByteArray& rtf);

// A plain text as a small rich-text document that word processors open: code page 1252, each
// line a paragraph, characters beyond code page 1252 as \u escapes.
QByteArray PlainTextToRtf(const QString& text);

// The template's text; nothing when the file is missing. Throws IoError on a failing read.
std::optional<QString> ReadBodyTemplate(const std::filesystem::path& file);
// Replaces the template atomically. Throws IoError.
void WriteBodyTemplate(const std::filesystem::path& file, const QString& text);

} // namespace customs
