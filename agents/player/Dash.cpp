/*
 * Turns a dash press into networked words plus settings on Move and the state machine, then ends
 * the dash from its own tick. A press is checked against the dash, cooldown and immobility gates;
 * starting sets three timers and, with charges, spends one. Each later tick may refill a charge,
 * restores normal speed when the dash time expires, and leaves the dashing state when the longer
 * duration expires, pushing touched players until then. Sound, trail and hub events hang on change
 * callbacks of the words, so the simulation code never calls them directly.
 */
#include "agents/player/Dash.h"

#include <cmath>

#include "agents/AgentFSM.h"
#include "agents/AgentServices.h"
#include "agents/player/Move.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerManager.h"
#include "agents/records/CharacterStateManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/services/Logger.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace Quillmoor::Agents {

namespace {
constexpr float kTrailTime = 0.1f;
constexpr float kTrailFadeSeconds = 0.2f;
// Caps the contacts looked at in one tick; it also sizes the array the physics query fills.
constexpr int kContactBufferLength = 16;

// Without a hub the event is dropped, so callers need no check of their own.
void Publish(auto event) {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
}
}  // namespace

Dash::Dash() : HumanoidBehavior(EHumanoidBehaviorType::Dash) {
    _network_isDashing.OnChanged([this](bool, bool now) { OnIsDashingChanged(now); });
    _network_stackCount.OnChanged([this](int32_t, int32_t) { OnStackCountChanged(); });
    _network_endStackCooldownTick.OnChanged([this](int32_t, int32_t) { OnEndStackCooldownTickChanged(); });
}

// Calling again with the same agent adds no second entry, which would hand this behaviour its
// input twice.
void Dash::AttachTo(PlayerAgent& agent) {
    _agent = &agent;
    auto& group = agent.Humanoid().earlyFunBehaviorDict;
    for (const auto& entry : group)
        if (entry.second == this) return;
    group.push_back({EHumanoidBehaviorType::Dash, this});
}

// Evaluated at each call rather than stored at spawn, so a change of game state takes effect from
// the next read.
const DashSettings& Dash::ActiveSettings() const {
    return Maps::Models::GameContext::CurrentGameState() == Attribute::EGameState::MainGame
               ? MainGameDashSettings
               : HomeSpaceDashSettings;
}

loom::physics::Rigidbody2D* Dash::Body() const {
    return gameObject() ? gameObject()->GetComponent<loom::physics::Rigidbody2D>() : nullptr;
}

// Starts with all charges full and both multipliers at 1. The words are set even without an agent;
// only the multiplier registration below needs one.
void Dash::OnSpawned(bool isInputAuthority) {
    HumanoidBehavior::OnSpawned(isInputAuthority);
    if (!_agent) Logger::LogError("Dash: not attached to a player agent");
    const DashSettings& settings = ActiveSettings();
    _network_isDashing = false;
    _network_dashCooldownTimer = loom::net::TickTimer::None();
    _network_dashCooldownMultiplier = 1.0f;
    _network_dashTimeMultiplier = 1.0f;
    _network_hasStack = settings.HasStack();
    _network_stackCount = settings.MaxStackCount();
    _network_maxStackCount = settings.MaxStackCount();
    const int tickRate = runner() ? runner()->tickRate() : 60;
    // Rounds up to whole ticks and adds one: 1.0 s at 60 ticks per second gives 61, and 0.25 s at
    // 30 gives 7.5, then 8, then 9.
    _network_stackCooldownTicks =
        static_cast<int32_t>(std::ceil(settings.StackCooldownDuration() * static_cast<float>(tickRate))) + 1;
    if (!_agent) return;
    CharacterStateManager& states = _agent->GetCharacterStateManager();
    // Each registration passes a getter, an apply and an undo. Applying 0.5 takes the multiplier
    // from 1 to 0.5 and undoing divides it back to 1, so factors from several sources can be
    // removed in any order. A factor must not be zero, as division could not restore it.
    states.RegisterMultiplicativeState(
        EMultiplicativeCharacterState::DashCooldownMultiplier, [this] { return CooldownMultiplier(); },
        [this](float f) { _network_dashCooldownMultiplier = CooldownMultiplier() * f; },
        [this](float f) { _network_dashCooldownMultiplier = CooldownMultiplier() / f; });
    states.RegisterMultiplicativeState(
        EMultiplicativeCharacterState::DashTimeMultiplier, [this] { return TimeMultiplier(); },
        [this](float f) { _network_dashTimeMultiplier = TimeMultiplier() * f; },
        [this](float f) { _network_dashTimeMultiplier = TimeMultiplier() / f; });
}

