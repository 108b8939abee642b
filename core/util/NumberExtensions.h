#pragma once
// Bit operations on 8-bit and 32-bit flag fields. The bit number is taken
// modulo 32; on an 8-bit value bits 8 to 31 address nothing.

#include <cstdint>

namespace Quillmoor::NumberExtensions {

constexpr uint32_t Mask(int32_t bit) {
    return 1u << (static_cast<uint32_t>(bit) & 31u);
}

constexpr bool IsBitSet(int32_t flags, int32_t bit) {
    return (static_cast<uint32_t>(flags) & Mask(bit)) != 0;
}
constexpr bool IsBitSet(uint8_t flags, int32_t bit) {
    return (flags & Mask(bit)) != 0;
}

constexpr int32_t SetBitNoRef(int32_t flags, int32_t bit, bool value) {
    uint32_t f = static_cast<uint32_t>(flags);
    return static_cast<int32_t>(value ? (f | Mask(bit)) : (f & ~Mask(bit)));
}
constexpr uint8_t SetBitNoRef(uint8_t flags, int32_t bit, bool value) {
    return static_cast<uint8_t>(value ? (flags | Mask(bit)) : (flags & ~Mask(bit)));
}

constexpr int32_t SetBit(int32_t& flags, int32_t bit, bool value) {
    return flags = SetBitNoRef(flags, bit, value);
}
constexpr uint8_t SetBit(uint8_t& flags, int32_t bit, bool value) {
    return flags = SetBitNoRef(flags, bit, value);
}

}  // namespace Quillmoor::NumberExtensions
