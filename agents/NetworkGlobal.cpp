/*
 * Drives the mission scene's services and, on the peer with state authority, the behaviour trees
 * and pathfinding. Awake gathers the services into one ordered list without duplicates, Spawned
 * starts them, and FixedUpdateNetwork and Render then walk that list and raise their events. The
 * referenced spawners have to be set before Awake, which publishes them for
 * GetStandaloneProjectileSpawner.
 */
#include "agents/NetworkGlobal.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "agents/AgentServices.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "core/services/Logger.h"
#include "platform/bt/BehaviorManager.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace Quillmoor::Networking {

namespace {
template <class T>
loom::Component* ComponentOf(T* service) {
    // A cross-cast from the interface to the component side of the same object; null for a null
    // service or one that is no component.
    return dynamic_cast<loom::Component*>(service);
}

// Each pass walks a copy of the services, since a service may add others;
// the copies keep their room, as a pass runs every tick and frame (one copy
// per depth: a pass may run inside another).
template <class Entry, class Call>
void EachService(const std::vector<Entry>& live, Call call) {
    // The pointers matter: when a nested pass grows the outer vector, the copy that the outer pass
    // is walking stays where it is. A service appended during a pass first runs in the next one.
    thread_local std::vector<std::unique_ptr<std::vector<Entry>>> copies;
    thread_local size_t depth = 0;
    if (copies.size() <= depth) copies.push_back(std::make_unique<std::vector<Entry>>());
    std::vector<Entry>& copy = *copies[depth];
    copy.assign(live.begin(), live.end());
    // Releases the level even if a service throws. The outer pass takes copies[0] and raises depth
    // to 1, so a pass nested in it takes copies[1]; clearing keeps the capacity for the next tick.
    struct Depth {
        size_t& depth;
        std::vector<Entry>& copy;
        ~Depth() {
            copy.clear();
            --depth;
        }
    } inside{++depth, copy};
    for (const Entry& entry : copy) {
        if (auto* service = entry.Get()) call(*service);
    }
}
}  // namespace

loom::net::NetworkRunner* NetworkGlobal::GlobalRunner() {
    NetworkGlobal* instance = Instance();
    return instance ? instance->runner() : nullptr;
}

loom::net::NetworkObject* NetworkGlobal::NetworkObject() {
    NetworkGlobal* instance = Instance();
    return instance ? instance->object() : nullptr;
}

void NetworkGlobal::SetProjectileSpawners(Agents::IProjectileSpawner* enemy,
                                          Agents::IProjectileSpawner* player,
                                          Agents::IProjectileSpawner* friendlyGhost) {
    _enemyFactionProjectileSpawnerReference = {ComponentOf(enemy), enemy};
    _playerFactionProjectileSpawnerReference = {ComponentOf(player), player};
    _friendlyGhostFactionProjectileSpawnerReference = {ComponentOf(friendlyGhost), friendlyGhost};
}

void NetworkGlobal::SetCharacterSpawner(Agents::CharacterSpawner* spawner) {
    _characterSpawnerReference = spawner;
}
void NetworkGlobal::SetBehaviorManager(loom::bt::BehaviorManager* manager) {
    _behaviorManager = manager;
}

// A null spawner gives an empty entry and adds nothing. Proxy prediction is allowed before the
// spawner joins the list.
NetworkGlobal::SpawnerEntry NetworkGlobal::Publish(Agents::IProjectileSpawner* spawner) {
    if (!spawner) return {};
    spawner->Local_AllowProxyPrediction();
    Append(spawner);
    return {ComponentOf(spawner), spawner};
}

void NetworkGlobal::Append(INetworkGlobalService* service) {
    if (!service) return;
    auto& services = _globalServices.Get();
    // A service both referenced and found on the object is ticked once.
    if (std::any_of(services.begin(), services.end(),
                    [service](const ServiceEntry& e) { return e.service == service; })) {
        return;
    }
    services.push_back({ComponentOf(service), service});
}

// Returns a separate vector, so a service that appends another during OnSpawned does not disturb
// the loop in Spawned.
std::vector<INetworkGlobalService*> NetworkGlobal::Services() {
    std::vector<INetworkGlobalService*> out;
    for (const auto& entry : _globalServices.Get()) {
        if (auto* service = entry.Get()) out.push_back(service);
    }
    return out;
}

