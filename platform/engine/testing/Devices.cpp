/*
 * Builds and steps several engines in one process, each on its own manual clock.
 */
#include "platform/engine/testing/Devices.h"

#include "platform/engine/Clock.h"

namespace loom::testing {

Devices::Devices(size_t count, float fixedDeltaTime) {
    for (size_t i = 0; i < count; ++i) {
        // Made anew in each pass, since the engine takes the options by move.
        EngineOptions options;
        options.clock = std::make_unique<ManualClock>();
        options.fixedDeltaTime = fixedDeltaTime;
        options.separateDevice = true;
        engines_.push_back(std::make_unique<Engine>(std::move(options)));
    }
}

Devices::~Devices() {
    while (!engines_.empty()) engines_.pop_back();
}

void Devices::RunFrame(double dt) {
    for (auto& engine : engines_) engine->RunFrames(1, dt);
}

void Devices::RunFrames(int count, double dt) {
    // Devices take turns: two frames of three devices run as 0, 1, 2, 0, 1, 2.
    for (int i = 0; i < count; ++i) RunFrame(dt);
}

void Devices::RunDeviceFrames(size_t index, int count, double dt) {
    engine(index).RunFrames(count, dt);
}

}  // namespace loom::testing
