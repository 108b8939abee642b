#pragma once
// The mission scene's fan-out of the networked lifecycle. Every simulation
// tick it ticks the scene's global services in list order, then (on the state
// authority only, once per tick, in lock-step with the simulation) the
// behaviour trees and the path-finding, then whoever listens to its static
// per-tick notification; every rendered frame it renders the services, then
// the static per-frame notification. It also publishes the mission's
// character spawner and one stand-alone projectile spawner per faction.
//
// The static references belong to the device and are handles: once the
// mission scene is gone they read null until the next scene's NetworkGlobal
// wakes.

#include <vector>

#include "agents/INetworkGlobalService.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"
#include "platform/net/NetworkBehaviour.h"

namespace loom::bt {
class BehaviorManager;
}
namespace loom::net {
class NetworkObject;
}

namespace Quillmoor::Agents {
class CharacterSpawner;
class Faction;
class IProjectileSpawner;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Networking {

class NetworkGlobal : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(NetworkGlobal)

    // Services keep ticking on proxies; the trees and path-finding do not.
    bool SimulateOnProxies() const override { return true; }

    static loom::Signal<>& OnFixedUpdate() { return _onFixedUpdate.Get(); }
    static loom::Signal<>& OnRender() { return _onRender.Get(); }
    static Agents::CharacterSpawner* CharacterSpawner() { return _characterSpawner.Get().Get(); }
    static loom::net::NetworkRunner* GlobalRunner();
    static loom::net::NetworkObject* NetworkObject();
    static NetworkGlobal* Instance() { return _instance.Get().Get(); }

    // The stand-alone spawner of that faction (enemy, player or friendly
    // ghost); the enemy spawner, after an error, for any other.
    static Agents::IProjectileSpawner* GetStandaloneProjectileSpawner(Agents::Faction* faction);

    // The services in tick order; entries whose component is gone are left out.
    static std::vector<INetworkGlobalService*> Services();

    // Scene set-up (the editor's references).
    void SetProjectileSpawners(Agents::IProjectileSpawner* enemy, Agents::IProjectileSpawner* player,
                               Agents::IProjectileSpawner* friendlyGhost);
    void SetCharacterSpawner(Agents::CharacterSpawner* spawner);
    void SetBehaviorManager(loom::bt::BehaviorManager* manager);
    bool HasStateAuthorityNoted() const { return _hasStateAuthority; }

protected:
    void Awake() override;
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    // A service with the component it sits on, so a service of a scene that
    // is gone is never called.
    struct ServiceEntry {
        loom::Handle<loom::Component> owner;
        INetworkGlobalService* service = nullptr;
        INetworkGlobalService* Get() const { return owner ? service : nullptr; }
    };
    struct SpawnerEntry {
        loom::Handle<loom::Component> owner;
        Agents::IProjectileSpawner* spawner = nullptr;
        Agents::IProjectileSpawner* Get() const { return owner ? spawner : nullptr; }
    };
    static SpawnerEntry Publish(Agents::IProjectileSpawner* spawner);
    static void Append(INetworkGlobalService* service);

    SpawnerEntry _enemyFactionProjectileSpawnerReference;
    SpawnerEntry _playerFactionProjectileSpawnerReference;
    SpawnerEntry _friendlyGhostFactionProjectileSpawnerReference;
    loom::Handle<Agents::CharacterSpawner> _characterSpawnerReference;
    loom::Handle<loom::bt::BehaviorManager> _behaviorManager;
    bool _hasStateAuthority = false;

    static inline loom::DeviceLocal<loom::Signal<>> _onFixedUpdate;
    static inline loom::DeviceLocal<loom::Signal<>> _onRender;
    static inline loom::DeviceValue<loom::Handle<Agents::CharacterSpawner>> _characterSpawner;
    static inline loom::DeviceValue<std::vector<ServiceEntry>> _globalServices;
    static inline loom::DeviceValue<SpawnerEntry> _enemyProjectileSpawnerInstance;
    static inline loom::DeviceValue<SpawnerEntry> _playerProjectileSpawnerInstance;
    static inline loom::DeviceValue<SpawnerEntry> _friendlyGhostProjectileSpawnerInstance;
    static inline loom::DeviceValue<loom::Handle<NetworkGlobal>> _instance;
};

}  // namespace Quillmoor::Networking
