#pragma once

#include "store/Records.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <vector>

namespace store {

// A data file of whole records of one type, with no header: record k lies at k x size.
//
// A file whose size is not a whole number of records is damaged. Readers take its whole records
// (and can ask `isDamaged`); every write refuses it with an IoError that names the file, so the
// bytes after the last whole record are never silently dropped or misaligned.
//
// Rewrites that move or remove records go through `writeAll`, which writes the complete new
// content beside the file and renames it over the original: a crash or a full disk leaves the
// old file or the new one, never half of either. A single record may be rewritten in place.
template <Record R>
class RecordFile {
public:
    explicit RecordFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }

    bool exists() const;
    std::int64_t byteSize() const; // 0 when missing
    std::int64_t count() const;    // whole records
    bool isDamaged() const;

    // All whole records; a missing file reads as empty.
    std::vector<R> readAll() const;
    // Record k, or nothing past the last whole record.
    std::optional<R> read(std::int64_t k) const;

    // Throws when the file is damaged.
    void requireWhole() const;
    // Creates the file empty when it is missing.
    void createIfMissing() const;

    // The complete new content, replacing the file atomically (created when missing).
    void writeAll(const std::vector<R>& records) const;
    // Record k rewritten in place (k = count() appends).
    void writeAt(std::int64_t k, const R& record) const;
    void append(const R& record) const;

    // The raw content for a rewrite that moves whole records without decoding them all; throws
    // when the file is damaged. A missing file gives an empty array.
    QByteArray readBytesForRewrite() const;
    // Replaces the file atomically with whole records of raw content, given in pieces.
    void replaceBytes(std::initializer_list<QByteArrayView> pieces) const;

private:
    std::filesystem::path path_;
};

// The number of a new record of a numbered file: the highest in it plus 1. Throws IoError when the
// highest is already the largest number a record can hold (the next would wrap round to a
// negative number that two records would then share).
std::int32_t NextRecordNumber(std::int32_t highest, const std::filesystem::path& path);

using MovementFile = RecordFile<MovementRecord>;
using UserRecordFile = RecordFile<UserRecord>;
using ConfigFile = RecordFile<ConfigRecord>;

} // namespace store
