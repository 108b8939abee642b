/*
 * Ties a companion to a player: on spawning it chooses whom to follow and which look to wear by
 * the game state. In the social hub, whatever is not there yet is awaited through hub events
 * matched by input authority. The peer with state authority alone runs the behaviour tree, whose
 * task turns the target variable into path destinations, and that peer also steps path-finding
 * where needed. The builder at the end joins the path agent, tree, model and companion that the
 * rest relies on.
 */
#include "home/companion/SableBean.h"

#include <vector>

#include "agents/Agent.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerManager.h"
#include "agents/records/PlayerUtilities.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/services/Logger.h"
#include "home/appearance/CatModels.h"
#include "home/companion/SableBeanDisplay.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/bt/TaskRegistry.h"
#include "platform/bt/TreeAsset.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/PathAgent.h"
#include "platform/pathfinding/PathfindingSystem.h"

namespace Quillmoor::Home {

using Attribute::EGameState;
using Maps::Models::GameContext;

namespace {

// The task name must be the one RegisterSableBeanTasks registers, and the property names those
// FollowTarget_PathAgent declares. No repathDistance is given, so the task keeps its own default.
constexpr const char* kFollowTree = R"({
  "name": "SableBeanFollow",
  "variables": [{"name": "TargetGameObject", "type": "GameObject"}, {"name": "target", "type": "Transform"}],
  "root": {"task": "FollowTarget_PathAgent",
           "properties": {"target": {"variable": "target"}, "speed": 3.5, "stopDistance": 1.0}}
})";

loom::GameObject* AgentObject(loom::net::NetworkObject* object) {
    return object ? object->gameObject() : nullptr;
}

// The last tick a companion drove its scene's path-finding, kept on the
// system's object so that several companions step it once.
class SableBeanPathTick final : public loom::Component {
public:
    LOOM_COMPONENT(SableBeanPathTick)
    int32_t lastTick = -1;
};

}  // namespace

// ---------------------------------------------------------------------------
// SableBean

void SableBean::SetBehaviorTreeTarget(loom::GameObject* target) {
    if (!_behaviorTree) return;
    _behaviorTree->SetVariableValue(kTargetGameObject, target);
    // A null target clears both variables, and the follow task then idles until a new one is set.
    _behaviorTree->SetVariableValue(kTarget, target ? target->transform() : nullptr);
}

void SableBean::RemoveBehaviorTreeTarget() {
    if (!_behaviorTree) return;
    // The casts give each null the pointer type of its variable, which a bare nullptr would not
    // carry.
    _behaviorTree->SetVariableValue(kTargetGameObject, static_cast<loom::GameObject*>(nullptr));
    _behaviorTree->SetVariableValue(kTarget, static_cast<loom::Transform*>(nullptr));
}

// Peers without state authority switch the tree off, so the follow task does not run there. The
// authority has to start it explicitly, because the builder turns automatic starting off.
void SableBean::InitBehaviorTree() {
    if (!_behaviorTree) return;
    if (HasStateAuthority()) {
        _behaviorTree->SetEnabled(true);
        _behaviorTree->EnableBehavior();
    } else {
        _behaviorTree->SetEnabled(false);
    }
}

// Tree and display hold separate targets and must change together: the tree's matters only where
// it runs, while the display gets its target on every peer.
void SableBean::Follow(loom::GameObject* agentObject) {
    SetBehaviorTreeTarget(agentObject);
    if (_SableBeanDisplay)
        _SableBeanDisplay->SetupFollowingTarget(agentObject ? agentObject->transform() : nullptr);
}

void SableBean::ShowHubPlayerLook(const SocialHubPlayerLook& look) {
    if (_SableBeanDisplay) _SableBeanDisplay->SetupSableBeanDisplay(look.SableBeanLevel);
    // A player without a companion record gets a default one, so the display data is replaced in
    // either case.
    if (_SableBeanData)
        _SableBeanData->SetSableBeanDisplay(
            look.PlayerSableBeanDisplayData.value_or(Quillmoor::PlayerSableBeanDisplayData{}));
}

