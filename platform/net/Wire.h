#pragma once
// The byte level of every packet and remote-call argument: little-endian
// 32-bit words, texts as a UTF-8 byte count, the bytes and fill up to a
// multiple of 4. WireReader is the security boundary for everything a peer
// sends: every read is bounds-checked and a failed read poisons the reader,
// so a decoder checks ok() once at the end instead of after every field.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Types.h"

namespace loom::net {

class WireWriter {
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        U64(bits);
    }
    void Bytes(const void* data, size_t size) {
        auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    // Zero bytes up to the next multiple of 4 of the whole buffer.
    void Pad4() {
        while (bytes_.size() % 4 != 0) U8(0);
    }
    // 32-bit count of UTF-8 bytes, the bytes, fill to a multiple of 4.
    void Text(std::string_view text) {
        U32(static_cast<uint32_t>(text.size()));
        Bytes(text.data(), text.size());
        Pad4();
    }
    // 32-bit count of bytes, the bytes, fill to a multiple of 4.
    void Blob(std::span<const uint8_t> data) {
        U32(static_cast<uint32_t>(data.size()));
        Bytes(data.data(), data.size());
        Pad4();
    }
    // Seven bits a byte, low first; the top bit says another byte follows.
    void Varint(uint32_t v) {
        while (v >= 0x80) {
            U8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<uint8_t>(v));
    }
    // Small magnitudes of either sign in few bytes: 0, -1, 1, -2, ... as 0, 1, 2, 3, ...
    void Zigzag(int32_t v) { Varint((static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31)); }
    void Words(std::span<const uint32_t> words) {
        for (uint32_t w : words) U32(w);
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }
    size_t size() const { return bytes_.size(); }
    // Forgets everything written after `size` bytes.
    void Truncate(size_t size) { bytes_.resize(size); }
    // Overwrites a word written earlier (lengths known only afterwards).
    void PatchU32(size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    std::vector<uint8_t> bytes_;
};

class WireReader {
public:
    explicit WireReader(std::span<const uint8_t> data) : data_(data) {}

    bool ok() const { return ok_; }
    size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }
    size_t position() const { return pos_; }
    bool AtEnd() const { return ok_ && pos_ == data_.size(); }
    void Fail() { ok_ = false; }

    uint8_t U8() {
        if (!Need(1)) return 0;
        return data_[pos_++];
    }
    uint16_t U16() {
        if (!Need(2)) return 0;
        uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() {
        uint64_t lo = U32();
        uint64_t hi = U32();
        return lo | (hi << 32);
    }
    // At most five bytes; a longer one, or one with bits past 32, fails.
    uint32_t Varint() {
        uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            uint8_t b = U8();
            if (!ok_) return 0;
            if (shift == 28 && (b & 0xF0)) break;
            v |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        ok_ = false;
        return 0;
    }
    int32_t Zigzag() {
        uint32_t v = Varint();
        return static_cast<int32_t>((v >> 1) ^ (0u - (v & 1)));
    }
    float F32() {
        uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double F64() {
        uint64_t bits = U64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    bool Bytes(void* out, size_t size) {
        if (!Need(size)) return false;
        if (size) std::memcpy(out, data_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    void Skip(size_t size) {
        if (Need(size)) pos_ += size;
    }
    void SkipPad4() { Skip((4 - pos_ % 4) % 4); }
    // Texts are never longer than what is left of the packet; the limit
    // guards the receiver against a count that asks for a huge buffer.
    std::string Text(size_t maxBytes = 1 << 16) {
        uint32_t n = U32();
        if (!ok_ || n > maxBytes || n > remaining()) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
        pos_ += n;
        SkipPad4();
        return s;
    }
    std::vector<uint8_t> Blob(size_t maxBytes = 1 << 20) {
        uint32_t n = U32();
        if (!ok_ || n > maxBytes || n > remaining()) {
            ok_ = false;
            return {};
        }
        std::vector<uint8_t> b(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                               data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        SkipPad4();
        return b;
    }
    // A count of elements that each take at least `minElementBytes`; fails
    // when the packet cannot hold that many.
    uint32_t Count(size_t minElementBytes, uint32_t maxCount = 1u << 20) {
        uint32_t n = U32();
        if (!ok_ || n > maxCount || (minElementBytes > 0 && n > remaining() / minElementBytes)) {
            ok_ = false;
            return 0;
        }
        return n;
    }

private:
    bool Need(size_t n) {
        if (!ok_ || n > data_.size() - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// 32-bit FNV-1a: stable across processes and builds (template identities,
// text hashes, static remote-call keys).
constexpr uint32_t Fnv1a(std::string_view text) {
    uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// UTF-8 <-> UTF-32. Malformed UTF-8 from a peer becomes U+FFFD per bad byte.
std::u32string Utf8ToUtf32(std::string_view text);
std::string Utf32ToUtf8(std::u32string_view text);

// The four bytes that open every packet of a protocol: two magic bytes, the
// protocol's version and the packet's kind.
struct WireHeader {
    uint8_t magic0 = 0, magic1 = 0, version = 0;
};
inline void WriteWireHeader(WireWriter& w, WireHeader header, uint8_t kind) {
    w.U8(header.magic0);
    w.U8(header.magic1);
    w.U8(header.version);
    w.U8(kind);
}
// The kind byte of a packet that opens with `header`; none otherwise (the
// caller checks that the kind is one of its own).
inline std::optional<uint8_t> ReadWireHeader(WireReader& r, WireHeader header) {
    uint8_t m0 = r.U8(), m1 = r.U8(), version = r.U8(), kind = r.U8();
    if (!r.ok() || m0 != header.magic0 || m1 != header.magic1 || version != header.version)
        return std::nullopt;
    return kind;
}

// Session properties: a count, then per property its key, a tag (0 number,
// 1 text) and the value. Keys are read up to 256 bytes, texts up to 4096.
void WriteSessionProperties(WireWriter& w, const SessionProperties& properties);
bool ReadSessionProperties(WireReader& r, SessionProperties& out, uint32_t maxCount);

}  // namespace loom::net
