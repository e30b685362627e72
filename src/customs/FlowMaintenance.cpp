/*
 * Lists the register records that carry a given flow date and number, clears or sets their stamps,
 * and empties the two signature folders of the user's files. Reactivation takes two steps joined
 * by CANCELLA.MOV: ListRecordsToReactivate writes the listed records there, and ReactivateRecords
 * reads the ticked rows against that file. MarkRecordsAsSent works the same way on FLUSSATI.DAT,
 * which LoadPendingRecords must have filled for the same year. Both change the register through
 * RewriteExciseRecords and find their records with IsSameRecord. The deletion is independent of
 * these lists and checks the user code and both folders before it removes a file.
 */
#include "customs/FlowMaintenance.h"

#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/Paths.h"
#include "store/RecordFile.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <system_error>

namespace customs {

using store::MovementRecord;

namespace {

// The number an entry of a flow's list bears: the first is numbered 2.
int EntryNumber(int row)
{
    return row + 2;
}

// The row is kept beside the record so that one left unchanged can be reported under the number it
// had in the list.
struct TickedCopy {
    int row = 0; // in list order
    MovementRecord record;
};

// The records E and R of the ticked entries of a list file.
std::vector<TickedCopy> TickedCopies(const std::filesystem::path& listFile, const std::vector<int>& ticked)
{
    const std::vector<MovementRecord> copies = store::MovementFile(listFile).readAll();
    std::vector<TickedCopy> chosen;
    // The set sorts the ticks and drops repeats: 3, 1, 3 is handled as 1, 3. Indices outside the
    // file are skipped, as they point at no record.
    for (const int k : std::set<int>(ticked.begin(), ticked.end())) {
        if (k >= 0 && k < static_cast<int>(copies.size()) && IsExciseRecord(copies[static_cast<std::size_t>(k)]))
            chosen.push_back({k, copies[static_cast<std::size_t>(k)]});
    }
    return chosen;
}

// Gives two spellings of one folder the same form, resolving links and ".." as far as the path
// exists. When the disk cannot be asked, the path is tidied as text only.
std::filesystem::path Normal(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path normal = std::filesystem::weakly_canonical(path, error);
    if (error)
        normal = path.lexically_normal();
    // "a/b/" and "a/b" are the same folder.
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

// A relative setting counts from the program folder, not from the current directory. An empty one
// would come out as the program folder itself, which is why CleanupFolderRefusal turns it away
// before calling this. The check and the deletion both get their path here, so the folder tested
// is the folder emptied.
std::filesystem::path SettingFolder(const store::Context& ctx, const QString& setting)
{
    std::filesystem::path folder = store::PathFromText(setting.trimmed());
    if (folder.is_relative())
        folder = ctx.ProgramFolder / folder;
    return folder;
}

int DeleteUserFiles(const std::filesystem::path& folder, const std::string& userCode)
{
    const auto failed = [&](const std::filesystem::path& path, const std::error_code& error) {
        return store::IoError(QStringLiteral("Impossibile cancellare ") + store::PathText(path) + QStringLiteral(": ")
                              + QString::fromStdString(error.message()));
    };
    // The names first, so that the folder is not changed under the listing.
    std::vector<std::filesystem::path> doomed;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // The status is that of the entry itself, so a link is not followed and is skipped like a
        // subfolder. An entry whose status cannot be read is left alone as well.
        std::error_code statusError;
        if (!std::filesystem::is_regular_file(it->symlink_status(statusError)) || statusError)
            continue;
        // Whatever follows the code does not matter: with "ABCD" both ABCD1216.C03 and ABCD.txt
        // are taken. Letter case does count, unlike in NextFlowNumberIn.
        if (it->path().filename().string().starts_with(userCode))
            doomed.push_back(it->path());
    }
    // A listing that broke off throws here, before the first file is removed.
    if (error)
        throw failed(folder, error);
    int deleted = 0;
    for (const std::filesystem::path& file : doomed) {
        // A file that has vanished since the listing returns false without an error and is not
        // counted. A real failure stops the loop, and the files removed before it stay removed.
        const bool removed = std::filesystem::remove(file, error);
        if (error)
            throw failed(file, error);
        if (removed)
            ++deleted;
    }
    return deleted;
}

} // namespace

QString FlowRecordEntry(int counter, const MovementRecord& record)
{
    return QString::number(counter) + QStringLiteral(" | ") + record.LMOSTO.toQString().trimmed() + QLatin1Char(' ')
         + record.CODPAE.toQString().trimmed() + QLatin1Char(' ') + record.FlowOp.toQString() + ExciseRecordText(record);
}

FlowRecords ListFlowRecords(const store::Context& ctx, const QString& year, double date, int number, FlowDateMatch match)
{
    FlowRecords listed;
    // Number 0 marks unsent records, so asking for it would list them as if they made up a flow.
    if (number <= 0)
        return listed;
    const store::MovementFile excise(store::RegisterPath(ctx.RegistersFolder, year, u"DER"));
    excise.createIfMissing();
    for (const MovementRecord& record : excise.readAll()) {
        // The other way of matching accepts a difference below a tenth of a day: 45000.05 matches
        // 45000 there but not under Exact.
        const bool sameDay = match == FlowDateMatch::Exact ? record.FlowDate == date : std::fabs(record.FlowDate - date) < 0.1;
        if (record.FlowNumber != number || !sameDay)
            continue;
        // The size is taken before the entry is added, so the first entry gets row 0 and shows the
        // number 2. Entries and records grow together and share their index.
        listed.entries.push_back(FlowRecordEntry(EntryNumber(static_cast<int>(listed.entries.size())), record));
        listed.records.push_back(record);
    }
    return listed;
}

std::filesystem::path ReactivationListPath(const store::Context& ctx)
{
    return ctx.TempFolder / "CANCELLA.MOV";
}

QStringList ListRecordsToReactivate(store::Context& ctx, const QString& year, double date, int number)
{
    const store::MovementFile list(ReactivationListPath(ctx));
    // Emptied first, so that if the listing fails, later ticks cannot pick records of an earlier
    // flow.
    list.writeAll({});
    // Exact, because ReactivateRecords compares the stamp dates for equality too.
    const FlowRecords listed = ListFlowRecords(ctx, year, date, number, FlowDateMatch::Exact);
    list.writeAll(listed.records);
    return listed.entries;
}

Reactivation ReactivateRecords(store::Context& ctx, const QString& year, const std::vector<int>& ticked)
{
    Reactivation done;
    const std::vector<TickedCopy> chosen = TickedCopies(ReactivationListPath(ctx), ticked);
    if (chosen.empty())
        return done;
    std::set<int> keptRows;
    done.reactivated = RewriteExciseRecords(ctx, year, [&](MovementRecord& record) {
        for (const TickedCopy& copy : chosen) {
            // A record stamped again since it was listed belongs to another flow now.
            if (!IsSameRecord(record, copy.record) || record.FlowNumber != copy.record.FlowNumber || record.FlowNumber == 0
                || record.FlowDate != copy.record.FlowDate)
                continue;
            // The record keeps its stamp and returns false, so it is not rewritten; its row is
            // noted for the report below.
            if (IsCancelledByCorrection(record)) {
                keptRows.insert(copy.row);
                return false;
            }
            // With the number back at 0, LoadPendingRecords finds the record again and offers it
            // for a new flow.
            record.FlowDate = 0;
            record.FlowNumber = 0;
            return true;
        }
        return false;
    });
    // Going through the ticked copies, not the register, reports the kept records in list order
    // and under the numbers the user saw.
    for (const TickedCopy& copy : chosen) {
        if (keptRows.contains(copy.row))
            done.keptByCorrection.push_back(FlowRecordEntry(EntryNumber(copy.row), copy.record));
    }
    return done;
}

QString ReactivationMessage(const Reactivation& done)
{
    // The text stays empty when nothing was reactivated and nothing was kept.
    QStringList lines;
    if (done.reactivated > 0)
        lines.push_back(kReactivatedMessage);
    if (!done.keptByCorrection.isEmpty())
        lines += QStringList{kKeptByCorrectionMessage} + done.keptByCorrection;
    return lines.join(u'\n');
}

// The stamp comes from the caller and not from the copies, so the list only has to be loaded; no
// flow file needs to be written first.
int MarkRecordsAsSent(store::Context& ctx, const QString& year, const FlowStamp& stamp, const std::vector<int>& ticked)
{
    const std::vector<TickedCopy> chosen = TickedCopies(FlowListPath(ctx), ticked);
    if (chosen.empty())
        return 0;
    return RewriteExciseRecords(ctx, year, [&](MovementRecord& record) {
        for (const TickedCopy& copy : chosen) {
            if (IsSameRecord(record, copy.record)) {
                record.FlowDate = stamp.date;
                record.FlowNumber = stamp.number;
                return true;
            }
        }
        return false;
    });
}

// Returns an empty text when the folder may be emptied, otherwise the first reason against it. The
// tests run from the setting to the disk, as the later ones need an existing folder.
QString CleanupFolderRefusal(const store::Context& ctx, const QString& name, const QString& setting)
{
    const QString nothing = QStringLiteral("Nessun file cancellato: ");
    if (setting.trimmed().isEmpty())
        return nothing + QStringLiteral("la cartella %1 non è impostata.").arg(name);
    const std::filesystem::path folder = SettingFolder(ctx, setting);
    const QString shown = QStringLiteral("la cartella %1 (%2)").arg(name, store::PathText(folder));
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return nothing + shown + QStringLiteral(" non esiste o non è una cartella.");
    const std::filesystem::path normal = Normal(folder);
    if (normal == normal.root_path() || !normal.has_relative_path())
        return nothing + shown + QStringLiteral(" è la radice del disco.");
    for (const std::filesystem::path& programs :
         {ctx.ProgramFolder, ctx.DataFolder, ctx.RegistersFolder, ctx.LogFolder, ctx.TempFolder}) {
        if (programs.empty())
            continue;
        // The first test recognises one folder on disk under different paths; the second still
        // compares the paths when the first fails, for instance because a program folder does not
        // exist. Only the folder itself is refused: a subfolder of the program folder passes, as a
        // relative setting requires.
        if (std::filesystem::equivalent(folder, programs, error) || Normal(programs) == normal)
            return nothing + shown + QStringLiteral(" è una cartella del programma, non della firma digitale.");
    }
    // The archive of the flows signed by the program, with its yearly folders: the only copy of
    // what was sent.
    const std::filesystem::path archive = Normal(ctx.ProgramFolder / "XFIRMA");
    // Compares whole path components. Reaching the end of the archive path means the folder is
    // XFIRMA or lies below it: XFIRMA/2025 is refused, while a neighbour named XFIRMA2 is not.
    const auto [end, inside] = std::mismatch(archive.begin(), archive.end(), normal.begin(), normal.end());
    if (end == archive.end())
        return nothing + shown + QStringLiteral(" è nell'archivio XFIRMA dei flussi firmati, che non si cancella.");
    return {};
}

QString CleanupMessage(const CleanupCounts& counts)
{
    return QStringLiteral("Cancellati: ") + QString::number(counts.toSign) + QStringLiteral(" file della cartella DAFIRMARE e ")
         + QString::number(counts.signedFiles) + QStringLiteral(" file della cartella FIRMATI");
}

CleanupCounts DeleteSignatureFiles(store::Context& ctx)
{
    CleanupCounts counts;
    const QString code = ctx.CompanyData.CODUTE.toQString().trimmed();
    const QString toSign = ctx.ApplCfg.ST1250[1].toQString();
    const QString signedFolder = ctx.ApplCfg.ST1250[2].toQString();
    QString refusal;
    // The code becomes the prefix of the files to delete, and an empty prefix would match every
    // name. "0000" has the valid form of four digits, so it needs a test of its own.
    if (!IsValidUserCode(code) || code == QStringLiteral("0000"))
        refusal = QStringLiteral("Nessun file cancellato: il codice utente del servizio telematico non è valido.");
    if (refusal.isEmpty())
        refusal = CleanupFolderRefusal(ctx, QStringLiteral("DAFIRMARE"), toSign);
    if (refusal.isEmpty())
        refusal = CleanupFolderRefusal(ctx, QStringLiteral("FIRMATI"), signedFolder);
    // Reached only after both folders have passed, so a refusal of the second leaves the first
    // untouched.
    if (refusal.isEmpty()) {
        const std::string prefix = code.toStdString();
        counts.signedFiles = DeleteUserFiles(SettingFolder(ctx, signedFolder), prefix);
        counts.toSign = DeleteUserFiles(SettingFolder(ctx, toSign), prefix);
    }
    // A refusal says why before the counts, so that 0 and 0 never look like empty folders.
    ctx.prompt().showMessage(refusal.isEmpty() ? CleanupMessage(counts) : refusal + u'\n' + CleanupMessage(counts));
    return counts;
}

} // namespace customs
