/*
 * Answers a behavior tree's questions about agents, positions and map resources, and hands results
 * on through shared variables that later tasks can read. A task binds its fields by name in
 * DeclareFields, prepares in OnAwake or OnStart where it needs to, and settles its answer within
 * one OnUpdate call. Searches for the nearest agent measure from the owner, so the stored
 * conditions get its current position before each search. Some finders report an empty search as
 * Failure, while the two GetNearest tasks succeed regardless, so check which kind a tree relies
 * on.
 */
#include "enemies/tasks/QueryTasks.h"

#include <cmath>

#include <algorithm>

#include "agents/AgentFSM.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/Collection.h"
#include "agents/records/CharacterData.h"
#include "core/services/Logger.h"
#include "maps/resources/MapResource.h"
#include "maps/resources/MapResourceManager.h"
#include "maps/tiles/ResourceDataSO.h"
#include "platform/bt/TaskRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"

namespace loom::bt {

// Accepts a state as its number or as the exact text ToString gives for it; out stays untouched on
// failure. The upper bound 16 stands in the check, the loop and the error text, so a new state has
// to change all three.
bool VariableTraits<Quillmoor::Agents::EAgentState>::FromJson(const Json& j,
                                                              Quillmoor::Agents::EAgentState& out,
                                                              std::string& error) {
    using Quillmoor::Agents::EAgentState;
    // The range is tested in 64 bits before the value is narrowed to int; otherwise 4294967299
    // could wrap to 3 and pass as a state.
    if (j.is_number_integer() && j.get<int64_t>() >= 0 && j.get<int64_t>() <= 16) {
        out = static_cast<EAgentState>(j.get<int>());
        return true;
    }
    if (j.is_string()) {
        for (int i = 0; i <= 16; ++i) {
            if (j.get<std::string>() == Quillmoor::Agents::ToString(static_cast<EAgentState>(i))) {
                out = static_cast<EAgentState>(i);
                return true;
            }
        }
    }
    error = "expected an agent state (0 to 16 or its name)";
    return false;
}

}  // namespace loom::bt

namespace Quillmoor::BehaviorTree {

void IsPlayerWithinDistance::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Distance", Distance);
    f.Add("TargetAgents", TargetAgents);
    f.Add("TargetAgent", TargetAgent);
    f.Add("FindAgentCondition", FindAgentCondition);
    f.Add("ShowGizmos", ShowGizmos);
}

void IsPlayerWithinDistance::OnAwake() {
    CharacterConditional::OnAwake();
    FindAgentCondition.WithRadius(Distance.value());
}

// Success means TargetAgent was just written. On Failure it keeps the agent of an earlier success,
// so a tree should go by the status and not by whether the variable is filled.
TaskStatus IsPlayerWithinDistance::OnUpdate() {
    const Agents::AgentList& list = NearestPlayerSearchList(CharacterAgent(), TargetAgents);
    FindAgentCondition.UpdateReferencePosition(PositionOf(CharacterAgent()));
    Agents::Agent* nearest = nullptr;
    if (!Agents::CharacterBehaviorUtilities::HaveAgentWithinRadius(list, FindAgentCondition, nearest) ||
        !nearest)
        return TaskStatus::Failure;
    TargetAgent.SetValue(loom::Handle<Agents::Agent>(nearest));
    return TaskStatus::Success;
}

void IsTargetWithinDistance::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Distance", Distance);
    f.Add("Target", Target);
    f.Add("TargetGameObject", TargetGameObject);
    f.Add("Agent", Agent);
    f.Add("ShowGizmos", ShowGizmos);
}

