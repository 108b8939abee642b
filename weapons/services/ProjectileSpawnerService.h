#pragma once
// The projectile spawners of an armed agent, driven beside its other weapon
// services: each spawner gets the agent's settings, and every callback a
// projectile raises on one of them reaches the weapon controller with that
// spawner's index.

#include <cstdint>
#include <functional>
#include <vector>

#include "combat/projectiles/ProjectileSpawner.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Agents {
class Agent;
class FactionMember;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Weapons::Service {

class ProjectileSpawnerServiceDependencies {
public:
    using CallbackHandler =
        std::function<void(int spawnerIndex, const Core::Projectiles::ProjectileSpawner::CallbackContext&)>;

    // By default one shared handler that does nothing.
    std::function<CallbackHandler()> Network_OnInvokeCallbackEventGetter = [] { return NoHandler(); };
    CallbackHandler Network_OnInvokeCallbackEvent() const {
        return Network_OnInvokeCallbackEventGetter ? Network_OnInvokeCallbackEventGetter() : NoHandler();
    }

private:
    static const CallbackHandler& NoHandler() {
        static const CallbackHandler none =
            [](int, const Core::Projectiles::ProjectileSpawner::CallbackContext&) {};
        return none;
    }
};

class ProjectileSpawnerService final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(ProjectileSpawnerService)

    enum class ESpawnerIndex : uint8_t { PrimaryWeapon = 0, COUNT = 1 };

    // Configuration.
    void SetAgent(Agents::Agent* agent) { _agent = agent; }
    void SetFactionMember(Agents::FactionMember* factionMember) { _factionMember = factionMember; }
    void SetHitboxCallbacksList(std::vector<Core::Projectiles::HitboxCallbacks*> list) {
        _hitboxCallbacksList = std::move(list);
    }
    void SetSpawners(std::vector<Core::Projectiles::ProjectileSpawner*> spawners);

    // In this order: before the spawn, the dependencies, after the spawn;
    // then every tick and every frame.
    void OnBeforeSpawned() { _network_currentSpawnerIndex = 0; }
    void InjectDependencies(ProjectileSpawnerServiceDependencies dependencies) {
        _externalDependencies = std::move(dependencies);
    }
    void InitializeOnSpawned();
    void OnFixedUpdate();
    void OnRender();

    // The service's agent, faction member and own hitboxes on `spawner`
    // (skill spawners get them too).
    void CopySettingsFromServiceToSpawner(Core::Projectiles::ProjectileSpawner& spawner) const;
    void Network_SetSpawnerIndex(ESpawnerIndex index) {
        _network_currentSpawnerIndex = static_cast<uint8_t>(index);
    }
    Core::Projectiles::ProjectileSpawner* GetCurrentSpawner() const;
    // None, after an error line, for an index outside the list.
    Core::Projectiles::ProjectileSpawner* GetByIndex(int index) const;
    void OnInvokeCallbackEvent(int index,
                               const Core::Projectiles::ProjectileSpawner::CallbackContext& context) const;

private:
    loom::Handle<Agents::Agent> _agent;
    loom::Handle<Agents::FactionMember> _factionMember;
    std::vector<Core::Projectiles::HitboxCallbacks*> _hitboxCallbacksList;
    std::vector<loom::Handle<Core::Projectiles::ProjectileSpawner>> _spawners;
    loom::net::Networked<uint8_t> _network_currentSpawnerIndex{this, "_network_currentSpawnerIndex"};
    ProjectileSpawnerServiceDependencies _externalDependencies;
};

}  // namespace Quillmoor::Weapons::Service
