/*
 * Draws random numbers, ranges and points from one process-wide generator behind a mutex. It is
 * seeded from the system on the first draw unless InitState has set a seed, after which the
 * sequence is repeatable. Every draw goes through Next, so all callers share and advance the same
 * sequence.
 */
#include "platform/engine/Random.h"

#include <cmath>
#include <mutex>
#include <random>

namespace loom {

namespace {
// xorshift128: small, fast and good enough for presentation randomness.
struct Xorshift128 {
    uint32_t x = 0, y = 0, z = 0, w = 0;
    // The added 1 prevents an all-zero state, from which the generator would return only zeros:
    // seed 0 gives x = 0 but y = 1.
    void Seed(uint32_t seed) {
        // The same expansion of one word into four as a Mersenne twister's first steps.
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    uint32_t Next() {
        uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

struct RandomState {
    std::mutex mutex;
    Xorshift128 gen;
    bool seeded = false;
};

RandomState& State() {
    static RandomState state;
    return state;
}

uint32_t NextLocked(RandomState& s) {
    if (!s.seeded) {
        std::random_device device;
        s.gen.Seed(device());
        s.seeded = true;
    }
    return s.gen.Next();
}

uint32_t Next() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return NextLocked(s);
}

// [0, 1] inclusive, 23 bits.
float Unit() {
    return static_cast<float>(Next() & 0x7FFFFFu) / 8388607.0f;
}
}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    // Returns without a draw, so the shared sequence does not advance.
    if (minInclusive == maxExclusive) return minInclusive;
    if (minInclusive < maxExclusive) {
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
        // Scales the draw by taking the high half of the product: with a span of 10, a draw of
        // 0x80000000 gives 5. The result stays below the span.
        uint64_t r = (static_cast<uint64_t>(Next()) * span) >> 32;
        return static_cast<int>(minInclusive + static_cast<int64_t>(r));
    }
    // Reversed bounds count downwards with the first still inclusive: Range(5, 2) gives 5, 4 or 3.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(minInclusive) - maxExclusive);
    uint64_t r = (static_cast<uint64_t>(Next()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(minInclusive) - static_cast<int64_t>(r));
}

float Random::Range(float minInclusive, float maxInclusive) {
    float t = Unit();
    return minInclusive + (maxInclusive - minInclusive) * t;
}

float Random::value() {
    return Unit();
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        // Picks a point in the enclosing square and retries outside the circle, which keeps the
        // spread even. Braces evaluate left to right, so x takes the first draw.
        Vector2 p{Unit() * 2.0f - 1.0f, Unit() * 2.0f - 1.0f};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 p{Unit() * 2.0f - 1.0f, Unit() * 2.0f - 1.0f, Unit() * 2.0f - 1.0f};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 p = insideUnitSphere();
        float m = p.magnitude();
        // Redraws points too near the centre, where dividing by the length would be imprecise or a
        // division by zero.
        if (m > 1e-3f) return p / m;
    }
}

void Random::InitState(int seed) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.gen.Seed(static_cast<uint32_t>(seed));
    s.seeded = true;
}

}  // namespace loom
