/*
 * Reads whole files and creates, rewrites, patches, links, renames and removes files, reporting
 * failures as IoError. On Unix it works on raw descriptors: inner helpers return 0 or an error
 * number, and their callers clean up before turning that number into an exception. Whole-file
 * rewrites go through a randomly named work file that is filled, synced and closed before it is
 * renamed to the final name, and the folder is synced last. On other systems Qt's file classes and
 * std::filesystem do these jobs, while folder syncing and linking do nothing.
 */
#include "store/FileIo.h"

#include "store/IoError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace store {

namespace {

[[noreturn]] void failWrite(const std::filesystem::path& path, const QString& reason)
{
    throw IoError(QStringLiteral("Errore di scrittura del file %1: %2").arg(PathText(path), reason));
}

// Work files of a rewrite of NAME are NAME.tmp followed by six letters or digits.
constexpr int kWorkSuffixLength = 6;

QString workFileSuffix()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix = QStringLiteral(".tmp");
    // The alphabet has 62 characters; the one taken from sizeof is the terminating zero, so the
    // index runs from 0 to 61. RemoveLeftoverWorkFiles recognises work files by these characters,
    // so a change of alphabet must go into its pattern too.
    for (int i = 0; i < kWorkSuffixLength; ++i)
        suffix += QChar::fromLatin1(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))]);
    return suffix;
}

#ifdef Q_OS_UNIX

// A file descriptor closed on every way out; `close` reports what the system says on closing
// (a network folder may report a failed write only then).
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same number twice. createWorkFile can still return a Descriptor by
    // value, because the returned temporary is built directly in the caller's variable.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // 0, or the error number.
    int close()
    {
        // The member is cleared first so that the destructor does not close the number again, when
        // it may already belong to another file. EINTR counts as closed, since Linux has released
        // the descriptor by then.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int fd_;
};

std::string nativePath(const std::filesystem::path& path)
{
    return path.native();
}

// Writes all the bytes from `offset` on, going on after a short write. 0, or the error number.
int writeFully(int fd, QByteArrayView bytes, std::int64_t offset)
{
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // The position is passed with each call, so data, left and offset must move together. If
        // 60 of 100 bytes go in at offset 500, the next round writes the remaining 40 at 560.
        const ssize_t written = ::pwrite(fd, data, static_cast<size_t>(left), static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // No progress and no error would repeat forever, so it is reported as an I/O error.
        if (written == 0)
            return EIO;
        data += written;
        left -= written;
        offset += written;
    }
    return 0;
}

// Puts the written bytes on the disk. 0, or the error number.
int syncFile(int fd)
{
    // EINVAL means that this kind of file cannot be synced, which is not a failed write.
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// A new work file beside `path`, created exclusively with the usual permissions.
Descriptor createWorkFile(const std::filesystem::path& path, std::filesystem::path& work)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        work = path;
        work += PathFromText(workFileSuffix());
        const int fd = ::open(nativePath(work).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return Descriptor(fd);
        // Only a name already taken is worth another draw; any other error is thrown at once. The
        // message names the final file, not the work file.
        if (errno != EEXIST)
            failWrite(path, SystemErrorText(errno));
    }
    failWrite(path, SystemErrorText(EEXIST));
}

// Writes the content into the open work file, puts it on the disk and closes it; removes the work
// file and throws when any step fails.
void fillWorkFile(Descriptor& fd, const std::filesystem::path& work, const std::filesystem::path& shown,
                  std::initializer_list<QByteArrayView> pieces)
{
    int error = 0;
    std::int64_t offset = 0;
    for (const QByteArrayView piece : pieces) {
        // The pieces are laid end to end: sizes of 300, 128 and 200 bytes start at 0, 300 and 428.
        if ((error = writeFully(fd.get(), piece, offset)) != 0)
            break;
        offset += piece.size();
    }
    if (error == 0)
        error = syncFile(fd.get());
    // The descriptor is closed even after a failure, but the closing error counts only when
    // nothing failed earlier, so the first cause is the one reported.
    const int closeError = fd.close();
    if (error == 0)
        error = closeError;
    if (error != 0) {
        ::unlink(nativePath(work).c_str());
        failWrite(shown, SystemErrorText(error));
    }
}

// A data file reached through a symbolic link is rewritten where it really lies.
std::filesystem::path realTarget(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    // Renaming over the link itself would replace it with a plain file and leave the file it
    // points to unchanged. When the link cannot be resolved, the path is used as given.
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
    return error ? path : real;
}

#endif

} // namespace

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray ReadFileBytes(const std::filesystem::path& path)
{
    QFile file(PathText(path));
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Errore di lettura del file %1: %2").arg(PathText(path), file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, so a read that broke off shows only in the file's
    // error state.
    if (file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("Errore di lettura del file %1: %2").arg(PathText(path), file.errorString()));
    return bytes;
}

