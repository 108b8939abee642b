#pragma once
// Two stationary attackers that share one design: the drill structure
// (`RIK_PCEE_Attack`), which raises walls around itself and tells the quest
// when players reach it and when it falls, and the range-bot boss
// (`RangeBotBossVariantAttack`), which telegraphs aimed shots. Both start
// their tree when a player or an AI cat first steps into their zone, drive a
// networked attack state the animator follows, spawn the flying turrets the
// tree names by action, and end with a dead sequence that despawns them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "agents/CharacterBehaviorUtilities.h"
#include "agents/TriggerCallbacks.h"
#include "combat/projectiles/UniqueFiringObject.h"
#include "core/util/MapId.h"
#include "enemies/attacks/CharacterAttack.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"
#include "platform/physics/Collision2D.h"
#include "platform/tween/Tween.h"

namespace loom::pathfinding {
class GridObstacle;
}
namespace loom::render {
class Renderer;
class Material;
}  // namespace loom::render
namespace loom::animation {
class Animator;
}

namespace Quillmoor::Enemies {

// Turret keys in byte order.
struct GuidOrder {
    bool operator()(const loom::Guid& a, const loom::Guid& b) const { return a.bytes < b.bytes; }
};

// The shared part: attack state, turrets, the zone's first entry and the
// dead sequence.
class TurretBossAttack : public CharacterAttack, public Agents::IOnTrigger2DCallbacks {
public:
    enum class EAttackState : int32_t { Idle = 0, IsAnticipating = 1, IsAttacking = 2, IsDestroyed = 3 };

    struct ActionName {
        static constexpr const char* SET_IDLE = "SetIdle";
        static constexpr const char* SET_IS_ANTICIPATING = "SetIsAnticipating";
        static constexpr const char* SET_IS_ATTACKING = "SetIsAttacking";
        static constexpr const char* START_DEAD_SEQUENCE = "StartDeadSequence";
    };
    struct AnimatorBool {
        static constexpr const char* IS_ANTICIPATING = "IsAnticipating";
        static constexpr const char* IS_ATTACKING = "IsAttacking";
    };

    // One turret the tree can name.
    struct UFOData {
        std::string ActionName;
        loom::AssetRef<UniqueFiringObjectDataSO> UFODataSO;
        const UniqueFiringObjectDataSO* Data() const { return UFODataSO.Get(); }
    };

    TurretBossAttack();

    // Editor settings.
    loom::Transform* _isometricCenter = nullptr;
    std::vector<UFOData> _ufoDataList;
    std::string _turretTemplate;  // a networked template with a UniqueFiringObject

    void Server_InvokeAction(std::string_view actionName) override;

    // Only an entry acts.
    void TriggerEnter(loom::physics::Collider2D* col) override;
    void TriggerStay(loom::physics::Collider2D*) override {}
    void TriggerExit(loom::physics::Collider2D*) override {}

    EAttackState AttackState() const { return _network_attackState.Get(); }
    // State authority: the live turrets by the key made at their spawn.
    const std::map<loom::Guid, loom::Handle<UniqueFiringObject>, GuidOrder>& Server_UFOInstances() const {
        return _server_ufoInstances;
    }
    bool Server_HasBegunAttackSequence() const { return _server_hasBegunAttackSequence; }

    // The editor's check of the turret list against the template's database;
    // returns how many entries were wrong.
    int ValidateUFOData(const std::vector<loom::AssetRef<UniqueFiringObjectDataSO>>& database,
                        const std::string& objectName) const;

protected:
    void Server_ResetTurretState();
    void Server_SetAttackState(EAttackState state) { _network_attackState = state; }
    void Server_TryBeginAttackSequence();
    void Server_SpawnUFO(const UniqueFiringObjectDataSO& ufoDataSO);
    void Server_DespawnAllUFOs();
    void Local_OnAttackStateChanged(EAttackState state);

    // The kind's own steps.
    virtual void Server_OnEnteredZone() = 0;
    virtual void Server_OnBeginAttackSequence() {}
    virtual void Server_OnDeadSequence() {}
    virtual bool Server_InvokeOwnAction(std::string_view) { return false; }
    virtual void Local_OnDestroyedDisplay(bool) {}
    virtual bool ParentsTurrets() const { return false; }

    bool _server_hasBegunAttackSequence = false;

private:
    loom::net::Networked<EAttackState> _network_attackState{this, "_network_attackState"};
    std::map<loom::Guid, loom::Handle<UniqueFiringObject>, GuidOrder> _server_ufoInstances;
};

// The zone a turret boss watches, on an object of its own: each trigger
// contact of that object's collider reaches the boss's attack.
class TurretBossZone final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(TurretBossZone)
    loom::Handle<TurretBossAttack> _attack;

    void OnTriggerEnter2D(loom::physics::Collider2D* other) override {
        if (TurretBossAttack* attack = _attack.Get()) attack->TriggerEnter(other);
    }
};

class RIK_PCEE_Attack final : public TurretBossAttack {
public:
    LOOM_COMPONENT(RIK_PCEE_Attack)

    static constexpr const char* SPAWN_WALLS_ON_SPAWNED = "SpawnWallsOnSpawned";
    static constexpr const char* QUEST_PARAMETER = "RIK_PCEE";
    static constexpr const char* TRIGGER_ENTER_MESSAGE = "EnemyTriggerEnter";
    static constexpr const char* DEAD_MESSAGE = "Dead";

    // A beam material for one map.
    struct MaterialData {
        Common::Models::MapId MapId;
        std::shared_ptr<loom::render::Material> Material;
    };

    RIK_PCEE_Attack();

