/*
 * Keeps two non-attacking characters in step with networked state. Timido's behavior hangs on one
 * hiding flag: interaction, following, zone, hit and timer handlers write it, and its change
 * callback carries out the consequences for animator, behavior tree, buff and player-side list.
 * The drone's state instead is compared each fixed update with a local copy, and a difference runs
 * the entry work for the new state once. Both take their components and subscriptions at spawn and
 * let go of them at despawn.
 */
#include "enemies/attacks/NpcCompanionAttacks.h"

#include "agents/AgentManager.h"
#include "agents/IPlayerAgent.h"
#include "agents/records/CharacterData.h"
#include "combat/buffs/CharacterBuffController.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "core/data/BuffDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionEvents.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/components/CharacterInteraction.h"
#include "enemies/components/CharacterMovement.h"
#include "enemies/npcs/NPC.h"
#include "enemies/npcs/NetNPCManager.h"
#include "enemies/npcs/NpcDialogue.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

using loom::Log;

// The pointer type picks which data component is looked up. With no data, no behavior or no
// movement component, the tree variable keeps whatever it had.
void WriteMovementSpeed(CharacterAttack&, const Agents::CharacterData* data, CharacterBehavior* behavior) {
    const Agents::CharacterMovementData* movement = nullptr;
    if (!data || !behavior || !data->TryGetDataComponent(movement)) return;
    behavior->Server_TrySetVariable(CharacterAttack::CommonVariables::MOVEMENT_SPEED,
                                    movement->MovementSpeed);
}

// ---- Timido

TimidoCharacterAttack::TimidoCharacterAttack() {
    // The callback gets the old and the new value and passes on the new one. Code that wants the
    // character hidden or out therefore writes the flag and leaves animator, buff and list work to
    // OnHidingChanged.
    _isHiding.OnChanged([this](bool, bool now) { OnHidingChanged(now); });
}

// A directly set buff wins over the asset reference. The result can be null, which OnHidingChanged
// treats as a failed add.
const BuffData* TimidoCharacterAttack::InvincibleBuff() const {
    return _invincibleBuff ? _invincibleBuff : _invincibleBuffData.Get();
}

CharacterBuffController* TimidoCharacterAttack::Buffs() const {
    return gameObject() ? gameObject()->GetComponent<CharacterBuffController>() : nullptr;
}

// Asks the behavior, while OnInteract and OnEnterHitbox ask NetNPCManager about the NPC; a change
// to how following is tracked has to keep both answers in agreement.
bool TimidoCharacterAttack::IsFollowing() const {
    return Behavior() && Behavior()->IsFollowingPlayer();
}

// Answers false without a runner or before the spawn, so the networked timer is not read then.
bool TimidoCharacterAttack::IsHideTimerRunning() const {
    return runner() && IsSpawned() && _hideTimer.Get().IsRunning(*runner());
}

void TimidoCharacterAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    WriteMovementSpeed(*this, Agent() ? Agent()->Data() : nullptr, Behavior());
}

// Looks up the components first, since the callbacks connected below use them, and raises the
// hiding flag last.
void TimidoCharacterAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    loom::GameObject* go = gameObject();
    _characterHealth = go->GetComponent<CharacterHealth>();
    _characterInteractable = go->GetComponent<CharacterInteractable>();
    _npc = go->GetComponent<NPC>();
    // The interact callback is not taken off its list at despawn. It holds a weak reference to
    // this token instead, and OnDespawned drops the token, which turns the callback into a no-op.
    // A new spawn makes a new token, so callbacks of earlier spawns stay silent.
    _alive = std::make_shared<bool>(true);
    std::weak_ptr<bool> alive = _alive;
    if (_characterInteractable)
        _characterInteractable->Network_OnInteractCallback.push_back(
            [this, alive](loom::net::NetworkRunner*, loom::net::PlayerRef) {
                if (alive.lock()) OnInteract();
            });
    if (_npc) _followConnection = _npc->Local_OnFollowingPlayer.Connect([this](bool on) { OnFollowing(on); });
    if (CharacterAgent* agent = Agent()) {
        // Inside a zone the character cannot be interacted with; leaving the zone turns
        // interaction on again.
        _connections.push_back(agent->OnEnterZone.Connect([this](const std::string&) {
            if (_characterInteractable) _characterInteractable->Network_SetInteractable(false);
        }));
        _connections.push_back(agent->OnExitZone.Connect([this](const std::string&) {
            if (_characterInteractable) _characterInteractable->Network_SetInteractable(true);
        }));
        _connections.push_back(
            agent->OnCloseToZone.Connect([this](const std::string& zone) { OnCloseToZone(zone); }));
    }
    _isHiding = true;
}

