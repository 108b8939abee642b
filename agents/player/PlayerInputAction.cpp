/*
 * Binds named input actions to handlers that write one shared PlayerInputState, which ReadInstance
 * copies out for readers. Awake claims the device's instance slot and adds an end-of-frame hook
 * that clears the one-shot flags; enabling and disabling connect and disconnect the handlers. Each
 * connection is recorded with a raw pointer to a signal inside the action asset, so StopListening
 * has to run before that asset or this component goes away.
 */
#include "agents/player/PlayerInputAction.h"

#include <cmath>
#include <string_view>

#include "agents/player/InputActionBased.h"
#include "core/services/Logger.h"
#include "core/settings/Const.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputAction.h"

namespace Quillmoor::Agents {

namespace {
constexpr int kStarted = 0, kPerformed = 1, kCanceled = 2;
// The order must match both Toolbar1 to Toolbar8 in EPlayerVerbs and the slots of
// IsToolbarPressed, since all three are matched by index.
constexpr std::array<std::string_view, 8> kToolbarActions = {
    "Toolbar_1", "Toolbar_2", "Toolbar_3", "Toolbar_4", "Toolbar_5", "Toolbar_6", "Toolbar_7", "Toolbar_8"};

// Scales to length 1, so (3, 4) becomes (0.6, 0.8) and a half-tilted stick (0.5, 0) becomes (1,
// 0). Lengths up to the threshold give zero, which also avoids dividing by zero.
loom::Vector2 UnitOrZero(loom::Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length > 0.00001f) return {v.x / length, v.y / length};
    return {};
}
}  // namespace

// Repeats the clean-up of OnDestroy for a component destroyed without it. After OnDestroy the
// connections are empty and the hook is 0, so nothing is released twice.
PlayerInputAction::~PlayerInputAction() {
    StopListening();
    if (_engine && _endOfFrameHook) _engine->RemoveHook(_endOfFrameHook);
    if (_instance.get() == this) _instance = nullptr;
}

bool PlayerInputAction::ReadInstance(PlayerInputState& out) {
    PlayerInputAction* instance = Instance();
    if (!instance) return false;
    // A copy, so the end-of-frame clearing does not change what the caller holds. Without an
    // instance, `out` keeps its old contents.
    out = instance->_state;
    return true;
}

void PlayerInputAction::Awake() {
    // A later component replaces an earlier one here, which is why the clean-up checks that the
    // slot still holds this component before emptying it.
    _instance = this;
    _engine = loom::Engine::CurrentOrNull();
    // After every other end-of-frame step, so the frame's code saw the flags.
    if (_engine)
        _endOfFrameHook = _engine->AddHook(
            loom::FramePhase::EndOfFrame, [this] { ClearFrameFlags(); }, 1 << 29);
}

void PlayerInputAction::OnEnable() {
    Listen();
}
void PlayerInputAction::OnDisable() {
    StopListening();
}

void PlayerInputAction::OnDestroy() {
    StopListening();
    if (_engine && _endOfFrameHook) _engine->RemoveHook(_endOfFrameHook);
    // Zero marks the hook as removed, so the destructor skips it.
    _endOfFrameHook = 0;
    if (_instance.get() == this) _instance = nullptr;
}

void PlayerInputAction::SetActions(std::unique_ptr<InputActionBased> actions) {
    // Read before StopListening, which empties the list this test relies on.
    const bool listening = !_connections.empty();
    // Must come before the assignment below: replacing the asset frees the old one, and the
    // connections point at its signals.
    StopListening();
    _actions = std::move(actions);
    if (listening || isActiveAndEnabled()) Listen();
}

// Needs `_actions` to be set, which Listen checks first. An action the asset does not have is
// skipped, and the other bindings still work. Any `which` other than started or performed selects
// canceled.
void PlayerInputAction::On(std::string_view action, int which, Handler handler) {
    loom::input::InputAction* found = _actions->Action(action);
    if (!found) return;
    auto& signal = which == kStarted     ? found->started
                   : which == kPerformed ? found->performed
                                         : found->canceled;
    // The connected lambda holds `this`, so it must be disconnected before the component is gone;
    // the id stored below makes that possible.
    const loom::SignalConnection id =
        signal.Connect([this, handler = std::move(handler)](const loom::input::CallbackContext& context) {
            handler(_state, context);
        });
    _connections.push_back({&signal, id});
}

