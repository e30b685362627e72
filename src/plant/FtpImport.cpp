/*
 * Fetches a machine's CSV files by FTP, turns their lines into movement records and files those
 * that bring something new. RunFtpImport leads: the lines of the downloaded files pass through
 * ParseMachineLine and MergeMachineRow into one list, which goes to FileBottlingRows or
 * FileLabellerRows according to the machine. Both compare the rows with what is already on file,
 * so reading a file twice does no harm to rows filed before. The files are moved on the server
 * last, so an exception during filing leaves them there for the next import.
 */
#include "plant/FtpImport.h"

#include "plant/MachineDataFiles.h"
#include "plant/PlantAccounts.h"
#include "platform/CurlFtpSession.h"
#include "platform/MailAddress.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Cp1252.h"
#include "store/Dates.h"
#include "store/FileIo.h"
#include "store/InstallationSettings.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <map>

namespace plant {

namespace {

// Enough to give even a line without commas 42 fields, so that ParseMachineLine can ask for a
// field by number without testing how many there are.
constexpr int kAppendedCommas = 41;
constexpr int kDataCsvEmptyTail = 18;
// The packaging import reads a DATA.CSV line only when its 4th character is a digit: order numbers
// are written with at least this many digits, so every line written here is read.
constexpr int kOrderDigits = 4;
// In days. It absorbs small differences between stored day numbers and is still far too small to
// join two neighbouring days.
constexpr double kDayTolerance = 0.1;
constexpr double kVolumeTolerance = 0.0001;

const char* const kImportedFolder = "importati/";
const char* const kDownloadFolder = "INDUSTRIA40";
const char* const kFetchedList = "INDUSTRIA40.TXT";
const char* const kMergedRows = "I40.DAT";

bool SameDay(double a, double b)
{
    return std::fabs(a - b) <= kDayTolerance;
}

bool SameVolume(double a, double b)
{
    return std::fabs(a - b) <= kVolumeTolerance;
}

// Drops the spaces around a record's text, so that a padded field on file equals a fresh one.
QString Trimmed(const auto& field)
{
    return field.toQString().trimmed();
}

std::optional<double> MachineDate(const QString& field)
{
    // The parts are taken by position: year at 0, month at 5, day at 8. The separators are not
    // looked at and what follows is ignored, so "2024-03-05" and "2024/03/05 08:15" give the same
    // day.
    if (field.size() < 10)
        return std::nullopt;
    bool okYear = false, okMonth = false, okDay = false;
    const int year = field.mid(0, 4).toInt(&okYear);
    const int month = field.mid(5, 2).toInt(&okMonth);
    const int day = field.mid(8, 2).toInt(&okDay);
    if (!okYear || !okMonth || !okDay)
        return std::nullopt;
    return store::EncodeDate(year, month, day);
}

int YearOf(double day)
{
    const std::optional<store::CivilDate> civil = store::DecodeDate(day);
    // The year chooses the file a row belongs to, so a day without one cannot be filed and the
    // exception ends the import.
    if (!civil)
        throw store::IoError(QStringLiteral("Data non valida nei dati macchina"));
    return civil->year;
}

// A text for a ";"-separated plant file: a ";" inside it would shift every later field.
QString CsvField(const QString& text)
{
    QString out = text.trimmed();
    out.replace(u';', u',');
    return out;
}

// A text as the packaging import files it from DATA.CSV: written as CsvField makes it, then every
// letter a-z in capitals. A row is compared with the results already filed in this form.
QString AsFiled(const QString& text)
{
    QString out = CsvField(text);
    // Accented letters stay as they are: "lotto;7à" becomes "LOTTO,7à".
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return out;
}

void WriteLines(const std::filesystem::path& path, const QStringList& lines)
{
    // An empty list still writes a file, an empty one, which replaces the lines of an earlier
    // import.
    QByteArray content;
    for (const QString& line : lines) {
        content += QByteArray::fromStdString(store::UnicodeToCp1252(line));
        content += "\r\n";
    }
    store::WriteFileAtomically(path, content);
}

} // namespace

bool IsSafeListedName(const QString& name)
{
    // The name is appended to the download folder, so it must not lead out of it. Two dots are
    // refused anywhere, even in "a..csv", and so is the delete character.
    return store::IsPlainFileName(name) && !name.contains(QStringLiteral(".."))
        && std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() == 127; });
}