void TimidoCharacterAttack::OnDespawned() {
    if (_npc) _npc->Local_OnFollowingPlayer.Disconnect(_followConnection);
    if (CharacterAgent* agent = Agent())
        for (loom::SignalConnection c : _connections) {
            agent->OnEnterZone.Disconnect(c);
            agent->OnExitZone.Disconnect(c);
            agent->OnCloseToZone.Disconnect(c);
        }
    _connections.clear();
    _alive.reset();
    // Empties the two values OnCloseToZone writes, so that an escape target does not outlive this
    // spawn in the tree. Only the authority writes tree variables here.
    if (HasStateAuthorityCached() && Behavior()) {
        Behavior()->Server_TrySetVariable(Variables::FOLLOWING_TARGET, loom::Handle<loom::GameObject>());
        Behavior()->Server_TrySetVariable(Variables::IS_IN_ESCAPE_ZONE, false);
    }
}

void TimidoCharacterAttack::Server_InvokeAction(std::string_view name) {
    if (name == ActionName::HIDE)
        Hide();
    else if (name == ActionName::UNHIDE)
        Unhide();
}

void TimidoCharacterAttack::Hide() {
    _isHiding = true;
}

// Dropping the timer matters when the character comes out early, by interaction or by action: an
// old timer would otherwise expire later and cut short a new hide.
void TimidoCharacterAttack::Unhide() {
    _isHiding = false;
    _hideTimer = loom::net::TickTimer::None();
}

// Unhide clears the timer, so one expiry acts once and not on each following tick.
void TimidoCharacterAttack::OnFixedUpdate() {
    if (runner() && _hideTimer.Get().Expired(*runner())) Unhide();
}

// The hiding animation is set wherever the callback runs; everything after the authority check
// happens on the authority alone.
void TimidoCharacterAttack::OnHidingChanged(bool hiding) {
    CharacterAgent* agent = Agent();
    if (agent) agent->Local_TrySetAnimatorBool("IsHiding", hiding);
    if (!HasStateAuthority()) return;
    if (Behavior()) Behavior()->Server_TrySetVariable(Variables::IS_HIDING, hiding);
    CharacterBuffController* buffs = Buffs();
    if (hiding) {
        // The player-side list changes only while the character is being led: it leaves the list
        // on hiding and joins it again on coming out.
        if (IsFollowing()) Agents::AgentManager::TryRemoveAgentFromPlayerSideAgents(agent);
        loom::Guid guid{};
        const BuffData* buff = InvincibleBuff();
        // The id is kept because coming out removes exactly this buff instance. If there is no
        // buff or controller, or the add fails, a default id is stored in place of a half-filled
        // one.
        if (!buff || !buffs || !buffs->Network_TryAddBuff(buff, guid)) {
            Log::Error("Unable to add invincibleBuff to Timido!");
            guid = loom::Guid{};
        }
        _network_invincibleBuffGuid = guid;
    } else {
        if (buffs) buffs->Network_TryRemoveBuffInstance(_network_invincibleBuffGuid.Get());
        _network_invincibleBuffGuid = loom::Guid{};
        // Ends a peek that OnInteract may have started while the character was hidden.
        if (agent) agent->Local_TrySetAnimatorBool("IsPeeking", false);
        if (IsFollowing()) Agents::AgentManager::TryAddAgentToPlayerSideAgents(agent);
    }
}

// Does nothing unless hidden. A character that is already led, for instance one hiding from hits,
// comes out at once; one that is not led just peeks and stays hidden.
void TimidoCharacterAttack::OnInteract() {
    if (!_isHiding.Get()) return;
    if (NetNPCManager::IsFollowingPlayer(_npc))
        Unhide();
    else if (CharacterAgent* agent = Agent())
        agent->Local_TrySetAnimatorBool("IsPeeking", true);
}