void Dash::HandleInput(PlayerAgentInput& input) {
    if (IsProxy()) return;
    if (input.WasActivated(EInputButton::Dash)) Network_TryStartPerformingDash();
}

float Dash::Network_GetRuntimeDashCooldown() const {
    return ActiveSettings().DashCooldown() * CooldownMultiplier();
}
float Dash::Network_GetRuntimeDashTime() const {
    return ActiveSettings().DashTime() * TimeMultiplier();
}

// Clearing the flag also changes the gate: from here on IsInCooldown goes by the cooldown timer
// instead of the charge count.
void Dash::Network_ResetStackNetworkState() {
    _network_hasStack = false;
    _network_stackCount = 0;
    _network_endStackCooldownTick = 0;
}

// With charges only the count matters, and the timer is ignored although every dash still starts
// it. Without charges, a timer that was never set means ready.
bool Dash::IsInCooldown() const {
    if (_network_hasStack.Get()) return _network_stackCount.Get() <= 0;
    const loom::net::TickTimer cooldown = _network_dashCooldownTimer.Get();
    return cooldown.IsSet() && !cooldown.Expired(*runner());
}

// The runner check must come first, since IsInCooldown dereferences it to test the timer.
void Dash::Network_TryStartPerformingDash() {
    if (!runner() || !_agent || IsDashing() || IsInCooldown()) return;
    if (Agents::Move* move = _agent->Move(); move && move->Network_IsImmobile()) return;
    Network_StartDashing();
}

void Dash::Network_StartDashing() {
    const DashSettings& settings = ActiveSettings();
    const float dashTime = Network_GetRuntimeDashTime();
    _network_isDashing = true;
    _network_dashTimeTimer = loom::net::TickTimer::CreateFromSeconds(*runner(), dashTime);
    // The state never ends before the speed does. With the default 0.15 s time and 0.25 s duration
    // it lasts 0.25 s; a time multiplier of 2 makes the time 0.30 s and the state lasts that long
    // too.
    _network_dashDurationTimer =
        loom::net::TickTimer::CreateFromSeconds(*runner(), std::max(settings.DashDuration(), dashTime));
    // Counted from the start of the dash, not its end: a 0.8 s cooldown leaves 0.55 s of waiting
    // after a 0.25 s dash.
    _network_dashCooldownTimer =
        loom::net::TickTimer::CreateFromSeconds(*runner(), Network_GetRuntimeDashCooldown());
    if (_network_hasStack.Get()) Network_ConsumeStackAndStartStackCooldown();
    // Network_StopDashingSpeed reverts these four settings; anything added here needs its
    // counterpart there.
    if (Agents::Move* move = _agent->Move()) {
        move->Network_SetSpeed(settings.DashSpeed());
        move->Network_SetAcceleration(settings.DashAcceleration());
        move->Network_ToggleUseLastNormalizedInput(true);
        move->Network_SetIgnoreSpeedMultiplier(true);
    }
    if (ICharacterBuffController* buffs = _agent->CharacterBuffController())
        buffs->Network_TryRemoveBuffs(_buffsToCancelByDash);
    if (AgentFSM* fsm = _agent->GetAgentFSM()) fsm->Network_TriggerEvent(EAgentFSMEvent::StartDashing);
}

void Dash::Network_ConsumeStackAndStartStackCooldown() {
    const char* line = "Network_ConsumeStackAndStartStackCooldown.{0}: stackCount: {1}, max: {2}";
    Logger::Log(loom::Format(line, "Before", _network_stackCount.Get(), _network_maxStackCount.Get()));
    // Only the first charge spent from full starts the refill, so the test must precede the
    // decrement. With two charges and 61 ticks, a dash at tick 100 sets the end to 161; a second
    // at 130 leaves 161 in place.
    if (_network_stackCount.Get() == _network_maxStackCount.Get()) Network_ResetStackCooldown();
    _network_stackCount = _network_stackCount.Get() - 1;
    Logger::Log(loom::Format(line, "After", _network_stackCount.Get(), _network_maxStackCount.Get()));
}

