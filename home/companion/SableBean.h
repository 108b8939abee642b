#pragma once
// The companion creature that follows its owner around the home space, the
// social hub and mission maps. The state authority spawns one per owner (the
// owner as input authority); when it spawns, every peer finds the owner's
// agent, hands it to the follow tree as the target, points the display at it
// for the facing, and takes the level and the look from the source of the
// current game state, so every peer draws the same companion. The tree runs
// only on the state authority; the networked transform carries the moves.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "agents/records/PlayerSableBeanDisplayData.h"
#include "core/hub/SubscriptionToken.h"
#include "core/wiring/RequiredLink.h"
#include "platform/bt/SharedVariable.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/PlayerRef.h"
#include "platform/pathfinding/PathMovementTask.h"

namespace loom::bt {
class BehaviorTree;
class TreeAsset;
}  // namespace loom::bt
namespace loom::pathfinding {
class PathAgent;
}

namespace Quillmoor {
struct SocialHubPlayerSpawnedEvent;
namespace MessageHubEvents {
struct PlayerAgentSpawnedEvent;
}
}  // namespace Quillmoor

namespace Quillmoor::Home {

class PlayerSableBeanData;
class SableBeanDisplay;

// What the companion reads of a social-hub player: its companion's level and
// look (none when the player has no companion).
struct SocialHubPlayerLook {
    int32_t SableBeanLevel = 0;
    std::optional<Quillmoor::PlayerSableBeanDisplayData> PlayerSableBeanDisplayData;
};

class SableBean final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(SableBean)

    // The hub's spawned players by player reference; the social hub's layer
    // installs it. Unset, no hub player is ever found and the companion
    // waits for the spawn events.
    static inline Wiring::RequiredLink<std::optional<SocialHubPlayerLook>(loom::net::PlayerRef)>
        socialHubPlayer{"SableBean::socialHubPlayer", Wiring::Road::Device | Wiring::Road::Hub};

    // The tree variables the follow tree reads.
    static constexpr const char* kTargetGameObject = "TargetGameObject";
    static constexpr const char* kTarget = "target";

    // Scene values; the tree may be missing.
    loom::Handle<loom::bt::BehaviorTree> _behaviorTree;
    loom::Handle<SableBeanDisplay> _SableBeanDisplay;
    loom::Handle<PlayerSableBeanData> _SableBeanData;

    void SetBehaviorTreeTarget(loom::GameObject* target);
    void RemoveBehaviorTreeTarget();
    // Enabled and started on the state authority, disabled elsewhere.
    void InitBehaviorTree();

    loom::net::PlayerRef InputAuthority() const { return _inputAuthority; }
    loom::pathfinding::PathAgent* PathAgent() const { return _pathAgent.Get(); }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void OnDestroy() override;
    // Where no networked global drives the scene's path-finding (the home
    // space), the state authority's companions drive it, once a tick.
    void FixedUpdateNetwork() override;

private:
    void OnPlayerAgentSpawnedEvent(const MessageHubEvents::PlayerAgentSpawnedEvent& e);
    void OnSocialHubPlayerSpawnedEvent(const SocialHubPlayerSpawnedEvent& e);
    void ShowHubPlayerLook(const SocialHubPlayerLook& look);
    void Follow(loom::GameObject* agentObject);
    // State authority: an owner keeps one companion, the newest.
    void DespawnOlderCompanions();
    void ReleaseSubscriptions();

    TokenList _tokenList;
    loom::net::PlayerRef _inputAuthority = loom::net::PlayerRef::None();
    loom::Handle<loom::pathfinding::PathAgent> _pathAgent;
};

// Walks the owner's path agent after a target: a new path whenever the
// target has moved on from where the last one led, none while it stands
// within `stopDistance`. Runs until the tree stops it.
class FollowTarget_PathAgent final : public loom::pathfinding::PathMovementTask {
public:
    loom::bt::SharedTransform target;
    loom::bt::SharedFloat stopDistance{1.0f};
    // How far the target may move before the path is asked for again.
    loom::bt::SharedFloat repathDistance{0.25f};

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override;
    loom::bt::TaskStatus OnUpdate() override;

private:
    std::optional<loom::Vector3> _leadsTo;
};

// The companion's follow tree ("SableBeanFollow"): follows "target".
std::shared_ptr<const loom::bt::TreeAsset> SableBeanFollowTree();
// The networked companion under `root` (which carries its network object
// and transform): the path agent, the follow tree, the model and this
// component wired to them.
SableBean* BuildSableBeanFollower(loom::GameObject& root);
// The follow task by name; safe to call more than once.
void RegisterSableBeanTasks();

}  // namespace Quillmoor::Home