void TimidoCharacterAttack::OnFollowing(bool following) {
    if (following)
        Unhide();
    else
        _isHiding = true;
}

// Reacts to the escape zone alone, and only while the character is led.
void TimidoCharacterAttack::OnCloseToZone(const std::string& zone) {
    if (zone != ESCAPE_ZONE || !IsFollowing() || !_npc) return;
    _npc->Network_FollowPlayer(false);
    // Has to follow the call that stops the following: if that call raises the follow signal,
    // OnFollowing(false) sets the hiding flag, and this line brings the character out again.
    Unhide();
    if (HasStateAuthority() && Behavior()) {
        // Without an installed finder an empty handle is written, yet the tree still learns that
        // the escape zone is reached.
        loom::GameObject* escape = findEscapeZone ? findEscapeZone() : nullptr;
        Behavior()->Server_TrySetVariable(Variables::FOLLOWING_TARGET,
                                          loom::Handle<loom::GameObject>(escape));
        Behavior()->Server_TrySetVariable(Variables::IS_IN_ESCAPE_ZONE, true);
    }
}

// A collect action is dealt with first and returns, so it never counts as a hit. Of the rest only
// damage matters, and only while the character is alive and led.
void TimidoCharacterAttack::OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) {
    if (auto* collect = dynamic_cast<Core::Projectiles::Models::CollectActionData*>(&actionData)) {
        // Finds the player agent whose network object id matches the instigator. Without a match
        // the collector stays null, the log shows no name and StartToCollect returns at once.
        Agents::Agent* collector = nullptr;
        for (const auto& h : Agents::AgentManager::PlayerAgentList())
            if (h.Get() && h->object() && h->object()->id() == collect->CollectInstigatorId) {
                collector = h.Get();
                break;
            }
        Log::Info("NPC: Start being collected by " +
                  std::string(collector && collector->gameObject() ? collector->gameObject()->name() : ""));
        StartToCollect(collector);
        return;
    }
    if (!dynamic_cast<Core::Projectiles::DamageActionData*>(&actionData)) return;
    if ((_characterHealth && _characterHealth->IsDead()) || !NetNPCManager::IsFollowingPlayer(_npc)) return;
    if (!_isHiding.Get()) {
        // The count wraps after the threshold. With 5 it runs 1, 2, 3, 4, 5 and hides at 5; the
        // next counted hit gives 6 % 6 = 0, and it climbs again from there. Hits taken while
        // hidden are not counted.
        const int32_t count =
            (_receivedDamagedCount.Get() + 1) % (static_cast<int32_t>(_damageCountToHide) + 1);
        _receivedDamagedCount = count;
        if (count == _damageCountToHide) {
            _isHiding = true;
            _hideTimer = loom::net::TickTimer::CreateFromSeconds(*runner(), _hideDuration);
        } else if (CharacterAgent* agent = Agent()) {
            agent->Local_TryPlayAnimation("Hurt");
        }
    }
    // Every hit during a hide by hits prolongs it.
    if (_isHiding.Get() && IsHideTimerRunning())
        _hideTimer = loom::net::TickTimer::CreateFromSeconds(*runner(), _hideDuration);
}

// Ignores collectors that are not player agents. "Collect" is sent for each accepted call,
// "CollectInRange" only with a player in range and no conversation going on.
void TimidoCharacterAttack::StartToCollect(Agents::Agent* agent) {
    if (!agent || !dynamic_cast<Agents::IPlayerAgent*>(agent) || !_npc) return;
    const std::string id = _npc->RuntimeNpcId();
    loom::dialogue::MessageSender sender(static_cast<loom::Object*>(_npc));
    NpcDialogue::SendMessage(sender, "Collect", id);
    if (_characterInteractable && _characterInteractable->IsPlayerInRange() &&
        !NpcDialogue::IsAnyConversationWithPlayerActive())
        NpcDialogue::SendMessage(sender, "CollectInRange", id);
}

// ---- extraction drone

void ExtractionDroneAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    WriteMovementSpeed(*this, Agent() ? Agent()->Data() : nullptr, Behavior());
}

