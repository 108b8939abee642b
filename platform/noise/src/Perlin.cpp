#include "platform/noise/Perlin.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace loom::noise {

namespace {

// The permutation: 0..255 shuffled by Fisher-Yates with a fixed 32-bit linear
// congruential generator, computed at compile time and repeated once so that
// corner look-ups need no wrap.
constexpr std::array<uint8_t, 512> MakePermutation() {
    std::array<uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    uint32_t state = 0x2545F491u;
    for (int i = 255; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
        uint8_t t = p[static_cast<size_t>(i)];
        p[static_cast<size_t>(i)] = p[static_cast<size_t>(j)];
        p[static_cast<size_t>(j)] = t;
    }
    std::array<uint8_t, 512> out{};
    for (int i = 0; i < 512; ++i) out[static_cast<size_t>(i)] = p[static_cast<size_t>(i & 255)];
    return out;
}

constexpr std::array<uint8_t, 512> kPerm = MakePermutation();

inline float Fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + t * (b - a);
}

// Eight gradient directions: the four axes and the four diagonals
// (x + y, −x + y, x − y, −x − y, x, −x, y, −y). Chosen by selects, not a
// jump: the hash is random, so a jump would be mispredicted most of the time.
// x − y is x + (−y) in every bit, so each value is the one its formula gives.
inline float Grad(uint8_t hash, float x, float y) {
    const float sx = (hash & 1) ? -x : x;
    const float sy = (hash & 2) ? -y : y;
    const float axis = (hash & 2) ? ((hash & 1) ? -y : y) : sx;
    return (hash & 4) ? axis : sx + sy;
}

// floor without a library call where the value has a fractional part to
// drop (|v| < 2^23), the library elsewhere; an integral value (−0 too) is
// returned as it is, as floor does.
inline float Floor(float v) {
    if (!(std::fabs(v) < 8388608.0f)) return std::floor(v);
    const float t = static_cast<float>(static_cast<int32_t>(v));
    if (t == v) return v;
    return t > v ? t - 1.0f : t;
}

}  // namespace

float Perlin::Signed(float x, float y) {
    float fx = Floor(x), fy = Floor(y);
    int xi = static_cast<int>(static_cast<int64_t>(fx) & 255);
    int yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    float dx = x - fx, dy = y - fy;
    float u = Fade(dx), v = Fade(dy);
    auto p = [](int i) { return static_cast<int>(kPerm[static_cast<size_t>(i)]); };
    int a = p(xi) + yi, b = p(xi + 1) + yi;
    float n00 = Grad(kPerm[static_cast<size_t>(a)], dx, dy);
    float n10 = Grad(kPerm[static_cast<size_t>(b)], dx - 1.0f, dy);
    float n01 = Grad(kPerm[static_cast<size_t>(a + 1)], dx, dy - 1.0f);
    float n11 = Grad(kPerm[static_cast<size_t>(b + 1)], dx - 1.0f, dy - 1.0f);
    return Lerp(Lerp(n00, n10, u), Lerp(n01, n11, u), v);
}

float Perlin::Noise(float x, float y) {
    return Signed(x, y) * 0.5f + 0.5f;
}

}  // namespace loom::noise