void NetworkGlobal::Awake() {
    Logger::Log("NetworkGlobal.Awake: Local initialization starting...");
    _instance = loom::Handle<NetworkGlobal>(this);
    // Drops listeners connected earlier, so subscribers must connect after Awake.
    _onFixedUpdate->DisconnectAll();
    _onRender->DisconnectAll();

    _globalServices->clear();
    std::vector<INetworkGlobalService*> found;
    for (auto* service : gameObject()->GetComponentsInChildren<INetworkGlobalService>()) {
        auto* component = ComponentOf(service);
        // Disabled components are left out here, but a spawner set by reference is appended
        // without this test.
        if (component && component->enabled()) found.push_back(service);
    }
    // The order of appending is the order of running: enemy, player and ghost spawners, the
    // character spawner, then the services found on the object. One that is both referenced and
    // found keeps its earlier place.
    _enemyProjectileSpawnerInstance = Publish(_enemyFactionProjectileSpawnerReference.Get());
    _playerProjectileSpawnerInstance = Publish(_playerFactionProjectileSpawnerReference.Get());
    _friendlyGhostProjectileSpawnerInstance = Publish(_friendlyGhostFactionProjectileSpawnerReference.Get());
    _characterSpawner = _characterSpawnerReference;
    Append(_characterSpawnerReference.Get());
    for (auto* service : found) Append(service);
    // A manager set beforehand wins; the scene's own is only the fallback.
    if (!_behaviorManager) _behaviorManager = loom::bt::BehaviorManager::ForScene(gameObject()->scene());
    Logger::Log("NetworkGlobal.Awake: Local initialization finished!");
}

void NetworkGlobal::Spawned() {
    Logger::Log("NetworkGlobal.Spawned: Initializing services...");
    // FixedUpdateNetwork goes by this stored value instead of asking again every tick.
    _hasStateAuthority = HasStateAuthority();
    for (auto* service : Services()) service->OnSpawned();
    if (auto* system = loom::pathfinding::PathfindingSystem::For(gameObject()->scene())) {
        // Makes a pathfinding step as long as a simulation tick, since FixedUpdateNetwork ticks it
        // once per tick.
        system->SetTimeStep(runner()->deltaTime());
    }
    // Manual mode leaves the ticking to FixedUpdateNetwork. It is set on every peer, so without
    // state authority the trees are not ticked from here.
    if (_behaviorManager) _behaviorManager->SetUpdateMode(loom::bt::UpdateMode::Manual);
    Logger::Log("NetworkGlobal.Spawned: Finished initializing services!");
}

void NetworkGlobal::FixedUpdateNetwork() {
    // Services run first, then the behaviour trees, then pathfinding, and listeners last, so
    // listeners see the finished tick. The event is raised with or without state authority.
    EachService(_globalServices.Get(), [](INetworkGlobalService& service) { service.OnFixedUpdate(); });
    if (_hasStateAuthority) {
        if (_behaviorManager) _behaviorManager->Tick();
        if (auto* system = loom::pathfinding::PathfindingSystem::For(gameObject()->scene())) system->Tick();
    }
    if (!_onFixedUpdate->Empty()) _onFixedUpdate->Raise();
}

void NetworkGlobal::Render() {
    EachService(_globalServices.Get(), [](INetworkGlobalService& service) { service.OnRender(); });
    if (!_onRender->Empty()) _onRender->Raise();
}

Agents::IProjectileSpawner* NetworkGlobal::GetStandaloneProjectileSpawner(Agents::Faction* faction) {
    Agents::IProjectileSpawner* enemy = _enemyProjectileSpawnerInstance->Get();
    for (Agents::IProjectileSpawner* spawner :
         {enemy, _playerProjectileSpawnerInstance->Get(), _friendlyGhostProjectileSpawnerInstance->Get()}) {
        // Factions are compared by pointer, so the argument must be the registered runtime
        // faction. A null faction matches nothing and ends in the fallback, which is itself null
        // if no enemy spawner was published.
        if (spawner && faction && spawner->GetFaction() == faction) return spawner;
    }
    Logger::LogError("NetworkGlobal.GetStandaloneProjectileSpawner: Did not handle faction " +
                     (faction ? faction->FactionName() : std::string("null")) +
                     "! Returning enemy spawner as fallback...");
    return enemy;
}

}  // namespace Quillmoor::Networking
