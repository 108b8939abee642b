#pragma once
// A boot test's engine run a frame at a time on its manual clock until a
// condition holds. The short sleep between frames lets the threads of the
// loopback servers and of the started processes answer.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"

namespace Quillmoor::test {

inline bool PumpFrames(loom::Engine& engine, const std::function<bool()>& done, int frames,
                       double frameSeconds = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        engine.manualClock()->Advance(frameSeconds);
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
}

}  // namespace Quillmoor::test
