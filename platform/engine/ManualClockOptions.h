#pragma once
// Engine options on a clock stepped by hand, as tests of every layer use them:
// engine.RunFrames(n, dt) then advances time by exactly n × dt.

#include <memory>

#include "platform/engine/Engine.h"

namespace loom {

inline EngineOptions ManualClockOptions() {
    EngineOptions options;
    options.clock = std::make_unique<ManualClock>();
    return options;
}

}  // namespace loom
