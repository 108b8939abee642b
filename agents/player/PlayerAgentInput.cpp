/*
 * Turns per-frame control samples into the input records the simulation reads. On the peer with
 * input authority, SampleFrame builds a render record and folds it into a cached one, and OnInput
 * hands that cache to the runner. BeforeTick then installs a tick's record, or repeats the last
 * known one. The tick record and the render record each have a base beside them, and the press and
 * release tests compare the pair chosen by the in-tick flag.
 */
#include "agents/player/PlayerAgentInput.h"

#include <utility>

#include "platform/net/NetworkInput.h"

namespace Quillmoor::Agents {

using Quillmoor::EBlockLocalInputSource;

void PlayerAgentInput::Spawned(bool isInputAuthority, bool isMainGame,
                               LocalInputGuard::LocalEnabled localEnabled) {
    _fixedInput = _renderInput = _cachedInput = _baseFixedInput = _baseRenderInput = InputData{};
    if (!isInputAuthority) return;
    // Only the input authority gets a guard, and its presence is the switch for local input:
    // without one, SampleFrame, OnInput and OnAllowPlayerInputEvent return at once.
    _localInputGuard = std::make_unique<LocalInputGuard>(std::move(localEnabled));
    if (isMainGame) _localInputGuard->DisableAllInput(EBlockLocalInputSource::Default);
}

void PlayerAgentInput::Despawned() {
    if (_localInputGuard) _localInputGuard->EnableAllInput();
}

void PlayerAgentInput::SampleFrame(const PlayerInputState& controls, const FrameSample& frame) {
    if (!_localInputGuard) return;

    _baseRenderInput = _renderInput;
    _renderInput = InputData{};

    // OnInput only marks the cache for clearing. The sums and their times must restart together
    // here: time left over from the previous poll would pull the new means towards zero.
    if (_resetCachedInput) {
        _cachedInput = InputData{};
        _cachedMoveDirection = {};
        _cachedMoveDirectionSize = 0.0f;
        _cachedUnnormalizedAimDirection = {};
        _cacheTelegraphPosition = {};
        _cacheTelegraphPositionSize = 0.0f;
        _cachedAimWorldPosition = {};
        _cachedAimWorldPositionSize = 0.0f;
        _resetCachedInput = false;
    }

    if (!_localInputGuard->IsAllInputAllowed()) {
        // A blocked frame adds nothing to the sums and leaves the render record empty. The last
        // aim and telegraph position are repeated so that these two do not snap to zero during the
        // block.
        _cachedInput.AimDirection_Unnormalized = _lastUnnormalizedAimDirection;
        _cachedInput.TelegraphPosition = _lastTelegraphPosition;
        return;
    }

    const LocalInputGuard& guard = *_localInputGuard;
    const loom::Vector2 move = guard.IsMovingAllowed() ? controls.MoveDirection : loom::Vector2{};
    const bool shootAllowed = guard.IsShootViaJoystickAllowed();
    _renderInput.Set(EInputButton::Shoot, controls.IsShootPressed && shootAllowed);
    _renderInput.Set(EInputButton::SwitchGun, controls.IsSwitchGunPressed && guard.IsSwitchGunAllowed());
    _renderInput.Set(EInputButton::Dash, controls.IsDashPressed && guard.IsDashAllowed());
    _renderInput.Set(EInputButton::UseItem, controls.IsUseItemPressed && guard.IsUseItemAllowed());
    _renderInput.Set(EInputButton::Revive, controls.IsRevivePressed && guard.IsReviveAllowed());
    _renderInput.Set(EInputButton::Interact, controls.IsInteractPressed && guard.IsInteractAllowed());
    _renderInput.Set(EInputButton::Skill1, controls.IsSkill1Pressed && shootAllowed);
    _renderInput.Set(EInputButton::Skill2, controls.IsSkill2Pressed && shootAllowed);
    _renderInput.Set(EInputButton::Skill3, controls.IsSkill3Pressed && shootAllowed);
    _renderInput.Set(EInputButton::Skill4, controls.IsSkill4Pressed && shootAllowed);
    _renderInput.Move = move;

    const float dt = frame.deltaTime;
    // The mean is weighted by time, not by frame count: (1, 0) held for 0.01 s and then (0, 0) for
    // 0.03 s sums to 0.01 over 0.04 s, which gives (0.25, 0).
    _cachedMoveDirection += move * dt;
    _cachedMoveDirectionSize += dt;
    _cachedUnnormalizedAimDirection = frame.aim;
    _cacheTelegraphPosition += controls.TelegraphPosition * dt;
    _cacheTelegraphPositionSize += dt;
    const loom::Vector3 world = frame.pointerWorld.value_or(loom::Vector3{});
    _cachedAimWorldPosition += world * dt;
    _cachedAimWorldPositionSize += dt;

    // Buttons are merged with OR, so a press that starts and ends between two polls still reaches
    // the record. Aim is not averaged; the newest frame's value wins.
    _cachedInput.Buttons |= _renderInput.Buttons;
    _cachedInput.AimDirection_Unnormalized = frame.aim;
    // With no elapsed time since the poll (time scale 0 in the pause) the
    // means are undefined; the record then carries this frame's sample, so
    // no NaN ever reaches networked state.
    if (_cachedMoveDirectionSize > 0.0f) {
        _cachedInput.Move = _cachedMoveDirection / _cachedMoveDirectionSize;
        _cachedInput.TelegraphPosition = _cacheTelegraphPosition / _cacheTelegraphPositionSize;
        _cachedInput.AimWorldPosition = _cachedAimWorldPosition / _cachedAimWorldPositionSize;
    } else {
        _cachedInput.Move = move;
        _cachedInput.TelegraphPosition = controls.TelegraphPosition;
        _cachedInput.AimWorldPosition = world;
    }

    _lastUnnormalizedAimDirection = frame.aim;
    _lastTelegraphPosition = _cachedInput.TelegraphPosition;
}

void PlayerAgentInput::OnInput(loom::net::NetworkInput& input) {
    if (!_localInputGuard) return;
    _resetCachedInput = true;
    input.Set(_cachedInput);
}

void PlayerAgentInput::BeforeTick(const InputData* fresh) {
    // The base must be taken before the last known record is overwritten, since it stands for the
    // previous tick. Without a fresh record, current and base are equal, so the tick shows no
    // change of buttons.
    _baseFixedInput = _lastKnownInput;
    _fixedInput = _lastKnownInput;
    if (fresh) {
        _fixedInput = *fresh;
        _lastKnownInput = *fresh;
    }
    _baseRenderInput = _fixedInput;
}

void PlayerAgentInput::SetFixedInput(const InputData& fixedInput, bool updateBaseInputs) {
    _fixedInput = fixedInput;
    if (updateBaseInputs) _baseFixedInput = _baseRenderInput = fixedInput;
}

void PlayerAgentInput::SetLastKnownInput(const InputData& fixedInput, bool updateBaseInputs) {
    // The tick's current record stays as it is; the new value serves as base and fallback from the
    // next BeforeTick.
    _lastKnownInput = fixedInput;
    if (updateBaseInputs) _baseFixedInput = _baseRenderInput = fixedInput;
}

void PlayerAgentInput::OnAllowPlayerInputEvent(EBlockLocalInputSource source, bool canInput) {
    if (!_localInputGuard) return;
    if (canInput)
        _localInputGuard->EnableAllInput(source);
    else
        _localInputGuard->DisableAllInput(source);
}

bool PlayerAgentInput::IsActive(EInputButton action) const {
    return InputDataExtensions::IsActive(action, Current());
}
bool PlayerAgentInput::WasActivated(EInputButton action) const {
    return InputDataExtensions::WasActivated(action, Current(), Base());
}
bool PlayerAgentInput::WasDeactivated(EInputButton action) const {
    return InputDataExtensions::WasDeactivated(action, Current(), Base());
}

}  // namespace Quillmoor::Agents
