#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/util/DeterministicMath.h"

namespace Quillmoor::Common::Utilities {
namespace {

// The bits every peer must compute; a change here changes generated maps.
TEST(DeterministicMathTest, SineAndCosineGiveFixedBits) {
    struct Case {
        float x;
        uint32_t sin, cos;
    };
    const Case cases[] = {
        {0.0f, 0x00000000u, 0x3f800000u},           {0.436332315f, 0x3ed8616cu, 0x3f6803cau},
        {-0.436332315f, 0xbed8616cu, 0x3f6803cau},  {1.0f, 0x3f576aa4u, 0x3f0a5140u},
        {1.57079637f, 0x3f800000u, 0xb33bbd2eu},    {3.14159274f, 0xb3bbbd2eu, 0xbf800000u},
        {-2.5f, 0xbf193579u, 0xbf4d17bfu},          {10.0f, 0xbf0b44f7u, 0xbf56cd64u},
        {100.0f, 0xbf01a12eu, 0x3f5cc0eeu},         {1000.5f, 0x3f7eca46u, 0x3dc6dffcu},
        {6000.0f, 0xbedafe0du, 0x3f6766bfu},
    };
    for (const Case c : cases) {
        EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Sin(c.x)), c.sin) << c.x;
        EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Cos(c.x)), c.cos) << c.x;
    }
    EXPECT_TRUE(std::isnan(DeterministicMath::Sin(INFINITY)));
    EXPECT_TRUE(std::isnan(DeterministicMath::Cos(NAN)));
}

TEST(DeterministicMathTest, SineAndCosineStayWithinAFewUnitsOfTheExactValue) {
    double worst = 0;
    for (int i = -20000; i <= 20000; ++i) {
        const float x = static_cast<float>(i) * 0.37f;
        worst = std::fmax(worst, std::fabs(DeterministicMath::Sin(x) - std::sin(static_cast<double>(x))));
        worst = std::fmax(worst, std::fabs(DeterministicMath::Cos(x) - std::cos(static_cast<double>(x))));
    }
    EXPECT_LT(worst, 2.5e-7);
}

}  // namespace
}  // namespace Quillmoor::Common::Utilities
