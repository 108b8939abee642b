/*
 * Draws random identifiers from a generator kept per thread, and tests and prints their 16 bytes.
 */
#include "core/util/Guid.h"

#include <cstdio>
#include <random>

namespace Quillmoor {

Guid Guid::NewGuid() {
    // Seeded once per thread, on that thread's first call, so later calls need neither a lock nor
    // the random device.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seq{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seq);
    }();
    Guid g;
    for (int i = 0; i < 16; i += 8) {
        uint64_t v = generator();
        for (int b = 0; b < 8; ++b) g.bytes[i + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    // Byte 7 prints first in the third group, so 0xA7 becomes 0x47 and the group starts with 4.
    g.bytes[7] = static_cast<uint8_t>((g.bytes[7] & 0x0F) | 0x40);  // version 4 (high byte of the third field)
    g.bytes[8] = static_cast<uint8_t>((g.bytes[8] & 0x3F) | 0x80);  // variant 1
    return g;
}

bool Guid::IsEmpty() const {
    for (uint8_t b : bytes)
        if (b) return false;
    return true;
}

std::string Guid::ToString() const {
    const auto& b = bytes;
    // 32 digits, 4 hyphens and the terminating zero.
    char buf[37];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[3], b[2],
                  b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return buf;
}

}  // namespace Quillmoor