// Takes the first usable target in the order Target, TargetGameObject, Agent; a variable that is
// none or holds nothing falls through to the next. Squares are compared to avoid a root, and the
// limit itself counts as within: with Distance 5 and an offset of (3, 4, 0), 25 <= 25 succeeds.
// The z difference counts too.
TaskStatus IsTargetWithinDistance::OnUpdate() {
    const loom::Transform* target = nullptr;
    if (!Target.isNone() && Target.value()) {
        target = Target.value().Get();
    } else if (!TargetGameObject.isNone() && TargetGameObject.value()) {
        target = TargetGameObject.value()->transform();
    } else if (!Agent.isNone() && Agent.value()) {
        target = Agent.value()->transform();
    }
    if (!target) return TaskStatus::Failure;
    const float d = Distance.value();
    return Result((target->position() - PositionOf(CharacterAgent())).sqrMagnitude() <= d * d);
}

void GetNearestAgentPosition::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Position", Position);
    f.Add("TargetAgents", TargetAgents);
}

void GetNearestAgentPosition::OnAwake() {
    CharacterAction::OnAwake();
    // The base call above has already looked up the owner; before it CharacterAgent() would still
    // be null.
    _condition = Agents::FindAgentCondition(PositionOf(CharacterAgent()));
}

// Succeeds whether or not an agent was found, so the status says nothing about the search. With no
// variable bound to Position there is nowhere to store a result, and the search is skipped.
TaskStatus GetNearestAgentPosition::OnUpdate() {
    if (Position.isNone()) return TaskStatus::Success;
    const Agents::AgentList& list = NearestPlayerSearchList(CharacterAgent(), TargetAgents);
    _condition.UpdateReferencePosition(PositionOf(CharacterAgent()));
    Position.SetValue(Agents::CharacterBehaviorUtilities::FindNearestAgentPosition(list, _condition));
    return TaskStatus::Success;
}

void GetNearestAgentTransform::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("NearestAgentTransform", NearestAgentTransform);
    f.Add("TargetAgents", TargetAgents);
    f.Add("FindAgentCondition", FindAgentCondition);
}

// The list from BossRoomPlayersAround wins whenever there is one, even over TargetAgents.
// Otherwise a non-empty TargetAgents is used, and an empty one counts as unset and gives way to
// the player side's list. As the status is always Success, readers have to test the stored
// transform itself.
TaskStatus GetNearestAgentTransform::OnUpdate() {
    if (NearestAgentTransform.isNone()) return TaskStatus::Success;
    const Agents::AgentList* list = BossRoomPlayersAround(CharacterAgent());
    if (!list) {
        const bool own = !TargetAgents.isNone() && !TargetAgents.value().empty();
        list = own ? &TargetAgents.value() : &Agents::AgentManager::PlayerSideAgentList();
    }
    FindAgentCondition.UpdateReferencePosition(PositionOf(CharacterAgent()));
    NearestAgentTransform.SetValue(loom::Handle<loom::Transform>(
        Agents::CharacterBehaviorUtilities::FindNearestAgentTransform(*list, FindAgentCondition)));
    return TaskStatus::Success;
}

void IsAgentInState::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Target", Target);
    f.Add("PlayerState", PlayerState);
}

TaskStatus IsAgentInState::OnUpdate() {
    // Only an unbound Target means the owner. A bound variable that holds no agent does not fall
    // back to it and ends in Failure below.
    Agents::Agent* agent = Target.isNone() ? Agent() : Target.value().Get();
    Agents::AgentFSM* fsm = agent ? agent->GetAgentFSM() : nullptr;
    if (!fsm) return TaskStatus::Failure;
    return Result(fsm->Network_IsInState(PlayerState));
}

void IsAnyAgentInState::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("AgentState", AgentState);
    f.Add("Agents", Agents);
    f.Add("TargetAgent", TargetAgent);
}

// Walks the list in its own order and stops at the first agent in the wanted state, so distance
// plays no part. TargetAgent is written only on that match.
TaskStatus IsAnyAgentInState::OnUpdate() {
    for (const loom::Handle<Agents::Agent>& agent : TargetAgentsOf(Agents)) {
        Agents::AgentFSM* fsm = agent ? agent->GetAgentFSM() : nullptr;
        if (!fsm) return TaskStatus::Failure;
        if (fsm->Network_IsInState(AgentState)) {
            TargetAgent.SetValue(agent);
            return TaskStatus::Success;
        }
    }
    return TaskStatus::Failure;
}

