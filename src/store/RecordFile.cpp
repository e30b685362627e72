/*
 * Reads and writes files of fixed-size records, with every position computed as record index times
 * record size. Reads take whole records and ignore a partial tail, whereas writes first call
 * requireWhole and refuse such a file. Full rewrites go through WriteFileAtomically. A change to a
 * single record goes through writeAt, which covers the in-place write with a ChangeJournal that is
 * committed on success and rolled back on an IoError.
 */
#include "store/RecordFile.h"

#include "store/ChangeJournal.h"
#include "store/FileIo.h"
#include "store/IoError.h"
#include "store/RecordCodec.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace store {

namespace {

// Signed, so that it combines with file sizes and record indexes without mixing signed and
// unsigned arithmetic.
template <Record R>
constexpr std::int64_t kSize = static_cast<std::int64_t>(R::size);

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, const QString& reason)
{
    throw IoError(QStringLiteral("%1 %2: %3").arg(QString::fromUtf8(what), PathText(path), reason));
}

[[noreturn]] void failRead(const std::filesystem::path& path, const QString& reason)
{
    fail("Errore di lettura del file", path, reason);
}

[[noreturn]] void failWrite(const std::filesystem::path& path, const QString& reason)
{
    fail("Errore di scrittura del file", path, reason);
}

} // namespace

template <Record R>
bool RecordFile<R>::exists() const
{
    return QFileInfo::exists(PathText(path_));
}

template <Record R>
std::int64_t RecordFile<R>::byteSize() const
{
    // The QFileInfo is made anew on each call, so a size cached by an earlier one is not reused.
    const QFileInfo info(PathText(path_));
    return info.exists() ? info.size() : 0;
}

template <Record R>
std::int64_t RecordFile<R>::count() const
{
    // The division drops a partial tail: a ConfigFile of 10700 bytes counts 2 records (10608
    // bytes), and isDamaged reports the other 92.
    return byteSize() / kSize<R>;
}

template <Record R>
bool RecordFile<R>::isDamaged() const
{
    return byteSize() % kSize<R> != 0;
}

template <Record R>
void RecordFile<R>::requireWhole() const
{
    const std::int64_t size = byteSize();
    if (size % kSize<R> != 0)
        throw IoError(QStringLiteral("Il file %1 è danneggiato: la sua lunghezza (%2 byte) non è un multiplo "
                                     "della lunghezza di un record (%3 byte). Il file non è stato modificato.")
                          .arg(PathText(path_))
                          .arg(size)
                          .arg(kSize<R>));
}

template <Record R>
std::vector<R> RecordFile<R>::readAll() const
{
    const QByteArray bytes = ReadFileBytes(path_);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    // Counted from the bytes actually read, not from count(), so a file that changes size in
    // between cannot cause a read past the buffer.
    const std::size_t whole = static_cast<std::size_t>(bytes.size()) / R::size;
    std::vector<R> records;
    records.reserve(whole);
    for (std::size_t k = 0; k < whole; ++k)
        records.push_back(DecodeRecord<R>(std::span<const unsigned char, R::size>(data + k * R::size, R::size)));
    return records;
}

template <Record R>
std::optional<R> RecordFile<R>::read(std::int64_t k) const
{
    // A negative index gives nothing too, so callers need not check the range themselves.
    if (k < 0 || k >= count())
        return std::nullopt;
    QFile file(PathText(path_));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(k * kSize<R>))
        failRead(path_, file.errorString());
    const QByteArray bytes = file.read(kSize<R>);
    // The file may have shrunk since count(), and a short read must fail instead of being decoded
    // as a record.
    if (bytes.size() != kSize<R>)
        failRead(path_, file.errorString());
    return DecodeRecord<R>(std::span<const unsigned char, R::size>(
        reinterpret_cast<const unsigned char*>(bytes.constData()), R::size));
}

template <Record R>
void RecordFile<R>::createIfMissing() const
{
    if (!exists())
        CreateNewFile(path_, {}); // false: another user created it meanwhile
}

template <Record R>
void RecordFile<R>::writeAll(const std::vector<R>& records) const
{
    // Checked even though the content is replaced whole, because the rewrite would otherwise
    // discard the partial tail of a damaged file unnoticed.
    requireWhole();
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(records.size() * R::size));
    for (const R& record : records) {
        const RecordBytes<R> encoded = EncodeRecord(record);
        bytes.append(reinterpret_cast<const char*>(encoded.data()), static_cast<qsizetype>(encoded.size()));
    }
    WriteFileAtomically(path_, bytes);
}

