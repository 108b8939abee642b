#include "agents/player/InputActionBased.h"

#include "agents/player/PlayerInputAction.h"

#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputAction.h"

namespace Quillmoor::Agents {

InputActionBased::~InputActionBased() = default;

std::unique_ptr<InputActionBased> InputActionBased::FromJson(loom::input::InputSystem& system, std::string_view json,
                                                             std::string_view source, std::string* error) {
    std::unique_ptr<InputActionBased> out(new InputActionBased());
    out->_asset = loom::input::InputActionAsset::FromJson(system, json, source, error);
    if (!out->_asset) return nullptr;
    auto fail = [&](std::string message) {
        if (error) *error = std::string(source) + ": " + message;
        return nullptr;
    };
    out->_playerActions = out->_asset->FindActionMap("PlayerActions");
    if (!out->_playerActions) return fail("no action map \"PlayerActions\"");
    for (size_t i = 0; i < kActionNames.size(); ++i) {
        out->_actions[i] = out->_playerActions->FindAction(kActionNames[i]);
        if (!out->_actions[i]) return fail("no action \"" + std::string(kActionNames[i]) + "\" in \"PlayerActions\"");
    }
    return out;
}

loom::input::InputAction* InputActionBased::Action(std::string_view name) const {
    for (size_t i = 0; i < kActionNames.size(); ++i)
        if (kActionNames[i] == name) return _actions[i];
    return nullptr;
}

void InputActionBased::Read(PlayerInputAction& out) const {
    auto pressed = [this](std::string_view name) {
        const loom::input::InputAction* action = Action(name);
        return action && action->IsPressed();
    };
    auto vector = [this](std::string_view name) {
        const loom::input::InputAction* action = Action(name);
        return action ? action->ReadValue<loom::Vector2>() : loom::Vector2{};
    };
    out.MoveDirection = vector("Move");
    out.MouseAimPosition = vector("MouseAimPosition");
    out.JoystickAimDirection = vector("JoystickAimDirection");
    out.IsShootPressed = pressed("Shoot");
    out.IsSwitchGunPressed = pressed("ChangeWeapon");
    out.IsDashPressed = pressed("Dash");
    out.IsUseItemPressed = pressed("UseItem");
    out.IsRevivePressed = pressed("Revive");
    out.IsInteractPressed = pressed("Interact");
    out.IsCollectPressed = pressed("Collect");
    out.IsMapTogglePressed = pressed("MapToggle");
    out.IsPausePressed = pressed("Pause");
    out.IsViewPingPressed = pressed("ViewPing");
}

}  // namespace Quillmoor::Agents
