#include "plant/PlantFiles.h"

#include "kit/EntryKit.h"
#include "plant/MachineDataFiles.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Cp1252.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/RecordCodec.h"
#include "store/RecordFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <system_error>

namespace plant {

namespace {

using store::MovementRecord;

// The fields of a line: split at ";", every letter a-z in capitals, trimmed of blanks and control
// characters. A field past the end of the line is empty.
class Fields {
public:
    explicit Fields(const QByteArray& line)
    {
        for (const QByteArray& raw : line.split(';')) {
            std::string field(raw.constData(), static_cast<std::size_t>(raw.size()));
            for (char& c : field)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
            const auto first = std::find_if_not(field.begin(), field.end(), blank);
            const auto last = std::find_if_not(field.rbegin(), field.rend(), blank).base();
            fields_.push_back(first < last ? std::string(first, last) : std::string());
        }
    }

    // Field k, counted from 1.
    const std::string& at(std::size_t k) const
    {
        static const std::string empty;
        return k >= 1 && k <= fields_.size() ? fields_[k - 1] : empty;
    }
    // The same with every "." turned into "," (numbers written with a decimal point).
    std::string commaAt(std::size_t k) const
    {
        std::string field = at(k);
        std::replace(field.begin(), field.end(), '.', ',');
        return field;
    }

private:
    std::vector<std::string> fields_;
};

QString Latin(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::int32_t WholeNumber(const std::string& field)
{
    return store::ParseIntLoose(Latin(field));
}

double Decimal(const std::string& field, int decimals)
{
    return store::ParseDecimalLoose(Latin(field), decimals);
}

// A decimal read to 0 decimals, as the whole number a counter reading is.
std::int32_t RoundedWholeNumber(const std::string& field)
{
    const double value = Decimal(field, 0);
    if (!(value > std::numeric_limits<std::int32_t>::min()) || !(value < std::numeric_limits<std::int32_t>::max()))
        return value > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::llround(value));
}

// Millilitres of the plant files to the litres of the records.
double UnitVolume(const Fields& f, std::size_t k)
{
    double litres = Decimal(f.commaAt(k), 3) / 1000;
    store::RoundDecimals(litres, 3);
    return litres;
}

// A date "DD/MM/YYYY" from the first 10 characters of a field; nothing when it is not a date whose
// year can name a machine data file.
std::optional<double> DateOf(const std::string& field)
{
    const std::optional<double> day = store::ParseItalianDate(Latin(field.substr(0, 10)));
    if (!day)
        return std::nullopt;
    const int year = store::DecodeDate(*day)->year;
    if (year < FirstMachineDataYear || year > LastMachineDataYear)
        return std::nullopt;
    return day;
}

// A date written year-month-day (year in characters 1-4, month in 6-7, day in 9-10).
std::optional<double> YearFirstDateOf(const std::string& field)
{
    const std::string padded = field + std::string(10, ' ');
    return DateOf(padded.substr(8, 2) + "/" + padded.substr(5, 2) + "/" + padded.substr(0, 4));
}

[[noreturn]] void Unreadable(const std::string& field)
{
    throw store::IoError(QStringLiteral("'%1' non è una data valida").arg(store::Cp1252ToUnicode(field)));
}

double RequiredDate(const std::optional<double>& day, const std::string& field)
{
    if (!day)
        Unreadable(field);
    return *day;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool Passes(const store::Context& ctx, PlantFile file, const QByteArray& line)
{
    const char first = line.isEmpty() ? ';' : line[0];
    switch (file) {
    case PlantFile::OrdersSent:
    case PlantFile::PackagingResults:
        return line.size() >= 4 && IsDigit(line[3]);
    case PlantFile::Temperatures:
        return IsDigit(first) || (ctx.Installation.LetterTemperatureLines && first >= 'A' && first <= 'Z');
    default:
        return IsDigit(first);
    }
}

// Sets the fields of `r` from a line; false for a temperature line or a packaging result whose date
// cannot be read.
bool FillRow(const store::Context& ctx, PlantFile file, const Fields& f, MovementRecord& r)
{
    const auto dateOrToday = [&](std::size_t k) { return DateOf(f.at(k)).value_or(ctx.today()); };
    switch (file) {
    case PlantFile::OrdersSent:
        r.NUMDOC = f.at(1);
        r.NUMCTT = WholeNumber(f.at(2));
        r.LITPRE = UnitVolume(f, 3);
        r.TBIRRA = f.at(4);
        r.ANNOTA = f.at(5);
        r.LMOSTO = f.at(6);
        r.DATMOV = dateOrToday(7);
        break;
    case PlantFile::PackagingResults: {
        // A result becomes a packaging of the official register at its own dates: one whose dates
        // cannot be read is not filed, never dated the day of the import.
        const std::optional<double> start = DateOf(f.at(6));
        const std::optional<double> made = DateOf(f.at(7));
        if (!start || !made)
            return false;
        r.NUMDOC = f.at(1);
        r.NUMCTT = WholeNumber(f.at(2));
        r.FINALE = WholeNumber(f.at(3));
        r.FlowNumber = WholeNumber(f.at(4));
        r.LITPRE = UnitVolume(f, 5);
        r.FlowDate = *start;
        r.DATMOV = *made;
        r.TBIRRA = f.at(8);
        r.ANNOTA = f.at(9);
        r.LMOSTO = f.at(10);
        break;
    }
    case PlantFile::BrewsSent:
        r.NUMDOC = f.at(1);
        r.TBIRRA = f.at(2);
        r.DATMOV = RequiredDate(DateOf(f.at(3)), f.at(3));
        r.LMOSTO = f.at(4);
        break;
    case PlantFile::BrewsMade:
        r.NUMCTT = WholeNumber(f.at(1));
        r.TBIRRA = f.at(2);
        r.DATMOV = RequiredDate(YearFirstDateOf(f.at(3)), f.at(3));
        r.LITRII = Decimal(f.commaAt(4), 0);
        r.LITPRE = Decimal(f.commaAt(5), 0);
        r.DATPRE = RequiredDate(YearFirstDateOf(f.at(6)), f.at(6));
        r.INIZIO = RoundedWholeNumber(f.commaAt(7));
        r.FINALE = RoundedWholeNumber(f.commaAt(8));
        r.LMOSTO = f.at(9);
        r.NUMDOC = f.at(10);
        break;
    case PlantFile::LabellerJobs:
        r.DATMOV = RequiredDate(DateOf(f.at(1)), f.at(1));
        r.NUMDOC = f.at(2).substr(0, 8);
        r.TBIRRA = f.at(3);
        r.INIZIO = WholeNumber(f.at(4));
        r.FINALE = WholeNumber(f.at(5));
        r.LMOSTO = f.at(8);
        break;
    case PlantFile::Temperatures: {
        const std::optional<double> day = DateOf(f.at(2));
        if (!day)
            return false;
        r.NUMDOC = f.at(1);
        r.DATMOV = *day;
        r.TBIRRA = f.at(2).size() > 11 ? f.at(2).substr(11, 8) : std::string();
        r.GRAREA = Decimal(f.at(3), 2);
        break;
    }
    }
    if (file == PlantFile::OrdersSent || file == PlantFile::PackagingResults) {
        r.TIPMOV = "C";
        r.INIZIO = ctx.Installation.PackagingLine;
        r.RESPRE = r.FINALE * r.LITPRE;
    }
    return true;
}

QStringView ExtensionOf(PlantFile file)
{
    switch (file) {
    case PlantFile::OrdersSent: return SentPackagingExt;
    case PlantFile::PackagingResults: return PackagingResultExt;
    case PlantFile::BrewsSent: return SentBrewExt;
    case PlantFile::BrewsMade: return BrewhouseResultExt;
    case PlantFile::LabellerJobs: return LabellerJobExt;
    case PlantFile::Temperatures: break;
    }
    return TemperatureExt;
}

bool SameKey(PlantFile file, const MovementRecord& a, const MovementRecord& b)
{
    if (file == PlantFile::LabellerJobs && std::fabs(a.DATMOV - b.DATMOV) > 0.1)
        return false;
    MovementRecord x = a;
    MovementRecord y = b;
    x.NUMDOC.trim();
    y.NUMDOC.trim();
    return x.NUMDOC == y.NUMDOC;
}

// Appends records to a machine data file in one write: on failure none of them stays behind.
void AppendAll(const std::filesystem::path& path, const std::vector<MovementRecord>& records)
{
    if (records.empty())
        return;
    const store::MovementFile file(path);
    file.requireWhole();
    QByteArray bytes;
    for (MovementRecord r : records) {
        store::PadMovement(r);
        const auto encoded = store::EncodeRecord(r);
        bytes.append(reinterpret_cast<const char*>(encoded.data()), static_cast<qsizetype>(encoded.size()));
    }
    const std::int64_t end = file.byteSize();
    store::WriteFileAt(path, end, bytes, end);
}

void AppendBytes(const std::filesystem::path& path, const QByteArray& bytes)
{
    std::error_code error;
    const auto size = std::filesystem::exists(path, error) ? std::filesystem::file_size(path, error) : 0;
    const std::int64_t end = error ? 0 : static_cast<std::int64_t>(size);
    store::WriteFileAt(path, end, bytes, end);
}

void AppendLines(const std::filesystem::path& path, const std::vector<QByteArray>& lines)
{
    if (lines.empty())
        return;
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    AppendBytes(path, bytes);
}

// Whether a file is there; a folder that cannot be looked into counts as holding none.
bool Exists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

const char* const kPackagingResultsName = "DATA.CSV";

void ImportPair(store::Context& ctx, std::initializer_list<std::pair<PlantFile, const char*>> files)
{
    kit::WaitCursor wait;
    for (const auto& [file, name] : files) {
        const std::filesystem::path path = ctx.LogFolder / name;
        if (!Exists(path))
            continue;
        // A line the plant program has not finished yet is left for the next import.
        const std::vector<MovementRecord> rows = ReadPlantRows(ctx, file, store::ReadFileBytes(path));
        FileMachineData(ctx, file, rows);
    }
}

void Remove(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error)
        throw store::IoError(QStringLiteral("Impossibile cancellare il file %1: %2")
                                 .arg(store::PathText(path), QString::fromStdString(error.message())));
}

// Files the complete lines a pending copy holds, then removes it. Lines written to it while it is
// being filed (a plant program that kept it open) are filed too before it goes. A last line without
// its line end stays alone in the pending copy, to be completed and filed by a later import.
std::size_t FilePending(store::Context& ctx, int year, const std::filesystem::path& pending)
{
    std::size_t count = 0;
    const std::filesystem::path target = MachineDataPath(ctx, year, TemperatureExt);
    store::MovementFile(target).createIfMissing();
    qsizetype filed = 0;
    QByteArray content;
    for (;;) {
        content = store::ReadFileBytes(pending);
        const qsizetype complete = content.lastIndexOf('\n') + 1;
        if (complete <= filed)
            break;
        std::vector<QByteArray> unreadable;
        const std::vector<MovementRecord> rows
            = ReadPlantRows(ctx, PlantFile::Temperatures, content.mid(filed, complete - filed), &unreadable);
        AppendLines(pending.parent_path() / FermUnreadableName, unreadable);
        AppendAll(target, rows);
        count += rows.size();
        filed = complete;
    }
    if (content.size() > filed) {
        if (filed > 0) // a copy that holds only the unfinished line is left untouched
            store::WriteFileAtomically(pending, content.mid(filed));
        return count;
    }
    Remove(pending);
    return count;
}

// A log taken over while the pending copy still waits for the end of its last line: its content
// goes on after that line, then it is removed.
const char* const kFermJoiningName = "FERM_DA_ACCODARE.CSV";

void JoinToPending(const std::filesystem::path& joining, const std::filesystem::path& pending)
{
    AppendBytes(pending, store::ReadFileBytes(joining));
    Remove(joining);
}

} // namespace

std::vector<QByteArray> ContentLines(const QByteArray& content, bool completeOnly)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype end = content.indexOf('\n', start);
        if (end < 0 && completeOnly)
            break;
        QByteArray line = content.mid(start, end < 0 ? -1 : end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.push_back(line);
        if (end < 0)
            break;
        start = end + 1;
    }
    return lines;
}

