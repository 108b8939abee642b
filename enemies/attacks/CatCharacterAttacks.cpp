/*
 * Runs two cats: a companion that shoots, revives and collects, and a hub cat that looks where it
 * walks and answers emotes. For both, Server_InvokeAction turns a state name into _inputState, and
 * OnFixedUpdate acts on that state and hands the resulting look to TellDirection. OnRender works
 * apart from this and derives the walking animation from how far the transform moved since the
 * last frame. The spawn steps find the components and hook outside events, and OnDespawned has to
 * undo those hooks because their callbacks hold a bare pointer to the cat.
 */
#include "enemies/attacks/CatCharacterAttacks.h"

#include <cmath>

#include "agents/AgentDirection.h"
#include "agents/AgentFSM.h"
#include "agents/AgentManager.h"
#include "agents/player/ActionControllers.h"
#include "agents/player/Collection.h"
#include "agents/player/PlayerControllers.h"
#include "agents/revive/AgentReviveControllers.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "enemies/attacks/NpcCompanionAttacks.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "enemies/components/CharacterInteraction.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/PathAgent.h"

namespace Quillmoor::Enemies {

using Maps::Models::GameContext;

namespace {
bool InMainGame() {
    return GameContext::CurrentGameState() == Attribute::EGameState::MainGame;
}
bool IsZero(loom::Vector3 v) {
    // Compares the squared length, so anything shorter than 0.00001 counts as zero. A step of
    // 0.001 gives 0.000001 and still counts as movement.
    return v.x * v.x + v.y * v.y + v.z * v.z < 1e-10f;
}
loom::Vector2 Normalised(loom::Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // A vector too short to have a direction becomes zero instead of being divided by almost
    // nothing; (3, 4) becomes (0.6, 0.8).
    return length <= 1e-5f ? loom::Vector2{} : loom::Vector2{v.x / length, v.y / length};
}
// The look, aim and telegraph every cat tells its direction component.
void TellDirection(Agents::AgentDirection* direction, loom::Vector2 look) {
    if (!direction) return;
    direction->LocalNetwork_UpdateAimDirectionAndTryUpdateLookDirection(look);
    // The aim above takes the look at its own length, but the telegraph sits at a fixed distance,
    // so a long and a short look in one direction put it in the same place. A zero look puts it at
    // (0, 0).
    const loom::Vector2 n = Normalised(look);
    direction->LocalNetwork_UpdateTelegraphPosition({n.x * CatCharacterAttack::FIXED_TELEGRAPH_DISTANCE,
                                                     n.y * CatCharacterAttack::FIXED_TELEGRAPH_DISTANCE});
}
}  // namespace

// ---- companion cat

void CatCharacterAttack::FindComponents() {
    // Runs in OnBeforeSpawned and again in OnSpawned. A component the prefab lacks stays null,
    // which is why the rest of the class tests each pointer before using it.
    loom::GameObject* go = gameObject();
    if (!go) return;
    _agentFSM = go->GetComponent<Agents::AgentFSM>();
    _weaponController = go->GetComponent<Agents::IAgentWeaponController>();
    _trigger = go->GetComponent<Agents::IWeaponTriggerController>();
    _beingRevived = go->GetComponent<Agents::AgentBeingRevivedController>();
    _reviving = go->GetComponent<Agents::AgentRevivingOthersController>();
    _agentDirection = go->GetComponent<Agents::AgentDirection>();
    _autoAim = go->GetComponentInChildren<Agents::AgentAutoAim>();
    _catDisplay = go->GetComponentInChildren<Agents::ICatDisplay>();
    _collectionCollider = go->GetComponentInChildren<Agents::ICollectionGun>();
    _aiPath = go->GetComponent<loom::pathfinding::PathAgent>();
    _health = go->GetComponent<CharacterHealth>();
    _characterBark = go->GetComponent<CharacterBark>();
}

Agents::IAgentBeingRevivedController* CatCharacterAttack::BeingRevivedController() {
    return _beingRevived;
}

loom::Vector3 CatCharacterAttack::PathVelocity() const {
    // A pathVelocity function, when set, wins over the path agent. With neither the result is
    // zero, which the idle state takes as standing still.
    if (pathVelocity) return pathVelocity();
    return _aiPath ? _aiPath->velocity() : loom::Vector3{};
}

// An unknown name leaves the current state as it was. The state takes effect in the next
// OnFixedUpdate, not here.
void CatCharacterAttack::Server_InvokeAction(std::string_view name) {
    if (name == Variables::INPUT_STATE_IDLE)
        _inputState = ECatInputState::Idle;
    else if (name == Variables::INPUT_STATE_SHOOT)
        _inputState = ECatInputState::Shoot;
    else if (name == Variables::INPUT_STATE_REVIVE)
        _inputState = ECatInputState::Revive;
}

// Knows only the quest id. An empty answer can mean another name, no session or a session without
// a quest.
std::string CatCharacterAttack::Server_CheckString(std::string_view name) {
    if (name != StringName::GENERAL_QUEST_ID) return {};
    const auto& props = GameContext::SessionProps();
    return props && props->QuestId ? *props->QuestId : std::string();
}

void CatCharacterAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    // The controllers prepared below are found here, so this has to come first.
    FindComponents();
    if (_weaponController) _weaponController->OnBeforeSpawned();
    if (_beingRevived) _beingRevived->OnBeforeSpawned();
    if (_reviving) _reviving->OnBeforeSpawned();
}

void CatCharacterAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    WriteMovementSpeed(*this, Agent() ? Agent()->Data() : nullptr, Behavior());
}

void CatCharacterAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    FindComponents();
    // Zero makes both timed checks due in the first OnFixedUpdate after a spawn, also when the
    // object is spawned again.
    _local_nextTryCollectTick = 0.0f;
    _local_nextCheckMaintainFollowPlayerDistanceTick = 0.0f;
    if (_agentFSM) _agentFSM->OnSpawned();
    if (_weaponController) _weaponController->OnSpawned(hasStateAuthority);
    if (_beingRevived) _beingRevived->OnSpawned(hasStateAuthority);
    if (_reviving) _reviving->OnSpawned(hasStateAuthority);
    Agents::AgentManager::TryAddPlayerSideCat(Agent());
    // A fresh token for each spawn. The death link below cannot be taken off the health, so it
    // holds the token weakly: once OnDespawned or a later spawn drops the token, that older link
    // no longer reaches the state machine.
    _alive = std::make_shared<bool>(true);
    std::weak_ptr<bool> alive = _alive;
    if (_agentFSM && _health) {
        auto dead = _health->Network_OnAgentDead();
        _health->SetNetwork_OnAgentDead([this, dead, alive] {
            // What was hooked before runs first and runs even when this cat's link has expired.
            // The token is tested before _agentFSM, as that read goes through the cat.
            if (dead) dead();
            if (alive.lock() && _agentFSM) _agentFSM->Network_TriggerEvent(Agents::EAgentFSMEvent::Killed);
        });
    }
    // Keeps the connection so that OnDespawned can cut exactly this one.
    if (_reviving && _reviving->Logic())
        _stopRevivingConnection = _reviving->Logic()->OnStopReviving.Connect([this] { StopReviving(); });
    // Only the authority writes the shared state; the last state below is this peer's own memory
    // and is reset on each of them.
    if (hasStateAuthority) _inputState = ECatInputState::Idle;
    _server_lastInputState = ECatInputState::Idle;
    if (_setupDialogActor && _characterBark) {
        _actorId = loom::Format("AICat_{0}", std::to_string(ActorInstanceID()));
        // The path stays empty outside the main game. Inside it, a quest id of "Q1" gives
        // "Q1/AICat/Bark/Default".
        std::string path;
        if (InMainGame()) {
            const auto& props = GameContext::SessionProps();
            path = (props && props->QuestId ? *props->QuestId : std::string()) + "/AICat/Bark/Default";
        }
        _characterBark->SetupDialogue(_actorId, path);
        _actorInstancesSetUp.Get() += 1;
    }
    // Sets the list both ways, so these objects are also switched off when the cat spawns outside
    // the main game.
    for (loom::GameObject* ui : _gameSceneOnlyUIList)
        if (ui) ui->SetActive(InMainGame());
    // Start from the spawn place, or the first OnRender would take the distance from an old
    // position for a step.
    _previousPosition = transform()->position();
}

