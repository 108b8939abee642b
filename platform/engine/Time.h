#pragma once
// Time of the current engine, read the way game code reads it.
//   time               scaled seconds since start (stands still at time scale 0)
//   deltaTime          scaled seconds of this frame (the fixed step inside FixedUpdate)
//   unscaledDeltaTime  real seconds of this frame
//   realtimeSinceStartup, unscaledTime   real seconds since start
//   fixedDeltaTime     seconds of one fixed step
//   frameCount         frames started so far

#include <cstdint>

namespace loom {

class Time {
public:
    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int64_t frameCount();
    static bool inFixedTimeStep();
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
};

}  // namespace loom
