#pragma once
// Two bosses that throw a lob projectile at the nearest of the tree's targets
// after a wind-up, each with one more ground attack: the squirm king lobs
// from one of its mouths and slams; the bushi-bushi lobs from one point and
// drops a ghost fire where it stands. The tree invokes "Lob", waits on
// "IsLobbing" until the throw, and may invoke "Lob" again at any time, which
// restarts the wind-up. A death or a cancel drops the pending throw.

#include <string_view>
#include <vector>

#include "agents/CharacterBehaviorUtilities.h"
#include "enemies/attacks/CharacterAttack.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
}

namespace Quillmoor::Enemies {

class LobbingBossAttack : public CharacterAttack {
public:
    struct ActionName {
        static constexpr const char* LOB = "Lob";
    };
    struct BoolName {
        static constexpr const char* IS_LOBBING = "IsLobbing";
    };
    struct AnimationEvent {
        static constexpr const char* ATTACK_EVENT = "AttackEvent";
    };

    LobbingBossAttack();

    Agents::FindAgentCondition _findAgentCondition;

    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnDespawned() override;
    void OnFixedUpdate() override;
    void Server_InvokeAction(std::string_view actionName) override;
    bool Server_CheckBool(std::string_view boolName) override;

    void Network_CancelLob() { _network_isLobbing = false; }
    bool Network_IsLobbing() const { return _network_isLobbing.Get(); }

protected:
    bool RequiresAttackData() const override { return true; }
    // The wind-up of a lob in ticks.
    virtual int32_t WindUpTicks() const = 0;
    virtual int32_t LobTick() const = 0;
    virtual void SetLobTick(int32_t tick) = 0;
    virtual loom::Vector3 LobSpawnPoint() const = 0;
    virtual Core::Projectiles::ProjectileBase* LobProjectile() const = 0;
    // The kind's own second action; false for a name it does not know.
    virtual bool Server_InvokeOwnAction(std::string_view actionName) = 0;
    // Spawns `projectile` at `position` without direction or parameters.
    void SpawnGroundProjectile(Core::Projectiles::ProjectileBase* projectile, loom::Vector3 position);

    void Server_StartLobTimer();
    void Server_TryLobAtNearestAgent();

private:
    void Network_OnDeath() { _network_isLobbing = false; }

    loom::net::Networked<bool> _network_isLobbing{this, "_network_isLobbing"};
    bool _deathSubscribed = false;
};

class SquirmKingAttack final : public LobbingBossAttack {
public:
    LOOM_COMPONENT(SquirmKingAttack)

    struct ActionName : LobbingBossAttack::ActionName {
        static constexpr const char* SLAM = "Slam";
    };
    struct Variables {
        static constexpr const char* LUNGE_ATTACK_SELECT_WEIGHT = "LungeAttackSelectWeight";
        static constexpr const char* LUNGE_DAMAGE = "LungeDamage";
        static constexpr const char* LUNGE_SPEED = "LungeSpeed";
        static constexpr const char* LUNGE_DISTANCE = "LungeDistance";
        static constexpr const char* JUMP_ATTACK_SELECT_WEIGHT = "JumpAttackSelectWeight";
        static constexpr const char* JUMP_ATTACK_DAMAGE = "JumpAttackDamage";
        static constexpr const char* JUMP_ATTACK_TIME = "JumpAttackTime";
        static constexpr const char* SPIT_ATTACK_SELECT_WEIGHT = "SpitAttackSelectWeight";
        static constexpr const char* SPIT_RECOVERY = "SpitRecovery";
        static constexpr const char* SPIT_COUNT = "SpitCount";
        static constexpr const char* IS_LUNGING = "IsLunging";
        static constexpr const char* IS_SPITTING = "IsSpitting";
    };

    // Editor settings: the mouths, the spit, the slam's point and kind.
    std::vector<loom::Transform*> _spitSpawnPoints;
    Core::Projectiles::ProjectileBase* _spitLobProjectile = nullptr;
    loom::Transform* _slamSpawnPoint = nullptr;
    Core::Projectiles::ProjectileBase* _slamProjectile = nullptr;

    void OnValidate() const override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;

    int32_t SpitStartUpTicks() const { return _server_spitStartUpTicks; }
    // The mouth the last lob left from.
    int LastMouthIndex() const { return _lastMouthIndex; }

protected:
    int32_t WindUpTicks() const override { return _server_spitStartUpTicks; }
    int32_t LobTick() const override { return _network_lobTick.Get(); }
    void SetLobTick(int32_t tick) override { _network_lobTick = tick; }
    loom::Vector3 LobSpawnPoint() const override;
    Core::Projectiles::ProjectileBase* LobProjectile() const override { return _spitLobProjectile; }
    bool Server_InvokeOwnAction(std::string_view actionName) override;

private:
    loom::net::Networked<int32_t> _network_lobTick{this, "_network_lobTick"};
    int32_t _server_spitStartUpTicks = 0;
    mutable int _lastMouthIndex = -1;
};

class BushiBushiAttack final : public LobbingBossAttack {
public:
    LOOM_COMPONENT(BushiBushiAttack)

    struct ActionName : LobbingBossAttack::ActionName {
        static constexpr const char* SPAWN_FLAME = "SpawnFlame";
    };

    loom::Transform* _lobProjectileSpawnPoint = nullptr;
    Core::Projectiles::ProjectileBase* _ghostFireProjectile = nullptr;
    Core::Projectiles::ProjectileBase* _lobProjectile = nullptr;

    void OnValidate() const override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;

protected:
    int32_t WindUpTicks() const override { return _server_anticipationTicks; }
    int32_t LobTick() const override { return _server_lobTick; }
    void SetLobTick(int32_t tick) override { _server_lobTick = tick; }
    loom::Vector3 LobSpawnPoint() const override;
    Core::Projectiles::ProjectileBase* LobProjectile() const override { return _lobProjectile; }
    bool Server_InvokeOwnAction(std::string_view actionName) override;

private:
    int32_t _server_lobTick = 0;
    int32_t _server_anticipationTicks = 0;
};

// The whole part of a product (toward zero): 2.9 gives 2.
inline float WholePart(float value) {
    return static_cast<float>(static_cast<int32_t>(value));
}

}  // namespace Quillmoor::Enemies