std::optional<store::MovementRecord> ParseMachineLine(const QString& line, FtpMachine machine)
{
    // A quoted date of a year 2xxx starts every data line; headers fail here.
    if (line.size() < 2 || line.at(1) != u'2')
        return std::nullopt;
    QString text = line;
    text.remove(u'"');
    text += QString(kAppendedCommas, u',');
    const QStringList f = text.split(u',');
    // Fields are counted from 1. Those a short line lacks come from the appended commas and read
    // as empty text.
    const auto field = [&f](int n) { return f.at(n - 1).trimmed(); };

    const std::optional<double> date = MachineDate(field(1));
    if (!date)
        return std::nullopt;
    store::MovementRecord r;
    store::InitMovement(r);
    r.DATMOV = *date;
    r.LMOSTO.setQString(field(4));
    if (machine == FtpMachine::BottlingLine) {
        // The machine gives millilitres and the record holds litres: 330 becomes 0.33.
        double litres = store::ParseDecimalLoose(field(5), 3) / 1000.0;
        store::RoundDecimals(litres, 3);
        r.LITPRE = litres;
        r.TBIRRA.setQString(field(6));
        r.FINALE = store::ParseIntLoose(field(7));
    } else {
        r.NUMDOC.setQString(field(2));
        // Field 5 holds only the decimals: "33" is kept as "0,33". For the labeller this text
        // takes the place of the beer.
        r.TBIRRA.setQString(QStringLiteral("0,") + field(5));
        r.ANNOTA.setQString(field(6));
        r.FINALE = store::ParseIntLoose(field(7));
        // The count is kept in both fields, because FileLabellerRows compares a later count with
        // the INIZIO on file.
        r.INIZIO = r.FINALE;
    }
    if (r.FINALE < 1)
        return std::nullopt;
    return r;
}

void MergeMachineRow(std::vector<store::MovementRecord>& rows, const store::MovementRecord& row)
{
    for (store::MovementRecord& stored : rows) {
        // Containers of another volume are another result, even of the same lot and day.
        if (SameDay(stored.DATMOV, row.DATMOV) && Trimmed(stored.LMOSTO) == Trimmed(row.LMOSTO)
            && Trimmed(stored.TBIRRA) == Trimmed(row.TBIRRA) && SameVolume(stored.LITPRE, row.LITPRE)) {
            // Counts are not added up: rows of 500 and 800 become one of 800, in whichever order
            // they come. INIZIO moves along to stay in step with the count.
            if (row.FINALE > stored.FINALE) {
                stored.FINALE = row.FINALE;
                stored.INIZIO = row.INIZIO;
            }
            return;
        }
    }
    // Padded on entry, since RunFtpImport writes these rows to the work file as they are.
    store::MovementRecord padded = row;
    store::PadMovement(padded);
    rows.push_back(padded);
}

