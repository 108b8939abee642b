#pragma once
// The devices of the process and the update that turns their state changes
// into action callbacks. Backends (and the scripted device) queue control
// values at any time on the main thread; Update, run in the Input phase of
// the frame loop once attached, applies them in order and drives the enabled
// actions and the running rebinding operations.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Vector2.h"
#include "platform/input/InputDevice.h"

namespace loom::input {

class InputAction;
class InputActionAsset;
class InputActionMap;
class InputSystem;
class RebindingOperation;

enum class InputActionChange {
    ActionEnabled,
    ActionDisabled,
    ActionMapEnabled,
    ActionMapDisabled,
    BoundControlsChanged
};

// What a change notice is about: one of the three is set.
struct InputActionChangeTarget {
    InputAction* action = nullptr;
    InputActionMap* map = nullptr;
    InputActionAsset* asset = nullptr;
};

struct InputSettings {
    float defaultHoldTime = 0.4f;          // seconds
    float defaultButtonPressPoint = 0.5f;  // actuation at which a button counts as pressed
};

// Something that feeds devices at the start of each update.
class IInputSource {
public:
    virtual ~IInputSource() = default;
    virtual void Poll(InputSystem& system, double time) = 0;
};

class InputSystem {
public:
    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // A device of a known layout ("Keyboard", "Mouse", "Gamepad", "Touchscreen").
    InputDevice* AddDevice(std::string_view layout, std::string name = {});
    void RemoveDevice(InputDevice* device);
    const std::vector<std::unique_ptr<InputDevice>>& devices() const { return devices_; }
    std::vector<InputDevice*> deviceList() const;
    // Every control of every device that `path` ("<Keyboard>/w") names.
    std::vector<InputControl*> FindControls(std::string_view path) const;
    InputControl* FindControl(std::string_view path) const;
    // Whether `path` names a control of a known layout; `type` gets its type.
    static bool IsValidControlPath(std::string_view path, ControlType* type = nullptr);

    // Applied at the next update, in the order queued. For a button 1 is
    // pressed, 0 released.
    void QueueValue(InputControl* control, Vector2 value);
    void QueueValue(InputControl* control, float value) { QueueValue(control, Vector2{value, 0.0f}); }
    // False when no device has the control.
    bool QueueValue(std::string_view path, Vector2 value);
    bool QueueValue(std::string_view path, float value) { return QueueValue(path, Vector2{value, 0.0f}); }

    void AddSource(IInputSource* source);
    void RemoveSource(IInputSource* source);

    // Time in seconds, as the frame loop's unscaled time.
    void Update(double time);
    double time() const { return time_; }
    void AttachTo(Engine& engine);
    void Detach();

    InputSettings& settings() { return settings_; }
    Signal<const InputActionChangeTarget&, InputActionChange> onActionChange;

private:
    friend class InputAction;
    friend class InputActionMap;
    friend class InputActionAsset;
    friend class RebindingOperation;

    void Apply(InputControl* control, Vector2 value);
    void Dispatch(const InputControl& control);
    void ResolveAssets();
    void Notify(InputActionChangeTarget target, InputActionChange change) {
        onActionChange.Raise(target, change);
    }

    std::vector<std::unique_ptr<InputDevice>> devices_;
    struct Queued {
        InputControl* control;
        Vector2 value;
    };
    std::vector<Queued> queue_;
    std::vector<IInputSource*> sources_;
    std::vector<InputActionAsset*> assets_;
    std::vector<InputAction*> enabled_;
    std::vector<RebindingOperation*> rebinding_;
    InputSettings settings_;
    double time_ = 0.0;
    Engine* engine_ = nullptr;
    HookId hook_ = 0;
};

}  // namespace loom::input
