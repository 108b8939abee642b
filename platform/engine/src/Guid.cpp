/*
 * Makes random 128-bit identifiers and converts them to and from their 36-character dashed hex
 * text. Parse and WriteText share one layout, with digits in byte order and dashes after bytes 4,
 * 6, 8 and 10, so a change to one needs the same change in the other.
 */
#include "platform/engine/Guid.h"

#include <random>

namespace loom {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
bool IsDashAt(size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}
}  // namespace

Guid Guid::NewGuid() {
    // One generator per thread, seeded on that thread's first call, so drawing from it needs no
    // lock.
    thread_local std::mt19937_64 gen([] {
        std::random_device device;
        std::seed_seq seq{device(), device(), device(), device()};
        return std::mt19937_64(seq);
    }());
    Guid g;
    uint64_t a = gen(), b = gen();
    for (int i = 0; i < 8; ++i) {
        g.bytes[i] = static_cast<uint8_t>(a >> (8 * i));
        g.bytes[8 + i] = static_cast<uint8_t>(b >> (8 * i));
    }
    g.bytes[6] = static_cast<uint8_t>((g.bytes[6] & 0x0F) | 0x40);  // version 4
    g.bytes[8] = static_cast<uint8_t>((g.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return g;
}

std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Guid g;
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsDashAt(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        int v = HexValue(text[i]);
        if (v < 0) return std::nullopt;
        // Counts hex digits, not characters: an even one fills the high half of its byte, so "a7"
        // gives 0xA0, then 0xA7.
        g.bytes[n / 2] = static_cast<uint8_t>(g.bytes[n / 2] | (n % 2 == 0 ? v << 4 : v));
        ++n;
    }
    return g;
}

// Writes 36 characters and no terminator, and returns the position after them.
char* Guid::WriteText(char* out) const {
    static const char* kHex = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
        *out++ = kHex[bytes[i] >> 4];
        *out++ = kHex[bytes[i] & 0xF];
    }
    return out;
}

std::string Guid::ToString() const {
    std::string out(kTextLength, '\0');
    WriteText(out.data());
    return out;
}

}  // namespace loom
