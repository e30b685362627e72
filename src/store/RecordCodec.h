#pragma once

#include "store/Records.h"

#include <array>
#include <span>

namespace store {

// The bytes of one record in a file: 32-bit little-endian integers, 8-byte little-endian IEEE
// reals, strings as a length byte followed by their full capacity of code page 1252 bytes,
// each at its fixed offset. The alignment gaps are written as zeros and never read.
template <Record R>
using RecordBytes = std::array<unsigned char, R::size>;

template <Record R>
RecordBytes<R> EncodeRecord(const R& record);

// A length byte above the field's capacity (a damaged file) is taken as the capacity.
template <Record R>
R DecodeRecord(std::span<const unsigned char, R::size> bytes);

} // namespace store
