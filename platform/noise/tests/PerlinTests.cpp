#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/noise/Perlin.h"

using loom::noise::Perlin;

namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Inputs as the map build makes them: cell / size × scale, rotated, plus an
// offset of up to 1000.
struct Sample {
    float x, y;
    uint32_t bits;
};
const Sample kFixed[] = {
#include "PerlinFixedValues.inc"
};

TEST(Perlin, MatchesFixedValuesBitForBit) {
    for (const Sample& s : kFixed) {
        float n = Perlin::Noise(s.x, s.y);
        EXPECT_EQ(Bits(n), s.bits) << "at (" << s.x << ", " << s.y << ") got " << n;
    }
}

// The lattice is found by rounding down: integral inputs (−0, negative, at
// and beyond 2^23 where floats have no fraction) are lattice points, where the
// raw noise is 0, and just below a lattice point is the cell below it.
TEST(Perlin, LatticePointsAndTheCellsBelowThem) {
    for (const auto& [x, y] :
         {std::pair{-0.0f, -0.0f}, std::pair{-3.0f, 7.0f}, std::pair{8388607.0f, -8388607.0f},
          std::pair{8388608.0f, -8388608.0f}, std::pair{1.0e9f, -3.0e9f}}) {
        EXPECT_EQ(Perlin::Signed(x, y), 0.0f) << x << ", " << y;
    }
    for (float at : {0.0f, -4.0f, 9.0f}) {
        const float below = std::nextafter(at, -1.0e9f);
        EXPECT_NEAR(Perlin::Signed(below, 0.5f), Perlin::Signed(at, 0.5f), 1e-4f) << at;
        EXPECT_NEAR(Perlin::Signed(0.5f, below), Perlin::Signed(0.5f, at), 1e-4f) << at;
    }
}

TEST(Perlin, IsSmoothAndAboutZeroToOne) {
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200; ++i) {
        for (int j = 0; j < 200; ++j) {
            float x = i * 0.173f + 412.0f, y = j * 0.191f + 87.0f;
            float n = Perlin::Noise(x, y);
            lo = n < lo ? n : lo;
            hi = n > hi ? n : hi;
            // Small steps give small changes: no seams at cell borders.
            EXPECT_LT(std::fabs(Perlin::Noise(x + 0.001f, y) - n), 0.01f);
        }
    }
    EXPECT_GT(lo, -0.05f);
    EXPECT_LT(hi, 1.05f);
    EXPECT_LT(lo, 0.25f) << "the range is used";
    EXPECT_GT(hi, 0.75f);
    EXPECT_EQ(Perlin::Noise(3.0f, 7.0f), 0.5f) << "integer points sit at the middle";
    EXPECT_EQ(Perlin::Noise(3.5f, -2.25f), Perlin::Noise(3.5f + 256.0f, -2.25f)) << "period 256";
}

}  // namespace
