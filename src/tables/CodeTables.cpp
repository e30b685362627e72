/*
 * Does the work behind the code table screens: structure files, key checks, saving entries, excise
 * rates and CSV import. Searches and saves go through the store's table routines and exchange data
 * through the context: a save expects the new entry in EditTableRecord, and a search leaves its
 * hit in FoundTableRecord. Saving repeats none of the checks, so callers run them first. Import
 * instead builds a full list of entries from the CSV and puts it in place of the table.
 */
#include "tables/CodeTables.h"

#include "kit/Screens.h"
#include "store/Context.h"
#include "store/Cp1252.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/LockFile.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"
#include "store/Tables.h"

#include <QFile>

#include <algorithm>
#include <string>
#include <string_view>

namespace tables {

namespace {

constexpr int kRateDecimals = 5;
// Below this a rate is no rate: the excise computation ignores it.
constexpr double kSmallestRate = 0.001;

// An entry in hand is replaced; none is a new entry.
std::optional<std::int32_t> replacing(std::int32_t number)
{
    return number == kNoEntry ? std::nullopt : std::optional<std::int32_t>(number);
}

bool isBlank(char c)
{
    // Without the cast, accented letters would be negative where char is signed and would count as
    // blank.
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view trimmedView(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The lines of a text file, whatever its line ends; a last line without one counts.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF is one line end; without this step it would yield an extra empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Only lines that begin with a printable character other than "!" hold entries: blank lines,
// lines led by a blank or a control character, and "!" comments are skipped.
bool holdsEntry(std::string_view line)
{
    // 34 is the character after "!"; the cast lets accented letters, 128 and up, pass as well.
    return !line.empty() && static_cast<unsigned char>(line.front()) >= 34;
}

// The third and fourth fields are yes/no marks: "X" ticks them.
std::string yesNoMark(std::string_view field)
{
    const std::string_view mark = trimmedView(field);
    if (mark.empty())
        return "N";
    if (mark == "X")
        return "S";
    // Other text, a small x included, goes through as written, with its blanks.
    return std::string(field);
}

QByteArray readCsv(const std::filesystem::path& path)
{
    QFile file(store::PathText(path));
    if (!file.exists())
        throw store::IoError(QStringLiteral("Errore di lettura del file %1: il file non esiste").arg(store::PathText(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw store::IoError(QStringLiteral("Errore di lettura del file %1: %2").arg(store::PathText(path), file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll reports a failure midway only through error(); unnoticed, a partial CSV would
    // replace the whole table.
    if (file.error() != QFileDevice::NoError)
        throw store::IoError(QStringLiteral("Errore di lettura del file %1: %2").arg(store::PathText(path), file.errorString()));
    return bytes;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The characters of a typed rate that the rebuild keeps.
bool isRateCharacter(QChar c)
{
    return isDigit(c) || c == u',' || c == u'-';
}

// Rounds as FindExciseRate does, so both agree on what counts as the same day.
double wholeDay(double date)
{
    store::RoundDecimals(date, 0);
    return date;
}

} // namespace

void OpenCodeTableEditor(store::Context& ctx, bool pick)
{
    ctx.PickMode = pick;
    ctx.screens().show(QStringLiteral("TFCODICI"));
}

// ---- Structure files ------------------------------------------------------------------------------

std::optional<store::ConfigRecord> ReadTableStructure(const std::filesystem::path& dataFolder, const QString& tableName)
{
    std::optional<store::ConfigRecord> structure = store::ConfigFile(store::TablePath(dataFolder, tableName, u"STR")).read(0);
    if (structure)
        store::TrimConfigRecord(*structure);
    return structure;
}

void WriteTableStructure(const std::filesystem::path& dataFolder, const TableStructure& structure)
{
    const std::filesystem::path path = store::TablePath(dataFolder, structure.name, u"STR");
    store::ConfigRecord r;
    store::InitConfigRecord(r);
    r.Number = structure.keyFields;
    // Slot i holds the label and the width of field i, the layout LoadTableStructure reads back.
    // Whatever else an existing file held is replaced.
    for (std::size_t i = 0; i < r.ST1250.size(); ++i) {
        r.ST1250[i].setQString(structure.labels[i]);
        r.INTERI[i] = structure.widths[i];
    }
    r.ST2250[0].setQString(structure.name.trimmed());
    r.ST2250[1].setQString(structure.title);
    r.ST2250[2].setQString(structure.columns);
    store::PadConfigRecord(r);
    store::ConfigFile(path).writeAll({r});
}

std::optional<TableStructure> LoadTableStructure(const std::filesystem::path& dataFolder, const QString& tableName)
{
    const std::optional<store::ConfigRecord> r = ReadTableStructure(dataFolder, tableName);
    if (!r)
        return std::nullopt;
    TableStructure s;
    s.name = tableName.trimmed();
    s.title = r->ST2250[1].toQString();
    s.columns = r->ST2250[2].toQString();
    s.keyFields = r->Number;
    for (std::size_t i = 0; i < r->ST1250.size(); ++i) {
        s.widths[i] = r->INTERI[i];
        s.labels[i] = r->ST1250[i].toQString();
    }
    return s;
}

// ---- Code tables ----------------------------------------------------------------------------------

std::optional<store::ConfigRecord> FindEntryByKey(store::Context& ctx, const QString& tableName, const store::ConfigRecord& key)
{
    if (!store::IsDuplicateKey(ctx, key, tableName))
        return std::nullopt;
    // The context keeps the hit as stored, with its padding; only this copy is trimmed.
    store::ConfigRecord found = ctx.FoundTableRecord;
    store::TrimConfigRecord(found);
    return found;
}

bool KeyUsedByAnother(store::Context& ctx, const QString& tableName, const store::ConfigRecord& key, std::int32_t held)
{
    const std::optional<store::ConfigRecord> found = FindEntryByKey(ctx, tableName, key);
    // Finding the entry being edited is no conflict: with 4 held, a hit numbered 4 gives false and
    // 9 gives true.
    return found && found->Number != held;
}

void SaveCodeEntry(store::Context& ctx, const std::filesystem::path& table, std::int32_t replaced)
{
    store::ConfigRecord& added = ctx.EditTableRecord;
    added.Number = 0; // a saved entry, new or modified, always takes a new number
    store::PadConfigRecord(added);
    store::ReplaceTableRecord(ctx, table, replacing(replaced));
}

// ---- Excise rates ---------------------------------------------------------------------------------

bool IsUsableExciseRate(double rate)
{
    // The comparison is strict, so 0.001 itself is refused; FindExciseRate applies the same limit
    // when it looks for the rate in force.
    return rate > kSmallestRate;
}

// Rebuilds the text from its digits, with a dot before each group of three counted from the right:
// 1234567,5 has seven digits before the comma, so dots fall at i = 1 and i = 4, where 6 and 3
// digits remain, giving 1.234.567,5. Typed dots are dropped and set afresh, so running it on its
// own result changes nothing.
QString GroupRateText(const QString& typed)
{
    const qsizetype comma = typed.indexOf(u',');
    const QString head = comma < 0 ? typed : typed.left(comma);
    QString digits;
    for (const QChar c : head)
        if (isDigit(c))
            digits += c;

    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u'.';
        grouped += digits[i];
    }
    // Decimals are copied ungrouped; a second comma is dropped because only digits pass.
    if (comma >= 0) {
        grouped += u',';
        for (const QChar c : typed.mid(comma + 1))
            if (isDigit(c))
                grouped += c;
    }
    // A minus typed anywhere moves to the front.
    if (typed.contains(u'-'))
        grouped.prepend(u'-');
    return grouped;
}

// Keeps the cursor behind the same number of digits, commas and minus signs while dots come and
// go. In 1234 with the cursor at 4, four are counted; walking through 1.234 passes the dot too and
// stops at 5.
int GroupedCursorPosition(const QString& typed, int cursor, const QString& grouped)
{
    qsizetype kept = 0;
    for (const QChar c : typed.left(cursor))
        if (isRateCharacter(c))
            ++kept;
    qsizetype position = 0;
    // The length test ends the walk when more was counted than the rebuilt text kept, as after a
    // second comma.
    while (kept > 0 && position < grouped.size()) {
        if (isRateCharacter(grouped[position]))
            --kept;
        ++position;
    }
    return static_cast<int>(position);
}

RateFault CheckExciseRate(store::Context& ctx, const QString& dateText, const QString& rateText, std::int32_t held,
                          double heldDate)
{
    const std::optional<double> date = store::ParseItalianDate(dateText);
    if (!date)
        return RateFault::BadDate;
    if (!IsUsableExciseRate(store::ParseDecimalLoose(rateText, kRateDecimals)))
        return RateFault::BadAmount;
    // Only a held entry moved to another day is looked up; the search overwrites FoundTableRecord.
    if (held != kNoEntry && wholeDay(*date) != wholeDay(heldDate)) {
        store::ConfigRecord probe;
        store::InitConfigRecord(probe);
        probe.REALI1[0] = *date;
        if (store::FindExciseRate(ctx, 0, probe) && ctx.FoundTableRecord.Number != held)
            return RateFault::DatePresent;
    }
    return RateFault::None;
}

QString RateFaultMessage(RateFault fault)
{
    switch (fault) {
    case RateFault::None:
        break;
    case RateFault::BadDate:
        return kBadDateMessage;
    case RateFault::BadAmount:
        return kBadAmountMessage;
    case RateFault::DatePresent:
        return kRateDatePresentMessage;
    }
    return {};
}

// FindExciseRate takes the last entry not dated after the day asked, so file order decides the
// rate in force; a rate of equal date goes after the existing one. Unlike SaveCodeEntry, this
// keeps a number already in EditTableRecord unless it is 0.
void SaveExciseRate(store::Context& ctx, std::int32_t replaced)
{
    // Rates stay in date order, not code order.
    store::ReplaceTableRecord(ctx, store::TablePath(ctx.DataFolder, u"ACCISE", u"TAB"), replacing(replaced),
                              [](const store::ConfigRecord& e, const store::ConfigRecord& added) {
                                  return e.REALI1[0] > added.REALI1[0];
                              });
}

// ---- Import of a table from CSV -------------------------------------------------------------------

std::vector<store::ConfigRecord> ParseTableCsv(const QByteArray& csv, const QString& tableName)
{
    constexpr std::size_t kFields = 10;
    std::vector<store::ConfigRecord> entries;
    for (const std::string_view line : splitLines(std::string_view(csv.constData(), static_cast<std::size_t>(csv.size())))) {
        if (!holdsEntry(line))
            continue;
        // Short lines still give ten fields, the missing ones empty.
        const std::string padded = std::string(line) + std::string(39, ';');
        store::ConfigRecord entry;
        store::InitConfigRecord(entry);
        std::size_t start = 0;
        for (std::size_t i = 0; i < kFields; ++i) {
            // The added semicolons make find succeed for all ten fields: A;B gives A, B and eight
            // empty ones. Fields after the tenth are ignored.
            const std::size_t end = padded.find(';', start);
            const std::string_view field = std::string_view(padded).substr(start, end - start);
            entry.ST1250[i] = (i == 2 || i == 3) ? std::string_view(yesNoMark(field)) : field;
            start = end + 1;
        }
        entry.ST2250[0].setQString(tableName.trimmed());
        // Numbers follow line order and are given before the sort: lines B and A get 1 and 2, and
        // the table then holds A with 2 before B with 1.
        entry.Number = static_cast<std::int32_t>(entries.size()) + 1;
        store::PadConfigRecord(entry);
        entries.push_back(entry);
    }
    // Each entry goes after those whose code is not greater: codes in order, equal codes in the
    // order of their lines.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const store::ConfigRecord& a, const store::ConfigRecord& b) { return store::CodeSortsAfter(b, a); });
    return entries;
}

void ImportTableCsv(store::Context& ctx, const QString& tableName)
{
    // Both paths are built from a checked name before anything is read or written.
    const std::filesystem::path csvPath = store::TablePath(ctx.DataFolder, tableName, u"CSV");
    const std::filesystem::path tablePath = store::TablePath(ctx.DataFolder, tableName, u"TAB");
    // The CSV is read and parsed in full before the lock is taken, so an unreadable file leaves
    // the table as it was.
    const std::vector<store::ConfigRecord> entries = ParseTableCsv(readCsv(csvPath), tableName);
    store::FileLock lock(ctx.prompt(), tablePath);
    store::ConfigFile(tablePath).writeAll(entries);
    lock.release();
}

} // namespace tables