void CatCharacterAttack::OnDespawned() {
    if (_weaponController) _weaponController->OnDespawned();
    if (_beingRevived) _beingRevived->OnDespawned();
    if (_reviving) {
        // Cut before the controller's own OnDespawned, so a stop raised in there no longer calls
        // StopReviving on a cat that is leaving.
        if (_reviving->Logic()) _reviving->Logic()->OnStopReviving.Disconnect(_stopRevivingConnection);
        _reviving->OnDespawned();
    }
    Agents::AgentManager::TryRemovePlayerSideCat(Agent());
    // From here the death link finds its token expired and only passes the call on to the earlier
    // handler.
    _alive.reset();
}

void CatCharacterAttack::StopReviving() {
    // The reviving logic raises its stop event from inside the stop call:
    // leave it alone while it is still reviving there.
    if (_agentFSM) _agentFSM->Network_TriggerEvent(Agents::EAgentFSMEvent::StopRevivingOthers);
    if (_reviving && _reviving->IsReviving()) _reviving->Network_StopRevivingOthers();
}

void CatCharacterAttack::TryCollect() {
    if (!_collectionCollider) return;
    // The state machine remembers whether collecting is under way, so events and sounds go out
    // only on a change. Found, found, nothing gives one start, no call, then one stop.
    const bool collecting =
        _agentFSM && _agentFSM->Network_IsInState(Agents::EAgentState::IsCollecting, false);
    // Asked on each run, also while collecting, since this call is what tries to collect and not
    // just a test.
    if (_collectionCollider->TryCollectNearestResource()) {
        if (collecting) return;
        _collectionCollider->SetActive(true);
        if (_agentFSM) _agentFSM->Network_TriggerEvent(Agents::EAgentFSMEvent::StartCollecting);
        if (Agent()) Agent()->Local_PostSoundEvent("Play_collectLoop");
    } else if (collecting) {
        _collectionCollider->SetActive(false);
        if (_agentFSM) _agentFSM->Network_TriggerEvent(Agents::EAgentFSMEvent::StopCollecting);
        if (Agent()) Agent()->Local_PostSoundEvent("Stop_collectLoop");
    }
}

void CatCharacterAttack::CheckFollowingDistance() {
    // Only the authority moves the cat back. Without a behavior or a target to follow there is no
    // distance to keep.
    if (!HasStateAuthority() || !Behavior()) return;
    loom::GameObject* target =
        Behavior()->Server_TryGetVariable<loom::Handle<loom::GameObject>>(Variables::FOLLOWING_TARGET).Get();
    if (!target) return;
    const loom::Vector3 at = target->transform()->position();
    const loom::Vector3 me = transform()->position();
    const float dx = at.x - me.x, dy = at.y - me.y, dz = at.z - me.z;
    // Below the limit nothing happens; at exactly the limit the cat is already moved.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < CATAI_MAX_FOLLOWING_DISTANCE) return;
    // Puts the cat right on the target instead of walking it there. Going idle drops what it was
    // doing at the old place, and the next OnFixedUpdate then releases a trigger it was holding.
    if (Agent()) Agent()->SetTransformPosition(at);
    _inputState = ECatInputState::Idle;
}

