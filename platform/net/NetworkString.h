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

template <int N, bool WithHash>
struct BasicNetworkString {
    static_assert(N > 0);
    static constexpr int Capacity = N;
    static constexpr int Words = N + 1 + (WithHash ? 1 : 0);

    int32_t length = 0;
    uint32_t hash = 0;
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
        hash = ComputeHash();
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

private:
    uint32_t ComputeHash() const {
        uint32_t h = 2166136261u;
        for (int i = 0; i < length; ++i) {
            h ^= static_cast<uint32_t>(units[i]);
            h *= 16777619u;
        }
        return h;
    }
};

// The form without a hash word.
template <int N>
struct BasicNetworkString<N, false> {
    static_assert(N > 0);
    static constexpr int Capacity = N;
    static constexpr int Words = N + 1;

    int32_t length = 0;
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
    }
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

}  // namespace loom::net