void PlayerInputAction::Listen() {
    // The second test keeps a repeated call from connecting every handler twice, which could
    // happen as both OnEnable and SetActions lead here.
    if (!_actions || !_connections.empty()) return;
    using Context = const loom::input::CallbackContext&;
    // One-shot presses: the moment a press begins.
    On("Dash", kStarted, [](PlayerInputState& s, Context) {
        s.IsDashPressed = true;
        Logger::LogWarning("DashAction - DashAction in PlayerInputAction callback");
    });
    On("ChangeWeapon", kStarted, [](PlayerInputState& s, Context) { s.IsSwitchGunPressed = true; });
    On("Pause", kStarted, [](PlayerInputState& s, Context) { s.IsPausePressed = true; });
    On("MapToggle", kStarted, [](PlayerInputState& s, Context) { s.IsMapTogglePressed = true; });
    On("Interact", kStarted, [](PlayerInputState& s, Context) { s.IsInteractPressed = true; });
    On("Backpack", kStarted, [](PlayerInputState& s, Context) { s.IsBackpackPressed = true; });
    for (size_t i = 0; i < kToolbarActions.size(); ++i)
        On(kToolbarActions[i], kStarted, [i](PlayerInputState& s, Context) { s.IsToolbarPressed[i] = true; });
    // Unlike the presses above, this flag is held: its cancel clears it, and ClearFrameFlags
    // leaves it alone.
    On("MapMoveToggle", kStarted, [](PlayerInputState& s, Context) { s.IsMapMoveTogglePressed = true; });
    On("MapMoveToggle", kCanceled, [](PlayerInputState& s, Context) { s.IsMapMoveTogglePressed = false; });

    // Values: every reported value, the release's zero included.
    for (int which : {kPerformed, kCanceled}) {
        // Move is the one value stored as a unit vector; the aim and map values keep the length
        // the device reported.
        On("Move", which, [](PlayerInputState& s, Context c) {
            s.MoveDirection = UnitOrZero(c.ReadValue<loom::Vector2>());
        });
        On("MouseAimPosition", which,
           [](PlayerInputState& s, Context c) { s.MouseAimPosition = c.ReadValue<loom::Vector2>(); });
        On("JoystickAimDirection", which,
           [](PlayerInputState& s, Context c) { s.JoystickAimDirection = c.ReadValue<loom::Vector2>(); });
        On("MapMove", which,
           [](PlayerInputState& s, Context c) { s.MapMove = c.ReadValue<loom::Vector2>(); });
        // A phone pinches instead; its zoom stays at rest.
        if (!Settings::Const::IsMobile)
            On("MapZoom", which,
               [](PlayerInputState& s, Context c) { s.MapZoom = c.ReadValue<loom::Vector2>(); });
    }

    // Held: from the action's performance to its cancel.
    using Flag = bool PlayerInputState::*;
    // Pairs each action with a pointer to its flag, so a new held control needs just a row here
    // and a field in the state.
    static constexpr std::array<std::pair<const char*, Flag>, 7> kHeld = {{
        {"Shoot", &PlayerInputState::IsShootPressed},
        {"Collect", &PlayerInputState::IsCollectPressed},
        {"UseItem", &PlayerInputState::IsUseItemPressed},
        {"LeftShift", &PlayerInputState::IsLeftShiftPressed},
        {"Revive", &PlayerInputState::IsRevivePressed},
        {"ViewPing", &PlayerInputState::IsViewPingPressed},
        {"Emote", &PlayerInputState::IsEmotePressed},
    }};
    for (const auto& [action, flag] : kHeld) {
        // The capture copies the member pointer into the handler, which lives on after this loop.
        On(action, kPerformed, [flag = flag](PlayerInputState& s, Context) { s.*flag = true; });
        On(action, kCanceled, [flag = flag](PlayerInputState& s, Context) { s.*flag = false; });
    }
}

