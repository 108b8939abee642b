#pragma once
// Keccak-256 as first published: the final block is padded with 0x01, not
// with the 0x06 of the standardised SHA3-256, so the digests differ.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace loom::crypto {

std::array<uint8_t, 32> Keccak256(std::string_view bytes);
// The digest as 64 lower-case hexadecimal digits.
std::string Keccak256Hex(std::string_view bytes);

}  // namespace loom::crypto
