#pragma once
// Input from a script instead of a person: tests and bots press, release and
// move controls by path, now or at a given time, and the steps reach the
// devices at the input update like a backend's events.

#include <string>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/input/InputSystem.h"

namespace loom::input {

// Must not outlive its input system.
class ScriptedDevice final : public IInputSource {
public:
    explicit ScriptedDevice(InputSystem& system);
    ~ScriptedDevice() override;
    ScriptedDevice(const ScriptedDevice&) = delete;
    ScriptedDevice& operator=(const ScriptedDevice&) = delete;

    // At the next update.
    ScriptedDevice& Press(std::string path) { return Set(std::move(path), Vector2{1.0f, 0.0f}); }
    ScriptedDevice& Release(std::string path) { return Set(std::move(path), Vector2{}); }
    ScriptedDevice& Set(std::string path, Vector2 value);
    ScriptedDevice& Set(std::string path, float value) { return Set(std::move(path), Vector2{value, 0.0f}); }
    // At the first update at or after `time` (seconds of the input system).
    ScriptedDevice& At(double time);

    bool idle() const { return steps_.empty(); }
    void Poll(InputSystem& system, double time) override;

private:
    struct Step {
        double time;
        std::string path;
        Vector2 value;
    };
    InputSystem& system_;
    std::vector<Step> steps_;
    double at_ = -1.0;  // -1: next update
};

}  // namespace loom::input
