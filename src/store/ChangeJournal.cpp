/*
 * Writes, checks and applies the journals that undo a half-made change. Replacing and
 * WritingInPlace turn the old state into entries and create the journal before they return; the
 * caller then touches its files and ends with commit or rollBack. Recovery goes the other way: it
 * lists the folder's journals, decodes them, locks the files they name, compares the journal's
 * bytes once more and hands the entries to rollBack. Both ways meet in putBack, which restores one
 * file according to its kind.
 */
#include "store/ChangeJournal.h"

#include "platform/Prompt.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/LockFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>

namespace store {

namespace {

// The array also holds a closing zero, so the size is given apart: only the eight characters go
// into the journal.
const char kMark[] = "QRNJRNL1";
constexpr qsizetype kMarkSize = 8;
constexpr qsizetype kHashSize = 32;

JournalStepHook stepHook = nullptr;

// Lowest byte first, whatever the machine's own order: 300 in 4 bytes becomes 2C 01 00 00. Bits
// above the given width are dropped.
void putInt(QByteArray& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads the journal's fields one after another; any read past the end spoils the whole.
class Reader {
public:
    // Keeps a view, not a copy, so the bytes must outlive the reader.
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    qsizetype at() const { return at_; }
    std::uint64_t number(int size)
    {
        // A failed read gives the same 0 as a stored zero; only ok() tells them apart.
        if (!take(size))
            return 0;
        std::uint64_t value = 0;
        // take() has already moved past the number, so its first byte lies at at_ - size. Without
        // the cast to unsigned char, a byte of 0x80 or more could be sign-extended and fill the
        // higher bits.
        for (int i = 0; i < size; ++i)
            value |= std::uint64_t(static_cast<unsigned char>(bytes_[at_ - size + i])) << (8 * i);
        return value;
    }
    QByteArray bytes(std::uint64_t size)
    {
        if (size > std::uint64_t(bytes_.size() - at_) || !take(static_cast<qsizetype>(size)))
            return {};
        // A deep copy: the entries stay valid once the journal's buffer is gone.
        return bytes_.sliced(at_ - static_cast<qsizetype>(size), static_cast<qsizetype>(size)).toByteArray();
    }

private:
    // Failure is final: once ok_ is false every later take fails too, and at_ stays where the last
    // good read ended.
    bool take(qsizetype size)
    {
        if (!ok_ || size > bytes_.size() - at_) {
            ok_ = false;
            return false;
        }
        at_ += size;
        return true;
    }
    QByteArrayView bytes_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

// A bare file name has an empty parent path; "." stands in for it, so that the folder can be
// listed and compared.
std::filesystem::path folderOf(const std::filesystem::path& file)
{
    return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

// Appends to the whole name and keeps its extension: 2024.CTT gives 2024.CTT.OLD. Replacing the
// extension instead would give registers that differ only there the same backup name.
std::filesystem::path withSuffix(const std::filesystem::path& file, const char* suffix)
{
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

// Does not follow links, so a link whose target is gone still counts as present.
bool present(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

QByteArray readRange(const std::filesystem::path& file, std::int64_t offset, std::int64_t size)
{
    QFile in(PathText(file));
    if (!in.open(QIODevice::ReadOnly) || !in.seek(offset))
        throw IoError(QStringLiteral("Errore di lettura del file %1: %2").arg(PathText(file), in.errorString()));
    // Near the end of the file read() returns fewer bytes without an error, so the error state,
    // not the size, tells a failure.
    QByteArray bytes = in.read(size);
    if (in.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("Errore di lettura del file %1: %2").arg(PathText(file), in.errorString()));
    return bytes;
}

// Puts one file back; idempotent, so that a journal applied halfway can be applied again.
void putBack(const std::filesystem::path& folder, const JournalEntry& entry)
{
    const std::filesystem::path file = folder / entry.name;
    switch (entry.kind) {
    case JournalEntry::Kind::Missing:
        RemoveFile(file);
        break;
    case JournalEntry::Kind::Linked: {
        // No backup left: an earlier application already renamed it back.
        const std::filesystem::path backup = BackupPath(file);
        if (present(backup)) {
            // By POSIX rules, renaming one hard link of a file onto another does nothing and
            // reports success, so the backup name can outlast this call.
            RenameFile(backup, file);
            if (present(backup)) // still the same file as the register: it was never replaced
                RemoveFile(backup);
        }
        break;
    }
    case JournalEntry::Kind::Copied:
        WriteFileAtomically(file, entry.bytes);
        break;
    case JournalEntry::Kind::InPlace:
        // Old bytes first, then the old length. A write of 20 bytes at 90 in a file of 100 leaves
        // it 110 long; the entry holds 10 bytes, which go back at 90 before the file is cut to
        // 100. An append saved no bytes and needs only the cut.
        if (!entry.bytes.isEmpty())
            WriteFileAt(file, entry.offset, entry.bytes, std::nullopt);
        if (present(file))
            ResizeFile(file, entry.length);
        break;
    }
}

// Sorted, each name once. Both recovery functions take one lock per name listed, so a repeated
// name would make them ask for a lock they already hold.
QStringList names(const std::vector<JournalEntry>& entries)
{
    QStringList list;
    for (const JournalEntry& entry : entries)
        if (!list.contains(PathText(entry.name)))
            list << PathText(entry.name);
    std::sort(list.begin(), list.end());
    return list;
}

// The journals of a folder, by file name.
QStringList journalsIn(const std::filesystem::path& folder)
{
    return QDir(PathText(folder)).entryList({QStringLiteral("*.JRN")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// A journal's content again, to be sure that it is still the one found (its owner may have
// finished meanwhile).
bool unchanged(const std::filesystem::path& journal, const QByteArray& found)
{
    return present(journal) && ReadFileBytes(journal) == found;
}

// Unlocks on every way out the files locked for applying a journal.
struct HeldLocks {
    // A file is added only after its lock was taken, so nothing is unlocked that was not locked
    // here.
    std::vector<std::filesystem::path> files;
    ~HeldLocks()
    {
        // The try sits inside the loop so that one failure does not keep the other files locked;
        // an exception leaving a destructor would end the program.
        for (const std::filesystem::path& file : files) {
            try {
                UnlockFile(file);
            } catch (const IoError&) {
                // A lock that cannot be removed stays behind; the next user may override it.
            }
        }
    }
};

} // namespace

// Starts with two line breaks because it is appended to another message. The extern declaration in
// the header gives this const its external linkage.
const QString kPutBackAtNextLock =
    QStringLiteral("\n\nIl salvataggio non è stato eseguito. ATTENZIONE: non è stato possibile rimettere subito "
                   "come prima i file %1: saranno rimessi come prima al prossimo salvataggio, appena la cartella "
                   "dei registri potrà di nuovo essere scritta.");

// The order and widths of the fields must match DecodeJournal. An entry takes 29 bytes besides its
// name and content, so a journal with one Missing entry for 2024.CTT has 8 + 4 + 29 + 8 + 8 = 57
// bytes before the hash, and 89 with it.
QByteArray EncodeJournal(const std::vector<JournalEntry>& entries)
{
    QByteArray out(kMark, kMarkSize);
    putInt(out, entries.size(), 4);
    for (const JournalEntry& entry : entries) {
        const QByteArray name = PathText(entry.name).toUtf8();
        putInt(out, static_cast<std::uint8_t>(entry.kind), 1);
        putInt(out, static_cast<std::uint64_t>(name.size()), 4);
        out.append(name);
        putInt(out, static_cast<std::uint64_t>(entry.length), 8);
        putInt(out, static_cast<std::uint64_t>(entry.offset), 8);
        putInt(out, static_cast<std::uint64_t>(entry.bytes.size()), 8);
        out.append(entry.bytes);
    }
    // The total counts its own 8 bytes but not the hash: 49 bytes so far are stored as 57.
    putInt(out, static_cast<std::uint64_t>(out.size() + 8), 8);
    out.append(QCryptographicHash::hash(out, QCryptographicHash::Sha256));
    return out;
}

// All or nothing: one bad entry discards the whole journal, since putting back only some of the
// files would leave them out of step with each other.
std::optional<std::vector<JournalEntry>> DecodeJournal(const QByteArray& bytes)
{
    // 52 bytes at least, so that cutting off the hash below cannot give a negative size.
    if (bytes.size() < kMarkSize + 4 + 8 + kHashSize || !bytes.startsWith(QByteArrayView(kMark, kMarkSize)))
        return std::nullopt;
    const QByteArrayView body = QByteArrayView(bytes).first(bytes.size() - kHashSize);
    if (QCryptographicHash::hash(body, QCryptographicHash::Sha256) != bytes.sliced(body.size()))
        return std::nullopt;
    Reader in(body);
    in.bytes(kMarkSize);
    const std::uint64_t count = in.number(4);
    std::vector<JournalEntry> entries;
    for (std::uint64_t i = 0; i < count && in.ok(); ++i) {
        JournalEntry entry;
        const std::uint64_t kind = in.number(1);
        // The kinds run from 0 to 3 without gaps, so one upper bound is enough; a kind added after
        // InPlace must move it.
        if (kind > static_cast<std::uint8_t>(JournalEntry::Kind::InPlace))
            return std::nullopt;
        entry.kind = static_cast<JournalEntry::Kind>(kind);
        const QString name = QString::fromUtf8(in.bytes(in.number(4)));
        entry.name = PathFromText(name);
        // A stored value of 2^63 or more turns negative here and is refused below, as is such an
        // offset.
        entry.length = static_cast<std::int64_t>(in.number(8));
        entry.offset = static_cast<std::int64_t>(in.number(8));
        entry.bytes = in.bytes(in.number(8));
        // Only a plain file name: a journal never reaches outside its folder.
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u".."
            || entry.length < 0 || entry.offset < 0)
            return std::nullopt;
        entries.push_back(std::move(entry));
    }
    const std::uint64_t total = in.number(8);
    // The entries must use up the body to its last byte. A journal without entries is refused too,
    // though EncodeJournal would write one.
    if (!in.ok() || in.at() != body.size() || total != std::uint64_t(bytes.size() - kHashSize) || entries.empty())
        return std::nullopt;
    return entries;
}

// The suffix must agree with the pattern in journalsIn and with the four characters that
// RecoverInterruptedChanges cuts off.
std::filesystem::path JournalPath(const std::filesystem::path& firstFile)
{
    return withSuffix(firstFile, ".JRN");
}

std::filesystem::path BackupPath(const std::filesystem::path& file)
{
    return withSuffix(file, ".OLD");
}

ChangeJournal::ChangeJournal(std::filesystem::path path, std::vector<JournalEntry> entries)
    : path_(std::move(path)), entries_(std::move(entries))
{
}

// Needs at least one file. Links or copies the old contents first and writes the journal last; the
// files themselves are not changed here.
ChangeJournal ChangeJournal::Replacing(const std::vector<ReplacedFile>& files)
{
    const std::filesystem::path folder = folderOf(files.front().path);
    std::vector<std::filesystem::path> backups;
    // Until dismissed, removes the links made so far on every exception, including the one for a
    // journal that already exists.
    auto dropBackups = qScopeGuard([&] {
        for (const std::filesystem::path& backup : backups) {
            std::error_code ignored;
            std::filesystem::remove(backup, ignored);
        }
    });
    std::vector<JournalEntry> entries;
    std::filesystem::path first;
    for (const ReplacedFile& file : files) {
        // Entries hold bare names, so one folder must serve them all. Paths are compared as
        // written: the same folder spelled in two ways counts as two.
        if (folderOf(file.path) != folder)
            throw IoError(QStringLiteral("I registri %1 e %2 non sono nella stessa cartella")
                              .arg(PathText(files.front().path), PathText(file.path)));
        // The smallest name wins whatever the order of the list, so the journal's name depends
        // only on which files are changed.
        if (first.empty() || file.path.filename() < first.filename())
            first = file.path;
        JournalEntry entry;
        entry.name = file.path.filename();
        std::error_code error;
        if (!file.existed) {
            entry.kind = JournalEntry::Kind::Missing;
        } else if (!std::filesystem::is_symlink(file.path, error) && LinkFile(file.path, BackupPath(file.path))) {
            entry.kind = JournalEntry::Kind::Linked;
            // Noted only once the link is made, so the guard never removes a backup that this call
            // did not create.
            backups.push_back(BackupPath(file.path));
        } else {
            // A folder that takes no links, or a register that is a link to a file elsewhere.
            entry.kind = JournalEntry::Kind::Copied;
            entry.bytes = ReadFileBytes(file.path);
        }
        entries.push_back(std::move(entry));
    }
    // The links must exist before the journal does: putBack takes a Linked entry without a backup
    // as already restored and would leave the new content in place.
    const std::filesystem::path journal = JournalPath(first);
    if (!CreateNewFileDurably(journal, EncodeJournal(entries)))
        throw IoError(QStringLiteral("Errore di scrittura del file %1: il file esiste già").arg(PathText(journal)));
    // From here on the journal relies on the backups; commit or rollBack disposes of them.
    dropBackups.dismiss();
    return ChangeJournal(journal, std::move(entries));
}

ChangeJournal ChangeJournal::WritingInPlace(const std::filesystem::path& file, std::int64_t offset, std::int64_t size)
{
    const std::filesystem::path journal = JournalPath(file);
    // The second attempt is for the case where a leftover journal held the name. The entry is
    // built afresh each time, because undoing that journal may change the file's length and
    // content.
    for (int attempt = 0; attempt < 2; ++attempt) {
        JournalEntry entry;
        entry.name = file.filename();
        // For a file that does not exist the entry keeps its default kind, Missing, and rolling
        // back removes whatever was written.
        if (present(file)) {
            entry.kind = JournalEntry::Kind::InPlace;
            entry.length = static_cast<std::int64_t>(QFileInfo(PathText(file)).size());
            entry.offset = offset;
            // Only bytes that exist can be saved: with length 100, offset 90 and size 20 that is
            // 10 bytes, and at offset 100 none.
            if (offset < entry.length)
                entry.bytes = readRange(file, offset, std::min(size, entry.length - offset));
        }
        std::vector<JournalEntry> entries{std::move(entry)};
        if (CreateNewFileDurably(journal, EncodeJournal(entries)))
            return ChangeJournal(journal, std::move(entries));
        // Left by a write in place of a file that nobody locks (a work file) whose writer died:
        // the writer of the file now puts it back first.
        const QByteArray found = ReadFileBytes(journal);
        // A readable journal is applied, an unreadable one just removed; either way the name is
        // free for the next attempt, unless an IoError ends the call.
        if (const std::optional<std::vector<JournalEntry>> left = DecodeJournal(found))
            ChangeJournal(journal, *left).rollBack();
        else
            RemoveFile(journal);
    }
    throw IoError(QStringLiteral("Errore di scrittura del file %1: il file esiste già").arg(PathText(journal)));
}

void ChangeJournal::commit()
{
    // The journal must go before the backups. The other way round, a program killed in between
    // would leave a journal whose Linked entries can no longer be put back. If this throws, the
    // backups are still there for rollBack.
    RemoveFile(path_);
    const std::filesystem::path folder = folderOf(path_);
    for (const JournalEntry& entry : entries_) {
        if (entry.kind != JournalEntry::Kind::Linked)
            continue;
        std::error_code ignored; // a backup left behind goes at the next lock of its register
        std::filesystem::remove(BackupPath(folder / entry.name), ignored);
    }
}

void ChangeJournal::rollBack()
{
    const std::filesystem::path folder = folderOf(path_);
    QStringList notPutBack;
    QString reason;
    // A failure does not stop the loop: as many files as possible are put back, and the first
    // reason is the one reported.
    for (const JournalEntry& entry : entries_) {
        try {
            putBack(folder, entry);
        } catch (const IoError& error) {
            notPutBack << PathText(entry.name);
            if (reason.isEmpty())
                reason = error.text();
        }
    }
    if (!notPutBack.isEmpty())
        throw IoError(reason);
    // Last of all, so that a rollback cut short is repeated from the start by the next one.
    RemoveFile(path_);
}

QString InterruptedChangeUndoneText(const std::vector<JournalEntry>& entries)
{
    // Counts distinct names, which decides between the singular and the plural text.
    const QStringList touched = names(entries);
    const QString shown = touched.join(QStringLiteral(", "));
    return touched.size() == 1
        ? QStringLiteral("Un salvataggio interrotto (programma chiuso, corrente o rete mancata) è stato annullato: "
                         "il registro %1 è tornato com'era prima di quel salvataggio.")
              .arg(shown)
        : QStringLiteral("Un salvataggio interrotto (programma chiuso, corrente o rete mancata) è stato annullato: "
                         "i registri %1 sono tornati com'erano prima di quel salvataggio.")
              .arg(shown);
}

void RecoverLockedFile(platform::Prompt& prompt, const std::filesystem::path& locked)
{
    const std::filesystem::path folder = folderOf(locked);
    const std::filesystem::path name = locked.filename();
    for (const QString& journalName : journalsIn(folder)) {
        const std::filesystem::path journal = folder / PathFromText(journalName);
        const QByteArray found = ReadFileBytes(journal);
        const std::optional<std::vector<JournalEntry>> entries = DecodeJournal(found);
        if (!entries) {
            // Cut short while its owner wrote it, before any file was touched; only the holder of
            // the file it is named after can tell that the owner is gone.
            if (journal.filename() == JournalPath(name) && present(journal))
                RemoveFile(journal);
            continue;
        }
        if (std::none_of(entries->begin(), entries->end(), [&](const JournalEntry& e) { return e.name == name; }))
            continue;
        // Lives for one turn of the loop: these locks are released before the next journal is
        // looked at, also on continue or an exception.
        HeldLocks others;
        for (const QString& other : names(*entries)) {
            // The caller already holds this lock and keeps it afterwards, so it must not end up
            // among those released here.
            if (PathFromText(other) == name)
                continue;
            LockFileForRecovery(prompt, folder / PathFromText(other));
            others.files.push_back(folder / PathFromText(other));
        }
        // Compared only once all the locks are held: while this program waited, the owner may have
        // committed, and applying the old entries would undo a finished save.
        if (!unchanged(journal, found))
            continue;
        ChangeJournal(journal, *entries).rollBack();
        prompt.showMessage(InterruptedChangeUndoneText(*entries));
    }
    // A backup whose journal was never written: its owner died before touching anything.
    const std::filesystem::path backup = BackupPath(locked);
    // Must come after the loop, which needs the backup to roll back. If a rollback throws, this
    // point is not reached and the backup stays.
    if (present(backup)) {
        std::error_code ignored;
        std::filesystem::remove(backup, ignored);
    }
}

void RecoverInterruptedChanges(platform::Prompt& prompt, const std::filesystem::path& folder)
{
    if (!std::filesystem::is_directory(folder))
        return;
    for (const QString& journalName : journalsIn(folder)) {
        const std::filesystem::path journal = folder / PathFromText(journalName);
        const QByteArray found = ReadFileBytes(journal);
        const std::optional<std::vector<JournalEntry>> entries = DecodeJournal(found);
        // An unreadable journal names no files, so the one to lock comes from its own name:
        // 2024.CTT.JRN without its last four characters is 2024.CTT.
        const QStringList files = entries ? names(*entries) : QStringList{journalName.chopped(4)};
        // Also releases the locks already taken when a later file of the same journal cannot be
        // locked.
        HeldLocks held;
        bool all = true;
        for (const QString& file : files) {
            if (!TryLockFile(folder / PathFromText(file))) {
                all = false; // its owner is saving now, or a user must say that it is gone
                break;
            }
            held.files.push_back(folder / PathFromText(file));
        }
        if (!all || !unchanged(journal, found))
            continue;
        if (!entries) {
            RemoveFile(journal);
            continue;
        }
        ChangeJournal(journal, *entries).rollBack();
        prompt.showMessage(InterruptedChangeUndoneText(*entries));
    }
}

// Passing null takes the hook off again.
void SetJournalStepHook(JournalStepHook hook)
{
    stepHook = hook;
}

bool JournalStepHooked()
{
    return stepHook != nullptr;
}

// Does nothing while no hook is set, so the steps can stay in the normal write path.
void JournalStep(const char* step)
{
    if (stepHook)
        stepHook(step);
}

} // namespace store
