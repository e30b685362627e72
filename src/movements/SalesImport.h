#pragma once

#include "store/Records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace store {
class Context;
} // namespace store

namespace movements {

// Sales, returns and packagings brought in from the brewery's other programs. Each import turns
// the rows of a period into movements of the work file MOVIMENTI.DAT and then hands them one by
// one to the packaging screen, which alone writes the registers.

// A period of movement dates, both ends included with the usual 0.1 day of tolerance.
struct ImportPeriod {
    double from = 0;
    double to = 0;
    bool contains(double day) const { return day >= from - 0.1 && day <= to + 0.1; }
};

// ---- The invoicing program's ";"-separated export ----

// The row of one line of the export, not yet padded; nothing when the line is not a movement
// (its second field is not a date: headers and blank lines), yields no containers, falls outside
// the period or names no lot.
std::optional<store::MovementRecord> InvoicingRow(QStringView line, const ImportPeriod& period);

// The text of the export: code page 1252, or UTF-8 when it starts with a UTF-8 byte-order mark.
QString InvoicingText(QByteArrayView bytes);

// Every kept row of the export, in the order of its lines (CR LF or LF).
std::vector<store::MovementRecord> InvoicingRows(QByteArrayView bytes, const ImportPeriod& period);

// ---- The management program's document files ----

inline constexpr std::size_t kDocumentHeaderSize = 416; // a record of REGISTRO.DAT
inline constexpr std::size_t kDocumentLineSize = 976;   // a record of <id>.DTT
inline constexpr std::int32_t kProductLine = 5;

struct DocumentHeader {
    std::int32_t id = 0;
    double date = 0;          // day number
    std::int32_t number = 0;  // 0 for a till receipt
};

struct DocumentLine {
    std::int32_t kind = 0;
    double quantity = 0;      // containers
    double unitVolume = 0;    // litres
    double carried = 0;
    QString description;
    QString lot;
};

// The headers of a REGISTRO.DAT. The files come from another program and are read defensively:
// a partial last record is ignored, and so is a header whose date is not a day number of the
// years 1 to 9999.
std::vector<DocumentHeader> ReadDocumentHeaders(QByteArrayView bytes);

// The lines of a <id>.DTT, with the same care: a partial last record is ignored, a length byte
// above its string's capacity is taken as the capacity, and a line whose reals are not finite or
// out of range (a quantity that does not fit a count of containers, a volume beyond any
// container) is left out.
std::vector<DocumentLine> ReadDocumentLines(QByteArrayView bytes);

// The quantity of containers as a count: rounded to the nearest whole number, halves to the even
// one. The quantity must be one that ReadDocumentLines keeps.
std::int32_t ContainerCount(double quantity);

// The container type a product description names: 0 bottles, 1 cans, 2 kegs, the last word found
// deciding; 0 when none is named.
std::int32_t ManagementContainerType(const QString& description);

// The document kinds, in the order they are read, each a folder of the year folder.
const std::vector<QString>& ManagementDocumentKinds();

// The rows of the sales documents of the period kept under `folder`: the year folder of the
// period's first day only, every product line of every document dated in the period, not yet
// padded. Missing folders and files are skipped; a file that exists but cannot be read throws
// IoError.
std::vector<store::MovementRecord> ManagementRows(const std::filesystem::path& folder, const ImportPeriod& period);

// ---- The import loop ----

// MOVIMENTI.DAT of the work folder rewritten with `rows`, each padded.
void WriteImportRows(const store::Context& ctx, std::vector<store::MovementRecord> rows);

// The packaging screen's operation for a movement type letter: 1 packaging "C", 2 sale "S",
// 3 return "R", 4 transfer "E".
int ImportActionMode(const store::MovementRecord& row);

inline const QString kInterruptImport = QStringLiteral("VUOI INTERROMPERE L'IMPORTAZIONE ? ");

// Each row of MOVIMENTI.DAT in turn is handed to the packaging screen as an imported row; when the
// screen closes without saving it, the user may stop the import. `plato`, when given, is the
// degrees proposed for every row. Throws IoError when MOVIMENTI.DAT cannot be read.
void RunImportLoop(store::Context& ctx, std::optional<double> plato = std::nullopt);

} // namespace movements