void CompareSharedAgent::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("variable", variable);
    f.Add("compareTo", compareTo);
}

TaskStatus CompareSharedAgent::OnUpdate() {
    Agents::Agent* a = variable.value().Get();
    Agents::Agent* b = compareTo.value().Get();
    // Two empty variables count as equal. If just one is empty, the test below fails; otherwise
    // both must refer to the same agent object.
    if (!a && !b) return TaskStatus::Success;
    return Result(a && a == b);
}

void CompareTransformPosition::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("compareAxis", compareAxis);
    f.Add("operation", operation);
    f.Add("compareTo", compareTo);
    f.Add("compareToDestination", compareToDestination);
}

// The owner is the left operand: with the owner at x = 3 and the other at x = 5, LessThan succeeds
// and GreaterThan fails. The transform in compareTo takes precedence, and compareToDestination
// serves only when it is empty. EqualTo and NotEqualTo compare floats exactly, without a
// tolerance.
TaskStatus CompareTransformPosition::OnUpdate() {
    const loom::Vector3 own = PositionOf(CharacterAgent());
    const loom::Vector3 other =
        compareTo.value() ? compareTo.value()->position() : compareToDestination.value();
    auto coordinate = [this](loom::Vector3 v) {
        switch (static_cast<Axis>(compareAxis)) {
            case Axis::X:
                return v.x;
            case Axis::Y:
                return v.y;
            case Axis::Z:
                return v.z;
        }
        // An axis number outside the enum yields 0 for both sides, so the operation then compares
        // 0 with 0.
        return 0.0f;
    };
    const float a = coordinate(own), b = coordinate(other);
    switch (static_cast<Operation>(operation)) {
        case Operation::LessThan:
            return Result(a < b);
        case Operation::LessThanOrEqualTo:
            return Result(a <= b);
        case Operation::EqualTo:
            return Result(a == b);
        case Operation::NotEqualTo:
            return Result(a != b);
        case Operation::GreaterThanOrEqualTo:
            return Result(a >= b);
        case Operation::GreaterThan:
            return Result(a > b);
    }
    // Reached only when operation holds a number outside the enum.
    return TaskStatus::Failure;
}

TaskStatus SetSharedAgentToNull::OnUpdate() {
    Agent.SetValue({});
    return TaskStatus::Success;
}

void SetSharedAgentToSharedGameObject::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Agent", Agent);
    f.Add("TargetGameObject", TargetGameObject);
}

// Data flows from Agent into TargetGameObject, whichever way the name is read. An empty Agent
// fails and leaves the earlier object in place.
TaskStatus SetSharedAgentToSharedGameObject::OnUpdate() {
    if (!Agent.value()) return TaskStatus::Failure;
    TargetGameObject.SetValue(loom::Handle<loom::GameObject>(Agent.value()->gameObject()));
    return TaskStatus::Success;
}

void SetSharedAgentToSharedTransform::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Agent", Agent);
    f.Add("TargetTransform", TargetTransform);
}

// Works like the game object copy above, with the agent's transform as the value.
TaskStatus SetSharedAgentToSharedTransform::OnUpdate() {
    if (!Agent.value()) return TaskStatus::Failure;
    TargetTransform.SetValue(loom::Handle<loom::Transform>(Agent.value()->transform()));
    return TaskStatus::Success;
}

void GetTransformPosition::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("TargetTransform", TargetTransform);
    f.Add("storeVector2Result", storeVector2Result);
    f.Add("storeVector3Result", storeVector3Result);
}

// An unassigned transform is logged but does not fail the branch, and both results keep their
// earlier values.
TaskStatus GetTransformPosition::OnUpdate() {
    if (!TargetTransform.value()) {
        Logger::LogError("GetTransformPosition: TargetTransform is not assigned.");
        return TaskStatus::Success;
    }
    const loom::Vector3 p = TargetTransform.value()->position();
    storeVector2Result.SetValue({p.x, p.y});
    storeVector3Result.SetValue(p);
    return TaskStatus::Success;
}

