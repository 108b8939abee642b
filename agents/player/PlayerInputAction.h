#pragma once
// The device's controls as the player character reads them each frame.
// `PlayerInputAction` listens to the actions of "PlayerActions" and to the
// on-screen buttons of the mobile HUD, which both write the same state:
// held flags live from press to release, one-shot flags (a press that began
// this frame) from the press to the end of that rendered frame, so a press
// and release inside one frame still reads as pressed for that frame.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Vector2.h"

namespace loom {
class Engine;
}
namespace loom::input {
class InputAction;
struct CallbackContext;
}  // namespace loom::input

namespace Quillmoor::Agents {

class InputActionBased;

// One frame's controls; the fields are the component's properties.
struct PlayerInputState {
    loom::Vector2 MoveDirection;
    loom::Vector2 MouseAimPosition;
    loom::Vector2 JoystickAimDirection;
    loom::Vector2 MainSkillAimDirection;
    loom::Vector2 AugmentSkillAimDirection;
    loom::Vector2 CharacterSkillAimDirection;
    loom::Vector2 TelegraphPosition;

    bool IsShootPressed = false;
    bool IsSwitchGunPressed = false;
    bool IsDashPressed = false;
    bool IsUseItemPressed = false;
    bool IsRevivePressed = false;
    bool IsInteractPressed = false;
    bool IsSkill1Pressed = false;
    bool IsSkill2Pressed = false;
    bool IsSkill3Pressed = false;
    bool IsSkill4Pressed = false;
    bool IsCollectPressed = false;
    bool IsMapTogglePressed = false;
    bool IsAutoAim = false;
    bool IsPausePressed = false;
    bool IsViewPingPressed = false;
    bool IsMapMoveTogglePressed = false;
    loom::Vector2 MapZoom;
    loom::Vector2 MapMove;
    bool IsBackpackPressed = false;
    // Toolbar slots 1 to 8.
    std::array<bool, 8> IsToolbarPressed{};
    bool IsLeftShiftPressed = false;
    bool IsEmotePressed = false;
};

// The actions a key-binding screen can show.
enum class EPlayerVerbs : int32_t {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    Shoot = 4,
    Dash = 5,
    Collect = 6,
    SwitchGun = 7,
    Pause = 8,
    ToggleMap = 9,
    Interact = 10,
    Backpack = 11,
    Toolbar1 = 12,
    Toolbar2 = 13,
    Toolbar3 = 14,
    Toolbar4 = 15,
    Toolbar5 = 16,
    Toolbar6 = 17,
    Toolbar7 = 18,
    Toolbar8 = 19,
    UseItem = 20,
    Revive = 21,
    ViewPing = 22,
    Emote = 23,
    COUNT = 24,
};

class PlayerInputAction final : public loom::Component {
public:
    LOOM_COMPONENT(PlayerInputAction)
    ~PlayerInputAction() override;

    // The component that woke last on this device; null without one.
    static PlayerInputAction* Instance() { return _instance.get(); }
    // The instance's state into `out`; false without an instance. The
    // player agent's per-frame source of this device's controls.
    static bool ReadInstance(PlayerInputState& out);

    // Scene set-up: the asset whose "PlayerActions" the action slots refer
    // to. Listening follows the enabled state.
    void SetActions(std::unique_ptr<InputActionBased> actions);
    InputActionBased* Actions() const { return _actions.get(); }

    const PlayerInputState& State() const { return _state; }
    bool IsAutoAim() const { return _state.IsAutoAim; }
    void SetIsAutoAim(bool value) { _state.IsAutoAim = value; }

    // One-shot presses from the HUD.
    void PressPause() { _state.IsPausePressed = true; }
    void PressBackpack() { _state.IsBackpackPressed = true; }
    void PressMapToggle() { _state.IsMapTogglePressed = true; }
    // Held or one-shot flags from on-screen buttons.
    void SetInteractPressed(bool pressed) { _state.IsInteractPressed = pressed; }
    void SetDashPressed(bool pressed) { _state.IsDashPressed = pressed; }
    void SetSwitchGunPressed(bool pressed) { _state.IsSwitchGunPressed = pressed; }
    void SetCollectPressed(bool pressed) { _state.IsCollectPressed = pressed; }
    void SetUseItemPressed(bool pressed) { _state.IsUseItemPressed = pressed; }
    void SetEmotePressed(bool pressed) { _state.IsEmotePressed = pressed; }
    void SetRevivePressed(bool pressed) { _state.IsRevivePressed = pressed; }
    // Skill buttons 1 to 4 by skill type; other types change nothing.
    void SetSkillPressed(bool pressed, ESkillType type);
    // The direction dragged on a skill button; the secondary character skill
    // and other types change nothing.
    void SetSkillDirection(loom::Vector2 direction, ESkillType type);
    void SetTelegraphPosition(loom::Vector2 position) { _state.TelegraphPosition = position; }

    // The action behind a verb; null for COUNT and other values, or before
    // the actions are set.
    loom::input::InputAction* GetActionVerb(EPlayerVerbs verb) const;

    // End of every rendered frame: the one-shot flags and the map zoom go
    // back to their rest values; held flags and directions stay.
    void ClearFrameFlags();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    using Handler = std::function<void(PlayerInputState&, const loom::input::CallbackContext&)>;
    void Listen();
    void StopListening();
    void On(std::string_view action, int which, Handler handler);

    static inline loom::DeviceSlot<PlayerInputAction> _instance;
    std::unique_ptr<InputActionBased> _actions;
    PlayerInputState _state;
    struct Connection {
        loom::Signal<const loom::input::CallbackContext&>* signal;
        loom::SignalConnection id;
    };
    std::vector<Connection> _connections;
    loom::Engine* _engine = nullptr;
    uint64_t _endOfFrameHook = 0;
};

}  // namespace Quillmoor::Agents
