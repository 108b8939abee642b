#pragma once
// A stateless look-up that turns an integer, usually a simulation tick, into a
// pseudo-random value, sign or direction that every peer computes alike.

#include <cstdint>

#include "platform/engine/Vector2.h"

namespace Quillmoor::Common::Utilities {

class DeterministicRandom {
public:
    // Negative seeds index the tables by their non-negative remainder.
    static float GetRandomValueBetweenZeroAndOne(int32_t seed);
    static int32_t GetRandomSign(int32_t seed);
    // A unit direction, or (0, 0) when both components come out 0.
    static loom::Vector2 OnUnitCircle(int32_t seed);
};

}  // namespace Quillmoor::Common::Utilities