void SableBean::Spawned() {
    _pathAgent = gameObject()->GetComponent<loom::pathfinding::PathAgent>();
    // Stored before the clean-up and the look-ups below, which all compare against it, as do the
    // event handlers later.
    _inputAuthority = inputAuthority();
    if (HasStateAuthority()) DespawnOlderCompanions();

    MessageHubSingleton* hub = MessageHubSingleton::Instance();
    Agents::PlayerManager* players =
        Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance() : nullptr;
    switch (GameContext::CurrentGameState()) {
        // The home space goes by the local player and the user's own data, not by input authority.
        // Without an equipped companion the level and look stay as they are.
        case EGameState::HomeSpace: {
            Agents::Agent* local = players ? players->LocalPlayer.Get() : nullptr;
            loom::GameObject* localObject = local ? local->gameObject() : nullptr;
            SetBehaviorTreeTarget(localObject);
            UserRuntimeData* data = UserRuntimeData::Instance.get();
            const APINFT* equipped =
                data && data->playerProfile.HasBeanNFT() ? data->EquippedSableBeanNFT() : nullptr;
            if (equipped && _SableBeanDisplay) {
                // Missing details or missing experience count as 0, so the level is then the one
                // SableBeanLevelFor gives for 0.
                const int32_t exp = equipped->details ? equipped->details->exp.value_or(0) : 0;
                _SableBeanDisplay->SetupSableBeanDisplay(Networking::SableBeanLevelFor(exp));
            }
            if (_SableBeanDisplay)
                _SableBeanDisplay->SetupFollowingTarget(localObject ? localObject->transform() : nullptr);
            if (equipped && _SableBeanData)
                _SableBeanData->SetSableBeanDisplay(PlayerUtilities::AttributesToPlayerSableBeanDisplayData(
                    equipped->details.value_or(APINFT::Details{})));
            break;
        }
        // The agent and the hub player's look may turn up at different times, so each has its own
        // look-up and, if that fails, its own subscription. One can be in place while the other is
        // still awaited.
        case EGameState::SocialHub: {
            Agents::Agent* agent = nullptr;
            if (players && players->TryGetPlayer(_inputAuthority, agent)) {
                Follow(agent->gameObject());
            } else if (hub) {
                _tokenList.push_back(hub->Subscribe<MessageHubEvents::PlayerAgentSpawnedEvent>(
                    [this](const MessageHubEvents::PlayerAgentSpawnedEvent& e) {
                        OnPlayerAgentSpawnedEvent(e);
                    }));
            }
            // The look-up function may be unset, which is treated like a player who has no look
            // yet.
            std::optional<SocialHubPlayerLook> look =
                socialHubPlayer ? socialHubPlayer(_inputAuthority) : std::nullopt;
            if (look) {
                ShowHubPlayerLook(*look);
            } else if (hub) {
                _tokenList.push_back(hub->Subscribe<SocialHubPlayerSpawnedEvent>(
                    [this](const SocialHubPlayerSpawnedEvent& e) { OnSocialHubPlayerSpawnedEvent(e); }));
            }
            break;
        }
        case EGameState::MainGame: {
            Agents::Agent* agent = nullptr;
            // The break leaves only the switch: the tree is still set up below, but its task idles
            // for want of a target. A missing room player is milder, as the companion still
            // follows the agent and just gets no level or look.
            if (!players || !players->TryGetPlayer(_inputAuthority, agent)) {
                Logger::LogError(
                    loom::Format("SableBean.Spawned: Cannot find {0}!", _inputAuthority.ToString()));
                break;
            }
            SetBehaviorTreeTarget(agent->gameObject());
            Networking::RoomPlayer* roomPlayer =
                Networking::Session::HasInstance()
                    ? Networking::Session::Instance()->GetRoomPlayer(_inputAuthority)
                    : nullptr;
            if (roomPlayer && _SableBeanDisplay)
                _SableBeanDisplay->SetupSableBeanDisplay(roomPlayer->SableBeanLevel());
            if (_SableBeanDisplay) _SableBeanDisplay->SetupFollowingTarget(agent->transform());
            if (roomPlayer && _SableBeanData)
                _SableBeanData->SetSableBeanDisplay(
                    roomPlayer->GetPlayerSableBeanDisplayData().value_or(PlayerSableBeanDisplayData{}));
            break;
        }
        case EGameState::HomeSpaceInRoom:
        case EGameState::SocialHubInRoom:
            break;
    }
    // Comes after the switch so that a target already found is in the tree's variables before the
    // tree starts.
    if (_behaviorTree) InitBehaviorTree();
}