void Dash::Network_ResetStackCooldown() {
    const int32_t now = runner()->tick();
    _network_endStackCooldownTick = now + _network_stackCooldownTicks.Get();
    Logger::Log(loom::Format("Network_ResetStackCooldown: current tick: {0}, endStackCooldownTick: {1}", now,
                             _network_endStackCooldownTick.Get()));
}

// Returns one charge on the tick that equals the stored end, then starts the next wait from there
// if charges are still missing: an end of 161 is followed by 222 with 61 ticks.
void Dash::Network_TryUpdateStackCountOnTick() {
    if (!_network_hasStack.Get() || _network_stackCount.Get() >= _network_maxStackCount.Get()) return;
    if (runner()->tick() != std::max(_network_endStackCooldownTick.Get(), 0)) return;
    Logger::Log("Network_TryUpdateStackCountOnTick: increment stack");
    _network_stackCount = _network_stackCount.Get() + 1;
    if (_network_stackCount.Get() < _network_maxStackCount.Get()) Network_ResetStackCooldown();
}

// The refill comes before the proxy and dashing checks because charges also return between dashes.
// Speed is restored before the state is left, and the tick that leaves the state pushes nobody.
void Dash::FixedUpdateNetwork() {
    if (!runner() || !_agent) return;
    Network_TryUpdateStackCountOnTick();
    if (IsProxy() || !IsDashing()) return;
    if (_network_dashTimeTimer.Get().Expired(*runner())) Network_StopDashingSpeed();
    if (_network_dashDurationTimer.Get().Expired(*runner()))
        Network_StopDashingState();
    else
        Network_TryCollideOtherPlayers();
}

// Cuts a running dash short through the same two steps as a normal end. Does nothing if the dash
// is already over.
void Dash::Network_OnDisabledBehavior() {
    if (!IsSpawned() || !IsDashing()) return;
    Network_StopDashingSpeed();
    Network_StopDashingState();
}

void Dash::Network_StopDashingSpeed() {
    _network_dashTimeTimer = loom::net::TickTimer::None();
    if (Agents::Move* move = _agent ? _agent->Move() : nullptr) {
        move->Network_ResetSpeed();
        move->Network_ResetAcceleration();
        move->Network_ToggleUseLastNormalizedInput(false);
        move->Network_SetIgnoreSpeedMultiplier(false);
    }
}

void Dash::Network_StopDashingState() {
    // Cleared before the event is sent, so a Network_OnDisabledBehavior call caused by the
    // transition would find no dash and return.
    _network_isDashing = false;
    _network_dashDurationTimer = loom::net::TickTimer::None();
    if (AgentFSM* fsm = _agent ? _agent->GetAgentFSM() : nullptr)
        fsm->Network_TriggerEvent(EAgentFSMEvent::StopDashing);
}

