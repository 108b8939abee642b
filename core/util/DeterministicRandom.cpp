/*
 * Derives repeatable pseudo-random values from a seed by looking them up in fixed tables. No state
 * is kept between calls, so equal seeds give equal results and a caller has to vary the seed to
 * get variety. OnUnitCircle combines both tables for a direction.
 */
#include "core/util/DeterministicRandom.h"

#include <cmath>

#include "core/util/StrictFloat.h"

QUILLMOOR_STRICT_FLOAT_FILE

namespace Quillmoor::Common::Utilities {

namespace {
// The repeats and the -2 are part of the tables: peers and recorded rounds
// depend on these exact values.
constexpr float _randomSample[27] = {0.0f,  1.0f,  0.5f,  0.1f,  0.9f,  0.2f,  0.8f,  0.3f,  0.7f,
                                     0.4f,  0.6f,  0.15f, 0.95f, 0.25f, 0.85f, 0.35f, 0.75f, 0.45f,
                                     0.65f, 0.05f, 0.85f, 0.15f, 0.75f, 0.25f, 0.65f, 0.35f, 0.55f};
constexpr int32_t _randomBinarySample[13] = {1, -1, 1, 1, -1, -2, -1, 1, 1, 1, -1, 1, -1};

int32_t Index(int32_t seed, int32_t size) {
    // The remainder takes the sign of the seed: −1 % 27 is −1, which becomes index 26.
    int32_t r = seed % size;
    return r < 0 ? r + size : r;
}
}  // namespace

float DeterministicRandom::GetRandomValueBetweenZeroAndOne(int32_t seed) {
    return _randomSample[Index(seed, 27)];
}

int32_t DeterministicRandom::GetRandomSign(int32_t seed) {
    // Seed 5 gives −2, so the result is not limited to 1 and −1.
    return _randomBinarySample[Index(seed, 13)];
}

loom::Vector2 DeterministicRandom::OnUnitCircle(int32_t seed) {
    const int32_t sx = GetRandomSign(seed);
    const float vx = GetRandomValueBetweenZeroAndOne(seed);
    // Unsigned multiplication wraps on overflow, where a signed one would be undefined.
    const uint32_t square = static_cast<uint32_t>(seed) * static_cast<uint32_t>(seed);
    const int32_t s2 = static_cast<int32_t>(square);
    const int32_t sy = GetRandomSign(s2);
    const float vy = GetRandomValueBetweenZeroAndOne(s2);
    const float x = vx * static_cast<float>(sx);
    const float y = vy * static_cast<float>(sy);
    const float xx = Rounded(x * x);
    const float yy = Rounded(y * y);
    const float length = std::sqrt(xx + yy);
    // Seed 0 draws 0 for both parts and gets the zero vector instead of a division by zero.
    if (length > 0.00001f) return {x / length, y / length};
    return {0.0f, 0.0f};
}

}  // namespace Quillmoor::Common::Utilities
