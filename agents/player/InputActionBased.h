/*
 * Declares the owner of one parsed input asset together with direct pointers to its player map and
 * actions. Objects come only from FromJson or FromFile, which hand one out only after every lookup
 * has succeeded, so the accessors need no null checks. The pointers are found through the asset
 * and are meant to be used only while this object lives.
 */
#pragma once
// The game's input-action asset "InputActionBased": built once from its JSON
// text, then the map "PlayerActions" and each of its 27 actions looked up by
// name. A missing map or action refuses the whole asset.

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace loom::input {
// Forward declarations are enough here, since the header uses these types only through pointers
// and references.
class InputAction;
class InputActionAsset;
class InputActionMap;
class InputSystem;
}  // namespace loom::input

namespace Quillmoor::Agents {

class InputActionBased {
public:
    // The position of a name is also the index of its action in _actions, so a new name needs no
    // second table but does require the asset to contain that action. The written size must match
    // the list: too many names fail to compile, while too few would leave empty names at the end
    // that FromJson then looks up.
    static constexpr std::array<std::string_view, 27> kActionNames = {"Move",
                                                                      "MouseAimPosition",
                                                                      "JoystickAimDirection",
                                                                      "Shoot",
                                                                      "Dash",
                                                                      "Collect",
                                                                      "Pause",
                                                                      "ChangeWeapon",
                                                                      "MapToggle",
                                                                      "MapZoom",
                                                                      "MapMoveToggle",
                                                                      "MapMove",
                                                                      "Interact",
                                                                      "Backpack",
                                                                      "Toolbar_1",
                                                                      "Toolbar_2",
                                                                      "Toolbar_3",
                                                                      "Toolbar_4",
                                                                      "Toolbar_5",
                                                                      "Toolbar_6",
                                                                      "Toolbar_7",
                                                                      "Toolbar_8",
                                                                      "UseItem",
                                                                      "LeftShift",
                                                                      "Revive",
                                                                      "ViewPing",
                                                                      "Emote"};

    // Null, with `error` saying why, when the text is refused.
    static std::unique_ptr<InputActionBased> FromJson(loom::input::InputSystem& system, std::string_view json,
                                                      std::string_view source, std::string* error);
    // The same from a file (the shipped asset of the streaming assets).
    static std::unique_ptr<InputActionBased> FromFile(loom::input::InputSystem& system,
                                                      const std::string& path, std::string* error);
    // Not defaulted in the class body, because code that includes only this header sees
    // InputActionAsset as an incomplete type.
    ~InputActionBased();

    loom::input::InputActionAsset& asset() const { return *_asset; }
    loom::input::InputActionMap& PlayerActions() const { return *_playerActions; }
    // One of `kActionNames`; null for any other name.
    loom::input::InputAction* Action(std::string_view name) const;

private:
    // Private, because a bare object has a null asset and map, which asset() and PlayerActions()
    // would dereference.
    InputActionBased() = default;
    std::unique_ptr<loom::input::InputActionAsset> _asset;
    loom::input::InputActionMap* _playerActions = nullptr;
    // Sized from kActionNames so that both arrays share their indices; the braces start every
    // pointer at null.
    std::array<loom::input::InputAction*, kActionNames.size()> _actions{};
};

}  // namespace Quillmoor::Agents
