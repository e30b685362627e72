#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kit {

// One row of a list of records: its columns' texts and the number it stands for.
struct FeedRow {
    QStringList columns;
    std::int32_t number = 0;
    friend bool operator==(const FeedRow&, const FeedRow&) = default;
};

// The list feed TABELLA.TXT in the work folder, through which the pick list and the choosers fill
// their lists: per row, the first column on a line of its own, then "@" and the row's number, then
// one line per further column beginning with a tab. Code page 1252, CR LF.
//
// The reader goes by position (a row's first line is taken whole, whatever it begins with), so a
// code beginning with "@" comes back as it was; a tab or line break inside a text would split its
// line, so those become blanks.
void WriteListFeed(const std::filesystem::path& file, const std::vector<FeedRow>& rows);
std::vector<FeedRow> ReadListFeed(const std::filesystem::path& file);

// The rows as a list shows them: written to the feed TABELLA.TXT of the work folder and read back.
std::vector<FeedRow> ThroughListFeed(const std::filesystem::path& tempFolder, const std::vector<FeedRow>& rows);

} // namespace kit
