#pragma once
// Random (version 4) GUIDs, written as "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"
// in lower-case hexadecimal. Drawn from the system's entropy, independent of
// loom::Random, so a seeded test still gets unique ids.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace loom {

struct Guid {
    std::array<uint8_t, 16> bytes{};

    static Guid NewGuid();
    static Guid Empty() { return {}; }
    // Accepts the 36-character form (either case); nothing for anything else.
    static std::optional<Guid> Parse(std::string_view text);

    static constexpr std::size_t kTextLength = 36;
    std::string ToString() const;
    // Writes the text form (kTextLength characters, no terminator) at `out`
    // and returns the end: for a seed built on the stack every tick.
    char* WriteText(char* out) const;
    operator std::string() const { return ToString(); }
    bool IsEmpty() const { return *this == Guid{}; }
    bool operator==(const Guid&) const = default;
};

}  // namespace loom