template <Record R>
QByteArray RecordFile<R>::readBytesForRewrite() const
{
    requireWhole();
    QByteArray bytes = ReadFileBytes(path_);
    // Tests the array that was read, since the size checked above may already be out of date.
    if (bytes.size() % kSize<R> != 0) // grew by a partial record since the check
        requireWhole();
    return bytes;
}

template <Record R>
void RecordFile<R>::replaceBytes(std::initializer_list<QByteArrayView> pieces) const
{
    qsizetype total = 0;
    for (const QByteArrayView piece : pieces)
        total += piece.size();
    // Only the sum has to be whole records; a single piece may be empty or end inside a record.
    // Three MovementRecords in any split add up to 1656 bytes, a multiple of 552. The test comes
    // before the file is touched.
    if (total % kSize<R> != 0)
        failWrite(path_, QStringLiteral("contenuto non composto da record interi"));
    requireWhole();
    WriteFileAtomically(path_, pieces);
}

template <Record R>
void RecordFile<R>::writeAt(std::int64_t k, const R& record) const
{
    requireWhole();
    const std::int64_t n = count();
    // k equal to n is the append position. Anything beyond it would leave a gap of undefined
    // records.
    if (k < 0 || k > n)
        failWrite(path_, QStringLiteral("il record %1 non esiste (il file ne ha %2)").arg(k).arg(n));
    const RecordBytes<R> encoded = EncodeRecord(record);
    const QByteArrayView bytes(reinterpret_cast<const char*>(encoded.data()), static_cast<qsizetype>(kSize<R>));
    // The old length and the old record go into a journal first: a write cut short by a kill or a
    // power cut is put back by the next lock of the file, so no torn record ever blocks it.
    ChangeJournal journal = ChangeJournal::WritingInPlace(path_, k * kSize<R>, kSize<R>);
    try {
        // A failed append must not leave part of its record behind: the file would read as damaged.
        const std::optional<std::int64_t> cutBack = k == n ? std::optional<std::int64_t>(n * kSize<R>) : std::nullopt;
        // With the step hook active the record is written in two parts, 276 and 276 bytes for a
        // MovementRecord, so that the hook can act on a half-written record. Otherwise half is the
        // full size and the second write is skipped.
        const qsizetype half = JournalStepHooked() ? bytes.size() / 2 : bytes.size();
        WriteFileAt(path_, k * kSize<R>, bytes.first(half), cutBack);
        if (half < bytes.size()) {
            JournalStep("half-written");
            WriteFileAt(path_, k * kSize<R> + half, bytes.sliced(half), cutBack);
        }
        // Reached only when every part has been written; until then the journal can still restore
        // the old state.
        journal.commit();
    } catch (const IoError& error) {
        try {
            journal.rollBack();
        } catch (const IoError&) {
            // The rollback failed as well, so the original error is reported with a note added.
            // When the rollback succeeds, the original error is rethrown unchanged below.
            throw IoError(error.text() + kPutBackAtNextLock.arg(PathText(path_)));
        }
        throw;
    }
}

template <Record R>
void RecordFile<R>::append(const R& record) const
{
    // A partial tail would make count() point inside the file's last bytes, but writeAt refuses a
    // damaged file before using the position.
    writeAt(count(), record);
}

std::int32_t NextRecordNumber(std::int32_t highest, const std::filesystem::path& path)
{
    // Tested before the addition, because signed overflow is undefined: 2147483646 still gives
    // 2147483647, which is then the last number available.
    if (highest == std::numeric_limits<std::int32_t>::max())
        throw IoError(QStringLiteral("Impossibile aggiungere un record al file %1: è già stato usato il numero più "
                                     "alto possibile (%2). Il file non è stato modificato.")
                          .arg(PathText(path))
                          .arg(highest));
    return highest + 1;
}

// The member templates are defined here, so a new record type needs its own line to be usable
// elsewhere.
template class RecordFile<MovementRecord>;
template class RecordFile<UserRecord>;
template class RecordFile<ConfigRecord>;

} // namespace store