// Writes no result itself: the new rows become lines of DATA.CSV, and the packaging import hook
// run at the end takes them from there.
int FileBottlingRows(store::Context& ctx, const std::vector<store::MovementRecord>& rows,
                     const std::function<void(const QString&)>& log)
{
    QStringList lines;
    // The results on file do not change during the loop, so the numbers given here must be
    // remembered. With 41 as the highest on file, two new rows of that year get 0042 and 0043.
    std::map<int, int> highestWritten; // by year
    int count = 0;
    for (const store::MovementRecord& m : rows) {
        const int year = YearOf(m.DATMOV);
        const store::MovementFile results(MachineDataPath(ctx, year, PackagingResultExt));
        results.createIfMissing();
        const std::vector<store::MovementRecord> filed = results.readAll();
        const QString lot = Trimmed(m.LMOSTO);
        const QString beer = Trimmed(m.TBIRRA);
        // A result on file covers the row only when its count is at least as large: with 500 on
        // file, 500 is skipped and 800 is written as a new line. Lot and beer are compared in
        // filed form, or a name with small letters would look new each time.
        const bool registered = std::any_of(filed.begin(), filed.end(), [&](const store::MovementRecord& r) {
            return SameDay(r.DATMOV, m.DATMOV) && AsFiled(Trimmed(r.LMOSTO)) == AsFiled(lot)
                && AsFiled(Trimmed(r.TBIRRA)) == AsFiled(beer)
                && SameVolume(r.LITPRE, m.LITPRE) && r.FINALE >= m.FINALE;
        });
        if (registered)
            continue;
        int highest = highestWritten.count(year) ? highestWritten[year] : 0;
        for (const store::MovementRecord& r : filed)
            highest = std::max(highest, store::ParseIntLoose(Trimmed(r.NUMDOC)));
        const int order = highest + 1;
        highestWritten[year] = order;

        // Back to the machine's unit, as DATA.CSV carries millilitres: 0.33 litres are written as
        // 330 with 3 decimals.
        const double millilitres = m.LITPRE * 1000.0;
        const QString date = store::FormatItalianDate(m.DATMOV);
        const QString made = QString::number(m.FINALE);
        QStringList fields{QStringLiteral("%1").arg(order, kOrderDigits, 10, QLatin1Char('0')),
                           made,
                           made,
                           QStringLiteral("0"),
                           QString::fromStdString(store::FixedDecimalText(millilitres, 3)),
                           date,
                           date,
                           CsvField(beer),
                           CsvField(lot),
                           CsvField(lot)};
        lines << fields.join(u';') + u';' + QString(kDataCsvEmptyTail, u';');
        log(date + u' ' + made + QStringLiteral(" Volume: ") + store::FormatItalianNumber(0, 0, millilitres)
            + QStringLiteral(" lotto: ") + lot + QStringLiteral(" birra: ") + beer);
        ++count;
    }
    // Written even when no row is new, so that the hook does not meet the lines of an earlier
    // import again.
    WriteLines(ctx.LogFolder / "DATA.CSV", lines);
    ctx.runPlant(ctx.Plant.ImportPackagingPlcData);
    return count;
}

int FileLabellerRows(store::Context& ctx, const std::vector<store::MovementRecord>& rows,
                     const std::function<void(const QString&)>& log)
{
    int count = 0;
    for (const store::MovementRecord& m : rows) {
        const store::MovementFile jobs(MachineDataPath(ctx, YearOf(m.DATMOV), LabellerJobExt));
        jobs.createIfMissing();
        // Read again for each row, so a job appended by an earlier row of this import is found as
        // well.
        const std::vector<store::MovementRecord> filed = jobs.readAll();
        const QString lot = Trimmed(m.LMOSTO);
        // The position of the first matching job, or -1 when there is none. Texts are compared
        // without AsFiled, because labeller rows are filed here directly and keep their letters.
        std::int64_t found = -1;
        for (std::size_t k = 0; k < filed.size() && found < 0; ++k) {
            const store::MovementRecord& r = filed[k];
            if (SameDay(r.DATMOV, m.DATMOV) && Trimmed(r.LMOSTO) == lot && Trimmed(r.TBIRRA) == Trimmed(m.TBIRRA)
                && Trimmed(r.ANNOTA) == Trimmed(m.ANNOTA))
                found = static_cast<std::int64_t>(k);
        }
        store::MovementRecord padded = m;
        store::PadMovement(padded);
        if (found >= 0) {
            // Only a larger count replaces the job: with 300 on file, 300 is skipped without a log
            // line and 450 overwrites the whole record in place.
            if (m.FINALE <= filed[static_cast<std::size_t>(found)].INIZIO)
                continue;
            jobs.writeAt(found, padded);
        } else {
            jobs.append(padded);
        }
        log(store::FormatItalianDate(m.DATMOV) + u' ' + QString::number(m.FINALE) + QStringLiteral(" lotto: ") + lot);
        ++count;
    }
    return count;
}

