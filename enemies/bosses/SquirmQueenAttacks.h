#pragma once
// The squirm queen, a boss of three characters. The tail spits dungeon eggs
// and poison bombs, raises claws near the players and, for the last stage,
// summons the head. A claw hides underground, surfaces on a free tile beside
// its player (on the player's own tile when none beside it is free) and
// strikes with a two-bone arm whose motion every peer plays from two remote
// calls of the state authority; whether it is up travels in its networked
// state, so every peer shows and aims at it alike. The claws and the head
// hunt the tail's targets. The head smashes the ground; its lunge is a
// tree task fed by the values published here. The trees set request flags;
// the components serve them on the state authority and clear them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "agents/CharacterBehaviorUtilities.h"
#include "enemies/attacks/CharacterAttack.h"
#include "enemies/bosses/LobbingBossAttacks.h"
#include "maps/model/RegionalPlaceObjectAlgorithm.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/net/Networked.h"
#include "platform/net/Rpc.h"

namespace loom::animation {
class LimbSolver2D;
}
namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
}

namespace Quillmoor::Enemies {

class CharacterFlip;

class SquirmQueenTailAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(SquirmQueenTailAttack)

    struct ActionName {
        static constexpr const char* SPAWN_HEAD = "SpawnHead";
    };
    struct Variables {
        static constexpr const char* STAGE3_HP = "Stage3HP";
        static constexpr const char* IS_SPITTING_DUNGEON_EGG = "IsSpittingDungeonEgg";
        static constexpr const char* IS_SPITTING_POISON_BOMB = "IsSpittingPoisonBomb";
        static constexpr const char* IS_SPAWNING_CLAW = "IsSpawningClaw";
    };
    static constexpr int32_t DUNGEONEGG_SPAWN_AMOUNT = 3;

    // Editor settings.
    loom::Transform* _spitSpawnPoint = nullptr;
    Core::Projectiles::ProjectileBase* _poisonBombLobProjectile = nullptr;
    Core::Projectiles::ProjectileBase* _spawnEggLobProjectile = nullptr;
    std::string _claw;  // character templates
    std::string _head;
    loom::GameObject* _stage2HitboxGO = nullptr;
    loom::GameObject* _stage3HitboxGO = nullptr;
    loom::physics::Collider2D* _stage2FeetCollider = nullptr;
    loom::physics::Collider2D* _stage3FeetCollider = nullptr;
    Agents::FindAgentCondition _findAgentCondition;

    void OnValidate() const override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void Server_InvokeAction(std::string_view actionName) override;
    void Attack(std::string_view attackEventName) override;

    // One poison bomb lobbed to the point.
    void SpawnPoisonBombProjectile(loom::Vector3 point);

    int32_t CurrentClawAmount() const { return _currentClawAmount; }
    bool HasSpawnedHead() const { return _hasSpawnedHead; }

private:
    loom::Vector3 NearestPlayerSidePosition();
    void SpitDungeonEgg();
    void RequestSpawnDungeonEggs(loom::Vector3 target, int32_t spawnAmount);
    void SpitPosionBomb();
    void SpitPosionBombToPlayer(Agents::Agent& player);
    void SpawnClaw(int32_t amount);
    void SpawnHead();
    void SetFlag(const char* name, bool value);
    bool Flag(const char* name) const;
    loom::Vector3 SpitPoint() const;

    const Agents::SquirmQueenAttackData* _squirmQueenAttackData = nullptr;
    int32_t _currentClawAmount = 0;
    uint8_t _currentMapAreaId = 255;
    bool _hasSpawnedHead = false;
};

class SquirmQueenClawAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(SquirmQueenClawAttack)

    struct ActionName {
        static constexpr const char* SET_START_POSITION = "SetStartPosition";
        static constexpr const char* HIDE_UNDERGROUND = "HideUnderground";
        static constexpr const char* SHOW_ON_GROUND = "ShowOnGround";
    };
    struct Variables {
        static constexpr const char* IS_ATTACKING = "IsAttacking";
        static constexpr const char* ATTACK_DESTINATION = "AttackDestination";
        static constexpr const char* SPAWN_DESTINATION = "SpawnDestination";
    };
    static constexpr const char* SPAWN_SOUND = "Play_SquirmQueen_Claw_Spawn";
    static constexpr const char* ATTACK_SOUND = "Play_SquirmQueen_Claw_Attack";

    SquirmQueenClawAttack();

    // Editor settings.
    loom::animation::LimbSolver2D* _limbSolver2D_claw = nullptr;
    loom::animation::LimbSolver2D* _limbSolver2D_arm = nullptr;
    loom::Transform* _scriptIKTarget_claw = nullptr;
    loom::Transform* _scriptIKTarget_arm = nullptr;
    loom::Transform* _defaultIKTarget_claw = nullptr;
    loom::Transform* _defaultIKTarget_arm = nullptr;
    CharacterFlip* _flip = nullptr;
    Core::Projectiles::ProjectileBase* _crackGroundProjectile = nullptr;
    loom::GameObject* _colliderObject = nullptr;
    loom::GameObject* _hitAreaObject = nullptr;
    loom::Component* _healthBar = nullptr;  // an IHideableHealthBar

    void OnValidate() const override;
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnRender() override;
    void Server_InvokeAction(std::string_view actionName) override;
    void Attack(std::string_view attackEventName) override;

    loom::Vector3 AttackPosition() const { return _attackPosition; }
    bool IsStriking() const { return _canAttack; }
    bool IsReturning() const { return _backToStartAttackPosition; }
    bool HasTileReservation() const { return _placedObjectData.has_value(); }
    bool IsSearchingForTile() const { return _showRoutine.IsRunning(); }

    // The point moved along an upward-bulging arc from `target` towards
    // `destination` by the fraction `fraction`.
    static loom::Vector3 SlerpTowardsPosition(loom::Vector3 target, loom::Vector3 destination,
                                              float fraction);
    // Where a strike aimed at `aim` from `body` lands: the side kept, 0.5 to
    // 2.5 away across and 0.5 to 1.5 up or down.
    static loom::Vector3 ClampedStrikePoint(loom::Vector3 body, loom::Vector3 aim);

protected:
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void Server_SetStartPosition();
    void Server_SetOnGround(bool onGround);
    void Server_HideUnderground();
    loom::Routine Server_TryShowOnGroundAsync();
    void Local_SetTileAsUnoccupied();
    void Local_SetStartPosition(loom::Vector3 targetPosition);
    void Local_Attack();
    void Local_SetBodyActive(bool active);
    void Local_FollowTargets(bool script);
    void Local_StepStrike();

    loom::net::Rpc<loom::Vector3> RPC_SetStartPosition{
        this, "RPC_SetStartPosition", loom::net::RpcSources::StateAuthority, loom::net::RpcTargets::All,
        [this](const loom::net::RpcInfo&, loom::Vector3 target) { Local_SetStartPosition(target); }};
    loom::net::Rpc<> RPC_Attack{this, "RPC_Attack", loom::net::RpcSources::StateAuthority,
                                loom::net::RpcTargets::All,
                                [this](const loom::net::RpcInfo&) { Local_Attack(); }};
    loom::net::Networked<bool> _network_isOnGround{this, "_network_isOnGround", true};

    const Agents::SquirmQueenClawAttackData* _squirmQueenClawAttackData = nullptr;
    bool _canAttack = false;
    bool _backToStartAttackPosition = false;
    loom::Vector3 _attackPosition, _armAttackPosition, _clawStartPosition, _armStartPosition;
    uint8_t _currentMapAreaId = 255;
    std::optional<Maps::PlacedObjectData> _placedObjectData;
    loom::RoutineHandle _showRoutine;
    int64_t _restoreChainsAtFrame = -1;
    int32_t _local_lastSteppedTick = -1;
};

class SquirmQueenHeadAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(SquirmQueenHeadAttack)

    struct Variables {
        static constexpr const char* SMASH_RANGE = "SmashRange";
        static constexpr const char* LUNGE_RANGE = "LungeRange";
        static constexpr const char* LUNGE_SPEED = "LungeSpeed";
        static constexpr const char* LUNGE_DAMAGE = "LungeDamage";
        static constexpr const char* IS_LUNGING = "IsLunging";
        static constexpr const char* IS_SMASHING = "IsSmashing";
    };

    loom::Transform* _smashTarget = nullptr;
    Core::Projectiles::ProjectileBase* _smashGroundAOEProjectile = nullptr;

    void OnValidate() const override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void Attack(std::string_view attackEventName) override;
};

}  // namespace Quillmoor::Enemies
