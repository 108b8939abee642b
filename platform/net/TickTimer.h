#pragma once
// A deadline in ticks, one word of networked state: the target tick, 0 when
// the timer is not set. Ticks count from 1, so a zeroed word is "none".

#include <cstdint>
#include <optional>

namespace loom::net {

class NetworkRunner;

struct TickTimer {
    int32_t target = 0;

    static TickTimer None() { return {}; }
    // Ends ceil(seconds * tick rate) ticks after the runner's current tick.
    static TickTimer CreateFromSeconds(const NetworkRunner& runner, float seconds);
    static TickTimer CreateFromTicks(const NetworkRunner& runner, int32_t ticks);

    bool IsSet() const { return target != 0; }
    bool Expired(const NetworkRunner& runner) const;
    bool IsRunning(const NetworkRunner& runner) const;
    std::optional<int32_t> TargetTick() const;
    std::optional<int32_t> RemainingTicks(const NetworkRunner& runner) const;
    // Seconds left, none when not set.
    std::optional<float> RemainingTime(const NetworkRunner& runner) const;

    bool operator==(const TickTimer&) const = default;
};

}  // namespace loom::net
