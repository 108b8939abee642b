/*
 * Computes Keccak-256 digests through Crypto++ and spells them in hexadecimal, two digits for each
 * byte.
 */
#include "platform/crypto/Keccak256.h"

#include <cryptopp/keccak.h>

namespace loom::crypto {

std::array<uint8_t, 32> Keccak256(std::string_view bytes) {
    CryptoPP::Keccak_256 hash;
    std::array<uint8_t, 32> digest{};
    hash.CalculateDigest(digest.data(), reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    return digest;
}

std::string Keccak256Hex(std::string_view bytes) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (uint8_t b : Keccak256(bytes)) {
        // The high half goes first, so the byte 0xc5 becomes "c5".
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

}  // namespace loom::crypto