std::vector<MovementRecord> ReadPlantRows(const store::Context& ctx, PlantFile file, const QByteArray& content,
                                          std::vector<QByteArray>* unreadable)
{
    // The plant programs write their files while the program runs (the temperature log too, even
    // once taken over); the file the program writes itself (temp.txt) is complete.
    const bool completeOnly = file != PlantFile::LabellerJobs;
    std::vector<MovementRecord> rows;
    for (const QByteArray& original : ContentLines(content, completeOnly)) {
        QByteArray line = original;
        if (file == PlantFile::Temperatures)
            line.replace('.', ',');
        else if (file == PlantFile::LabellerJobs)
            line.replace('-', '/');
        if (!Passes(ctx, file, line))
            continue;
        MovementRecord r;
        store::InitMovement(r);
        store::TrimMovement(r);
        if (!FillRow(ctx, file, Fields(line), r)) {
            if (unreadable)
                unreadable->push_back(original);
            continue;
        }
        rows.push_back(r);
    }
    return rows;
}

int FileMachineData(const store::Context& ctx, PlantFile file, const std::vector<MovementRecord>& rows)
{
    // Each year's file is read once; the rows filed join it, so a key repeated within the plant
    // file is filed once.
    std::map<int, std::vector<MovementRecord>> filedByYear;
    int count = 0;
    for (const MovementRecord& row : rows) {
        const std::optional<store::CivilDate> date = store::DecodeDate(row.DATMOV);
        if (!date)
            throw store::IoError(QStringLiteral("Data non valida in una riga dei dati macchina"));
        const store::MovementFile target(MachineDataPath(ctx, date->year, ExtensionOf(file)));
        auto found = filedByYear.find(date->year);
        if (found == filedByYear.end()) {
            target.createIfMissing();
            found = filedByYear.emplace(date->year, target.readAll()).first;
        }
        std::vector<MovementRecord>& filed = found->second;
        if (std::any_of(filed.begin(), filed.end(), [&](const MovementRecord& r) { return SameKey(file, r, row); }))
            continue;
        MovementRecord padded = row;
        store::PadMovement(padded);
        target.append(padded);
        filed.push_back(row);
        ++count;
    }
    return count;
}

