/*
 * Turns touches into input on an on-screen game pad and moves the movement stick's images along
 * with them. The registered templates build the stick objects; HostMoveJoystick copies one into a
 * screen's holder and routes the holder's touches to the copy's MoveJoystick, which passes them to
 * its stick control and publishes them on the hub. ShootButton has no stick control and queues
 * values straight onto the pad. The pad is found by name, so sticks on the same input system share
 * one device.
 */
#include "ui/hud/Joystick.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Templates.h"
#include "platform/input/InputDevice.h"
#include "platform/input/OnScreenStick.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidgets.h"

namespace Quillmoor {
using namespace MessageHubEvents;

namespace {
// Holds the button that woke last; AutoAimThreshold reads through it.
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
    // Only the button in the slot may empty it. If A wakes and then B, destroying A leaves B's
    // threshold in force.
    if (LastShootButton().get() == this) LastShootButton() = nullptr;
}

namespace {
constexpr const char* kOnScreenPad = "OnScreenControls";

// The on-screen game pad of `input`, made the first time it is asked for.
loom::input::InputDevice* OnScreenPad(loom::input::InputSystem& input) {
    // Searching by name first keeps repeated calls from adding a second pad.
    for (const auto& device : input.devices())
        if (device->name() == kOnScreenPad) return device.get();
    return input.AddDevice("Gamepad", kOnScreenPad);
}

void QueueOnPad(loom::input::InputSystem* input, const char* control, loom::Vector2 value) {
    // A missing input system, pad or control makes this a no-op. Button controls carry their state
    // in x: {1, 0} is pressed, {} is released.
    if (!input) return;
    if (loom::input::InputDevice* pad = OnScreenPad(*input))
        if (loom::input::InputControl* c = pad->FindControl(control)) input->QueueValue(c, value);
}
}  // namespace

void ShootButton::Hold(loom::Vector2 offset) {
    QueueOnPad(input, "rightShoulder", {1.0f, 0.0f});
    // The length is clamped rather than each axis, which keeps the direction. An offset of (50, 0)
    // gives (0.4, 0); (125, 125) gives (1, 1), shortened to about (0.71, 0.71).
    QueueOnPad(input, "rightStick",
               loom::Vector2::ClampMagnitude({offset.x / kAimRange, offset.y / kAimRange}, 1.0f));
}

void ShootButton::Release() {
    // Both controls are set back to zero, or the pad would go on reporting the last held values
    // after the finger lifts.
    QueueOnPad(input, "rightShoulder", {});
    QueueOnPad(input, "rightStick", {});
}

void MoveJoystick::Awake() {
    // A hub assigned before Awake wins; the singleton is only the fallback. The subscription
    // captures `this`, so OnDestroy has to end it.
    if (!hub && MessageHubSingleton::Instance()) hub = &MessageHubSingleton::Instance()->GetMessageHub();
    if (hub)
        _token = hub->Subscribe<AllowPlayerInputEvent>(
            [this](AllowPlayerInputEvent& e) { _allowPlayerInput = e.CanInput; });
}

void MoveJoystick::Start() {
    // The editor values must be saved before ShowImages(false) below sets the alphas to 0,
    // otherwise the images could never be shown again.
    _originalBgAlpha = bgAlpha;
    _originalJoystickAlpha = joystickAlpha;
    _originalBgPosition = bgPosition;
    // On a 2400 pixel wide screen a range of 100 becomes 125. The range is multiplied in place, so
    // two joysticks sharing one stick control would scale it twice; CopyStickObject gives each
    // copy its own for that reason.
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
    // Showing restores the saved alpha, so an image set to 0.6 in the editor returns to 0.6 and
    // not to 1.
    bgAlpha = shown ? _originalBgAlpha : 0.0f;
    joystickAlpha = shown ? _originalJoystickAlpha : 0.0f;
    _shown = shown;
}

void MoveJoystick::OnPointerDown(loom::Vector2 position) {
    if (onScreenStick) {
        // The press may move the stick's origin, so it has to come before origin() is read.
        onScreenStick->PointerDown(position);
        knobPosition = onScreenStick->origin();
    }
    // The base goes where the stick's origin went, under the finger.
    bgPosition = knobPosition;
    // The stick control already has the press by now; a refusal holds back only the images and the
    // published event.
    if (!_allowPlayerInput) return;
    if (!isTutorialMap) ShowImages(true);
    if (hub) hub->Publish<MoveJoystickOnPointerDownEvent>();
}

void MoveJoystick::OnPointerUp() {
    // Unlike the press, the release does not ask _allowPlayerInput: input may be blocked while the
    // finger is down, and the stick must still let go and the images hide.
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
    // The Has tests keep a later copy from registering the types again.
    if (!components.Has(MoveJoystick::StaticTypeName())) components.Register<MoveJoystick>();
    if (!components.Has(ShootButton::StaticTypeName())) components.Register<ShootButton>();
    loom::GameObject* copy = loom::Instantiate(original);
    if (!copy) return nullptr;
    // The stick pointers are not among the reflected fields, so they are set by hand. Originals
    // and copies are paired by index, which relies on both hierarchies listing their components in
    // the same order.
    const auto sources = original->GetComponentsInChildren<MoveJoystick>(true);
    const auto copies = copy->GetComponentsInChildren<MoveJoystick>(true);
    for (size_t i = 0; i < sources.size() && i < copies.size(); ++i) {
        if (!sources[i]->onScreenStick) continue;
        copies[i]->ownedStick = std::make_shared<loom::input::OnScreenStick>(*sources[i]->onScreenStick);
        // onScreenStick is a raw pointer into ownedStick, so the two must be changed together.
        copies[i]->onScreenStick = copies[i]->ownedStick.get();
    }
    const auto shootSources = original->GetComponentsInChildren<ShootButton>(true);
    const auto shootCopies = copy->GetComponentsInChildren<ShootButton>(true);
    // The input system is shared with the original, not copied, so both drive the same pad.
    for (size_t i = 0; i < shootSources.size() && i < shootCopies.size(); ++i)
        shootCopies[i]->input = shootSources[i]->input;
    return copy;
}

loom::GameObject* HostMoveJoystick(loom::ui::UIGraph& holder, loom::GameObject* original) {
    loom::GameObject* stick = CopyStickObject(original);
    if (!stick) return nullptr;
    holder.SetNativeObject(stick);
    auto* joystick = stick->GetComponentInChildren<MoveJoystick>();
    // An object without a MoveJoystick is still hosted and returned, but gets no touch handlers.
    if (!joystick) return stick;
    // The holder's touches reach the stick in screen pixels, y upward.
    auto toScreen = [](loom::ui::EventContext& context) {
        auto p = context.inputEvent.position;
        // Stage y grows downward, so it is flipped: on a stage 1080 high, a touch at y 200 becomes
        // 880. The rest position below needs the same flip to share the touches' coordinates.
        return loom::Vector2{p.x, loom::ui::UIRoot::inst()->height() - p.y};
    };
    if (joystick->onScreenStick) {
        auto centre = holder.LocalToGlobal({holder.width() / 2, holder.height() / 2});
        joystick->onScreenStick->SetRestPosition({centre.x, loom::ui::UIRoot::inst()->height() - centre.y});
    }
    // The listeners belong to the holder and may still be called after the copy is destroyed, so
    // they keep a handle and test it on each touch instead of holding the raw pointer.
    loom::Handle<MoveJoystick> handle(joystick);
    holder.onTouchBegin.Add([handle, toScreen](loom::ui::EventContext& context) {
        // Capturing keeps the move and end events coming to the holder when the finger slides off
        // it; without the end event the stick would stay pressed.
        context.CaptureTouch();
        if (auto* j = handle.Get()) j->OnPointerDown(toScreen(context));
    });
    holder.onTouchMove.Add([handle, toScreen](loom::ui::EventContext& context) {
        if (auto* j = handle.Get()) j->OnPointerMove(toScreen(context));
    });
    holder.onTouchEnd.Add([handle] {
        if (auto* j = handle.Get()) j->OnPointerUp();
    });
    return stick;
}

void RegisterHudTemplates(loom::input::InputSystem* input) {
    // The pad is made up front, so a device is there before any stick is built on a "<Gamepad>"
    // path. The builders below keep the raw `input` pointer, which must outlive their
    // registration.
    if (input) OnScreenPad(*input);
    loom::TemplateRegistry::Instance().Register("movementJoystick", [input](loom::GameObject& root) {
        auto* joystick = root.AddComponent<MoveJoystick>();
        // Without an input system the component stays without a stick control, and its touch
        // handlers skip that part.
        if (!input) return;
        joystick->ownedStick = std::make_shared<loom::input::OnScreenStick>(*input, "<Gamepad>/leftStick",
                                                                            loom::Vector2{}, 60.0f);
        joystick->ownedStick->dynamicOriginRange = 100.0f;
        joystick->onScreenStick = joystick->ownedStick.get();
    });
    loom::TemplateRegistry::Instance().Register("shootButton", [input](loom::GameObject& root) {
        auto* button = root.AddComponent<ShootButton>();
        button->_autoAimThreshold = 40.0f;
        button->input = input;
    });
}

loom::GameObject* SceneMovementStick(loom::GameObject& parent) {
    if (!loom::TemplateRegistry::Instance().Has("movementJoystick"))
        return loom::GameObject::Create("MovementJoystick", &parent);
    loom::GameObject* stick = loom::Instantiate("movementJoystick", &parent);
    stick->SetName("MovementJoystick");
    return stick;
}

void UnregisterHudTemplates() {
    // This only stops new sticks from being made; those already instantiated keep their input
    // pointer.
    loom::TemplateRegistry::Instance().Remove("movementJoystick");
    loom::TemplateRegistry::Instance().Remove("shootButton");
}

}  // namespace Quillmoor