void Dash::Network_TryCollideOtherPlayers() {
    loom::physics::Rigidbody2D* body = Body();
    if (!body) return;
    loom::physics::Collider2D* contacts[kContactBufferLength] = {};
    const int count = body->GetContacts(
        DashContactFilter, std::span<loom::physics::Collider2D*>(contacts, kContactBufferLength));
    if (count <= 0) return;
    struct Pushed {
        loom::physics::Rigidbody2D* body;
        loom::net::PlayerRef player;
    };
    std::vector<Pushed> players;
    // Contacts without a body, on the dasher's own body, on untagged objects or on dead players
    // are skipped. Targets are gathered first and pushed in the loop below.
    for (int c = 0; c < count; ++c) {
        // The player's root: the object of the body the collider belongs to,
        // whether the collider sits on the root or on a child.
        loom::physics::Rigidbody2D* owner = contacts[c] ? contacts[c]->attachedRigidbody() : nullptr;
        loom::GameObject* parent = owner && owner != body ? owner->gameObject() : nullptr;
        if (!parent || !parent->CompareTag("Player")) continue;
        auto* fsm = parent->GetComponent<AgentFSM>();
        auto* otherBody = parent->GetComponent<loom::physics::Rigidbody2D>();
        auto* networkObject = parent->GetComponent<loom::net::NetworkObject>();
        if (!fsm || fsm->Network_IsInState(EAgentState::Dead, false) || !otherBody || !networkObject)
            continue;
        players.push_back({otherBody, networkObject->inputAuthority()});
    }
    const loom::net::PlayerRef dasher = inputAuthority();
    const int32_t tick = runner()->tick();
    const loom::Vector2 from = body->position();
    // The index keeps keys apart within a tick: player 3 pushing its second target at tick 300
    // gets the bytes 4 and 44.
    for (size_t i = 0; i < players.size(); ++i) {
        const loom::Vector2 to = players[i].body->position();
        // Both the predicting input authority and the state authority make
        // this key, so the predicted effect is the authoritative one.
        const loom::net::NetworkObjectPredictionKey key(
            static_cast<uint8_t>(dasher.playerId() + static_cast<int32_t>(i)),
            static_cast<uint8_t>(tick & 0xFF));
        if (!DashHitEffect.empty())
            runner()->Spawn(DashHitEffect, {to.x, to.y, 0.0f}, loom::Quaternion::identity(), dasher, {}, key);
        loom::Vector2 direction = to - from;
        // Normalised by hand so that two bodies at the same spot give a zero push instead of a
        // division by zero. An offset of (3, 4) has length 5 and becomes (0.6, 0.8), which at
        // magnitude 4 is an impulse of (2.4, 3.2).
        const float distance = direction.magnitude();
        direction = distance > 0.00001f ? loom::Vector2{direction.x / distance, direction.y / distance}
                                        : loom::Vector2{};
        players[i].body->AddForce(direction * DashCollisionForceMagnitude,
                                  loom::physics::ForceMode2D::Impulse);
        if (PlayerManager::HasInstance() && PlayerManager::Instance()->LocalPlayerRef == players[i].player) {
            Logger::Log("You just got collided by another player!");
            Publish(Quillmoor::ShakeCameraEvent{{0.3f, 0.3f}});
        }
    }
    // One shake per tick for the dashing player, however many were pushed.
    if (!players.empty() && HasInputAuthority()) Publish(Quillmoor::ShakeCameraEvent{{0.45f, 0.45f}});
}

void Dash::OnIsDashingChanged(bool isDashing) {
    if (isDashing) {
        if (_agent) _agent->Local_PostSoundEvent("Play_Dash");
        // Stops a fade still running from the previous dash, which would otherwise keep shrinking
        // the new trail in Render.
        dashTrailFadeElapsed = -1.0f;
        dashTrailTime = kTrailTime;
    } else {
        dashTrailFadeElapsed = 0.0f;
    }
    Publish(Quillmoor::DashEvent{isDashing, ActiveSettings().DashCooldown() * CooldownMultiplier(),
                                 inputAuthority()});
}

void Dash::OnStackCountChanged() {
    if (!HasInputAuthority()) return;
    Publish(
        Quillmoor::UpdateDashStackUIEvent(_network_hasStack.Get()).WithStackCount(_network_stackCount.Get()));
}

// Converts the remaining ticks to seconds for the display: 61 ticks at 1/60 s give about 1.02 s.
// An end already reached gives 0, never a negative duration.
void Dash::OnEndStackCooldownTickChanged() {
    if (!HasInputAuthority() || !runner()) return;
    const int32_t end = std::max(_network_endStackCooldownTick.Get(), 0);
    const int32_t now = runner()->tick();
    const float duration = now < end ? runner()->deltaTime() * static_cast<float>(end - now) : 0.0f;
    Logger::Log(loom::Format("Local_UpdateStackCooldownUI: duration: {0}", duration));
    Publish(Quillmoor::UpdateDashStackUIEvent(_network_hasStack.Get()).WithCooldownDuration(duration));
}

// Shrinks the trail linearly by frame time: 0.1 s into the 0.2 s fade it stands at 0.05. Clamping
// t makes the last step land on exactly 0 before the fade is marked as idle.
void Dash::Render() {
    if (dashTrailFadeElapsed < 0.0f) return;
    dashTrailFadeElapsed += loom::Time::deltaTime();
    const float t = std::min(dashTrailFadeElapsed / kTrailFadeSeconds, 1.0f);
    dashTrailTime = kTrailTime * (1.0f - t);
    if (t >= 1.0f) dashTrailFadeElapsed = -1.0f;
}

}  // namespace Quillmoor::Agents
