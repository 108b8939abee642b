#pragma once
// The phone's two sticks as scene objects the round hands to the mission
// screen: the movement stick appears where the finger lands, hides its
// images while no finger is on it (except on the tutorial map), scales its
// origin range to the screen and tells the tutorial about touches; the shoot
// stick carries the auto-aim threshold and, while a finger holds it, holds
// the fire button and turns the aim stick of the on-screen game pad.

#include <memory>
#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector2.h"

namespace loom::ui {
class UIGraph;
}  // namespace loom::ui

namespace loom::input {
class InputSystem;
class OnScreenStick;
}  // namespace loom::input

namespace Quillmoor {

class ShootButton final : public loom::Component {
public:
    LOOM_COMPONENT(ShootButton)
    float _autoAimThreshold = 40.0f;
    // The threshold of the last shoot button made; 0 before any.
    static float AutoAimThreshold();
    static void Reflect(loom::Fields<ShootButton>& f) {
        f.Add("_autoAimThreshold", &ShootButton::_autoAimThreshold);
    }

    // The input system whose on-screen game pad the stick drives; none: the
    // stick only moves its knob.
    loom::input::InputSystem* input = nullptr;
    // The finger on the stick, `offset` (stage units, y upward) from where it
    // landed: the fire button is held and the aim stick leans that way, fully
    // at kAimRange.
    static constexpr float kAimRange = 125.0f;
    void Hold(loom::Vector2 offset);
    void Release();

protected:
    void Awake() override;
    void OnDestroy() override;
};

class MoveJoystick final : public loom::Component {
public:
    LOOM_COMPONENT(MoveJoystick)
    static constexpr float kReferenceScreenWidth = 1920.0f;

    // The platform's stick control that reads the finger; its dynamic-origin
    // range is scaled to the screen at start.
    loom::input::OnScreenStick* onScreenStick = nullptr;
    // A stick this joystick made itself (the shipped template's).
    std::shared_ptr<loom::input::OnScreenStick> ownedStick;
    // Editor values: the images' colours and the base's position.
    float bgAlpha = 1.0f;
    float joystickAlpha = 1.0f;
    loom::Vector2 bgPosition;
    loom::Vector2 knobPosition;
    bool isTutorialMap = false;
    IMessageHub* hub = nullptr;

    // Screen pixels, y upward.
    void OnPointerDown(loom::Vector2 position);
    void OnPointerUp();
    void OnPointerMove(loom::Vector2 position);
    bool imagesShown() const { return _shown; }
    bool allowPlayerInput() const { return _allowPlayerInput; }
    static void Reflect(loom::Fields<MoveJoystick>& f) {
        f.Add("bgAlpha", &MoveJoystick::bgAlpha)
            .Add("joystickAlpha", &MoveJoystick::joystickAlpha)
            .Add("bgPosition", &MoveJoystick::bgPosition)
            .Add("knobPosition", &MoveJoystick::knobPosition)
            .Add("isTutorialMap", &MoveJoystick::isTutorialMap);
    }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowImages(bool shown);
    float _originalBgAlpha = 1.0f;
    float _originalJoystickAlpha = 1.0f;
    loom::Vector2 _originalBgPosition;
    bool _allowPlayerInput = true;
    bool _shown = true;
    SubscriptionToken _token;
};

// A copy of a stick object the round handed over, for the screen to host:
// the editor values are copied, and each movement stick of the copy drives
// a stick control of its own (the original's copied) over the same device,
// so the copy's screen scaling leaves the original alone. Null for null.
loom::GameObject* CopyStickObject(loom::GameObject* original);

// Hosts a copy of a movement stick object (CopyStickObject) in a screen's
// holder: the copy's stick rests at the holder's centre and the holder's
// touches drive it, so a finger on the holder moves the player. Returns the
// copy, which the screen destroys when it closes; null for null.
loom::GameObject* HostMoveJoystick(loom::ui::UIGraph& holder, loom::GameObject* original);

// The shipped scene objects "movementJoystick" (a stick on the gamepad's
// left stick with a dynamic-origin range of 100, when an input system is
// given) and "shootButton" (auto-aim threshold 40, firing with the game
// pad's right shoulder and aiming with its right stick). With an input
// system, it gets the game pad the sticks drive ("OnScreenControls"), so a
// phone without a controller moves and fires.
void RegisterHudTemplates(loom::input::InputSystem* input);
// Takes the two back out, when the input system they drive goes.
void UnregisterHudTemplates();
// A scene's movement stick under `parent`, named "MovementJoystick": the
// shipped one where the device registered it (it has controls to drive; a
// server has none), else a bare object that drives nothing.
loom::GameObject* SceneMovementStick(loom::GameObject& parent);

}  // namespace Quillmoor
