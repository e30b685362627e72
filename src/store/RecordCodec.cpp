/*
 * Converts records to and from their file bytes, one field at a time. forEachField supplies each
 * offset and the type of the field selects the conversion, so encoding and decoding share one
 * offset table and cannot drift apart. The same walk runs at compile time to check that table
 * against the alignment rules.
 */
#include "store/RecordCodec.h"

#include <bit>
#include <cstring>

namespace store {

namespace {

// Compile-time check of the offset tables: walking the fields in file order with the alignment
// rules of the files (integers on 4, reals on 8, strings packed) must land every field on its
// declared offset and end, rounded to the largest alignment, on the record size.
struct LayoutCheck {
    int next = 0;
    int maxAlign = 1;
    bool ok = true;

    template <class F>
    constexpr void operator()(int offset, const F&)
    {
        int size = 0;
        int align = 1;
        if constexpr (isFixedString<F>) {
            size = static_cast<int>(F::capacity) + 1;
        } else if constexpr (std::is_same_v<F, std::int32_t>) {
            size = align = 4;
        } else {
            static_assert(std::is_same_v<F, double>);
            size = align = 8;
        }
        // Rounds the end of the previous field up to this field's alignment. In MovementRecord,
        // CODPAE starts at 34 and takes 3 bytes, so next is 37 and DATMOV must lie at (37 + 7) / 8
        // * 8 = 40.
        const int expected = (next + align - 1) / align * align;
        ok = ok && offset == expected;
        next = offset + size;
        maxAlign = align > maxAlign ? align : maxAlign;
    }
};

template <Record R>
constexpr bool layoutMatches()
{
    R record{};
    LayoutCheck check;
    forEachField(record, check);
    // The record is padded at its end too: the last field of UserRecord ends at 605, which rounds
    // up on 4 to 608.
    const int end = (check.next + check.maxAlign - 1) / check.maxAlign * check.maxAlign;
    return check.ok && end == static_cast<int>(R::size);
}

// A field added, resized or moved without matching offsets and size stops the build here, before
// it can misread existing files.
static_assert(MovementRecord::size == 552 && layoutMatches<MovementRecord>());
static_assert(UserRecord::size == 608 && layoutMatches<UserRecord>());
static_assert(ConfigRecord::size == 5304 && layoutMatches<ConfigRecord>());

// Shifts make the result independent of the machine's byte order: 552 (hex 228) in 4 bytes becomes
// 28 02 00 00.
void putLE(unsigned char* at, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint64_t getLE(const unsigned char* at, int bytes)
{
    std::uint64_t v = 0;
    // The byte is widened before the shift, since shifts of up to 56 bits would not fit in an int.
    for (int i = 0; i < bytes; ++i)
        v |= std::uint64_t(at[i]) << (8 * i);
    return v;
}

} // namespace

template <Record R>
RecordBytes<R> EncodeRecord(const R& record)
{
    // Zero-initialised, because no field visits the gaps, such as bytes 12 to 15 of a
    // MovementRecord.
    RecordBytes<R> out{};
    forEachField(record, [&](int offset, const auto& field) {
        using F = std::remove_cvref_t<decltype(field)>;
        unsigned char* at = out.data() + offset;
        if constexpr (isFixedString<F>) {
            at[0] = field.rawLength();
            std::memcpy(at + 1, field.rawChars().data(), F::capacity);
        } else if constexpr (std::is_same_v<F, std::int32_t>) {
            putLE(at, static_cast<std::uint32_t>(field), 4);
        } else {
            putLE(at, std::bit_cast<std::uint64_t>(field), 8);
        }
    });
    return out;
}

template <Record R>
R DecodeRecord(std::span<const unsigned char, R::size> bytes)
{
    R record{};
    forEachField(record, [&](int offset, auto& field) {
        using F = std::remove_cvref_t<decltype(field)>;
        const unsigned char* at = bytes.data() + offset;
        if constexpr (isFixedString<F>) {
            field.setRaw(at[0], reinterpret_cast<const char*>(at + 1));
        } else if constexpr (std::is_same_v<F, std::int32_t>) {
            // Passing through the unsigned 32-bit type restores negative numbers: FF FF FF FF is
            // read as 4294967295 and becomes -1.
            field = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLE(at, 4)));
        } else {
            field = std::bit_cast<double>(getLE(at, 8));
        }
    });
    return record;
}

// The templates are defined in this source file, so other units can link only to the
// instantiations listed here.
template RecordBytes<MovementRecord> EncodeRecord(const MovementRecord&);
template RecordBytes<UserRecord> EncodeRecord(const UserRecord&);
template RecordBytes<ConfigRecord> EncodeRecord(const ConfigRecord&);
template MovementRecord DecodeRecord(std::span<const unsigned char, MovementRecord::size>);
template UserRecord DecodeRecord(std::span<const unsigned char, UserRecord::size>);
template ConfigRecord DecodeRecord(std::span<const unsigned char, ConfigRecord::size>);

} // namespace store
