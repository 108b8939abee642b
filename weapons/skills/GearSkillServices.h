#pragma once
// A skill runtime: one networked object per agent, slot and skill, spawned
// by the skill controller with the agent's input authority. Its state
// service keeps the slot's networked skill state (cooldown end, charges and
// their refill timer, cast count, the helper's object id, the state cached
// at the end of the previous cast) and tells the local player's HUD; its
// runtime service runs the cast's timeline: it accepts a start when the
// skill is ready, calls the definition's hooks at the start, on the attack
// tick and at the end, fires the definition's projectile and locks the
// caster's movement and collection for the cast.
//
// Every timer counts simulation ticks; a duration of s seconds is
// ceil(s × tick rate) ticks, and every decision reads only networked words
// and the tick, so every simulating peer reaches the same state.

#include <cstdint>
#include <string>

#include "core/data/GearDefinitions.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "weapons/skills/GearSkillSO.h"
#include "weapons/skills/GearSkillUtilities.h"

namespace Quillmoor::Agents {
class Agent;
class PlayerAgent;
}  // namespace Quillmoor::Agents
namespace Quillmoor::Core::Projectiles {
class ProjectileSpawner;
class ProjectileBase;
}  // namespace Quillmoor::Core::Projectiles

namespace Quillmoor::Weapons::Service {

class GearSkillNetworkStateService final : public loom::net::NetworkBehaviour,
                                           public Core::Skills::ISkillNetworkState {
public:
    LOOM_COMPONENT(GearSkillNetworkStateService)
    GearSkillNetworkStateService();

    void OnBeforeSpawned(Agents::Agent* agent, ESkillType type, uint16_t skillID);
    void OnSpawned(const GearSkillSO* definition, Agents::Agent* agent);

    ESkillType SkillType() const { return static_cast<ESkillType>(_network_skillType.Get()); }
    uint16_t SkillID() const { return _network_skillID; }
    loom::net::NetworkBehaviourRef<Agents::Agent> AgentRef() const { return _network_agent; }

    bool Network_IsInCooldown() const;
    bool Network_HasNoMoreStack() const;
    bool Network_IsInCooldownOrNoMoreStack() const {
        return Network_IsInCooldown() || Network_HasNoMoreStack();
    }
    void Network_StartCooldownTimer(float seconds);
    void Network_ConsumeStackAndStartStackCooldown();
    void Network_ResetStackCooldown();
    void Network_TryUpdateStackCountOnTick();
    float Network_GetCooldownReductionMultiplier() const;

    void Network_ResetConfigNetworkState();
    void Network_ResetAllDynamicNetworkState();
    void Network_ResetStackDynamicNetworkState();
    void Network_ResetRuntimeDynamicNetworkState();
    void Network_ResetCooldownDynamicNetworkState() { _network_endCooldownTick = 0; }
    void Network_ResetAllNetworkState();

    int32_t EndCooldownTick() const { return _network_endCooldownTick; }
    int32_t StackCount() const { return _network_stackCount; }
    int32_t MaxStackCount() const { return _maxStackCount; }
    int32_t EndStackCooldownTick() const { return _network_endStackCooldownTick; }
    int32_t StackCooldownTicks() const { return _network_stackCooldownTicks; }
    bool HasStack() const { return _network_hasStack; }

    void Local_UpdateCooldownUI() const;
    void Local_UpdateStackCountUI() const;
    void Local_UpdateStackCooldownUI() const;
    void Local_ForceUpdatePlayerUIFromNetworkState() const;

    // ISkillNetworkState.
    int32_t CurrentTick() const override;
    int32_t CastCount() const override { return _network_castCount; }
    void SetCastCount(int32_t count) override { _network_castCount = static_cast<uint8_t>(count); }
    uint32_t NetworkObjectId() const override { return _network_networkObjectId; }
    void SetNetworkObjectId(uint32_t id) override { _network_networkObjectId = id; }
    void CacheCurrentStateIntoPreviousState() override;
    Core::Skills::GearSkillNetworkStateCache GetPreviousState() const override {
        return _network_previousNetworkState;
    }

private:
    int32_t Ticks(float seconds) const;
    float SecondsUntil(int32_t tick) const;
    bool IsLocalPlayerHud() const;
    void Local_OnCastCountChanged() const;

    const GearSkillSO* _local_gearSkillSO = nullptr;
    Agents::Agent* _local_agent = nullptr;

    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_agent{this,
                                                                                       "_network_agent"};
    loom::net::Networked<uint8_t> _network_skillType{this, "_network_skillType"};
    loom::net::Networked<uint16_t> _network_skillID{this, "_network_skillID"};
    loom::net::Networked<int32_t> _network_endCooldownTick{this, "_network_endCooldownTick"};
    loom::net::Networked<bool> _network_hasStack{this, "_network_hasStack"};
    loom::net::Networked<int32_t> _network_stackCooldownTicks{this, "_network_stackCooldownTicks"};
    loom::net::Networked<int32_t> _maxStackCount{this, "_maxStackCount"};
    loom::net::Networked<int32_t> _network_stackCount{this, "_network_stackCount"};
    loom::net::Networked<int32_t> _network_endStackCooldownTick{this, "_network_endStackCooldownTick"};
    loom::net::Networked<uint8_t> _network_castCount{this, "_network_castCount"};
    loom::net::Networked<uint32_t> _network_networkObjectId{this, "_network_networkObjectId"};
    loom::net::Networked<Core::Skills::GearSkillNetworkStateCache> _network_previousNetworkState{
        this, "_network_previousNetworkState"};
};

class GearSkillNetworkRuntimeService final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(GearSkillNetworkRuntimeService)
    enum class EState : int32_t { Inactive = 0, Active = 1 };
    static constexpr const char* TEMPLATE_NAME = "SkillRuntime";

