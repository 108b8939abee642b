#pragma once
// A named action of a map: its type, the control type it expects, its
// bindings, its phase and value, and the started / performed / canceled
// callbacks. The input system drives actions during its update (the Input
// phase of the frame loop); everything runs on the main thread.
//
// Button: a press past the press point starts and performs the action, the
//   release of every bound control cancels it. A binding with a hold starts
//   at the press and performs only once held for the hold time.
// Value: starts and performs when a control actuates, performs again on
//   every change of value, cancels when all return to rest.
// Pass-through: performs on every change of any bound control, no phases.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Signal.h"
#include "platform/engine/Vector2.h"
#include "platform/input/InputBinding.h"
#include "platform/input/InputControl.h"

namespace loom::input {

class InputAction;
class InputActionMap;
class InputSystem;
class RebindingOperation;

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

struct CallbackContext {
    InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    const InputControl* control = nullptr;  // the control that drove this callback, if any
    double time = 0.0;
    double startTime = 0.0;
    Vector2 value;

    template <class T>
    T ReadValue() const;
};

template <>
inline Vector2 CallbackContext::ReadValue<Vector2>() const {
    return value;
}
template <>
inline float CallbackContext::ReadValue<float>() const {
    return value.x;
}
template <>
inline double CallbackContext::ReadValue<double>() const {
    return value.x;
}

class InputAction {
public:
    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionType type() const { return type_; }
    // "Button", "Axis", "Vector2", or empty for any.
    const std::string& expectedControlType() const { return expectedControlType_; }
    bool initialStateCheck() const { return initialStateCheck_; }
    InputActionMap& actionMap() const { return *map_; }

    bool enabled() const { return enabled_; }
    void Enable();
    void Disable();
    InputActionPhase phase() const { return enabled_ ? phase_ : InputActionPhase::Disabled; }
    bool IsPressed() const { return enabled_ && phase_ == InputActionPhase::Performed; }
    template <class T>
    T ReadValue() const;
    const InputControl* activeControl() const { return activeControl_; }

    Signal<const CallbackContext&> started;
    Signal<const CallbackContext&> performed;
    Signal<const CallbackContext&> canceled;

    size_t bindingCount() const { return bindings_.size(); }
    const InputBinding& binding(size_t index) const;
    // -1 when no binding of this action has that id.
    int FindBindingIndex(std::string_view id) const;
    // The controls a binding resolves to now (the parts' controls for a head).
    std::vector<const InputControl*> ControlsOf(size_t index) const;
    std::string GetBindingDisplayString(size_t index, unsigned options = DisplayStringDefault) const;

    // Overrides last for the run; the asset stores none. A path that names no
    // known control is refused with an error.
    bool ApplyBindingOverride(size_t index, const std::string& path);
    void RemoveBindingOverride(size_t index);
    void RemoveAllBindingOverrides();

    // Interactive rebinding of one binding (not a composite head).
    std::shared_ptr<RebindingOperation> PerformInteractiveRebinding(size_t index);

private:
    friend class InputActionMap;
    friend class InputActionAsset;
    friend class InputSystem;

    struct Resolved {
        std::vector<InputControl*> controls;
        double holdStart = 0.0;
    };

    InputSystem& system() const;
    void Resolve();
    void BindingsChanged();
    // The value and magnitude of the binding (or composite) at `head`.
    Vector2 HeadValue(size_t head, float* magnitude, const InputControl** control) const;
    size_t HeadOf(size_t index) const;
    bool Actuated(size_t head, float magnitude) const;
    void OnControlChanged(const InputControl* control, double time);
    void Evaluate(const InputControl* changed, double time);
    void UpdateHold(double time);
    void Raise(const Signal<const CallbackContext&>& signal, InputActionPhase phase, double time);
    void Reset();

    InputActionMap* map_ = nullptr;
    std::string name_;
    std::string id_;
    InputActionType type_ = InputActionType::Value;
    std::string expectedControlType_;
    bool initialStateCheck_ = false;
    std::vector<InputBinding> bindings_;
    std::vector<Resolved> resolved_;

    bool enabled_ = false;
    InputActionPhase phase_ = InputActionPhase::Waiting;
    Vector2 value_;
    const InputControl* activeControl_ = nullptr;
    int driver_ = -1;  // the head that started the action
    bool holdPending_ = false;
    double startTime_ = 0.0;
};

template <>
inline Vector2 InputAction::ReadValue<Vector2>() const {
    return value_;
}
template <>
inline float InputAction::ReadValue<float>() const {
    return value_.x;
}
template <>
inline double InputAction::ReadValue<double>() const {
    return value_.x;
}

}  // namespace loom::input
