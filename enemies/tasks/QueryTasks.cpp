#include "enemies/tasks/QueryTasks.h"

#include <cmath>

#include "agents/AgentFSM.h"
#include "core/services/Logger.h"
#include "platform/bt/TaskRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace loom::bt {

bool VariableTraits<Quillmoor::Agents::EAgentState>::FromJson(const Json& j, Quillmoor::Agents::EAgentState& out,
                                                             std::string& error) {
    using Quillmoor::Agents::EAgentState;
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

TaskStatus IsPlayerWithinDistance::OnUpdate() {
    const Agents::AgentList& list = NearestPlayerSearchList(CharacterAgent(), TargetAgents);
    FindAgentCondition.UpdateReferencePosition(PositionOf(CharacterAgent()));
    Agents::Agent* nearest = nullptr;
    if (!Agents::CharacterBehaviorUtilities::HaveAgentWithinRadius(list, FindAgentCondition, nearest) || !nearest)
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
    _condition = Agents::FindAgentCondition(PositionOf(CharacterAgent()));
}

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

TaskStatus GetNearestAgentTransform::OnUpdate() {
    if (NearestAgentTransform.isNone()) return TaskStatus::Success;
    const Agents::AgentList* list = BossRoomPlayersAround(CharacterAgent());
    if (!list) {
        const bool own = !TargetAgents.isNone() && !TargetAgents.value().empty();
        list = own ? &TargetAgents.value() : &Agents::AgentManager::PlayerSideAgentList();
    }
    FindAgentCondition.UpdateReferencePosition(PositionOf(CharacterAgent()));
    NearestAgentTransform.SetValue(
        loom::Handle<loom::Transform>(Agents::CharacterBehaviorUtilities::FindNearestAgentTransform(*list, FindAgentCondition)));
    return TaskStatus::Success;
}

void IsAgentInState::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Target", Target);
    f.Add("PlayerState", PlayerState);
}

TaskStatus IsAgentInState::OnUpdate() {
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
    if (!a && !b) return TaskStatus::Success;
    return Result(a && a == b);
}

void CompareTransformPosition::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("compareAxis", compareAxis);
    f.Add("operation", operation);
    f.Add("compareTo", compareTo);
    f.Add("compareToDestination", compareToDestination);
}

TaskStatus CompareTransformPosition::OnUpdate() {
    const loom::Vector3 own = PositionOf(CharacterAgent());
    const loom::Vector3 other = compareTo.value() ? compareTo.value()->position() : compareToDestination.value();
    auto coordinate = [this](loom::Vector3 v) {
        switch (static_cast<Axis>(compareAxis)) {
            case Axis::X: return v.x;
            case Axis::Y: return v.y;
            case Axis::Z: return v.z;
        }
        return 0.0f;
    };
    const float a = coordinate(own), b = coordinate(other);
    switch (static_cast<Operation>(operation)) {
        case Operation::LessThan: return Result(a < b);
        case Operation::LessThanOrEqualTo: return Result(a <= b);
        case Operation::EqualTo: return Result(a == b);
        case Operation::NotEqualTo: return Result(a != b);
        case Operation::GreaterThanOrEqualTo: return Result(a >= b);
        case Operation::GreaterThan: return Result(a > b);
    }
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

TaskStatus SetSharedAgentToSharedGameObject::OnUpdate() {
    if (!Agent.value()) return TaskStatus::Failure;
    TargetGameObject.SetValue(loom::Handle<loom::GameObject>(Agent.value()->gameObject()));
    return TaskStatus::Success;
}

void SetSharedAgentToSharedTransform::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Agent", Agent);
    f.Add("TargetTransform", TargetTransform);
}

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
}

}  // namespace Quillmoor::BehaviorTree
