#pragma once
// A player of a session. Players are numbered from 0 in the order they
// joined; the none value is -1 (a dedicated server has no player, an AI
// object has no input authority).

#include <cstdint>
#include <functional>
#include <string>

namespace loom::net {

struct PlayerRef {
    int32_t raw = -1;

    static constexpr PlayerRef None() { return PlayerRef{}; }
    static constexpr PlayerRef FromIndex(int32_t index) { return PlayerRef{index}; }

    constexpr bool IsNone() const { return raw < 0; }
    constexpr bool IsRealPlayer() const { return raw >= 0; }
    constexpr int32_t playerId() const { return raw; }
    std::string ToString() const {
        return IsNone() ? "[Player:None]" : "[Player:" + std::to_string(raw) + "]";
    }

    constexpr bool operator==(const PlayerRef&) const = default;
    constexpr auto operator<=>(const PlayerRef&) const = default;
};

}  // namespace loom::net

template <>
struct std::hash<loom::net::PlayerRef> {
    size_t operator()(const loom::net::PlayerRef& p) const noexcept { return std::hash<int32_t>{}(p.raw); }
};
