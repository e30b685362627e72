#pragma once

#include "store/Cp1252.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

// A string field of a record: at most N code page 1252 bytes and its current length, as the
// files store it (a length byte followed by N character bytes). Assigning a longer value keeps
// its first N bytes.
template <std::size_t N>
class FixedString {
    static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");

public:
    static constexpr std::size_t capacity = N;

    constexpr FixedString() { chars_.fill(' '); }
    FixedString(std::string_view bytes) { assign(bytes); } // NOLINT: records take plain text
    FixedString& operator=(std::string_view bytes)
    {
        assign(bytes);
        return *this;
    }

    void assign(std::string_view bytes)
    {
        length_ = static_cast<std::uint8_t>(std::min(bytes.size(), N));
        std::copy_n(bytes.data(), length_, chars_.begin());
        std::fill(chars_.begin() + length_, chars_.end(), ' ');
    }

    // At the screen and report boundary.
    QString toQString() const { return Cp1252ToUnicode(view()); }
    void setQString(const QString& text) { assign(UnicodeToCp1252(text)); }

    std::string_view view() const { return {chars_.data(), length_}; }
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

    // Blanks up to the full capacity (the length becomes N).
    void pad()
    {
        std::fill(chars_.begin() + length_, chars_.end(), ' ');
        length_ = static_cast<std::uint8_t>(N);
    }

    // Leading and trailing characters with code 32 or less removed.
    void trim()
    {
        auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
        std::size_t first = 0;
        std::size_t last = length_;
        while (first < last && isBlank(chars_[first]))
            ++first;
        while (last > first && isBlank(chars_[last - 1]))
            --last;
        assign(std::string(chars_.data() + first, last - first));
    }

    // The raw form of the files: the length byte and all N character bytes.
    std::uint8_t rawLength() const { return length_; }
    const std::array<char, N>& rawChars() const { return chars_; }
    void setRaw(std::uint8_t length, const char* chars)
    {
        std::copy_n(chars, N, chars_.begin());
        length_ = std::min<std::uint8_t>(length, static_cast<std::uint8_t>(N)); // a damaged length byte
    }

    friend bool operator==(const FixedString& a, const FixedString& b) { return a.view() == b.view(); }
    friend bool operator==(const FixedString& a, std::string_view b) { return a.view() == b; }

private:
    std::uint8_t length_ = 0;
    std::array<char, N> chars_{};
};

template <class T>
inline constexpr bool isFixedString = false;
template <std::size_t N>
inline constexpr bool isFixedString<FixedString<N>> = true;

} // namespace store
