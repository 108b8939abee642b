#pragma once
// Fires projectiles and keeps them going. A spawn turns a template, a
// position, a direction and parameters into one record in the next ring slot
// of the store; every tick the state authority and the predicting input
// authority step the live records through their templates (proxies never
// do); every rendered frame each presenting peer keeps one visual per slot in
// step with the records and reconciles its visuals with the networked count,
// which a rollback may have taken back.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "agents/Agent.h"
#include "agents/AgentServices.h"
#include "agents/Factions.h"
#include "combat/projectiles/ProjectileActions.h"
#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileNetworkData.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/projectiles/StatGetters.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Core::Projectiles {

class ProjectileSpawner;

// What every template, action and hit is handed: the runner, the firing
// object, the spawner and the tick that counts as now; also the instigator
// of damage.
class ProjectileContext final : public IDamageInstigator {
public:
    ProjectileContext(loom::net::NetworkRunner* runner, uint32_t objectId, ProjectileSpawner* spawner)
        : Runner(runner), Id(objectId), Spawner(spawner) {}

    loom::net::NetworkRunner* Runner = nullptr;
    uint32_t Id = 0;
    ProjectileSpawner* Spawner = nullptr;
    float FloatTick = 0.0f;

    // The player agent whose object id is Id; none for enemies and stand-alone spawners.
    std::pair<Agents::Agent*, bool> TryGetAgent() const;
    loom::net::PlayerRef GetInputAuthority() const override;
    uint32_t ObjectID() const override { return Id; }
    Agents::Faction* Faction() const override;
    IAttackStatGetter* AttackStat() const override;
};

class ProjectileSpawner : public loom::net::NetworkBehaviour, public Agents::IProjectileSpawner {
public:
    LOOM_COMPONENT(ProjectileSpawner)

    struct CallbackContext {
        std::string Name;
        std::map<std::string, std::vector<std::string>> Parameters;
    };

    class DefaultAttackStatGetter final : public IAttackStatGetter {
    public:
        float GetAttackStat(EAttribute attribute) const override;
    };

    loom::Signal<const CallbackContext&> Network_OnInvokeCallbackEvent;

    // Configuration.
    bool _warnIfExceedLimit = true;
    void SetStore(ProjectileSpawnerStore* store) { _store = store; }

    // Set-up.
    void SetAgent(Agents::Agent* agent) { _agent = agent; }
    void SetFactionMember(Agents::FactionMember* factionMember) { _factionMember = factionMember; }
    void SetHitboxCallbacksList(std::vector<HitboxCallbacks*> list) {
        _hitboxCallbacksList = std::move(list);
    }
    void Local_SetAttackStatGetter(std::shared_ptr<IAttackStatGetter> attackStatGetter) {
        _local_attackStatGetter = std::move(attackStatGetter);
    }
    void Local_AllowProxyPrediction() override { _local_allowProxyPrediction = true; }
    void Local_AddProjectilePrefab(ProjectileBase* projectilePrefab);
    void Local_ClearProjectilePrefabs();
    void Local_PreCacheProjectileVisuals(int amountPerProjectile);
    bool TryGetPrefabIndex(const ProjectileBase* projectilePrefab, int& prefabIndex) const;

    // Read access.
    Agents::Agent* Agent() const { return _agent.Get(); }
    Agents::Faction* GetFaction() override;
    ProjectileContext* Context() const { return _local_projectileContext.get(); }
    loom::Guid InstanceGuid() const { return _network_instanceGuid; }
    IAttackStatGetter* AttackStatGetter() const { return _local_attackStatGetter.get(); }
    const std::vector<ProjectileBase*>& ProjectilePrefabs() const { return _projectilePrefabs; }
    ProjectileSpawnerStore* Store() const { return _store.Get(); }
    int32_t NetworkProjectileCount() const { return _network_projectileCount; }
    int32_t LocalVisibleProjectileCount() const { return _local_visibleProjectileCount; }

    // Lifecycle: the global-service hooks and the agent-component hooks.
    void OnSpawned() override;
    void OnBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override {}
    void OnSpawned(bool) override { OnSpawned(); }
    void OnFixedUpdate() override;
    void OnRender() override;
    void OnDespawned() override {}

    // Firing; the ring slot used, or −1 when nothing was spawned.
    int Network_SpawnProjectile(ProjectileBase* projectilePrefab, loom::Vector3 firePosition);
    int Network_SpawnProjectile(ProjectileBase* projectilePrefab, loom::Vector3 firePosition,
                                const FireParameters& parameters);
    int Network_SpawnProjectile(ProjectileBase* projectilePrefab, loom::Vector3 firePosition,
                                loom::Vector3 fireDirection);
    int Network_SpawnProjectile(ProjectileBase* projectilePrefab, loom::Vector3 firePosition,
                                loom::Vector3 fireDirection, const FireParameters& parameters);
    int Network_SpawnProjectile(ProjectileBase* projectilePrefabToSpawn, ProjectileNetworkData networkData);

    void Network_InvokeCallback(const CallbackContext& context);
    void Network_SetAllProjectilesAsInactive();
    void Local_DiscardAllProjectileVisuals();
    bool ContainsHitbox(const HitboxCallbacks* hitboxCallbacks) const;
    void Server_OnSpawned();
    void Server_InitializeLocalServerData(ProjectileBase* projectilePrefab, int projectileIndex);
    void Local_PostSoundEvent(const std::string& eventName);

protected:
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    void Local_CacheProjectilePrefabActions(ProjectileBase* projectilePrefab);
    // The on-finish spawner callbacks of a record that ends without finishing.
    void Network_InvokeFinishCallbacks(int slot, const ProjectileNetworkData& data);
    std::shared_ptr<ProjectileActionDataList> Local_OverwriteProjectileActionDataOnSpawn(
        ProjectileBase* projectilePrefab, int projectileIndex, ProjectileNetworkData& networkData);
    void Local_UpdateProjectileContext();
    void Local_DiscardUnconfirmedProjectiles();
    void Local_SpawnMissingProjectiles();
    void Local_UpdateVisibleProjectiles();
    void Local_DestroyVisual(int slot, ProjectileBase* visual);
    std::string ObjectPath() const;

    loom::Handle<Agents::Agent> _agent;
    loom::Handle<Agents::FactionMember> _factionMember;
    loom::Handle<ProjectileSpawnerStore> _store;
    std::vector<HitboxCallbacks*> _hitboxCallbacksList;
    std::vector<ProjectileBase*> _projectilePrefabs;
    loom::net::Networked<loom::Guid> _network_instanceGuid{this, "_network_instanceGuid"};
    loom::net::Networked<int32_t> _network_projectileCount{this, "_network_projectileCount"};
    std::unordered_map<const ProjectileBase*, std::vector<ProjectileAction*>>
        _local_projectilePrefabActionsCache;
    int32_t _local_visibleProjectileCount = 0;
    std::unique_ptr<ProjectileContext> _local_projectileContext;
    bool _local_hasStateAuthority = false;
    bool _local_isProxy = false;
    bool _local_allowProxyPrediction = false;
    std::shared_ptr<IAttackStatGetter> _local_attackStatGetter;
};

}  // namespace Quillmoor::Core::Projectiles