    GearSkillNetworkRuntimeService();

    // Configuration: the state service and projectile spawner of the object.
    loom::Handle<GearSkillNetworkStateService> _networkStateService;
    loom::Handle<Core::Projectiles::ProjectileSpawner> _projectileSpawner;

    void OnBeforeSpawned(Agents::Agent* agent, ESkillType type, uint16_t skillID);

    bool Network_IsActive() const { return m_network_state.Get() == EState::Active; }
    EState State() const { return m_network_state; }
    int32_t AttackTick() const { return _network_attackTick; }
    int32_t AttackEndTick() const { return _network_attackEndTick; }
    GearSkillNetworkStateService* NetworkState() const { return _networkStateService.Get(); }
    const GearSkillSO* Definition() const { return _local_gearSkillSO; }
    Agents::Agent* AgentOf() const { return _local_agent; }

    void Network_TryStartAttack();
    void Network_ResetCooldownAndStack();
    void Network_TryAttackOnTick();
    void Network_TryEndAttackOnTick();
    void Network_TryFireProjectile();
    void Network_OnAgentDead();
    // Runs the end of a running cast at once (locks released, hooks called),
    // for a runtime about to go while its skill is active.
    void Network_EndActiveCast();

protected:
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    void SetState(EState state);
    void Network_OnSkillStarted();
    void Network_OnSkillEnded();
    void Local_OnStateChanged(EState now);
    int32_t Ticks(float seconds) const;
    // The spawner is prepared once the agent has spawned (a runtime may be
    // made inside the agent's own spawn).
    Core::Projectiles::ProjectileSpawner* Local_ReadySpawner();
    bool _local_spawnerReady = false;

    const GearSkillSO* _local_gearSkillSO = nullptr;
    Agents::Agent* _local_agent = nullptr;
    GearSkillUtilities::SkillContext _local_skillContext;
    GearSkillUtilities::SkillRuntimeProperties _local_skillRuntimeProperties;
    Core::Projectiles::ProjectileBase* _local_runtimeProjectilePrefab = nullptr;

    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_agent{this,
                                                                                       "_network_agent"};
    loom::net::Networked<EState> m_network_state{this, "m_network_state"};
    loom::net::Networked<int32_t> _network_attackTick{this, "_network_attackTick"};
    loom::net::Networked<int32_t> _network_attackEndTick{this, "_network_attackEndTick"};
};

// The runtime's networked template ("SkillRuntime"); idempotent.
void RegisterSkillRuntimeTemplate();

}  // namespace Quillmoor::Weapons::Service
