#pragma once
// Several devices in one test process: one engine each, made as a separate
// device (its own hub, random source, signed-in player, UI stage, ...) on its
// own manual clock. Frames run device by device in index order; between
// frames a test acts on one device inside `Enter(i)`; outside, the newest
// device is current, as the newest engine always is.
//
//   loom::testing::Devices devices(3);
//   { auto in = devices.Enter(1); /* act as device 1 */ }
//   devices.RunFrames(10);

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"

namespace loom::testing {

class Devices {
public:
    explicit Devices(size_t count, float fixedDeltaTime = 0.02f);
    // Destroys the devices newest first, each as the current engine.
    ~Devices();
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;

    size_t size() const { return engines_.size(); }
    Engine& engine(size_t index) { return *engines_.at(index); }
    [[nodiscard]] Engine::Scope Enter(size_t index) { return Engine::Scope(engine(index)); }

    // One frame of every device in index order, each clock advanced by `dt`
    // first.
    void RunFrame(double dt = 1.0 / 60.0);
    void RunFrames(int count, double dt = 1.0 / 60.0);
    // Advances only device `index` (a device whose clock runs ahead).
    void RunDeviceFrames(size_t index, int count, double dt = 1.0 / 60.0);

private:
    std::vector<std::unique_ptr<Engine>> engines_;
};

}  // namespace loom::testing
