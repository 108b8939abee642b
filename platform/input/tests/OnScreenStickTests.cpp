// The on-screen stick turns a finger on the screen into a stick control's
// value: origin within the dynamic-origin range, length at most 1, released
// to zero.

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/input/InputControl.h"
#include "platform/input/InputSystem.h"
#include "platform/input/OnScreenStick.h"

namespace loom::input {
namespace {

TEST(OnScreenStick, DrivesItsStickFromTheFingerAroundADynamicOrigin) {
    InputSystem system;
    system.AddDevice("Gamepad");
    InputControl* stickControl = system.FindControl("<Gamepad>/leftStick");
    ASSERT_NE(stickControl, nullptr);
    OnScreenStick stick(system, "<Gamepad>/leftStick", {100, 100}, 50.0f);
    stick.dynamicOriginRange = 30.0f;
    double now = 0.0;
    auto update = [&] { system.Update(now += 0.016); };

    struct Case {
        Vector2 down, move;
        Vector2 origin, value;
    };
    const Case cases[] = {
        {{110, 100}, {135, 100}, {110, 100}, {0.5f, 0.0f}},  // inside the range: the finger is the origin
        {{200, 100}, {200, 100}, {130, 100}, {1.0f, 0.0f}},  // beyond: the origin goes 30 towards the finger
        {{100, 100}, {100, 40}, {100, 100}, {0.0f, -1.0f}},  // clamped to length 1
    };
    for (const auto& c : cases) {
        stick.PointerDown(c.down);
        EXPECT_FLOAT_EQ(stick.origin().x, c.origin.x);
        stick.PointerMove(c.move);
        update();
        EXPECT_NEAR(stickControl->ReadVector2().x, c.value.x, 1e-5);
        EXPECT_NEAR(stickControl->ReadVector2().y, c.value.y, 1e-5);
        stick.PointerUp();
        update();
        EXPECT_FLOAT_EQ(stickControl->magnitude(), 0.0f);
        EXPECT_FLOAT_EQ(stick.origin().x, 100.0f);
    }
    stick.PointerMove({300, 300});  // no finger down
    update();
    EXPECT_FLOAT_EQ(stickControl->magnitude(), 0.0f);
}

TEST(OnScreenStick, APathOfNoStickIsReported) {
    InputSystem system;
    ScopedLogCapture log;
    OnScreenStick stick(system, "<Keyboard>/w", {0, 0}, 50.0f);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "names no two-axis control"));
}

}  // namespace
}  // namespace loom::input
