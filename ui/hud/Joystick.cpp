#include "ui/hud/Joystick.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Templates.h"
#include "platform/input/OnScreenStick.h"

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

void ShootButton::Awake() {
    LastShootButton() = this;
}

void ShootButton::OnDestroy() {
    if (LastShootButton().get() == this) LastShootButton() = nullptr;
}

void MoveJoystick::Awake() {
    if (!hub && MessageHubSingleton::Instance()) hub = &MessageHubSingleton::Instance()->GetMessageHub();
    if (hub)
        _token = hub->Subscribe<AllowPlayerInputEvent>(
            [this](AllowPlayerInputEvent& e) { _allowPlayerInput = e.CanInput; });
}

void MoveJoystick::Start() {
    _originalBgAlpha = bgAlpha;
    _originalJoystickAlpha = joystickAlpha;
    _originalBgPosition = bgPosition;
    if (onScreenStick)
        onScreenStick->dynamicOriginRange *=
            static_cast<float>(loom::Screen::width()) / kReferenceScreenWidth;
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

void MoveJoystick::OnPointerDown(loom::Vector2 position) {
    if (onScreenStick) {
        onScreenStick->PointerDown(position);
        knobPosition = onScreenStick->origin();
    }
    // The base goes where the stick's origin went, under the finger.
    bgPosition = knobPosition;
    if (!_allowPlayerInput) return;
    if (!isTutorialMap) ShowImages(true);
    if (hub) hub->Publish<MoveJoystickOnPointerDownEvent>();
}

void MoveJoystick::OnPointerUp() {
    if (onScreenStick) onScreenStick->PointerUp();
    bgPosition = _originalBgPosition;
    if (!isTutorialMap) ShowImages(false);
    if (hub) hub->Publish<MoveJoystickOnPointerUpEvent>();
}

void MoveJoystick::OnPointerMove(loom::Vector2 position) {
    if (onScreenStick) onScreenStick->PointerMove(position);
    if (hub) hub->Publish<MoveJoystickOnPointerMoveEvent>();
}

loom::GameObject* CopyStickObject(loom::GameObject* original) {
    if (!original) return nullptr;
    auto& components = loom::ComponentRegistry::Instance();
    if (!components.Has(MoveJoystick::StaticTypeName())) components.Register<MoveJoystick>();
    if (!components.Has(ShootButton::StaticTypeName())) components.Register<ShootButton>();
    loom::GameObject* copy = loom::Instantiate(original);
    if (!copy) return nullptr;
    const auto sources = original->GetComponentsInChildren<MoveJoystick>(true);
    const auto copies = copy->GetComponentsInChildren<MoveJoystick>(true);
    for (size_t i = 0; i < sources.size() && i < copies.size(); ++i) {
        if (!sources[i]->onScreenStick) continue;
        copies[i]->ownedStick = std::make_shared<loom::input::OnScreenStick>(*sources[i]->onScreenStick);
        copies[i]->onScreenStick = copies[i]->ownedStick.get();
    }
    return copy;
}

void RegisterHudTemplates(loom::input::InputSystem* input) {
    loom::TemplateRegistry::Instance().Register("movementJoystick", [input](loom::GameObject& root) {
        auto* joystick = root.AddComponent<MoveJoystick>();
        if (!input) return;
        joystick->ownedStick = std::make_shared<loom::input::OnScreenStick>(*input, "<Gamepad>/leftStick",
                                                                            loom::Vector2{}, 60.0f);
        joystick->ownedStick->dynamicOriginRange = 100.0f;
        joystick->onScreenStick = joystick->ownedStick.get();
    });
    loom::TemplateRegistry::Instance().Register("shootButton", [](loom::GameObject& root) {
        root.AddComponent<ShootButton>()->_autoAimThreshold = 40.0f;
    });
}

}  // namespace Quillmoor