void IsEnemyWithinDistance::OnAwake() {
    CharacterConditional::OnAwake();
    // A component set beforehand is kept. If the owner has none either, the pointer stays null and
    // each update fails.
    if (!agentAutoAim && gameObject()) agentAutoAim = gameObject()->GetComponent<Agents::AgentAutoAim>();
}

TaskStatus IsEnemyWithinDistance::OnUpdate() {
    // Needed only as the call's output argument; the task uses the yes or no and drops the
    // position.
    loom::Vector3 position;
    return Result(agentAutoAim && agentAutoAim->TryGetNearestEnemyPosition(position, Distance.value()));
}

void FindNearestCharacter::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("TargetCharacterName", TargetCharacterName);
    f.Add("ResultTargetAgent", ResultTargetAgent);
    f.Add("FindAgentCondition", FindAgentCondition);
}

// Gathers the characters whose data carries exactly the wanted name, then picks the nearest of
// them by the condition. Characters without data are passed over. The list is local to this call,
// but the result points to the agent and not into the list, so it can be stored after the search.
TaskStatus FindNearestCharacter::OnUpdate() {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner) return TaskStatus::Failure;
    Agents::AgentList named;
    for (Agents::CharacterAgent* character : spawner->Local_GetAllCharacterAgents()) {
        const Agents::CharacterData* data = character ? character->Data() : nullptr;
        if (data && data->CharacterName() == TargetCharacterName.value())
            named.push_back(loom::Handle<Agents::Agent>(character));
    }
    Agents::Agent* nearest = NearestAgentFrom(CharacterAgent(), named, FindAgentCondition);
    if (!nearest) return TaskStatus::Failure;
    ResultTargetAgent.SetValue(loom::Handle<Agents::Agent>(nearest));
    return TaskStatus::Success;
}

void GetTargetCollectMapResourcePosition::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("HelpTarget", HelpTarget);
    f.Add("HelpAgent", HelpAgent);
    f.Add("MapResourcePosition", MapResourcePosition);
    f.Add("MapResource", MapResource);
}

// Settles whom to follow once per execution. A HelpTarget with a game object decides alone: if
// that object has no Agent component, _helped ends up empty and HelpAgent is not tried. HelpAgent
// serves when HelpTarget gives no object.
void GetTargetCollectMapResourcePosition::OnStart() {
    if (_helped) return;
    const loom::Transform* target = HelpTarget.value().Get();
    _helped = target && target->gameObject()
                  ? loom::Handle<Agents::Agent>(target->gameObject()->GetComponent<Agents::Agent>())
                  : HelpAgent.value();
}

TaskStatus GetTargetCollectMapResourcePosition::OnUpdate() {
    // Separates a tree that assigned nobody, which is worth an error line, from the ordinary case
    // of a helped agent that collects nothing, which fails silently below.
    if (!HelpTarget.value() && !HelpAgent.value()) {
        Logger::LogError("HelpTarget is not assigned.");
        return TaskStatus::Failure;
    }
    Agents::Agent* helped = _helped.Get();
    Maps::MapResourceManager* resources = Maps::MapResourceManager::Instance();
    if (!helped || !helped->object() || !resources) return TaskStatus::Failure;
    // The lookup goes by the id of the agent's network object, which is why an agent without one
    // was turned away above.
    Maps::MapResource* resource = resources->Server_GetMapResourceCollectedByAgentId(helped->object()->id());
    if (!resource) return TaskStatus::Failure;
    // The position is a snapshot from this update; a tree that needs it fresh has to run the task
    // again.
    MapResourcePosition.SetValue(resource->transform()->position());
    MapResource.SetValue(loom::Handle<loom::GameObject>(resource->gameObject()));
    return TaskStatus::Success;
}