void WriteFileAtomically(const std::filesystem::path& path, const QByteArray& content)
{
    WriteFileAtomically(path, {QByteArrayView(content)});
}

#ifdef Q_OS_UNIX

void WriteFileAtomically(const std::filesystem::path& path, std::initializer_list<QByteArrayView> pieces)
{
    // The work file is made beside the resolved target, not beside the link, so that the rename
    // stays within one folder.
    const std::filesystem::path target = realTarget(path);
    std::filesystem::path work;
    Descriptor fd = createWorkFile(target, work);
    // The new content keeps the permissions of the file it replaces.
    struct stat old {};
    // The mask keeps the permission bits and drops the file type from the mode. With no old file,
    // stat fails and the work file keeps its default permissions.
    if (::stat(nativePath(target).c_str(), &old) == 0)
        ::fchmod(fd.get(), old.st_mode & 07777);
    fillWorkFile(fd, work, path, pieces);
    if (::rename(nativePath(work).c_str(), nativePath(target).c_str()) != 0) {
        // Saved before unlink, which may overwrite errno.
        const int error = errno;
        ::unlink(nativePath(work).c_str());
        failWrite(path, SystemErrorText(error));
    }
    SyncFolder(target.parent_path());
}

void WriteFileAt(const std::filesystem::path& path, std::int64_t offset, QByteArrayView bytes,
                 std::optional<std::int64_t> cutBackTo)
{
    // There is no O_TRUNC here: bytes outside the written range must survive.
    Descriptor fd(::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid())
        failWrite(path, SystemErrorText(errno));
    int error = writeFully(fd.get(), bytes, offset);
    if (error == 0)
        error = syncFile(fd.get());
    // The cut needs the descriptor, so it comes before the close. If an append at 1280 with a cut
    // size of 1280 stops after 50 bytes, the file shrinks from 1330 back to 1280. The error thrown
    // is still that of the write.
    if (error != 0 && cutBackTo)
        while (::ftruncate(fd.get(), static_cast<off_t>(*cutBackTo)) != 0 && errno == EINTR) {
        }
    const int closeError = fd.close();
    if (error == 0)
        error = closeError;
    if (error != 0)
        failWrite(path, SystemErrorText(error));
}

bool CreateNewFile(const std::filesystem::path& path, QByteArrayView content)
{
    Descriptor fd(::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        if (errno == EEXIST)
            return false;
        failWrite(path, SystemErrorText(errno));
    }
    int error = writeFully(fd.get(), content, 0);
    const int closeError = fd.close();
    if (error == 0)
        error = closeError;
    // A file that existed before never reaches this unlink, because O_EXCL has already refused it
    // above.
    if (error != 0) {
        ::unlink(nativePath(path).c_str());
        failWrite(path, SystemErrorText(error));
    }
    return true;
}

