#pragma once
// Cat heroes no player controls. The tree picks an input state by name and
// the attack turns it into what a player's input gives a player cat: a look
// direction, trigger presses, collecting and reviving.
//   CatCharacterAttack: the companion cat of a mission. It shoots at the
//     nearest enemy, revives downed allies, collects on its own, is brought
//     back to its target when it falls far behind, barks, and counts as a
//     player-side cat.
//   SimpleCatCharacterAttack: a cat that only walks and looks around (other
//     players' cats in the social hub, the hub's scripted cats); it answers
//     nearby players' emotes with one of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/SubscriptionToken.h"
#include "enemies/attacks/CharacterAttack.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/Networked.h"
#include "platform/tween/Tween.h"

namespace loom::pathfinding {
class PathAgent;
}
namespace Quillmoor::Agents {
class AgentAutoAim;
class AgentBeingRevivedController;
class AgentDirection;
class AgentFSM;
class AgentRevivingOthersController;
class IAgentWeaponController;
class ICollectionGun;
class IWeaponTriggerController;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Enemies {

class CharacterBark;
class CharacterHealth;

enum class ECatInputState : int32_t { Idle = 0, Shoot = 1, Revive = 2 };

// The emote bubble over a character (the HUD's emote controller).
class IEmoteController {
public:
    virtual ~IEmoteController() = default;
    virtual void ShowRandomEmote() = 0;
};

class CatCharacterAttack final : public CharacterAttack, public Agents::ICatCharacterAttack {
public:
    LOOM_COMPONENT(CatCharacterAttack)
    struct Variables {
        static constexpr const char* INPUT_STATE_IDLE = "InputState_Idle";
        static constexpr const char* INPUT_STATE_SHOOT = "InputState_Shoot";
        static constexpr const char* INPUT_STATE_REVIVE = "InputState_Revive";
        static constexpr const char* FOLLOWING_TARGET = "FollowingTarget";
    };
    struct StringName {
        static constexpr const char* GENERAL_QUEST_ID = "GeneralQuestId";
    };
    static constexpr float FIXED_TELEGRAPH_DISTANCE = 2.0f;
    static constexpr float CATAI_MAX_FOLLOWING_DISTANCE = 7.0f;
    // The next companion cat's actor number: 1 at the start of each round,
    // one more per cat whose dialogue is set up.
    static int32_t ActorInstanceID() { return 1 + _actorInstancesSetUp.Get(); }
    // A new round numbers its companions from 1 again.
    static void ResetActorInstanceID() { _actorInstancesSetUp = 0; }

    // Editor set-up; the components are taken from the object when unset.
    bool _setupDialogActor = true;
    std::vector<loom::GameObject*> _gameSceneOnlyUIList;
    float _tryCollectInterval = 1.0f;
    float _checkMaintainFollowPlayerDistanceInterval = 5.0f;

    // The path agent's velocity, for a cat without a path agent (tests).
    std::function<loom::Vector3()> pathVelocity;

    void Server_InvokeAction(std::string_view name) override;
    std::string Server_CheckString(std::string_view name) override;

    Agents::ICatDisplay* CatDisplay() override { return _catDisplay; }
    Agents::IAgentBeingRevivedController* BeingRevivedController() override;
    Agents::AgentFSM* GetAgentFSM() override { return _agentFSM; }
    Agents::AgentRevivingOthersController* RevivingOthersController() const { return _reviving; }

    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnRender() override;
    void OnDespawned() override;

    ECatInputState InputState() const { return _inputState.Get(); }
    loom::Vector2 LookDirection() const { return _lookDirection.Get(); }
    const std::string& ActorId() const { return _actorId; }

private:
    void FindComponents();
    void StopReviving();
    void TryCollect();
    void CheckFollowingDistance();
    loom::Vector3 PathVelocity() const;

    Agents::AgentFSM* _agentFSM = nullptr;
    Agents::IAgentWeaponController* _weaponController = nullptr;
    Agents::IWeaponTriggerController* _trigger = nullptr;
    Agents::AgentBeingRevivedController* _beingRevived = nullptr;
    Agents::AgentRevivingOthersController* _reviving = nullptr;
    Agents::AgentDirection* _agentDirection = nullptr;
    Agents::AgentAutoAim* _autoAim = nullptr;
    Agents::ICatDisplay* _catDisplay = nullptr;
    Agents::ICollectionGun* _collectionCollider = nullptr;
    loom::pathfinding::PathAgent* _aiPath = nullptr;
    CharacterHealth* _health = nullptr;
    CharacterBark* _characterBark = nullptr;
    std::string _actorId;
    static inline loom::DeviceValue<int32_t> _actorInstancesSetUp;

    ECatInputState _server_lastInputState = ECatInputState::Idle;
    loom::Vector3 _previousPosition;
    float _local_nextTryCollectTick = 0.0f;
    float _local_nextCheckMaintainFollowPlayerDistanceTick = 0.0f;
    loom::SignalConnection _stopRevivingConnection = 0;
    std::shared_ptr<bool> _alive;

    loom::net::Networked<loom::Vector2> _lookDirection{this, "_lookDirection"};
    loom::net::Networked<ECatInputState> _inputState{this, "_inputState"};
};

class SimpleCatCharacterAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(SimpleCatCharacterAttack)
    float _emoteDetectionRadius = 3.0f;
    IEmoteController* _emoteController = nullptr;
    std::string _mainNameTagText, _minimapNameTagText;
    std::function<loom::Vector3()> pathVelocity;

    void Server_InvokeAction(std::string_view name) override;
    void Network_OverrideLookDirection(loom::Vector2 direction) { _overrideLookDirection = direction; }
    void Local_SetupPlayerName(const std::string& displayName) {
        _mainNameTagText = displayName;
        _minimapNameTagText = displayName;
    }

    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnRender() override;
    void OnDespawned() override;

    loom::Vector2 LookDirection() const { return _lookDirection.Get(); }
    size_t PendingEmotes() const;

private:
    void OnShowEmote(loom::Vector3 playerPosition);

    Agents::IAgentWeaponController* _weaponController = nullptr;
    Agents::AgentDirection* _agentDirection = nullptr;
    Agents::ICatDisplay* _catDisplay = nullptr;
    loom::pathfinding::PathAgent* _aiPath = nullptr;
    loom::Vector3 _previousPosition;
    bool _isWalking = false;
    // Every delayed emote still to come: all are killed at despawn.
    std::vector<loom::tween::Tween> _local_emoteTweens;
    SubscriptionToken _token{};

    loom::net::Networked<loom::Vector2> _lookDirection{this, "_lookDirection"};
    loom::net::Networked<ECatInputState> _inputState{this, "_inputState"};
    loom::net::Networked<loom::Vector2> _overrideLookDirection{this, "_overrideLookDirection"};
};

}  // namespace Quillmoor::Enemies