// Subscribed only if the agent was missing at spawn, and kept until release. A later agent with
// the same input authority therefore becomes the new target, while those of other players are
// ignored.
void SableBean::OnPlayerAgentSpawnedEvent(const MessageHubEvents::PlayerAgentSpawnedEvent& e) {
    if (!e.Player || e.Player->inputAuthority() != _inputAuthority) return;
    Follow(AgentObject(e.Player));
}

void SableBean::OnSocialHubPlayerSpawnedEvent(const SocialHubPlayerSpawnedEvent& e) {
    // Matched by input authority only.
    if (!e.SocialHubPlayer || e.SocialHubPlayer->inputAuthority() != _inputAuthority) return;
    // The event only says that the player has come; the look itself is fetched again, and nothing
    // changes if there is still none.
    std::optional<SocialHubPlayerLook> look =
        socialHubPlayer ? socialHubPlayer(_inputAuthority) : std::nullopt;
    if (look) ShowHubPlayerLook(*look);
}

// Leaves one companion per input authority. Whatever else the runner holds for that authority
// counts as older, since this runs while the new one spawns. An authority of none is refused,
// because unrelated companions without an owner would otherwise match each other.
void SableBean::DespawnOlderCompanions() {
    loom::net::NetworkRunner* owner = object() ? object()->runner() : nullptr;
    if (!owner || _inputAuthority.IsNone()) return;
    std::vector<loom::net::NetworkObject*> older;
    for (loom::net::NetworkObject* other : owner->objects()) {
        if (!other || other == object() || other->inputAuthority() != _inputAuthority) continue;
        if (other->gameObject() && other->gameObject()->GetComponent<SableBean>()) older.push_back(other);
    }
    // Despawning waits until the scan is over, so the runner's object list is not changed while it
    // is being walked.
    for (loom::net::NetworkObject* other : older) owner->Despawn(other);
}

