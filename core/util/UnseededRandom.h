#pragma once
// The process's unseeded random source, for draws that need not agree between
// peers (the fall-back of RNG before it is seeded, server-only choices).

#include <cstdint>

namespace Quillmoor::UnseededRandom {

// In [minInclusive, maxExclusive); minInclusive when the range is empty.
int32_t Range(int32_t minInclusive, int32_t maxExclusive);
// In [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
// In [0, 1].
float Value();

}  // namespace Quillmoor::UnseededRandom
