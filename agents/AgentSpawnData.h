#pragma once
// The spawn request of every character spawn, and the six hooks every agent
// component offers, which its agent calls in a fixed order.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/PlayerRef.h"

namespace Quillmoor::Agents {

class Agent;

// Per-component spawn parameters.
class CharacterComponentSpawnParameters {
public:
    virtual ~CharacterComponentSpawnParameters() = default;
};

// What the behaviour-tree component does at spawn.
class CharacterBehaviorSpawnParameters : public CharacterComponentSpawnParameters {
public:
    bool RunSpawnAnimation = true;
    std::optional<bool> AutoStartBehaviorTree;
    std::string ExternalBehaviorTreeName;

    CharacterBehaviorSpawnParameters& WithRunSpawnAnimation(bool run) {
        RunSpawnAnimation = run;
        return *this;
    }
    CharacterBehaviorSpawnParameters& WithExternalBehaviorTree(std::string treeName) {
        ExternalBehaviorTreeName = std::move(treeName);
        return *this;
    }
    CharacterBehaviorSpawnParameters& WithAutoStartBehaviorTree(bool autoStart) {
        AutoStartBehaviorTree = autoStart;
        return *this;
    }
};

class AgentSpawnData {
public:
    using BeforeSpawned = loom::net::NetworkRunner::BeforeSpawned;
    using Callback = std::function<void()>;
    using AgentCallback = std::function<void(Agent*)>;

    AgentSpawnData();

    loom::Vector3 SpawnPosition{0.0f, 0.0f, 2.0f};
    loom::Quaternion SpawnRotation = loom::Quaternion::identity();
    loom::net::PlayerRef SpawnInputAuthority = loom::net::PlayerRef::None();
    BeforeSpawned OnBeforeSpawnedDelegate;
    Callback Server_OnDespawned;
    AgentCallback Server_OnAgentDeadCallback;
    std::shared_ptr<CharacterBehaviorSpawnParameters> BehaviorSpawnParameters;
    std::map<std::string, std::any, std::less<>> OtherParameters;

    AgentSpawnData& WithSpawnPosition(loom::Vector3 position);
    AgentSpawnData& WithSpawnRotation(loom::Quaternion rotation);
    AgentSpawnData& WithInputAuthority(loom::net::PlayerRef player);
    AgentSpawnData& WithOnBeforeSpawned(BeforeSpawned callback);
    AgentSpawnData& WithServerOnAgentDead(AgentCallback callback);
    AgentSpawnData& WithServerOnDespawned(Callback callback);
    AgentSpawnData& WithBehaviorTreeParameters(std::shared_ptr<CharacterBehaviorSpawnParameters> parameters);
    // Adds the pair unless the key is there; the first value stays.
    AgentSpawnData& WithOtherParameter(const std::string& key, std::any value);

    // Position, rotation and input authority; everything else fresh.
    std::shared_ptr<AgentSpawnData> Clone() const;

    // The extra parameter of that key when it holds a T.
    template <class T>
    bool TryGetOtherParameter(std::string_view key, T& out) const {
        auto it = OtherParameters.find(key);
        if (it == OtherParameters.end()) return false;
        const T* value = std::any_cast<T>(&it->second);
        if (!value) return false;
        out = *value;
        return true;
    }
};

// The hooks of an agent component, in the order the agent calls them.
class IAgentComponent {
public:
    virtual ~IAgentComponent() = default;
    // On the spawning peer (the state authority), before the object is live.
    virtual void OnBeforeSpawned(AgentSpawnData& spawnData) = 0;
    // Same peer and moment, after every component's OnBeforeSpawned.
    virtual void OnLateBeforeSpawned(AgentSpawnData& spawnData) = 0;
    // On every peer once the networked object has spawned.
    virtual void OnSpawned(bool hasStateAuthority) = 0;
    // Each simulation tick on the peers that simulate the agent.
    virtual void OnFixedUpdate() = 0;
    // Each rendered frame on every peer.
    virtual void OnRender() = 0;
    // On every peer when the networked object is despawned.
    virtual void OnDespawned() = 0;
};

}  // namespace Quillmoor::Agents