// The folder's entries (the rename itself) on the disk too; a failure here leaves the new content
// in place all the same, so it is not reported.
void SyncFolder(const std::filesystem::path& folder)
{
    // A bare file name has an empty parent path, which stands for the current directory.
    const Descriptor fd(::open(nativePath(folder.empty() ? "." : folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

bool CreateNewFileDurably(const std::filesystem::path& path, QByteArrayView content)
{
    Descriptor fd(::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        if (errno == EEXIST)
            return false;
        failWrite(path, SystemErrorText(errno));
    }
    // The new file is passed as its own work file, so a failed write, sync or close removes it
    // under its final name.
    fillWorkFile(fd, path, path, {content});
    SyncFolder(path.parent_path());
    return true;
}

bool LinkFile(const std::filesystem::path& existing, const std::filesystem::path& link)
{
    // The first round may find a stale link and remove it; the second then links again. If the
    // name is taken once more in between, the call throws.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::link(nativePath(existing).c_str(), nativePath(link).c_str()) == 0)
            return true;
        const int error = errno;
        // These errors say that no link can be made here: not supported, too many links already,
        // or two different file systems. The caller gets false and can choose another way.
        if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EXDEV)
            return false;
        if (error != EEXIST || ::unlink(nativePath(link).c_str()) != 0)
            failWrite(link, SystemErrorText(error));
    }
    failWrite(link, SystemErrorText(EEXIST));
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::rename(nativePath(from).c_str(), nativePath(to).c_str()) != 0)
        failWrite(to, SystemErrorText(errno));
    SyncFolder(to.parent_path());
}

void RemoveFile(const std::filesystem::path& path)
{
    // After a missing file the folder is still synced, so a removal made earlier reaches the disk
    // as well.
    if (::unlink(nativePath(path).c_str()) != 0 && errno != ENOENT)
        failWrite(path, SystemErrorText(errno));
    SyncFolder(path.parent_path());
}

void ResizeFile(const std::filesystem::path& path, std::int64_t length)
{
    // Without O_CREAT a missing file is a failure instead of a new file.
    Descriptor fd(::open(nativePath(path).c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd.valid())
        failWrite(path, SystemErrorText(errno));
    int error = 0;
    while (::ftruncate(fd.get(), static_cast<off_t>(length)) != 0)
        if (errno != EINTR) {
            error = errno;
            break;
        }
    if (error == 0)
        error = syncFile(fd.get());
    const int closeError = fd.close();
    if (error == 0)
        error = closeError;
    if (error != 0)
        failWrite(path, SystemErrorText(error));
}

bool CreateWholeFileIfMissing(const std::filesystem::path& path, QByteArrayView content)
{
    std::filesystem::path work;
    Descriptor fd = createWorkFile(path, work);
    fillWorkFile(fd, work, path, {content});
    // link refuses a name that exists, where rename would replace it; this is what keeps another
    // process's file intact. The content is already complete and synced when the name appears.
    const bool linked = ::link(nativePath(work).c_str(), nativePath(path).c_str()) == 0;
    // Kept for the tests below, since the unlink may change errno. Removing the work name leaves
    // the content reachable through the new link.
    const int error = errno;
    ::unlink(nativePath(work).c_str());
    if (linked) {
        SyncFolder(path.parent_path());
        return true;
    }
    if (error == EEXIST)
        return false;
    // A folder that takes no links (some network shares): an exclusive create, readable half
    // written for a moment.
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK)
        return CreateNewFile(path, content);
    failWrite(path, SystemErrorText(error));
}

#else

void WriteFileAtomically(const std::filesystem::path& path, std::initializer_list<QByteArrayView> pieces)
{
    // QSaveFile collects the content in a temporary file and replaces the target only on commit,
    // so leaving early keeps the old file.
    QSaveFile file(PathText(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failWrite(path, file.errorString());
    for (const QByteArrayView piece : pieces) {
        if (file.write(piece.data(), piece.size()) != piece.size()) {
            // The reason is read before cancelWriting, which may alter the file's error state.
            const QString reason = file.errorString();
            file.cancelWriting();
            failWrite(path, reason);
        }
    }
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        failWrite(path, reason);
    }
    if (!file.commit())
        failWrite(path, file.errorString());
}

void WriteFileAt(const std::filesystem::path& path, std::int64_t offset, QByteArrayView bytes,
                 std::optional<std::int64_t> cutBackTo)
{
    QFile file(PathText(path));
    // Qt truncates a file opened with WriteOnly alone; ReadWrite keeps the existing bytes and
    // still creates a missing file.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) || !file.seek(offset))
        failWrite(path, file.errorString());
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        const QString reason = file.errorString();
        if (cutBackTo)
            file.resize(*cutBackTo);
        failWrite(path, reason);
    }
}

bool CreateNewFile(const std::filesystem::path& path, QByteArrayView content)
{
    QFile file(PathText(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        // The open result does not tell an existing file from other failures, so existence is
        // checked afterwards.
        if (file.exists())
            return false;
        failWrite(path, file.errorString());
    }
    if (file.write(content.data(), content.size()) != content.size()) {
        const QString reason = file.errorString();
        // Windows does not normally delete a file that is still open, so it is closed first.
        file.close();
        file.remove();
        failWrite(path, reason);
    }
    return true;
}

bool CreateWholeFileIfMissing(const std::filesystem::path& path, QByteArrayView content)
{
    return CreateNewFile(path, content);
}

void SyncFolder(const std::filesystem::path&) {}

bool CreateNewFileDurably(const std::filesystem::path& path, QByteArrayView content)
{
    return CreateNewFile(path, content);
}

bool LinkFile(const std::filesystem::path&, const std::filesystem::path&)
{
    return false; // the rollback journal keeps a copy instead
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error)
        failWrite(to, QString::fromStdString(error.message()));
}

void RemoveFile(const std::filesystem::path& path)
{
    std::error_code error;
    // A missing file sets no error here, which matches the ENOENT case of the Unix version.
    std::filesystem::remove(path, error);
    if (error)
        failWrite(path, QString::fromStdString(error.message()));
}

void ResizeFile(const std::filesystem::path& path, std::int64_t length)
{
    QFile file(PathText(path));
    if (!file.resize(length))
        failWrite(path, file.errorString());
}

#endif

void RemoveLeftoverWorkFiles(const std::filesystem::path& path)
{
    const QString name = PathText(path.filename());
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(name) + QStringLiteral("\\.tmp[A-Za-z0-9]{%1}").arg(kWorkSuffixLength)));
    QDir folder(PathText(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path()));
    // The wildcard only narrows the listing; the anchored pattern decides. For a file named A,
    // A.tmpx7Kq2Z is removed, while A.tmp1 and A.tmpx7Kq2Z.bak stay.
    for (const QString& entry : folder.entryList({name + QStringLiteral(".tmp*")}, QDir::Files | QDir::Hidden))
        if (pattern.match(entry).hasMatch())
            folder.remove(entry); // one that cannot be removed only keeps taking room
}

} // namespace store