void FindNearestMapResourceAroundTarget::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("mapResourceIds", mapResourceIds);
    f.Add("target", target);
    f.Add("layerMask", layerMask);
    f.Add("size", size);
    f.Add("maxMapResourceAmount", maxMapResourceAmount);
    f.Add("nearestMapResource", nearestMapResource);
}

TaskStatus FindNearestMapResourceAroundTarget::OnUpdate() {
    loom::GameObject* around = target.value().Get();
    if (!around) return TaskStatus::Failure;
    loom::physics::PhysicsWorld* world = loom::physics::PhysicsWorld::Find(around->scene());
    if (!world) return TaskStatus::Failure;
    const loom::Vector3 at = around->transform()->position();
    // The box is unrotated and centred on the target's x and y. The cast keeps the mask's bits, so
    // the default of -1 becomes 32 set bits and admits every layer.
    std::vector<loom::physics::Collider2D*> found = world->OverlapBoxAll(
        {at.x, at.y}, size, 0.0f, loom::physics::LayerMask(static_cast<uint32_t>(layerMask)));
    // The cap counts raw colliders, before they are matched to resource ids: with 16, a wanted
    // resource whose collider comes 17th is not considered. A negative cap lifts the limit, and 0
    // leaves nothing to look at, so the task fails.
    if (maxMapResourceAmount >= 0 && found.size() > static_cast<size_t>(maxMapResourceAmount))
        found.resize(static_cast<size_t>(maxMapResourceAmount));
    for (loom::physics::Collider2D* collider : found) {
        // The collider may sit on a child object of the resource, hence the search through its
        // parents.
        auto* resource = collider ? collider->GetComponentInParent<Maps::MapResource>() : nullptr;
        const Maps::ResourceDataSO* definition = resource ? resource->Definition() : nullptr;
        // An empty mapResourceIds matches nothing, so it means no resource rather than any
        // resource.
        if (!definition || std::find(mapResourceIds.begin(), mapResourceIds.end(), definition->AssetID) ==
                               mapResourceIds.end())
            continue;
        // The first in the query's order, not the closest.
        _current = loom::Handle<loom::GameObject>(resource->gameObject());
        nearestMapResource.SetValue(_current);
        return TaskStatus::Success;
    }
    return TaskStatus::Failure;
}

// Each string is the name the registry knows the task by. A new task needs a line here, and a
// renamed class should keep its string as long as trees still use it.
void RegisterQueryTasks() {
    auto& tasks = loom::bt::TaskRegistry::Instance();
    tasks.Register<IsPlayerWithinDistance>("IsPlayerWithinDistance");
    tasks.Register<IsTargetWithinDistance>("IsTargetWithinDistance");
    tasks.Register<GetNearestAgentPosition>("GetNearestAgentPosition");
    tasks.Register<GetNearestAgentTransform>("GetNearestAgentTransform");
    tasks.Register<IsAgentInState>("IsAgentInState");
    tasks.Register<IsAnyAgentInState>("IsAnyAgentInState");
    tasks.Register<CompareSharedAgent>("CompareSharedAgent");
    tasks.Register<CompareTransformPosition>("CompareTransformPosition");
    tasks.Register<SetSharedAgentToNull>("SetSharedAgentToNull");
    tasks.Register<SetSharedAgentToSharedGameObject>("SetSharedAgentToSharedGameObject");
    tasks.Register<SetSharedAgentToSharedTransform>("SetSharedAgentToSharedTransform");
    tasks.Register<GetTransformPosition>("GetTransformPosition");
    tasks.Register<IsEnemyWithinDistance>("IsEnemyWithinDistance");
    tasks.Register<FindNearestCharacter>("FindNearestCharacter");
    tasks.Register<GetTargetCollectMapResourcePosition>("GetTargetCollectMapResourcePosition");
    tasks.Register<FindNearestMapResourceAroundTarget>("FindNearestMapResourceAroundTarget");
}

}  // namespace Quillmoor::BehaviorTree