bool ExtractionDroneAttack::IsLoadingBarShown() const {
    return _loadingBarGroup && _loadingBarGroup->activeSelf();
}

// The follow request goes out before the authority check; the activation event and the starting
// state belong to the authority.
void ExtractionDroneAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    _npc = gameObject()->GetComponent<NPC>();
    if (_npc) _npc->Network_FollowPlayer(true);
    if (!hasStateAuthority) return;
    if (auto* hub = MessageHubSingleton::Instance())
        _tokens.push_back(
            hub->Subscribe<ActivateExtractionDroneEvent>([this](const ActivateExtractionDroneEvent&) {
                // Once activating or activated, a further activation changes
                // nothing: no restart, and the game is won once.
                if (_network_droneState.Get() == DroneState::Normal)
                    _network_droneState = DroneState::Activating;
            }));
    _network_droneState = DroneState::Normal;
    // Matching the local copy to the networked state keeps the first fixed update from running
    // Enter for Normal.
    _local_lastDroneState = DroneState::Normal;
}

// Called by OnFixedUpdate once per observed state change, which keeps the buff from being added
// and the timer from being restarted on each tick.
void ExtractionDroneAttack::Enter(DroneState state) {
    auto show = [](loom::GameObject* go, bool shown) {
        if (go) go->SetActive(shown);
    };
    switch (state) {
        case DroneState::Normal:
            show(_normalDisplay, true);
            show(_activatingDisplay, false);
            break;
        case DroneState::Activating: {
            show(_normalDisplay, false);
            show(_activatingDisplay, true);
            show(_loadingBarGroup, true);
            const BuffData* buff = _invincibleBuff ? _invincibleBuff : _invincibleBuffData.Get();
            if (auto* buffs = gameObject()->GetComponent<CharacterBuffController>(); buffs && buff)
                buffs->Network_TryAddBuff(buff, 1);
            // Following ends before the movement is stopped, so the drone stays where it is while
            // the bar fills.
            if (_npc) _npc->Network_FollowPlayer(false);
            if (auto* movement = gameObject()->GetComponent<CharacterMovement>())
                movement->Network_StopMovement();
            _tickTimerToFinishActivate =
                loom::net::TickTimer::CreateFromSeconds(*runner(), _activatingDuration);
            break;
        }
        case DroneState::Activated:
            // Keeps the activating display; the loading bar is not touched and stays shown until
            // the despawn.
            show(_normalDisplay, false);
            show(_activatingDisplay, true);
            break;
    }
}

void ExtractionDroneAttack::OnFixedUpdate() {
    if (!runner()) return;
    if (_network_droneState.Get() != _local_lastDroneState) {
        Enter(_network_droneState.Get());
        _local_lastDroneState = _network_droneState.Get();
    }
    // Read after Enter, which starts the timer. Read earlier, it would still be the old, stopped
    // timer, and the check below would finish the activation on its first tick.
    const loom::net::TickTimer timer = _tickTimerToFinishActivate.Get();
    if (_network_droneState.Get() == DroneState::Activating && !timer.IsRunning(*runner())) {
        _tickTimerToFinishActivate = loom::net::TickTimer::None();
        _loadingBarFill = 1.0f;
        NpcDialogue::SendMessage(loom::dialogue::MessageSender(static_cast<loom::Object*>(this)), "Common",
                                 "WinGame");
        // Leaving Activating is what makes the win message go out once, since the condition above
        // no longer holds on the next tick.
        _network_droneState = DroneState::Activated;
    }
    // Elapsed share of the duration: with 3 seconds in all and 1 remaining, (3 - 1) / 3 gives
    // about 0.67. The test for a positive duration prevents a division by zero. On the finishing
    // tick the copied timer is not running, so the full bar set above stays.
    if (timer.IsRunning(*runner()) && _activatingDuration > 0.0f)
        _loadingBarFill =
            (_activatingDuration - timer.RemainingTime(*runner()).value_or(0.0f)) / _activatingDuration;
}

void ExtractionDroneAttack::OnDespawned() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokens);
    _tokens.clear();
    if (_loadingBarGroup) _loadingBarGroup->SetActive(false);
    _loadingBarFill = 0.0f;
}

}  // namespace Quillmoor::Enemies
