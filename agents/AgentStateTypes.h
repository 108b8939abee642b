/*
 * Defines the numbered vocabulary shared by the agent state machines, and one-byte wrappers that
 * convert implicitly to and from the state and animation enums. The enums number their values
 * independently, so equal names in two of them do not mean equal numbers.
 */
#pragma once
// The values the agent state machines work in: states, events, humanoid
// behaviour types and the sources under which states switch behaviours off.

#include <cstdint>

namespace Quillmoor::Agents {

// NetworkAgentState carries these numbers, so peers must agree on them. Zero is the value a
// default wrapper reads as.
enum class EAgentState : int32_t {
    NULL_ = 0,
    NotViewingUI = 1,
    ViewFullScreenUI = 2,
    ViewWindowUI = 3,
    ViewMiniMapState = 4,
    SocialHubDefault = 5,
    HomeSpaceDefault = 6,
    GameSceneDefault = 7,
    Alive = 8,
    Dead = 9,
    BeingRevived = 10,
    IsLoading = 11,
    IsRevivingOthers = 12,
    IsCollecting = 13,
    IsDashing = 14,
    IsHoldingPickableItem = 15,
    IsTeleporting = 16,
};
const char* ToString(EAgentState state);

enum class EAgentFSMEvent : int32_t {
    Killed = 0,
    StartBeingRevived = 1,
    FinishedBeingRevived = 2,
    CancelBeingRevived = 3,
    StartRevivingOthers = 4,
    StopRevivingOthers = 5,
    StartLoading = 6,
    FinishedLoading = 7,
    StartDashing = 8,
    StopDashing = 9,
    StartCollecting = 10,
    StopCollecting = 11,
    StartMummify = 12,
    StopMummify = 13,
    StartTeleporting = 14,
    FinishedTeleporting = 15,
};
const char* ToString(EAgentFSMEvent event);

// There is no null value here: a zero-initialised variable reads as Move.
enum class EHumanoidBehaviorType : int32_t {
    Move = 0,
    Dash = 1,
    Shoot = 2,
    CollectResource = 3,
    Interact = 4,
    UseItem = 5,
    Revive = 6,
    Emote = 7,
    SwitchGun = 8,
};
const char* ToString(EHumanoidBehaviorType type);

// Many names repeat those of EAgentState with other numbers, so a cast between the two picks the
// wrong entry: Alive is 8 there and 3 here, IsTeleporting 16 there and 10 here.
enum class EDisableHumanoidBehaviorSource : int32_t {
    SocialHubDefault = 0,
    HomeSpaceDefault = 1,
    GameSceneDefault = 2,
    Alive = 3,
    Dead = 4,
    BeingRevived = 5,
    IsLoading = 6,
    IsRevivingOthers = 7,
    IsCollecting = 8,
    IsDashing = 9,
    IsTeleporting = 10,
    UsingItem = 11,
    Mummified = 12,
    Stunned = 13,
    WeaponDash = 14,
    UnarmedEffect = 15,
    MainSkill = 16,
    AugmentSkill = 17,
    PrimaryCharacterSkill = 18,
    SecondaryCharacterSkill = 19,
};

// Shifted by one from the matching agent states, as there is no null entry: ViewMiniMapState is 4
// there and 3 here.
enum class ELocalDisableHumanoidBehaviorSource : int32_t {
    NotViewingUI = 0,
    ViewFullScreenUI = 1,
    ViewWindowUI = 2,
    ViewMiniMapState = 3,
};

// Why a player's body is kinematic.
enum class EDisableDynamicRigidbodySource : int32_t { IsDead = 0, IsTeleporting = 1 };

// Dead is 2 here but 9 in EAgentState, so an agent state has to be mapped, not cast.
enum class EAnimationState : int32_t {
    NULL_ = 0,
    Base = 1,
    Dead = 2,
    BeingRevived = 3,
    RevivingOthers = 4,
    Mummified = 5,
};
const char* ToString(EAnimationState state);

// The networked forms: one byte in the low bits of its word.
struct NetworkAgentState {
    uint8_t _state = 0;
    NetworkAgentState() = default;
    // Keeps the low eight bits, so 0 to 255 survive the round trip: IsTeleporting stays 16, while
    // a value of 256 would come back as NULL_.
    NetworkAgentState(EAgentState state) : _state(static_cast<uint8_t>(static_cast<int32_t>(state) & 0xFF)) {}
    operator EAgentState() const { return static_cast<EAgentState>(_state); }
};
struct NetworkAnimationState {
    uint8_t _state = 0;
    NetworkAnimationState() = default;
    NetworkAnimationState(EAnimationState state)
        : _state(static_cast<uint8_t>(static_cast<int32_t>(state) & 0xFF)) {}
    // Widens the byte back without checking that it names a declared state.
    operator EAnimationState() const { return static_cast<EAnimationState>(_state); }
};

}  // namespace Quillmoor::Agents
