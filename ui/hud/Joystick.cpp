#include "ui/hud/Joystick.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Screen.h"

namespace Quillmoor {
using namespace MessageHubEvents;

namespace {
loom::DeviceSlot<ShootButton>& LastShootButton() {
    static loom::DeviceSlot<ShootButton> slot;
    return slot;
}
}  // namespace

float ShootButton::AutoAimThreshold() {
    auto* button = LastShootButton().get();
    return button ? button->_autoAimThreshold : 0.0f;
}

void ShootButton::Awake() { LastShootButton() = this; }

void ShootButton::OnDestroy() {
    if (LastShootButton().get() == this) LastShootButton() = nullptr;
}

void MoveJoystick::Awake() {
    if (!hub && MessageHubSingleton::Instance()) hub = &MessageHubSingleton::Instance()->GetMessageHub();
    if (hub)
        _token = hub->Subscribe<AllowPlayerInputEvent>([this](AllowPlayerInputEvent& e) { _allowPlayerInput = e.CanInput; });
}

void MoveJoystick::Start() {
    _originalBgAlpha = bgAlpha;
    _originalJoystickAlpha = joystickAlpha;
    _originalBgPosition = bgPosition;
    dynamicOriginRange *= static_cast<float>(loom::Screen::width()) / kReferenceScreenWidth;
    _allowPlayerInput = true;
    if (!isTutorialMap) ShowImages(false);
}

void MoveJoystick::OnDestroy() {
    if (hub) hub->Unsubscribe(_token);
}

void MoveJoystick::ShowImages(bool shown) {
    bgAlpha = shown ? _originalBgAlpha : 0.0f;
    joystickAlpha = shown ? _originalJoystickAlpha : 0.0f;
    _shown = shown;
}

void MoveJoystick::OnPointerDown() {
    bgPosition = knobPosition;
    if (!_allowPlayerInput) return;
    if (!isTutorialMap) ShowImages(true);
    if (hub) hub->Publish<MoveJoystickOnPointerDownEvent>();
}

void MoveJoystick::OnPointerUp() {
    bgPosition = _originalBgPosition;
    if (!isTutorialMap) ShowImages(false);
    if (hub) hub->Publish<MoveJoystickOnPointerUpEvent>();
}

void MoveJoystick::OnPointerMove() {
    if (hub) hub->Publish<MoveJoystickOnPointerMoveEvent>();
}

}  // namespace Quillmoor
