/*
 * Pins the project's own float maths in two ways. Tables of exact bit patterns catch any change in
 * a result, however small, and sweeps against the standard library in double show that the results
 * are also accurate. Inputs outside a function's domain or range are checked for the NaN, infinity
 * or zero they must give.
 */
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
    // The float nearest to half of pi lies slightly above it, so its cosine is a tiny negative
    // number (0xb33bbd2e, about -4.4e-8) and not zero.
    const Case cases[] = {
        {0.0f, 0x00000000u, 0x3f800000u},          {0.436332315f, 0x3ed8616cu, 0x3f6803cau},
        {-0.436332315f, 0xbed8616cu, 0x3f6803cau}, {1.0f, 0x3f576aa4u, 0x3f0a5140u},
        {1.57079637f, 0x3f800000u, 0xb33bbd2eu},   {3.14159274f, 0xb3bbbd2eu, 0xbf800000u},
        {-2.5f, 0xbf193579u, 0xbf4d17bfu},         {10.0f, 0xbf0b44f7u, 0xbf56cd64u},
        {100.0f, 0xbf01a12eu, 0x3f5cc0eeu},        {1000.5f, 0x3f7eca46u, 0x3dc6dffcu},
        {6000.0f, 0xbedafe0du, 0x3f6766bfu},
    };
    for (const Case c : cases) {
        EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Sin(c.x)), c.sin) << c.x;
        EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Cos(c.x)), c.cos) << c.x;
    }
    EXPECT_TRUE(std::isnan(DeterministicMath::Sin(INFINITY)));
    EXPECT_TRUE(std::isnan(DeterministicMath::Cos(NAN)));
}

TEST(DeterministicMathTest, TangentArcTangentExponentialLogarithmAndPowerGiveFixedBits) {
    struct Case {
        float x;
        uint32_t tan, atan, exp, logOfMagnitude;
    };
    const Case cases[] = {
        {0.5f, 0x3f0bda7bu, 0x3eed6338u, 0x3fd3094cu, 0xbf317218u},
        {1.0f, 0x3fc75924u, 0x3f490fdbu, 0x402df854u, 0x00000000u},
        {-2.0f, 0x400bd7b2u, 0xbf8db70du, 0x3e0a9555u, 0x3f317218u},
        {3.0f, 0xbe11f7b8u, 0x3f9fe0bcu, 0x41a0af2eu, 0x3f8c9f54u},
        {10.0f, 0x3f25faf9u, 0x3fbc4deau, 0x46ac14eeu, 0x40135d8eu},
        {0.1f, 0x3dcd7c44u, 0x3dcc1f15u, 0x3f8d763eu, 0xc0135d8eu},
    };
    for (const Case c : cases) {
        EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Tan(c.x)), c.tan) << c.x;
        EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Atan(c.x)), c.atan) << c.x;
        EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Exp(c.x)), c.exp) << c.x;
        // The logarithm gets the magnitude because the table also holds -2, which has no real
        // logarithm; its last column is log 2.
        EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Log(std::fabs(c.x))), c.logOfMagnitude) << c.x;
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Pow(2.0f, 10.0f)), 0x44800000u);  // 1024
    EXPECT_EQ(std::bit_cast<uint32_t>(DeterministicMath::Pow(1.025f, 7.5f)), 0x3f9a0abau);
    // A negative base works with a whole exponent; with 0.5 the result would not be real, hence
    // the NaN below.
    EXPECT_EQ(DeterministicMath::Pow(-2.0f, 3.0f), -8.0f);
    EXPECT_EQ(DeterministicMath::Pow(0.0f, -1.0f), INFINITY);
    EXPECT_EQ(DeterministicMath::Pow(5.0f, 0.0f), 1.0f);
    EXPECT_TRUE(std::isnan(DeterministicMath::Pow(-2.0f, 0.5f)));
    EXPECT_TRUE(std::isnan(DeterministicMath::Log(-1.0f)));
    EXPECT_EQ(DeterministicMath::Log(0.0f), -INFINITY);
    // e^100 is about 2.7e43, above the largest float (about 3.4e38); e^-200 is below the smallest
    // one and becomes 0.
    EXPECT_EQ(DeterministicMath::Exp(100.0f), INFINITY);
    EXPECT_EQ(DeterministicMath::Exp(-200.0f), 0.0f);
}

TEST(DeterministicMathTest, TheFunctionsStayWithinAFewUnitsOfTheExactValue) {
    struct Case {
        const char* name;
        float (*ours)(float);
        // The lambdas have no captures, so they convert to plain function pointers, and their
        // double parameter picks the double overload.
        double (*exact)(double);
        float from, to;
    };
    // The tangent stops at 1.5, short of its pole near 1.5708, and the logarithm starts above 0.
    const Case cases[] = {
        {"sin", DeterministicMath::Sin, [](double x) { return std::sin(x); }, -7000, 7000},
        {"cos", DeterministicMath::Cos, [](double x) { return std::cos(x); }, -7000, 7000},
        {"tan", DeterministicMath::Tan, [](double x) { return std::tan(x); }, -1.5f, 1.5f},
        {"atan", DeterministicMath::Atan, [](double x) { return std::atan(x); }, -50, 50},
        {"exp", DeterministicMath::Exp, [](double x) { return std::exp(x); }, -80, 80},
        {"log", DeterministicMath::Log, [](double x) { return std::log(x); }, 1e-3f, 1e4f},
    };
    for (const Case& c : cases) {
        double worst = 0;
        for (int i = 0; i <= 40000; ++i) {
            const float x = c.from + (c.to - c.from) * (static_cast<float>(i) / 40000.0f);
            const double exact = c.exact(x);
            // Relative error, absolute near zero (sine, cosine and logarithm cross it).
            worst = std::fmax(worst, std::fabs(c.ours(x) - exact) / std::fmax(std::fabs(exact), 1.0));
        }
        // The limit is about two float epsilons (1.19e-7 each).
        EXPECT_LT(worst, 2.5e-7) << c.name;
    }
}

}  // namespace
}  // namespace Quillmoor::Common::Utilities
