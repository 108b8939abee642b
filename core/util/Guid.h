#pragma once
// A 128-bit identifier kept as 16 bytes in memory order. Its text form reads
// the first four bytes, then two, then two, as little-endian numbers, and the
// last eight bytes as they are: the layout peers and stored data rely on.

#include <array>
#include <cstdint>
#include <string>

namespace Quillmoor {

struct Guid {
    std::array<uint8_t, 16> bytes{};

    static Guid FromBytes(const std::array<uint8_t, 16>& b) { return Guid{b}; }
    // A random version-4 identifier.
    static Guid NewGuid();
    bool IsEmpty() const;
    // "8b9c34a7-abc2-22e8-ac76-4c03fe7e956c"
    std::string ToString() const;
    bool operator==(const Guid&) const = default;
};

}  // namespace Quillmoor
