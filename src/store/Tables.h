#pragma once

#include "store/Records.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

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

// Whether `entry`'s code sorts after `added`'s: codes blank-padded to their full length, byte by
// byte in the code page (a code before any longer code that begins with it, capitals first).
bool CodeSortsAfter(const ConfigRecord& entry, const ConfigRecord& added);

// A modification as one step: the entry numbered `replaced` (when given) leaves the table and
// `EditTableRecord` (padded; numbered highest remaining + 1 when its number is 0) goes before the
// first entry for which `later` holds, all in one atomic rewrite under the table's lock, so that a
// failure cannot lose the entry. `beforeWrite` runs under the lock with the final number, before
// the table is written (a recipe file that must exist before its entry does).
void ReplaceTableRecord(Context& ctx, const std::filesystem::path& path, std::optional<std::int32_t> replaced,
                        const std::function<bool(const ConfigRecord& entry, const ConfigRecord& added)>& later
                        = CodeSortsAfter,
                        const std::function<void(std::int32_t number)>& beforeWrite = {});

} // namespace store
