#pragma once
// The networked identity of a scene object tree: its id, its authorities,
// and the block of 32-bit words holding the state of its behaviours. Put it
// on the root of a template; the runner spawns, replicates and despawns it.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/net/PlayerRef.h"
#include "platform/net/Types.h"

namespace loom::net {

class NetworkBehaviour;
class NetworkRunner;
class SimulationBehaviour;

class NetworkObject final : public Component {
public:
    LOOM_COMPONENT(NetworkObject)

    NetworkId id() const { return id_; }
    // Spawned on a runner that is still running.
    bool IsValid() const;
    bool IsSpawned() const { return spawned_; }
    NetworkRunner* runner() const { return runner_; }

    PlayerRef inputAuthority() const { return inputAuthority_; }
    // None means the server (or the single-player peer); in shared mode the
    // player that spawned the object.
    PlayerRef stateAuthority() const { return stateAuthority_; }
    bool HasStateAuthority() const;
    bool HasInputAuthority() const;
    bool IsProxy() const { return !HasStateAuthority() && !HasInputAuthority(); }

    bool isSceneObject() const { return sceneObject_; }
    const std::string& templateName() const { return templateName_; }
    // A stable hash of the template name, the same on every peer.
    uint32_t templateHash() const { return templateHash_; }
    NetworkTemplateId templateId() const { return NetworkTemplateId::FromName(templateName_); }

    // Predicted objects are ticked forward by clients too; set it on the
    // template, before the object spawns.
    bool predicted() const { return predicted_; }
    void SetPredicted(bool predicted) { predicted_ = predicted; }

    // Only a prediction on this peer so far: a client spawned it with a
    // prediction key and the state authority's spawn has not taken it over
    // yet. Its id until then is a local one (bit 31 set, below the scene
    // range) that no other peer knows; afterwards it is the authority's id.
    bool isPredictedSpawn() const { return predictedSpawn_; }
    std::optional<NetworkObjectPredictionKey> predictionKey() const { return predictionKey_; }

    const std::vector<NetworkBehaviour*>& behaviours() const { return behaviours_; }
    NetworkBehaviour* behaviour(int index) const;
    int wordCount() const { return static_cast<int>(state_.size()); }
    std::span<const uint32_t> stateWords() const { return state_; }

protected:
    void OnDestroy() override;

private:
    friend class NetworkRunner;
    friend class NetworkBehaviour;
    // Collects the behaviours of the tree and allocates the block with the
    // properties' starting values.
    void Layout();

    NetworkId id_ = 0;
    NetworkRunner* runner_ = nullptr;
    PlayerRef inputAuthority_;
    PlayerRef stateAuthority_;
    bool sceneObject_ = false;
    bool spawned_ = false;
    bool predicted_ = false;
    std::string templateName_;
    uint32_t templateHash_ = 0;
    std::vector<NetworkBehaviour*> behaviours_;
    // Every behaviour the runner ticks and renders for this object, networked
    // or not, in component order.
    std::vector<SimulationBehaviour*> ticked_;
    std::vector<uint32_t> state_;
    std::vector<uint32_t> presented_;  // what this peer last raised change callbacks against
    // The content stamp of the words as snapshots last found them (0: none
    // yet), and those words: a connection whose baseline carries the same
    // stamp holds the same words without comparing them.
    uint64_t contentStamp_ = 0;
    std::vector<uint32_t> stampedWords_;
    // Prediction: the state authority's latest words for the object, not yet
    // rolled back to.
    std::vector<uint32_t> confirmed_;
    bool hasConfirmed_ = false;
    bool predictedSpawn_ = false;
    bool physicsSync_ = false;  // spawned to be taken into the physics world at once
    std::optional<NetworkObjectPredictionKey> predictionKey_;
    int32_t spawnTick_ = 0;
    // A predicted spawn's words after each tick, for its own rollback.
    std::map<int32_t, std::vector<uint32_t>> tickStates_;
    // Interpolation: the words before the last forward tick, and received
    std::vector<uint32_t> previous_;
    // snapshots by tick (oldest first), sharing the words the runner received.
    std::deque<std::pair<int32_t, std::shared_ptr<const std::vector<uint32_t>>>> history_;
};

}  // namespace loom::net
