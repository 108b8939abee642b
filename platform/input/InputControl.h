#pragma once
// One control of a device: a key, a button, a stick, an axis of a stick. A
// control has a path below its device ("leftStick/x", "touch0/delta/y"), a
// type, display names and a value (a Vector2; scalar controls use x).
// Components of a vector control (x, y, and up/down/left/right of a pad) have
// no state of their own: they read their parent.

#include <string>
#include <vector>

#include "platform/engine/Vector2.h"

namespace loom::input {

class InputDevice;

enum class ControlType { Button, Axis, Vector2 };
const char* ToString(ControlType type);

class InputControl {
public:
    enum class Part { None, X, Y, Up, Down, Left, Right };

    InputDevice& device() const { return *device_; }
    // Below the device, as written after "<Layout>/".
    const std::string& name() const { return name_; }
    // "<Keyboard>/w": the device's layout and the control's name.
    std::string path() const;
    ControlType type() const { return type_; }
    const std::string& displayName() const { return displayName_; }
    const std::string& shortDisplayName() const { return shortDisplayName_; }
    InputControl* parent() const { return parent_; }
    const std::vector<InputControl*>& children() const { return children_; }
    // Delta and scroll controls fall back to zero at each input update.
    bool resetsEachUpdate() const { return resetsEachUpdate_; }
    bool synthetic() const { return !sources_.empty(); }

    Vector2 ReadVector2() const;
    float ReadFloat() const { return ReadVector2().x; }
    // How far it is actuated: |value| for a scalar, the length of a vector.
    float magnitude() const;
    bool IsPressed(float pressPoint = 0.5f) const { return magnitude() >= pressPoint; }

private:
    friend class InputDevice;
    friend class InputSystem;

    InputDevice* device_ = nullptr;
    std::string name_;
    ControlType type_ = ControlType::Button;
    std::string displayName_;
    std::string shortDisplayName_;
    InputControl* parent_ = nullptr;
    Part part_ = Part::None;
    std::vector<InputControl*> children_;
    std::vector<InputControl*> sources_;  // a synthetic control is the strongest of these
    std::vector<InputControl*> dependents_;
    bool resetsEachUpdate_ = false;
    Vector2 value_;
};

}  // namespace loom::input