    // Editor settings.
    int32_t _numberOfWallsToSpawn = 2;
    float _spawnVisualDespawnDelay = 5.0f;
    std::vector<MaterialData> _lightBeamMaterials;
    Core::Projectiles::ProjectileBase* _projectile = nullptr;  // required, never fired
    std::string _spawnVisual;                                  // object cache templates
    std::string _brokenVisual;
    std::string _wallTemplate;  // networked, with a parametric animator in its children
    loom::pathfinding::GridObstacle* _gridObstacle = nullptr;
    loom::GameObject* _energyCoreNormal = nullptr;
    loom::GameObject* _energyCoreAlarm = nullptr;
    loom::GameObject* _deadDisplay = nullptr;
    loom::GameObject* _colliderParent = nullptr;
    loom::GameObject* _hitAreaParent = nullptr;
    loom::GameObject* _minimapParent = nullptr;
    loom::render::Renderer* _lightBeamRenderer = nullptr;
    loom::animation::Animator* _lightBeamAnimator = nullptr;
    loom::animation::Animator* LightBeamAnimator() const { return _lightBeamAnimator; }

    void OnValidate() const override;
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnDespawned() override;

    bool IsHitboxEnabled() const { return _network_isHitboxEnabled.Get(); }
    const std::vector<loom::Handle<loom::net::NetworkObject>>& Server_ChildWalls() const {
        return _server_childWalls;
    }

    void Server_SendTriggerEnterMessageToQuestMachine() { RPC_SendTriggerEnterMessageToQuestMachine(); }
    void Server_SendDeadMessageToQuestMachine(Agents::Agent*) { RPC_SendDeadMessageToQuestMachine(); }
    void Server_TrySpawnWalls();

protected:
    void Server_OnEnteredZone() override;
    void Server_OnBeginAttackSequence() override { _network_isHitboxEnabled = true; }
    void Server_OnDeadSequence() override;
    void Local_OnDestroyedDisplay(bool destroyed) override;

private:
    void Server_SpawnWalls();
    void Server_DespawnWalls();
    void Local_SendQuestMessage(const char* message);

    loom::net::Networked<bool> _network_isHitboxEnabled{this, "_network_isHitboxEnabled"};
    loom::net::Rpc<> RPC_SendTriggerEnterMessageToQuestMachine{
        this, "RPC_SendTriggerEnterMessageToQuestMachine", loom::net::RpcSources::StateAuthority,
        loom::net::RpcTargets::All,
        [this](const loom::net::RpcInfo&) { Local_SendQuestMessage(TRIGGER_ENTER_MESSAGE); }};
    loom::net::Rpc<> RPC_SendDeadMessageToQuestMachine{
        this, "RPC_SendDeadMessageToQuestMachine", loom::net::RpcSources::StateAuthority,
        loom::net::RpcTargets::All,
        [this](const loom::net::RpcInfo&) { Local_SendQuestMessage(DEAD_MESSAGE); }};

    bool _server_spawnWallsOnSpawned = false;
    bool _server_hasSpawnedWalls = false;
    bool _server_deathSubscribed = false;
    std::vector<loom::Handle<loom::net::NetworkObject>> _server_childWalls;
};

class RangeBotBossVariantAttack final : public TurretBossAttack {
public:
    LOOM_COMPONENT(RangeBotBossVariantAttack)

    struct ActionName : TurretBossAttack::ActionName {
        static constexpr const char* SET_TELEGRAPH = "SetTelegraph";
    };
    struct Variables {
        static constexpr const char* ATTACK_START_UP = "AttackStartUp";
        static constexpr const char* ATTACK_RECOVERY = "AttackRecovery";
        static constexpr const char* ATTACK_INTERVAL = "AttackInterval";
        static constexpr const char* ATTACK_RANGE = "AttackRange";
    };
    struct AnimationEvent {
        static constexpr const char* ATTACK_EVENT = "AttackEvent";
    };

    RangeBotBossVariantAttack();

    // Editor settings.
    loom::GameObject* _telegraph = nullptr;  // its first child is the growing bar
    Core::Projectiles::ProjectileBase* _projectile = nullptr;
    std::string _basicAttackEventName;
    Agents::FindAgentCondition _findAgentCondition;

    void OnValidate() const override;
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void Attack(std::string_view attackEventName) override;

    int32_t TelegraphAngle() const { return _network_telegraphAngle.Get(); }
    loom::Vector2 FireDirection() const { return _fireDirection; }
    // How many times this peer showed the telegraph.
    int TelegraphShownCount() const { return _local_telegraphShown; }

protected:
    bool RequiresAttackData() const override { return true; }
    void Server_OnEnteredZone() override { Server_TryBeginAttackSequence(); }
    bool Server_InvokeOwnAction(std::string_view actionName) override;
    bool ParentsTurrets() const override { return true; }

private:
    void Server_SetTelegraph();
    void Server_Fire();
    void Local_OnTelegraphAngleChanged(int32_t angle);
    Agents::Agent* Server_NearestTarget();

    loom::net::Networked<int32_t> _network_telegraphAngle{this, "_network_telegraphAngle"};
    loom::net::Networked<int32_t> _network_attackTick{this, "_network_attackTick"};
    loom::net::Networked<bool> _network_startAttacking{this, "_network_startAttacking"};
    loom::net::Networked<bool> _network_attacked{this, "_network_attacked"};

    int32_t _server_anticipationTicks = 0;
    loom::Vector2 _fireDirection;
    float _attackStartUp = 0.0f;
    int _local_telegraphShown = 0;
    loom::tween::Tween _telegraphTween;
};

}  // namespace Quillmoor::Enemies
