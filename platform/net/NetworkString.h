#pragma once
// Networked text of at most N characters, laid out as its words are sent: a
// 32-bit length, optionally a 32-bit hash of the content, then N UTF-32 code
// units (unused units are 0). Longer text is cut to its first N characters
// without error; absent text is the empty text. Being trivially copyable, the
// text can sit inside networked records and be copied as raw words.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/Wire.h"

namespace loom::net {

namespace detail {
// The optional hash word of a text; the form without one takes no room.
template <bool WithHash>
struct TextHash {
    void Set(uint32_t) {}
};
template <>
struct TextHash<true> {
    uint32_t value = 0;
    void Set(uint32_t v) { value = v; }
};
}  // namespace detail

template <int N, bool WithHash>
struct BasicNetworkString {
    static_assert(N > 0);
    static constexpr int Capacity = N;
    static constexpr int Words = N + 1 + (WithHash ? 1 : 0);

    int32_t length = 0;
    [[no_unique_address]] detail::TextHash<WithHash> hash;
    char32_t units[N] = {};

    BasicNetworkString() = default;
    BasicNetworkString(std::string_view utf8) { Set(utf8); }
    BasicNetworkString(const char* utf8) { Set(utf8 ? std::string_view(utf8) : std::string_view()); }
    BasicNetworkString(const std::string& utf8) { Set(utf8); }

    void Set(std::string_view utf8) {
        std::u32string text = Utf8ToUtf32(utf8);
        length = static_cast<int32_t>(std::min<size_t>(text.size(), N));
        std::fill(std::begin(units), std::end(units), U'\0');
        std::copy_n(text.begin(), length, units);
        uint32_t h = 2166136261u;
        for (int i = 0; i < length; ++i) {
            h ^= static_cast<uint32_t>(units[i]);
            h *= 16777619u;
        }
        hash.Set(h);
    }
    // The stored length is clamped, so a record from a peer with a bad
    // length reads as the longest text that fits.
    int Length() const { return std::clamp<int32_t>(length, 0, N); }
    bool IsEmpty() const { return Length() == 0; }
    std::string Value() const {
        return Utf32ToUtf8(std::u32string_view(units, static_cast<size_t>(Length())));
    }
    operator std::string() const { return Value(); }

    bool operator==(const BasicNetworkString& o) const {
        return Length() == o.Length() && std::equal(units, units + Length(), o.units);
    }
    bool operator==(std::string_view utf8) const { return *this == BasicNetworkString(utf8); }
};

// N + 1 words: length, N units.
template <int N>
using NetworkString = BasicNetworkString<N, false>;
// N + 2 words: length, hash, N units.
template <int N>
using HashedNetworkString = BasicNetworkString<N, true>;

static_assert(sizeof(NetworkString<8>) == 36 && sizeof(HashedNetworkString<16>) == 72);

}  // namespace loom::net
