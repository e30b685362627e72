#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>

namespace store {

// Every write below checks each step with the system and, when one fails, throws IoError naming
// the file with the system's own reason ("No space left on device"); nothing is left in a buffer
// to fail unseen after the call has reported success.

// The system's own words for an error number (errno).
QString SystemErrorText(int error);

// The whole content of a file; an empty array when it is missing. Throws IoError.
QByteArray ReadFileBytes(const std::filesystem::path& path);

// Writes the complete content to a work file beside the file, puts it on the disk and renames it
// over the original, so the file is always either the old or the new content. Throws IoError; the
// old file is then untouched and the work file gone.
void WriteFileAtomically(const std::filesystem::path& path, const QByteArray& content);
// The same with the content given in consecutive pieces, so that a record inserted into a large
// file needs no second copy of the whole file in memory.
void WriteFileAtomically(const std::filesystem::path& path, std::initializer_list<QByteArrayView> pieces);

// Writes `bytes` at `offset` of a file (created when missing) and puts them on the disk. When that fails and
// `cutBackTo` is given, the file is cut back to that size first (a failed append leaves no part of
// its record behind). Throws IoError.
void WriteFileAt(const std::filesystem::path& path, std::int64_t offset, QByteArrayView bytes,
                 std::optional<std::int64_t> cutBackTo);

// Creates `path` holding `content` only when it does not exist yet (one step: of two processes
// creating it at once exactly one succeeds). False when it already exists. Another process may
// find it empty for a moment before the content is in; when writing the content fails, the file
// is removed again and IoError thrown.
bool CreateNewFile(const std::filesystem::path& path, QByteArrayView content);

// The same, but the file appears with its whole content at once: the content is written to a
// work file beside it and linked into place, so no process ever reads it half written.
bool CreateWholeFileIfMissing(const std::filesystem::path& path, QByteArrayView content);

// The same, but the content is put on the disk, and the file's name in its folder too, before it
// returns: the file survives a power cut from then on. A file found half written was being written
// when its writer died.
bool CreateNewFileDurably(const std::filesystem::path& path, QByteArrayView content);

// A second name for an existing file, so that its content outlives a rename over its first name.
// False when the folder takes no links (some network shares); a stale file of that name is
// replaced. Throws IoError on any other failure.
bool LinkFile(const std::filesystem::path& existing, const std::filesystem::path& link);

// Renames `from` over `to` in one step and puts the folder on the disk. Throws IoError.
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file and puts the folder on the disk; a missing file is no failure. Throws IoError.
void RemoveFile(const std::filesystem::path& path);

// Cuts a file (or lengthens it with zeros) to `length` bytes and puts it on the disk. Throws IoError.
void ResizeFile(const std::filesystem::path& path, std::int64_t length);

// Puts a folder's entries (files created, renamed, removed) on the disk.
void SyncFolder(const std::filesystem::path& folder);

// Removes the work files that rewrites of `path` killed halfway left beside it. Only for a caller
// that holds the file's lock: no other rewrite of it can be running.
void RemoveLeftoverWorkFiles(const std::filesystem::path& path);

} // namespace store
