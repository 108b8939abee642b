/*
 * Keeps a character's hit points in networked fields, beside plain `_local_` members that each
 * peer holds for itself. Projectile hits enter through OnEnterHitbox and other changes through the
 * `Network_` methods, where a kill and the debug change are both plain writes through
 * Network_SetCurrentHP. Other components listen through callback slots that hold one function
 * each, so a newcomer has to wrap the function already there.
 */
#pragma once
// The networked hit points of every character no player drives. Hits arrive
// through the hitbox callbacks or direct calls; every peer derives its
// presentation (bar, damage numbers, hit sounds, death effects) from the
// networked state alone, so no hit needs a remote call. Kill, experience and
// damage events, the server death callback and the despawn after death
// belong to the state authority.

#include <cstdint>
#include <string>

#include "agents/AgentServices.h"
#include "agents/CharacterAgent.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "platform/engine/Component.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/tween/Tween.h"

namespace Quillmoor::Enemies {

using Agents::CharacterAgent;
using Core::Projectiles::DamageActionData;
using Core::Projectiles::EWeaponDamageType;
using Core::Projectiles::NetworkDamageActionData;

using Agents::IHealthBar;

enum class EHealthScaling : int32_t { No = 0, Enemy = 1, Boss = 2 };

class CharacterHealth final : public loom::net::NetworkBehaviour,
                              public Agents::ICharacterHealth,
                              public Core::Projectiles::IHitboxCallback {
public:
    LOOM_COMPONENT(CharacterHealth)

    static constexpr int MAX_DEAL_DAMAGE_HISTORY = 16;
    static constexpr int MAX_INVINCIBLE_SOURCES = 8;
    static constexpr int MAX_LOWERBOUND_SOURCES = 4;
    static constexpr const char* HP = "HP";
    static constexpr const char* DeadEvent = "DeadEvent";

    CharacterHealth();

    // Settings.
    EHealthScaling _healthScaling = EHealthScaling::Enemy;
    bool _overrideReceivedDamage = false;
    int32_t _receivedDamage = 0;
    IHealthBar* _healthBar = nullptr;
    Agents::ObjectMaterial _objectMaterial = Agents::ObjectMaterial::Flesh;
    std::string _deadSfxEvent;
    int32_t _debugChangeHPAmount = 10;

    // Taken from the same object when not set.
    void SetCharacterAgent(CharacterAgent* agent) { _characterAgent = agent; }

    // Agent component hooks.
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnLateBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnRender() override;
    void OnDespawned() override;

    void OnEnterHitbox(Core::Projectiles::IProjectileActionData& actionData) override;
    void OnExitHitbox(Core::Projectiles::IProjectileActionData&) override {}

    // Returns a reference to the slot itself, so a caller who wraps the function must copy it
    // first. A reference captured in the new function would, once that is set, name the new
    // function and make it call itself without end.
    const AgentCallback& Server_OnAgentDead() const override { return _serverOnAgentDead; }
    // Replaces the stored function rather than adding to it, as do the other setters below.
    // CharacterBark::OnSpawned shows how to keep an earlier listener: it copies the old function
    // and calls it from the new one.
    void SetServer_OnAgentDead(AgentCallback callback) override { _serverOnAgentDead = std::move(callback); }
    const Callback& Network_OnAgentDead() const override { return _networkOnAgentDead; }
    void SetNetwork_OnAgentDead(Callback callback) override { _networkOnAgentDead = std::move(callback); }
    const Callback& Network_OnAgentRevived() const override { return _networkOnAgentRevived; }
    void SetNetwork_OnAgentRevived(Callback callback) override {
        _networkOnAgentRevived = std::move(callback);
    }
    const Callback& Local_OnAgentDead() const override { return _localOnAgentDead; }
    void SetLocal_OnAgentDead(Callback callback) override { _localOnAgentDead = std::move(callback); }
    const Callback& Local_OnAgentRevived() const override { return _localOnAgentRevived; }
    void SetLocal_OnAgentRevived(Callback callback) override { _localOnAgentRevived = std::move(callback); }
    const HPChangedCallback& Local_OnAgentHPChanged() const override { return _localOnAgentHPChanged; }
    void SetLocal_OnAgentHPChanged(HPChangedCallback callback) override {
        _localOnAgentHPChanged = std::move(callback);
    }
    // Declared without `override`, so this pair is reached through CharacterHealth itself;
    // CharacterBark, which uses it, holds a pointer to the concrete class.
    const Callback& Local_OnDamaged() const { return _localOnDamaged; }
    void SetLocal_OnDamaged(Callback callback) { _localOnDamaged = std::move(callback); }

    int32_t CurrentHP() const override;
    int32_t BaseMaxHP() const override;
    int32_t RuntimeMaxHP() const override;
    bool IsDamageable() const override;
    bool IsDead() const override;
    Agents::ObjectMaterial GetObjectMaterial() const override { return _objectMaterial; }
    float MaxHPMultiplier() const { return _network_maxHPMultiplier; }
    int32_t LowerBound() const;
    int32_t DamageHistoryCount() const { return _network_dealDamageHistoryCount; }

    void Network_DealDamage(const DamageActionData& data) override;
    void Network_Heal(int32_t value) override;
    void Network_SetBaseMaxHP(int32_t value) override;
    void Network_SetCurrentHP(int32_t value) override;
    void Network_SetDamageable(bool isDamageable) override { _network_isDamageable = isDamageable; }
    // A kill is a write of 0 and not a path of its own, so any limit that Network_SetCurrentHP
    // puts on a value applies to it as well.
    void Network_Kill() { Network_SetCurrentHP(0); }
    void Network_Revive() override;
    // Adds the debug amount to the present HP: at 50 HP the default of 10 asks for 60, and a
    // negative amount asks for less.
    void DebugChangeHP() { Network_SetCurrentHP(CurrentHP() + _debugChangeHPAmount); }
    // The map scaling of this character's kind of health.
    float GetHealthScaling() const;

private:
    CharacterAgent* Agent() const;
    // True as soon as `_beforeSpawn` is set, not just once the object is spawned, so setup that
    // runs ahead of the spawn can pass this check.
    bool IsValid() const { return IsSpawned() || _beforeSpawn; }
    bool IsHostileToPlayers() const;
    void Network_InitCharacterHP();
    void Server_TryUpdateBehaviorTreeHP();
    // The HP a write of `value` leaves: the lower bound, at most the maximum.
    int32_t BoundedHP(int32_t value) const;
    void Death();
    void OnHPChanged(int32_t previous, int32_t current);
    float LevelDefenceFactor() const;

    loom::net::Networked<int32_t> _network_currentHP{this, "_network_currentHP"};
    loom::net::Networked<int32_t> _network_baseMaxHP{this, "_network_baseMaxHP"};
    // Starts at 1, the factor that leaves a product unchanged, while the other networked fields
    // get no starting value here.
    loom::net::Networked<float, loom::net::Accuracy0_001> _network_maxHPMultiplier{
        this, "_network_maxHPMultiplier", 1.0f};
    loom::net::Networked<EWeaponDamageType> _network_weaponDamageType{this, "_network_weaponDamageType"};
    loom::net::Networked<bool> _network_isDamageable{this, "_network_isDamageable"};
    // The array has 16 places, so it cannot hold more than 16 hits: if 20 arrive between two
    // looks, at least 4 can no longer be read. The count below is networked too, and
    // `_local_dealDamageHistoryCount` is this peer's own number beside it.
    loom::net::NetworkArray<NetworkDamageActionData, MAX_DEAL_DAMAGE_HISTORY>
        _network_dealDamageHistoryCircularBuffer{this, "_network_dealDamageHistoryCircularBuffer"};
    loom::net::Networked<int32_t> _network_dealDamageHistoryCount{this, "_network_dealDamageHistoryCount"};
    // A list of numbers rather than one flag, so several sources can be present at once and
    // removing one leaves the others in place.
    loom::net::NetworkLinkedList<int32_t, MAX_INVINCIBLE_SOURCES> _network_isInvincibleEnabledList{
        this, "_network_isInvincibleEnabledList"};
    loom::net::NetworkLinkedList<int32_t, MAX_LOWERBOUND_SOURCES> _network_isLowerBoundEnabledList{
        this, "_network_isLowerBoundEnabledList"};

    CharacterAgent* _characterAgent = nullptr;
    bool _beforeSpawn = false;
    bool _local_hasStateAuthority = false;
    // Not networked, so it changes only when this peer's own code changes it and can lag behind
    // the networked HP.
    bool _local_isDead = false;
    int32_t _local_dealDamageHistoryCount = 0;
    loom::tween::Tween _despawnTween;

    AgentCallback _serverOnAgentDead;
    Callback _networkOnAgentDead, _networkOnAgentRevived, _localOnAgentDead, _localOnAgentRevived,
        _localOnDamaged;
    HPChangedCallback _localOnAgentHPChanged;
};

}  // namespace Quillmoor::Enemies
