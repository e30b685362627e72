/*
 * Searches and changes the code tables by reading a whole table and, for a change, writing it
 * whole again. Searches take no lock and hand over their hit in the context's FoundTableRecord,
 * which a later search overwrites. Insertions take the new entry from EditTableRecord, and changes
 * hold the table's lock from before the read until after the write. Nothing here sorts an existing
 * table, so its order rests on where each entry was inserted.
 */
#include "store/Tables.h"

#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/LockFile.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <algorithm>

namespace store {

namespace {

constexpr std::size_t kCodeLength = decltype(ConfigRecord::ST1250)::value_type::capacity;

std::string trimmed(FixedString<kCodeLength> s)
{
    s.trim();
    return s.str();
}

// Codes sort blank-padded to their full length, byte by byte in the code page: a code before any
// longer code that begins with it, capitals before small letters.
std::string sortKey(const FixedString<kCodeLength>& code)
{
    std::string key = code.str();
    key.resize(kCodeLength, ' ');
    return key;
}

std::vector<ConfigRecord> readForRewrite(const ConfigFile& file)
{
    // The wholeness test comes before the read, because rewriting a table from an incomplete read
    // would drop what was not read.
    file.createIfMissing();
    file.requireWhole();
    return file.readAll();
}

} // namespace

bool IsDuplicateKey(Context& ctx, ConfigRecord record, const QString& tableName)
{
    const std::optional<ConfigRecord> structure = ConfigFile(TablePath(ctx.DataFolder, tableName, u"STR")).read(0);
    if (!structure) {
        ctx.prompt().showMessage(QStringLiteral("STRUTTURA DEL FILE MANCANTE"));
        return false;
    }
    // The number comes from a file, so it is capped before it bounds an index into ST1250.
    const int keyFields = std::min(structure->Number, 10);

    const ConfigFile table(TablePath(ctx.DataFolder, tableName, u"TAB"));
    table.createIfMissing();
    for (const ConfigRecord& entry : table.readAll()) {
        bool same = true;
        for (int i = 0; i < keyFields && same; ++i)
            same = trimmed(entry.ST1250[i]) == trimmed(record.ST1250[i]);
        if (same) {
            ctx.FoundTableRecord = entry;
            return true;
        }
    }
    // FoundTableRecord is set only on a match; after false it still holds an earlier result.
    return false;
}

bool FindTableRecord(Context& ctx, std::int32_t number, const std::filesystem::path& path)
{
    const ConfigFile table(path);
    table.createIfMissing();
    for (const ConfigRecord& entry : table.readAll()) {
        if (entry.Number == number) {
            ctx.FoundTableRecord = entry;
            TrimConfigRecord(ctx.FoundTableRecord);
            return true;
        }
    }
    return false;
}

bool FindExciseRate(Context& ctx, int mode, ConfigRecord record)
{
    InitConfigRecord(ctx.FoundTableRecord);
    double date = record.REALI1[0];
    RoundDecimals(date, 0);

    const ConfigFile table(TablePath(ctx.DataFolder, u"ACCISE", u"TAB"));
    table.createIfMissing();
    bool found = false;
    for (const ConfigRecord& entry : table.readAll()) {
        double from = entry.REALI1[0];
        RoundDecimals(from, 0);
        if (mode == 0) {
            if (from == date) {
                ctx.FoundTableRecord = entry;
                return true;
            }
        } else if (from <= date) {
            // There is no early exit: a later match replaces the former, so the file must be in
            // date order. With entries from days 100 and 200, day 150 gives the first and day 250
            // the second; if the second's rate is 0, the answer is false and the first is not used
            // instead.
            ctx.FoundTableRecord = entry;
            found = true;
        }
    }
    // A rate of 0 (or below a thousandth) is no rate in force.
    return mode != 0 && found && ctx.FoundTableRecord.REALI1[1] > 0.001;
}

void DeleteTableRecord(Context& ctx, std::int32_t number, const std::filesystem::path& path)
{
    FileLock lock(ctx.prompt(), path);
    const ConfigFile table(path);
    std::vector<ConfigRecord> entries = readForRewrite(table);
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const ConfigRecord& e) { return e.Number == number; });
    // An unknown number leaves the file unwritten.
    if (it != entries.end()) {
        entries.erase(it);
        table.writeAll(entries);
    }
    lock.release();
}

bool CodeSortsAfter(const ConfigRecord& entry, const ConfigRecord& added)
{
    // std::string compares its characters as unsigned, so accented letters, 128 and up, sort after
    // the plain ones.
    return sortKey(entry.ST1250[0]) > sortKey(added.ST1250[0]);
}

void ReplaceTableRecord(Context& ctx, const std::filesystem::path& path, std::optional<std::int32_t> replaced,
                        const std::function<bool(const ConfigRecord&, const ConfigRecord&)>& later,
                        const std::function<void(std::int32_t)>& beforeWrite)
{
    // A reference, so the padding and the number assigned below stay in EditTableRecord for the
    // caller.
    ConfigRecord& added = ctx.EditTableRecord;
    PadConfigRecord(added);
    FileLock lock(ctx.prompt(), path);
    const ConfigFile table(path);
    std::vector<ConfigRecord> entries = readForRewrite(table);
    if (replaced) {
        const auto old = std::find_if(entries.begin(), entries.end(),
                                      [&](const ConfigRecord& e) { return e.Number == *replaced; });
        if (old != entries.end())
            entries.erase(old);
    }
    // Counted after the replaced entry has gone: replacing 3 among 1, 2 and 3 finds 2 as the
    // highest, so 3 is given again.
    if (added.Number == 0) {
        std::int32_t highest = 0;
        for (const ConfigRecord& e : entries)
            highest = std::max(highest, e.Number);
        added.Number = NextRecordNumber(highest, path);
    }
    // Entries that sort equal stay ahead of the new one; if none sorts later, it goes last.
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const ConfigRecord& e) { return later(e, added); });
    entries.insert(at, added);
    if (beforeWrite)
        beforeWrite(added.Number);
    table.writeAll(entries);
    lock.release();
}

void InsertTableRecordSorted(Context& ctx, const std::filesystem::path& path)
{
    ReplaceTableRecord(ctx, path, std::nullopt);
}

} // namespace store
