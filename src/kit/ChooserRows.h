#pragma once

#include "kit/ListFeed.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

namespace store {
class Context;
}

namespace kit {

// What the movement chooser lists in one mode (`ModeLetter`) for one year: the window caption
// (none for a mode that keeps the caption it has), the column titles, each column's minimum width
// in letters, and the rows, newest first, each standing for its record's `Number`.
struct ChooserList {
    std::optional<QString> caption;
    QStringList titles;
    std::vector<int> minWidths;
    std::vector<FeedRow> rows;
};

// A mode the chooser does not know lists nothing. A source that cannot be read lists nothing.
// Mode "E" first rebuilds DACHIUDERE.DAT in the work folder (RebuildOpenTransfers).
ChooserList BuildChooserList(store::Context& ctx, const QString& mode, const QString& year);

// DACHIUDERE.DAT: the e-AD transfers of a packaged-product register still awaiting their receipt
// note. Transfers under one e-AD (same reference number) show as one record with their excise and
// guarantees summed; a receipt note closes it (type "X"). The receipt notes of the following
// year's register (`followingRegister`, may be missing) close them too: an e-AD of December is
// often received in January.
void RebuildOpenTransfers(const std::filesystem::path& packagedRegister, const std::filesystem::path& followingRegister,
                          const std::filesystem::path& openTransfers);

} // namespace kit
