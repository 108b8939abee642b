#pragma once
// How the weapon model turns seconds into network ticks: rounded up in
// single precision unless a rule says halves go to the even neighbour.

#include <cmath>
#include <cstdint>

namespace Quillmoor::Core::Weapons {

// ceil(seconds × tickRate) in single precision, saturating at the 32-bit limits.
inline int32_t CeilToTicks(float seconds, int32_t tickRate) {
    const float ticks = std::ceil(seconds * static_cast<float>(tickRate));
    if (std::isnan(ticks)) return 0;
    if (ticks >= 2147483647.0f) return INT32_MAX;
    if (ticks <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(ticks);
}

// ceil of a single-precision value as a signed 32-bit integer, saturating.
inline int32_t CeilToInt32(float value) {
    return CeilToTicks(value, 1);
}

}  // namespace Quillmoor::Core::Weapons
