#pragma once

#include "store/Records.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace store {
class Context;
}

namespace tables {

// What the code-table editors do to the tables, without any widget: looking an entry up by its
// code, saving and deleting entries, the excise rates kept in date order, the structure files and
// the import of a table from a CSV file.

inline const QString kMissingTableStructureMessage = QStringLiteral("STRUTTURA DELLA TABELLA MANCANTE");
inline const QString kCodeInUseMessage = QStringLiteral("CODICE GIA` UTILIZZATO");
inline const QString kBadDateMessage = QStringLiteral("DATA ERRATA");
inline const QString kBadAmountMessage = QStringLiteral("IMPORTO ERRATO");
inline const QString kRateDatePresentMessage = QStringLiteral("IMPORTO ACCISA GIA` PRESENTE");

// Nothing is "in hand" while an editor holds no stored entry.
inline constexpr std::int32_t kNoEntry = -1;

// The generic two-field editor over the table named in `TableName`, with `PickMode` := pick. It is
// created for this use only and freed afterwards; in pick mode the entry saved last is left in
// `EditTableRecord`.
void OpenCodeTableEditor(store::Context& ctx, bool pick);

// ---- Structure files --------------------------------------------------------------------------

// The record of DATI_GEN/<tableName>.STR, trimmed; nothing when the file is missing or empty.
// Throws IoError when the name is not a table name or the file cannot be read.
std::optional<store::ConfigRecord> ReadTableStructure(const std::filesystem::path& dataFolder, const QString& tableName);

// What the structure editor shows and writes: the table name, its window title, the pick list's
// column titles (";"-separated), the number of key fields and, per field, its width and label.
struct TableStructure {
    QString name;
    QString title;
    QString columns;
    std::int32_t keyFields = 0;
    std::array<std::int32_t, 10> widths{};
    std::array<QString, 10> labels;
};

// DATI_GEN/<name>.STR written afresh with one record. Throws IoError on a bad name (before any
// path is built) or a failed write; the old file is then untouched.
void WriteTableStructure(const std::filesystem::path& dataFolder, const TableStructure& structure);

// The structure as the editor shows it; nothing when the file is missing or empty.
std::optional<TableStructure> LoadTableStructure(const std::filesystem::path& dataFolder, const QString& tableName);

// ---- Code tables ------------------------------------------------------------------------------

// The entry whose key fields (as many as the structure file says) equal those of `key`, trimmed.
// A missing structure file shows its message and finds nothing.
std::optional<store::ConfigRecord> FindEntryByKey(store::Context& ctx, const QString& tableName, const store::ConfigRecord& key);

// Whether an entry other than the one numbered `held` has the key of `key`.
bool KeyUsedByAnother(store::Context& ctx, const QString& tableName, const store::ConfigRecord& key, std::int32_t held);

// Saves `EditTableRecord` as a new entry in code order: the entry numbered `replaced` (none when
// kNoEntry) is removed and the new one takes the highest remaining number + 1, exactly as a delete
// followed by a sorted insert, but in one rewrite under the table's lock, so that no failure can
// leave the table without the entry. `EditTableRecord` is left padded and numbered as stored.
void SaveCodeEntry(store::Context& ctx, const std::filesystem::path& table, std::int32_t replaced);

// ---- Excise rates -----------------------------------------------------------------------------

// Only a rate above a thousandth counts as a rate in force when the excise is computed, so none
// other may be saved.
bool IsUsableExciseRate(double rate);

// The rate as the rate field rebuilds it while it is typed: the integer digits grouped by "." in
// threes from the right, the "," and the decimals as typed, a "-" in front when one was typed.
QString GroupRateText(const QString& typed);
// Where the cursor goes in the rebuilt text: after as many digits, "," and "-" as stood before it.
int GroupedCursorPosition(const QString& typed, int cursor, const QString& grouped);

enum class RateFault { None, BadDate, BadAmount, DatePresent };

// The checks of a rate about to be saved, in order: the date, the amount, and, when the entry in
// hand (`held`, first dated `heldDate`) was moved to another day, that no other entry has it.
RateFault CheckExciseRate(store::Context& ctx, const QString& dateText, const QString& rateText, std::int32_t held,
                          double heldDate);
QString RateFaultMessage(RateFault fault);

// Saves `EditTableRecord` (`REALI1`[0] the date, [1] the rate) into DATI_GEN/ACCISE.TAB in date
// order: after every entry not dated later, before the first that is. The entry numbered `replaced`
// is removed in the same rewrite, under the table's lock. `EditTableRecord` is left as stored.
void SaveExciseRate(store::Context& ctx, std::int32_t replaced);

// ---- Import of a table from CSV ---------------------------------------------------------------

// The entries of a table read from its CSV text (code page 1252, lines ending in CR LF, LF or CR),
// as inserting them one by one in code order into an empty table would leave them: numbered 1, 2,
// ... in the order of the lines, ordered by code. A line whose first character is a blank, a
// control character or "!" is skipped; each other line gives its first ten ";"-separated fields,
// the third and fourth becoming "N" when blank and "S" when "X".
std::vector<store::ConfigRecord> ParseTableCsv(const QByteArray& csv, const QString& tableName);

// Replaces DATI_GEN/<tableName>.TAB with the entries of DATI_GEN/<tableName>.CSV, in one rewrite
// under the table's lock. The name is checked first and the whole CSV read before the table is
// touched: a bad name, a missing or unreadable CSV throws IoError and leaves the table as it was.
void ImportTableCsv(store::Context& ctx, const QString& tableName);

} // namespace tables
