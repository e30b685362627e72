#pragma once

#include "store/Records.h"

#include <QString>

#include <cstdint>
#include <filesystem>

namespace store {

class Context;

// Code tables: DATI_GEN/<NAME>.TAB holds one entry per code (`ST1250`[0] the code or name, [1] the
// description), described by DATI_GEN/<NAME>.STR (`Number` = how many fields form the key).
// Every routine creates a missing table file empty; failures raise IoError.

// True when the table holds an entry with the same key fields as `record` (compared trimmed and
// case-sensitive); `FoundTableRecord` then holds it as stored. A missing or empty structure file
// shows "STRUTTURA DEL FILE MANCANTE" and answers false.
bool IsDuplicateKey(Context& ctx, ConfigRecord record, const QString& tableName);

// The entry numbered `number`, trimmed into `FoundTableRecord`.
bool FindTableRecord(Context& ctx, std::int32_t number, const std::filesystem::path& path);

// The excise rate of DATI_GEN/ACCISE.TAB for the date in `record`.`REALI1`[0] (rounded to the day):
// mode 0 the entry of exactly that day; mode 1 the rate in force, the last entry not dated after it,
// found only when its rate is above 0.001. `FoundTableRecord` holds the entry (cleared when none).
bool FindExciseRate(Context& ctx, int mode, ConfigRecord record);

// Removes the first entry numbered `number`, under the table's lock.
void DeleteTableRecord(Context& ctx, std::int32_t number, const std::filesystem::path& path);

// Inserts `EditTableRecord` (padded, numbered highest + 1 when its number is 0) before the first
// entry whose code sorts after its own, under the table's lock.
void InsertTableRecordSorted(Context& ctx, const std::filesystem::path& path);

} // namespace store
