#pragma once
// The engine's general-purpose random source: unseeded (seeded from the
// system at first use), process-wide, for decoration, loot rolls and spawn
// jitter. Not for simulation that every peer must repeat: that uses the
// game's own seeded generator. InitState makes it repeatable for tests.

#include <cstdint>

#include "platform/engine/Vector3.h"

namespace loom {

class Random {
public:
    // [minInclusive, maxExclusive); minInclusive when the range is empty
    // (with max < min the result lies in (max, min]).
    static int Range(int minInclusive, int maxExclusive);
    // [minInclusive, maxInclusive], both ends included.
    static float Range(float minInclusive, float maxInclusive);
    // [0, 1], both ends included.
    static float value();
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static void InitState(int seed);
};

}  // namespace loom