// Runs on despawning and again on destruction; the cleared list leaves the second call nothing to
// unsubscribe.
void SableBean::ReleaseSubscriptions() {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

void SableBean::Despawned(loom::net::NetworkRunner&, bool) {
    ReleaseSubscriptions();
}

void SableBean::OnDestroy() {
    ReleaseSubscriptions();
}

void SableBean::FixedUpdateNetwork() {
    loom::net::NetworkRunner* owner = runner();
    if (!owner || !HasStateAuthority() || !owner->isForward()) return;
    Networking::NetworkGlobal* global = Networking::NetworkGlobal::Instance();
    // A scene that holds the NetworkGlobal object is left alone; the companion steps path-finding
    // only in other scenes.
    if (global && global->gameObject() && global->gameObject()->scene() == gameObject()->scene()) return;
    auto* system = loom::pathfinding::PathfindingSystem::For(gameObject()->scene());
    if (!system) return;
    auto* mark = system->gameObject()->GetComponent<SableBeanPathTick>();
    if (!mark) mark = system->gameObject()->AddComponent<SableBeanPathTick>();
    // With two companions in a scene at tick 120, the first stores 120 and steps the system, and
    // the second finds 120 and returns. The mark starts at -1, so tick 0 counts as new.
    if (mark->lastTick == owner->tick()) return;
    mark->lastTick = owner->tick();
    // The step length is set before the tick, so that path-finding advances by one network tick
    // and not by frame time.
    system->SetTimeStep(owner->deltaTime());
    system->Tick();
}

// ---------------------------------------------------------------------------
// FollowTarget_PathAgent

void FollowTarget_PathAgent::DeclareFields(loom::bt::TaskFields& f) {
    PathMovementTask::DeclareFields(f);
    f.Add("target", target);
    f.Add("stopDistance", stopDistance);
    f.Add("repathDistance", repathDistance);
}

void FollowTarget_PathAgent::OnStart() {
    PathMovementTask::OnStart();
    // The path agent gets the same stopping distance that OnUpdate tests, so both agree on when
    // the target is reached.
    if (agent()) agent()->SetEndReachedDistance(stopDistance.value());
    // Forgetting the old destination makes the first update outside the stopping distance ask for
    // a path, even if the target has not moved since the last run.
    _leadsTo.reset();
}

// Returns Running on every branch, so the task never ends by itself and goes on following after it
// has caught up.
loom::bt::TaskStatus FollowTarget_PathAgent::OnUpdate() {
    loom::Transform* followed = target.value().Get();
    loom::Transform* self = transform();
    if (!followed || !self || !agent()) return loom::bt::TaskStatus::Running;
    const loom::Vector3 to = followed->position();
    const loom::Vector3 here = self->position();
    const float dx = to.x - here.x, dy = to.y - here.y;
    const float stop = stopDistance.value();
    // Squared lengths avoid a square root, and height in z is ignored. With a stopping distance of
    // 1, offsets of 0.5 and 0.5 give 0.5 and the companion stays; offsets of 2 and 0 give 4 and it
    // goes on.
    if (dx * dx + dy * dy <= stop * stop) return loom::bt::TaskStatus::Running;
    const float repath = repathDistance.value();
    if (_leadsTo) {
        const float mx = to.x - _leadsTo->x, my = to.y - _leadsTo->y;
        // The shift is measured from the point the present path leads to, not from the last
        // update, so slow drift adds up. With a repath distance of 0.5, a shift of 0.3 keeps the
        // path (0.09 against 0.25) and one of 0.5 asks for a new one. A lost path is renewed at
        // once, however small the shift.
        if (mx * mx + my * my < repath * repath && HasPath()) return loom::bt::TaskStatus::Running;
    }
    SetDestination(to);
    _leadsTo = to;
    return loom::bt::TaskStatus::Running;
}

// ---------------------------------------------------------------------------
// Wiring

void RegisterSableBeanTasks() {
    auto& tasks = loom::bt::TaskRegistry::Instance();
    // The check lets this be called any number of times without registering the task twice.
    if (!tasks.Has("FollowTarget_PathAgent"))
        tasks.Register<FollowTarget_PathAgent>("FollowTarget_PathAgent");
}

std::shared_ptr<const loom::bt::TreeAsset> SableBeanFollowTree() {
    // Must come before the text is loaded, since the tree refers to the task by name.
    RegisterSableBeanTasks();
    // Loaded on the first call and shared by all companions afterwards. A failed load is logged
    // that once and not tried again.
    static const std::shared_ptr<const loom::bt::TreeAsset> tree = [] {
        loom::bt::TreeAssetLoad load = loom::bt::TreeAsset::FromString(kFollowTree);
        if (!load) Logger::LogError("SableBeanFollowTree: " + load.error);
        return load.asset;
    }();
    return tree;
}

SableBean* BuildSableBeanFollower(loom::GameObject& root) {
    auto* agent = root.AddComponent<loom::pathfinding::PathAgent>();
    // The same value as the speed in the follow tree's text; change the two together.
    agent->SetMaxSpeed(3.5f);
    agent->SetCanMove(false);
    auto* tree = root.AddComponent<loom::bt::BehaviorTree>();
    // Started by the companion on the state authority only.
    tree->SetStartWhenEnabled(false);
    tree->SetBehavior(SableBeanFollowTree());
    SableBeanDisplay* display = BuildSableBeanModel(*loom::GameObject::Create("Model", &root));
    // Added after the path agent and the tree, so that Spawned finds the path agent on the object.
    // The pointers set next must be in place before Spawned runs, which skips any that are null.
    auto* bean = root.AddComponent<SableBean>();
    bean->_behaviorTree = tree;
    bean->_SableBeanDisplay = display;
    bean->_SableBeanData = display ? display->beanData.Get() : nullptr;
    return bean;
}

}  // namespace Quillmoor::Home
