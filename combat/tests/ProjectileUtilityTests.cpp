// Life times, angles and rotations the kinds build on, and the visual life
// of a template instance.

#include <gtest/gtest.h>

#include "combat/projectiles/ProjectileBase.h"

namespace Quillmoor::Core::Projectiles {
namespace {

TEST(ProjectileUtility, LifeTimeIsTheShorterOfDistanceAndDefault) {
    struct Case {
        int32_t rate, defaultTicks;
        float speed, distance;
        int32_t expected;
    } cases[] = {
        {60, 300, 10.0f, 25.0f, 150},                                 // distance decides
        {60, 100, 10.0f, 25.0f, 100},                                 // default decides
        {60, 300, 0.0f, 25.0f, 300},                                  // no speed: the default
        {60, 0, 10.0f, 25.0f, 150},                                   // no default: the distance
        {60, -1, 10.0f, 25.0f, 150},  {60, 300, 10.0f, 0.001f, 300},  // rounds to 0: the default
        {60, 300, 8.0f, 1.0f, 8},                                     // 7.5 to even
        {60, 300, 24.0f, 3.6f, 9},                                    // 9.0 exactly
        {60, 300, 16.0f, 1.0f, 4},                                    // 3.75
        {60, 300, 120.0f, 5.0f, 2},                                   // 2.5 to even
        {60, 0, 10.0f, 0.0f, 0},                                      // neither: the default (0)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectileUtility::CalculateMaxLiveTimeTicks(c.rate, c.defaultTicks, c.speed, c.distance),
                  c.expected)
            << c.defaultTicks << " ticks, speed " << c.speed << ", distance " << c.distance;
    }
}

TEST(ProjectileUtility, SignedAnglesRunCounterClockwiseFromPlusX) {
    struct Case {
        loom::Vector3 direction;
        float degrees;
    } cases[] = {
        {{1, 0, 0}, 0.0f},       {{0, 1, 0}, 90.0f},     {{-1, 0, 0}, 180.0f}, {{0, -1, 0}, -90.0f},
        {{1, 1, 0}, 45.0f},      {{-1, -1, 0}, -135.0f}, {{0, 0, 0}, 0.0f},    {{1e-9f, 0, 0}, 0.0f},
        {{3, 0, 5}, 59.036243f},  // out of the plane: the angle between the two, positive
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ProjectileUtility::GetSignedAngleFromDirection(c.direction), c.degrees, 1e-3f)
            << c.direction.x << "," << c.direction.y << "," << c.direction.z;
    }
}

TEST(ProjectileUtility, TheRotationTurnsPlusXOntoTheDirection) {
    for (loom::Vector3 d : {loom::Vector3(0, 1, 0), loom::Vector3(-1, 0, 0), loom::Vector3(0.6f, -0.8f, 0)}) {
        const loom::Vector3 turned = ProjectileUtility::GetRotationFromDirection(d) * loom::Vector3(1, 0, 0);
        EXPECT_NEAR(turned.x, d.x, 1e-5f);
        EXPECT_NEAR(turned.y, d.y, 1e-5f);
        EXPECT_NEAR(turned.z, 0.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace Quillmoor::Core::Projectiles