void CatCharacterAttack::OnFixedUpdate() {
    if (!runner() || !IsSpawned()) return;
    // Read once, so the whole step works with one state even though CheckFollowingDistance may
    // change it further down.
    const ECatInputState state = _inputState.Get();
    // Has to come before the switch, which overwrites the last state. Idle, Shoot, Shoot, Idle
    // gives the trigger pressed, held, released.
    if (_server_lastInputState == ECatInputState::Shoot && state != ECatInputState::Shoot && _trigger)
        _trigger->Network_OnPrimaryFireReleased();
    switch (state) {
        case ECatInputState::Revive:
            if (_agentFSM) _agentFSM->Network_TriggerEvent(Agents::EAgentFSMEvent::StartRevivingOthers);
            if (_reviving) _reviving->Network_TryStartRevivingOthers();
            break;
        case ECatInputState::Shoot: {
            loom::Vector2 direction{};
            // Without auto aim or an enemy in reach the direction is zero, and so is the look; the
            // trigger is worked all the same.
            if (!_autoAim || !_autoAim->TryGetUnnormalizedDirectionOfNearestEnemy(direction)) direction = {};
            _lookDirection = Normalised(direction);
            if (_trigger) {
                // The last state still holds the previous step here, which tells the first shot
                // from a held one; it is updated only after the call.
                if (_server_lastInputState == ECatInputState::Shoot)
                    _trigger->Network_OnPrimaryFireHeld();
                else
                    _trigger->Network_OnPrimaryFirePressed();
            }
            _server_lastInputState = ECatInputState::Shoot;
            break;
        }
        case ECatInputState::Idle: {
            const loom::Vector3 v = PathVelocity();
            // A cat that stands still keeps its last look. The velocity is stored at its full
            // length, as TellDirection normalises it where that matters.
            if (!IsZero(v)) _lookDirection = loom::Vector2{v.x, v.y};
            _server_lastInputState = ECatInputState::Idle;
            break;
        }
    }
    const float tick = static_cast<float>(runner()->tick());
    const float rate = static_cast<float>(runner()->tickRate());
    if (_local_nextTryCollectTick <= tick) {
        // The interval is in seconds and the tick rate turns it into ticks: at 0.5 seconds and 60
        // ticks a second, the next try comes 30 ticks later.
        _local_nextTryCollectTick = tick + _tryCollectInterval * rate;
        TryCollect();
    }
    if (_local_nextCheckMaintainFollowPlayerDistanceTick <= tick) {
        _local_nextCheckMaintainFollowPlayerDistanceTick =
            tick + _checkMaintainFollowPlayerDistanceInterval * rate;
        CheckFollowingDistance();
    }
    // Sent after the state has set the look and before the controllers step, so the weapon works
    // with this tick's direction.
    TellDirection(_agentDirection, _lookDirection.Get());
    if (_weaponController) _weaponController->OnFixedUpdate();
    if (_beingRevived) _beingRevived->OnFixedUpdate();
    if (_reviving) _reviving->OnFixedUpdate();
}

void CatCharacterAttack::OnRender() {
    if (_weaponController) _weaponController->OnRender();
    if (_beingRevived) _beingRevived->OnRender();
    if (_reviving) _reviving->OnRender();
    if (_agentFSM) _agentFSM->OnRender();
    const loom::Vector3 now = transform()->position();
    // Uses the drawn positions and not the path velocity, so the animation also fits a cat that
    // something else moves.
    const loom::Vector3 moved{now.x - _previousPosition.x, now.y - _previousPosition.y,
                              now.z - _previousPosition.z};
    if (_catDisplay) _catDisplay->Local_SetAllAnimatorBool("isWalking", !IsZero(moved));
    _previousPosition = now;
}

// ---- hub cat

void SimpleCatCharacterAttack::Server_InvokeAction(std::string_view name) {
    // Idle is the only state this cat takes; other names are ignored.
    if (name == CatCharacterAttack::Variables::INPUT_STATE_IDLE) _inputState = ECatInputState::Idle;
}

void SimpleCatCharacterAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    _weaponController = gameObject()->GetComponent<Agents::IAgentWeaponController>();
    if (_weaponController) _weaponController->OnBeforeSpawned();
}

void SimpleCatCharacterAttack::OnLateBeforeSpawned(Agents::AgentSpawnData&) {
    WriteMovementSpeed(*this, Agent() ? Agent()->Data() : nullptr, Behavior());
}

void SimpleCatCharacterAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    loom::GameObject* go = gameObject();
    _weaponController = go->GetComponent<Agents::IAgentWeaponController>();
    _agentDirection = go->GetComponent<Agents::AgentDirection>();
    _catDisplay = go->GetComponentInChildren<Agents::ICatDisplay>();
    _aiPath = go->GetComponent<loom::pathfinding::PathAgent>();
    // The callback holds this cat, so the token is kept for OnDespawned to unsubscribe with.
    if (auto* hub = MessageHubSingleton::Instance())
        _token = hub->Subscribe<ShowEmoteEvent>(
            [this](const ShowEmoteEvent& e) { OnShowEmote(e.PlayerPosition); });
    Agents::AgentManager::TryAddPlayerSideCat(Agent());
    if (_weaponController) _weaponController->OnSpawned(hasStateAuthority);
    if (hasStateAuthority) _inputState = ECatInputState::Idle;
    _isWalking = false;
    _previousPosition = transform()->position();
}

void SimpleCatCharacterAttack::OnDespawned() {
    Agents::AgentManager::TryRemovePlayerSideCat(Agent());
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_token);
    // Every pending answer is stopped, not only the last one asked for.
    for (loom::tween::Tween& tween : _local_emoteTweens)
        if (tween.IsActive()) tween.Kill();
    _local_emoteTweens.clear();
}

size_t SimpleCatCharacterAttack::PendingEmotes() const {
    size_t n = 0;
    // Finished calls stay in the list until the next emote in range clears them, so the list's
    // size would count too many.
    for (const loom::tween::Tween& tween : _local_emoteTweens)
        if (tween.IsActive()) ++n;
    return n;
}

void SimpleCatCharacterAttack::OnShowEmote(loom::Vector3 playerPosition) {
    const loom::Vector3 me = transform()->position();
    const float dx = playerPosition.x - me.x, dy = playerPosition.y - me.y, dz = playerPosition.z - me.z;
    // Compares squares to avoid the root. With a radius of 3, a player at offset (2, 2, 0) gives 8
    // against 9 and gets an answer; one exactly on the radius does too.
    if (dx * dx + dy * dy + dz * dz > _emoteDetectionRadius * _emoteDetectionRadius) return;
    // Drop the answers already given before keeping a new one.
    std::erase_if(_local_emoteTweens, [](const loom::tween::Tween& t) { return !t.IsActive(); });
    // Each emote in range gets its own delayed answer, so two within a second lead to two. The
    // controller is looked at when the call fires, not now.
    _local_emoteTweens.push_back(loom::tween::DelayedCall(1.0f, [this] {
        if (_emoteController) _emoteController->ShowRandomEmote();
    }));
}

void SimpleCatCharacterAttack::OnFixedUpdate() {
    if (!runner() || !IsSpawned()) return;
    if (_inputState.Get() == ECatInputState::Idle) {
        const loom::Vector3 v =
            pathVelocity ? pathVelocity() : (_aiPath ? _aiPath->velocity() : loom::Vector3{});
        if (!IsZero(v)) _lookDirection = loom::Vector2{v.x, v.y};
    }
    const loom::Vector2 override = _overrideLookDirection.Get();
    // Zero means no override. A set one beats the walking look for this tick and is then cleared;
    // the look it gave stays until the cat walks or another override comes.
    if (override.x != 0.0f || override.y != 0.0f) {
        _lookDirection = override;
        _overrideLookDirection = loom::Vector2{};
    }
    TellDirection(_agentDirection, _lookDirection.Get());
}

void SimpleCatCharacterAttack::OnRender() {
    const loom::Vector3 now = transform()->position();
    const bool moved =
        !IsZero({now.x - _previousPosition.x, now.y - _previousPosition.y, now.z - _previousPosition.z});
    // The animator is told only on a change, unlike the companion cat, which sets the flag in each
    // frame.
    if (moved != _isWalking) {
        _isWalking = moved;
        if (_catDisplay) _catDisplay->Local_SetAllAnimatorBool("isWalking", moved);
    }
    // Updated in each frame, also without a change, so the next comparison covers one frame's
    // movement and not the whole way since the last change.
    _previousPosition = now;
}

}  // namespace Quillmoor::Enemies
