#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform {
class Prompt;
}

namespace store {

// A rollback journal: what puts back, byte for byte, the files a change is about to touch, written
// beside them and put on the disk before the first of them is touched, removed once the last is in
// place. The registers live in a folder that several PCs share, so the journal does too: a
// program killed, a power cut or a share lost in the middle of a change leaves the journal behind,
// and the next program that locks any file it names puts every one of them back (rolled back, never
// completed: nobody was told that the change was saved).
//
// The journal of a change is named after the first file it touches, in name order, followed by
// ".JRN" (2024.CTT.JRN); the old content of a replaced file is kept under a second name of the same
// file, followed by ".OLD" (a hard link: nothing is copied), or, in a folder that takes no links,
// inside the journal. Only the holder of a file's lock makes its journal and backup, so neither
// name is ever in use by two changes, and a journal found by a program that holds the lock of a
// file it names was left by an owner that is gone (or that a user declared gone by taking its lock
// over). Older copies of the program do not know the journal and never look at it.

struct JournalEntry {
    enum class Kind : std::uint8_t {
        Missing = 0,  // the file did not exist: putting back removes it
        Linked = 1,   // the old content lies under the file's ".OLD" name
        Copied = 2,   // the old content is `bytes`
        InPlace = 3,  // the file was `length` bytes long, with `bytes` at `offset`
    };
    Kind kind = Kind::Missing;
    std::filesystem::path name; // within the journal's folder
    QByteArray bytes;
    std::int64_t length = 0;
    std::int64_t offset = 0;
};

// The journal's bytes: a mark, the entries, the total length and a SHA-256 of all that. Nothing
// from bytes that were cut short, damaged or written by anything else.
QByteArray EncodeJournal(const std::vector<JournalEntry>& entries);
std::optional<std::vector<JournalEntry>> DecodeJournal(const QByteArray& bytes);

std::filesystem::path JournalPath(const std::filesystem::path& firstFile);
std::filesystem::path BackupPath(const std::filesystem::path& file);

// A file of a change of several whole files, as it is now (its lock held, so it stays so).
struct ReplacedFile {
    std::filesystem::path path;
    bool existed = false;
};

// The journal of one change, held by the program making it (which holds the lock of every file).
class ChangeJournal {
public:
    // Before files of one folder are replaced whole. Throws IoError; nothing is then left behind.
    static ChangeJournal Replacing(const std::vector<ReplacedFile>& files);
    // Before `size` bytes at `offset` of `file` are written in place (at its end: an append).
    static ChangeJournal WritingInPlace(const std::filesystem::path& file, std::int64_t offset, std::int64_t size);

    // The change is complete: the journal goes (for good, on the disk), then the old contents.
    // Throws IoError when the journal cannot be removed; the change would then be undone by the
    // next lock, so the caller undoes it at once (rollBack) and reports the save as not done.
    void commit();
    // Puts every file back as it was and removes the journal. Throws IoError when a file cannot be
    // put back: the journal then stays, and the next program that locks one of the files (this one
    // included) puts them back.
    void rollBack();

    // A journal found on the disk.
    ChangeJournal(std::filesystem::path path, std::vector<JournalEntry> entries);

    const std::filesystem::path& path() const { return path_; }
    const std::vector<JournalEntry>& entries() const { return entries_; }

private:
    std::filesystem::path path_;
    std::vector<JournalEntry> entries_;
};

// Called by the holder of the lock of `locked`, before it reads or writes the file: every journal
// that names the file is applied (the other files it names are locked for that, each with the usual
// wait), and the user is told once which registers an interrupted change put back. A journal that
// is cut short or damaged is never applied; the one named after `locked` is removed (it was being
// written when its owner died, before any file was touched). Throws IoError when a file cannot be
// put back; the journal then stays for the next try.
void RecoverLockedFile(platform::Prompt& prompt, const std::filesystem::path& locked);

// At start: every journal of `folder` whose files can all be locked at once without waiting is
// applied; one whose owner holds a lock (another PC saving now) is left alone.
void RecoverInterruptedChanges(platform::Prompt& prompt, const std::filesystem::path& folder);

// What is said when a journal was applied.
QString InterruptedChangeUndoneText(const std::vector<JournalEntry>& entries);

// For the tests that kill a program in the middle of a change: a function called at each step
// where a kill must leave nothing half done ("renamed" after each file of a change is in place,
// "half-written" in the middle of a write in place). Never set by the program itself.
using JournalStepHook = void (*)(const char* step);
void SetJournalStepHook(JournalStepHook hook);
bool JournalStepHooked();
void JournalStep(const char* step);

// Added to the text of a failed save whose files could not all be put back at once (a share that
// turned read-only): the journal stays, and the next lock puts them back. %1: the files.
extern const QString kPutBackAtNextLock;

} // namespace store