void RunFtpImport(store::Context& ctx, FtpMachine machine, const FtpAccount& account,
                  const std::function<void(const QString&)>& log)
{
    const std::filesystem::path downloads = ctx.TempFolder / kDownloadFolder;
    std::error_code ec;
    // The error code is not looked at, since the test below settles whether the folder is there.
    std::filesystem::create_directories(downloads, ec);
    if (!std::filesystem::is_directory(downloads))
        throw store::IoError(QStringLiteral("Impossibile creare la cartella %1").arg(store::PathText(downloads)));

    // File names and the "importati/" folder are appended without a separator, so a folder that is
    // not empty is expected to end with "/".
    const QString folder = account.folder.trimmed();
    const QString imported = folder + QLatin1String(kImportedFolder);
    QStringList fetched;

    platform::FtpServer server;
    const std::optional<platform::HostAndPort> address = platform::SplitHostPort(account.host, server.port);
    server.host = address ? address->host : account.host.trimmed();
    server.port = address ? address->port : 0;
    server.user = account.user.trimmed();
    server.password = account.password.trimmed();
    server.plain = account.plainFtp;
    server.caFile = store::InstallationFile(ctx.DataFolder, ctx.Installation.CaFile);
    platform::CurlFtpSession session(server);

    bool exchanged = session.connect();
    if (exchanged) {
        session.makeFolder(imported); // it is normally there already
        const std::optional<std::vector<platform::FtpEntry>> entries = session.list(folder);
        // A listing that fails counts as a failed exchange, while an empty one is a success with
        // nothing to fetch.
        exchanged = entries.has_value();
        for (const platform::FtpEntry& entry : entries.value_or(std::vector<platform::FtpEntry>{})) {
            // The extension may stand anywhere in the name and in any case, so "A.CSV.bak" is
            // fetched too.
            if (!entry.isFile || !entry.name.contains(QStringLiteral(".csv"), Qt::CaseInsensitive)
                || !IsSafeListedName(entry.name))
                continue;
            // A file that could not be fetched is left on the server for the next import.
            if (session.download(folder + entry.name, store::PathText(downloads / store::PathFromText(entry.name))))
                fetched << entry.name;
            else
                log(QStringLiteral("ERRORE: file %1 non scaricato: %2").arg(entry.name, session.error()));
        }
    }
    if (!exchanged) {
        // The box says only that the exchange failed; the log keeps why.
        log(QStringLiteral("ERRORE: ") + session.error());
        ctx.prompt().showMessage(QStringLiteral("Connection error!"));
    }

    // After a failed connection or listing the steps below still run, on no rows: both work files
    // are emptied and, for the bottling line, the hook runs on an empty DATA.CSV.
    WriteLines(ctx.TempFolder / kFetchedList, fetched);
    std::vector<store::MovementRecord> rows;
    for (const QString& name : fetched) {
        QFile file(store::PathText(downloads / store::PathFromText(name)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Split at the line feed with a trailing carriage return cut off, so both kinds of line
        // ending are read. The empty piece after the last line is dropped by ParseMachineLine.
        for (const QByteArray& raw : file.readAll().split('\n')) {
            QByteArray bytes = raw;
            if (bytes.endsWith('\r'))
                bytes.chop(1);
            if (const std::optional<store::MovementRecord> row =
                    ParseMachineLine(store::Cp1252ToUnicode(bytes.toStdString()), machine))
                MergeMachineRow(rows, *row);
        }
    }
    store::MovementFile(ctx.TempFolder / kMergedRows).writeAll(rows);

    // Must stay ahead of the renames: an exception here skips them, the files are fetched again
    // next time, and rows that did get filed are recognised then.
    const int registered = machine == FtpMachine::BottlingLine ? FileBottlingRows(ctx, rows, log)
                                                                : FileLabellerRows(ctx, rows, log);
    // Every fetched file has been filed: only now does it leave the data folder.
    for (const QString& name : fetched)
        session.rename(folder + name, imported + name);
    log(QStringLiteral("Operazioni registrate: ") + QString::number(registered));
}

} // namespace plant