void ImportPackagingPlcData(store::Context& ctx)
{
    ImportPair(ctx, {{PlantFile::OrdersSent, "DATASEND.CSV"}, {PlantFile::PackagingResults, kPackagingResultsName}});
}

void ImportBrewhousePlcData(store::Context& ctx)
{
    ImportPair(ctx, {{PlantFile::BrewsSent, "DATAINVIATI.CSV"}, {PlantFile::BrewsMade, "DATACOTTA.CSV"}});
}

std::vector<UnreadableResult> UnreadablePackagingResults(const store::Context& ctx)
{
    const std::filesystem::path path = ctx.LogFolder / kPackagingResultsName;
    if (!Exists(path))
        return {};
    std::vector<QByteArray> lines;
    ReadPlantRows(ctx, PlantFile::PackagingResults, store::ReadFileBytes(path), &lines);
    std::vector<UnreadableResult> results;
    for (const QByteArray& line : lines)
        results.push_back({line, store::Cp1252ToUnicode(Fields(line).at(1))});
    return results;
}

void ImportLabellerData(store::Context& ctx)
{
    kit::WaitCursor wait;
    const std::filesystem::path path = LabellerReportPath(ctx);
    if (!Exists(path))
        return;
    FileMachineData(ctx, PlantFile::LabellerJobs, ReadPlantRows(ctx, PlantFile::LabellerJobs, store::ReadFileBytes(path)));
}