void PlayerInputAction::StopListening() {
    for (const Connection& c : _connections) c.signal->Disconnect(c.id);
    _connections.clear();
}

// These flags are not cleared at the end of the frame, so a button must also report its release
// with false.
void PlayerInputAction::SetSkillPressed(bool pressed, ESkillType type) {
    switch (type) {
        case ESkillType::MainSkill:
            _state.IsSkill1Pressed = pressed;
            break;
        case ESkillType::AugmentSkill:
            _state.IsSkill2Pressed = pressed;
            break;
        case ESkillType::PrimaryCharacterSkill:
            _state.IsSkill3Pressed = pressed;
            break;
        case ESkillType::SecondaryCharacterSkill:
            _state.IsSkill4Pressed = pressed;
            break;
        default:
            break;
    }
}

// A direction stays after the button is released, until the next call for that type.
void PlayerInputAction::SetSkillDirection(loom::Vector2 direction, ESkillType type) {
    switch (type) {
        case ESkillType::MainSkill:
            _state.MainSkillAimDirection = direction;
            break;
        case ESkillType::AugmentSkill:
            _state.AugmentSkillAimDirection = direction;
            break;
        case ESkillType::PrimaryCharacterSkill:
            _state.CharacterSkillAimDirection = direction;
            break;
        default:
            break;
    }
}

loom::input::InputAction* PlayerInputAction::GetActionVerb(EPlayerVerbs verb) const {
    if (!_actions) return nullptr;
    const int32_t v = static_cast<int32_t>(verb);
    // Relies on the toolbar verbs being consecutive: Toolbar3 is 14, and 14 - 12 gives index 2,
    // "Toolbar_3".
    if (v >= static_cast<int32_t>(EPlayerVerbs::Toolbar1) &&
        v <= static_cast<int32_t>(EPlayerVerbs::Toolbar8)) {
        return _actions->Action(kToolbarActions[v - static_cast<int32_t>(EPlayerVerbs::Toolbar1)]);
    }
    std::string_view name;
    switch (verb) {
        // The four directions share one action, so the result alone does not tell Up from Left.
        case EPlayerVerbs::Up:
        case EPlayerVerbs::Down:
        case EPlayerVerbs::Left:
        case EPlayerVerbs::Right:
            name = "Move";
            break;
        case EPlayerVerbs::Shoot:
            name = "Shoot";
            break;
        case EPlayerVerbs::Dash:
            name = "Dash";
            break;
        case EPlayerVerbs::Collect:
            name = "Collect";
            break;
        case EPlayerVerbs::SwitchGun:
            name = "ChangeWeapon";
            break;
        case EPlayerVerbs::Pause:
            name = "Pause";
            break;
        case EPlayerVerbs::ToggleMap:
            name = "MapToggle";
            break;
        case EPlayerVerbs::Interact:
            name = "Interact";
            break;
        case EPlayerVerbs::Backpack:
            name = "Backpack";
            break;
        case EPlayerVerbs::UseItem:
            name = "UseItem";
            break;
        case EPlayerVerbs::Revive:
            name = "Revive";
            break;
        case EPlayerVerbs::ViewPing:
            name = "ViewPing";
            break;
        case EPlayerVerbs::Emote:
            name = "Emote";
            break;
        default:
            return nullptr;
    }
    return _actions->Action(name);
}

// A new one-shot flag needs a line here, or it stays pressed after its first use. This also clears
// Interact, Dash and SwitchGun when an on-screen button set them, even if it never reports a
// release.
void PlayerInputAction::ClearFrameFlags() {
    _state.IsDashPressed = false;
    _state.IsSwitchGunPressed = false;
    _state.IsPausePressed = false;
    _state.IsMapTogglePressed = false;
    _state.IsInteractPressed = false;
    _state.IsBackpackPressed = false;
    _state.IsToolbarPressed.fill(false);
    // Zoom counts for one frame, while MapMove stays until its action reports again.
    _state.MapZoom = {};
}

}  // namespace Quillmoor::Agents
