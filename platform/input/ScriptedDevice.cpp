/*
 * Registers itself as an input source for its lifetime and, at each Poll, queues the steps whose
 * time has come.
 */
#include "platform/input/ScriptedDevice.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace loom::input {

ScriptedDevice::ScriptedDevice(InputSystem& system) : system_(system) {
    system_.AddSource(this);
}

ScriptedDevice::~ScriptedDevice() {
    system_.RemoveSource(this);
}

ScriptedDevice& ScriptedDevice::Set(std::string path, Vector2 value) {
    // A step takes the time of the latest At, so one At covers all steps chained after it until
    // the next.
    steps_.push_back({at_, std::move(path), value});
    return *this;
}

ScriptedDevice& ScriptedDevice::At(double time) {
    at_ = time;
    return *this;
}

void ScriptedDevice::Poll(InputSystem& system, double time) {
    // Steps are kept in the order written; a step waits for its time.
    std::vector<Step> later;
    for (auto& step : steps_) {
        if (step.time > time) {
            later.push_back(std::move(step));
            continue;
        }
        // A step whose value can't be queued is logged and dropped, not tried again.
        if (!system.QueueValue(step.path, step.value))
            Log::Error("Scripted input: no device has the control \"" + step.path + "\"");
    }
    steps_ = std::move(later);
}

}  // namespace loom::input
