#pragma once
// Action maps and control schemes built from a JSON document:
//   { "name": "…",
//     "maps": [ { "name": "PlayerActions", "id": "<guid>",
//                 "actions": [ { "name": "Move", "type": "PassThrough" | "Value" | "Button",
//                                "id": "<guid>", "expectedControlType": "Vector2" | "Button" | "Axis" | "",
//                                "initialStateCheck": false } ],
//                 "bindings": [ { "name": "WASD", "id": "<guid>", "path": "2DVector",
//                                 "action": "Move", "isComposite": true },
//                               { "name": "up", "id": "<guid>", "path": "<Keyboard>/w",
//                                 "action": "Move", "groups": "MouseAndKeyboard",
//                                 "isPartOfComposite": true, "interactions": "Hold(duration=0.4)" } ] } ],
//     "controlSchemes": [ { "name": "MouseAndKeyboard", "bindingGroup": "MouseAndKeyboard",
//                           "devices": [ { "devicePath": "<Keyboard>", "isOptional": false } ] } ] }
// Composites: "2DVector" (parts up, down, left, right; "2DVector(mode=digital)"
// leaves diagonals unnormalised) and "TwoModifiers" (parts modifier1,
// modifier2, binding: the binding's value while both modifiers are actuated).
// The document is checked whole: ids, names, control paths against the known
// device layouts, control types against each action's expected type.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputActionMap.h"

namespace loom::input {

class InputDevice;
class InputSystem;
class RebindingOperation;

struct InputControlScheme {
    struct Device {
        std::string layout;
        bool optional = false;
    };
    std::string name;
    std::string bindingGroup;
    std::vector<Device> devices;
    // Every required device is among `devices`.
    bool SupportsDevices(const std::vector<InputDevice*>& devices) const;
};

class InputActionAsset {
public:
    // Null, with `error` naming `source` and the bad item, when the document
    // is refused.
    static std::unique_ptr<InputActionAsset> FromJson(InputSystem& system, std::string_view json,
                                                      std::string_view source, std::string* error);
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    const std::string& name() const { return name_; }
    InputSystem& system() const;
    const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }
    InputActionMap* FindActionMap(std::string_view name, bool required = false) const;
    // "Map/Action", or an action name searched through every map.
    InputAction* FindAction(std::string_view name, bool required = false) const;
    const std::vector<InputControlScheme>& controlSchemes() const { return schemes_; }
    const InputControlScheme* FindControlScheme(std::string_view name) const;

    void Enable();
    void Disable();
    bool enabled() const;

    // Only bindings of this group take part (none: all of them).
    void SetBindingMask(std::optional<std::string> group);
    const std::optional<std::string>& bindingMask() const { return bindingMask_; }

private:
    friend class InputAction;
    friend class InputActionMap;
    friend class InputSystem;
    friend class RebindingOperation;
    InputActionAsset() = default;
    void ResolveAll();

    InputSystem* system_ = nullptr;
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<InputControlScheme> schemes_;
    std::optional<std::string> bindingMask_;
};

}  // namespace loom::input
