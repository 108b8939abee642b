/*
 * Draws from one process-wide Mersenne Twister, seeded on first use from the system's random
 * device; a mutex guards each draw, so threads may share it.
 */
#include "core/util/UnseededRandom.h"

#include <mutex>
#include <random>

namespace Quillmoor::UnseededRandom {

namespace {
std::mutex mutex;
std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}
}  // namespace

int32_t Range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::lock_guard lock(mutex);
    // The distribution includes both ends, hence the - 1, which can't overflow once empty ranges
    // have returned.
    return std::uniform_int_distribution<int32_t>(minInclusive, maxExclusive - 1)(Generator());
}

float Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::lock_guard lock(mutex);
    float v = std::uniform_real_distribution<float>(minInclusive, maxInclusive)(Generator());
    // Guards against a float result rounded past the upper bound.
    return v > maxInclusive ? maxInclusive : v;
}

float Value() { return Range(0.0f, 1.0f); }

}  // namespace Quillmoor::UnseededRandom