std::filesystem::path TemperatureFolder(const store::Context& ctx, int year)
{
    MachineDataPath(ctx, year, TemperatureExt); // checks the year
    return ctx.LogFolder / std::to_string(year);
}

std::size_t ImportTemperatureYear(store::Context& ctx, int year)
{
    const std::filesystem::path folder = TemperatureFolder(ctx, year);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw store::IoError(QStringLiteral("Impossibile creare la cartella %1: %2")
                                 .arg(store::PathText(folder), QString::fromStdString(error.message())));
    const std::filesystem::path log = folder / "FERM.CSV";
    const std::filesystem::path pending = folder / FermPendingName;
    const std::filesystem::path joining = folder / kFermJoiningName;
    std::size_t count = 0;
    if (Exists(joining))
        JoinToPending(joining, pending);
    if (Exists(pending))
        count += FilePending(ctx, year, pending);
    if (!Exists(log))
        return count;
    // A log the plant program holds open cannot be taken over now: it is taken at the next import.
    // When the pending copy still holds an unfinished line, the log's lines go on after it.
    std::filesystem::rename(log, Exists(pending) ? joining : pending, error);
    if (error)
        return count;
    if (Exists(joining))
        JoinToPending(joining, pending);
    return count + FilePending(ctx, year, pending);
}

std::size_t ImportTemperatures(store::Context& ctx)
{
    kit::WaitCursor wait;
    const std::optional<store::CivilDate> today = store::DecodeDate(ctx.today());
    if (!today)
        return 0;
    const std::size_t lastYear = ImportTemperatureYear(ctx, today->year - 1);
    return lastYear + ImportTemperatureYear(ctx, today->year);
}

void LoadTemperatures(store::Context& ctx)
{
    const std::optional<store::CivilDate> today = store::DecodeDate(ctx.today());
    if (!today)
        return;
    // Whether the thermometers' program writes its log where it is looked for, before the import
    // takes the logs over.
    bool logFound = false;
    for (const int year : {today->year - 1, today->year})
        logFound = logFound || Exists(TemperatureFolder(ctx, year) / "FERM.CSV")
            || Exists(TemperatureFolder(ctx, year) / FermPendingName);
    if (ImportTemperatures(ctx) > 0)
        return;
    if (!logFound)
        ctx.prompt().showMessage(QStringLiteral("Nessuna temperatura da caricare: il programma delle temperature "
                                                "non ha scritto il file FERM.CSV nella cartella %1")
                                     .arg(store::PathText(TemperatureFolder(ctx, today->year))));
    else
        ctx.prompt().showMessage(QStringLiteral("Nessuna nuova temperatura da caricare"));
}

} // namespace plant
