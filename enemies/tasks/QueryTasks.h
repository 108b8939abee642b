/*
 * Declares leaf tasks whose public variables are both their inputs and their outputs, bound by
 * name in DeclareFields. The base class decides what a task can reach: the Character bases supply
 * the owner's CharacterAgent, the Agent bases its Agent, and GetTransformPosition takes the plain
 * action because it needs no owner. Conditionals answer through their status, some also storing
 * the agent they found, while actions mostly fill variables for the tasks after them. The traits
 * for agent states come first so that the state fields below can be declared to the tree.
 */
#pragma once
// How a tree perceives: the nearest player or enemy and its distance,
// positions and transforms, agents' states, comparisons of agents and
// coordinates, copies of agent references between variables, and map
// resources (the one a helped player collects, those around a target). None
// changes the world.

#include <string>
#include <vector>

#include "agents/AgentStateTypes.h"
#include "enemies/components/AgentListVariable.h"
#include "enemies/tasks/TaskBases.h"
#include "enemies/tasks/TaskSupport.h"
#include "platform/bt/SharedVariable.h"

namespace Quillmoor::Agents {
class AgentAutoAim;
}

namespace loom::bt {

// States are written as numbers but read as numbers or names, so a name in the input turns into
// its number once saved. The specialization has to be declared before anything uses the traits for
// this type.
template <>
struct VariableTraits<Quillmoor::Agents::EAgentState> {
    static constexpr const char* kName = "EAgentState";
    static Json ToJson(Quillmoor::Agents::EAgentState v) { return static_cast<int>(v); }
    static bool FromJson(const Json& j, Quillmoor::Agents::EAgentState& out, std::string& error);
};

}  // namespace loom::bt

namespace Quillmoor::BehaviorTree {

using loom::bt::TaskStatus;

class IsPlayerWithinDistance final : public CharacterConditional {
public:
    loom::bt::SharedFloat Distance;
    Enemies::SharedAgentList TargetAgents;
    // Output: the agent found by the last successful update.
    Enemies::SharedAgent TargetAgent;
    // OnAwake gives it Distance as its radius and each update gives it the owner's position, so a
    // value set for either beforehand does not last.
    Agents::FindAgentCondition FindAgentCondition;
    loom::bt::SharedBool ShowGizmos;

    void DeclareFields(loom::bt::TaskFields& f) override;
    // The radius is the distance at this moment; later changes keep it.
    void OnAwake() override;
    TaskStatus OnUpdate() override;
};

class IsTargetWithinDistance final : public CharacterConditional {
public:
    loom::bt::SharedFloat Distance;
    loom::bt::SharedTransform Target;
    loom::bt::SharedGameObject TargetGameObject;
    Enemies::SharedAgent Agent;
    loom::bt::SharedBool ShowGizmos;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class GetNearestAgentPosition final : public CharacterAction {
public:
    loom::bt::SharedVector3 Position;
    Enemies::SharedAgentList TargetAgents;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnAwake() override;
    TaskStatus OnUpdate() override;

private:
    // Not declared as a field, so a tree cannot tune it; the task itself only ever sets its
    // reference position.
    Agents::FindAgentCondition _condition;
};

class GetNearestAgentTransform final : public CharacterAction {
public:
    loom::bt::SharedTransform NearestAgentTransform;
    Enemies::SharedAgentList TargetAgents;
    Agents::FindAgentCondition FindAgentCondition;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class IsAgentInState final : public AgentConditional {
public:
    Enemies::SharedAgent Target;
    Agents::EAgentState PlayerState = Agents::EAgentState::NULL_;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class IsAnyAgentInState final : public AgentConditional {
public:
    Agents::EAgentState AgentState = Agents::EAgentState::NULL_;
    Enemies::SharedAgentList Agents;
    // Output: the first agent in list order that matched.
    Enemies::SharedAgent TargetAgent;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class CompareSharedAgent final : public AgentConditional {
public:
    Enemies::SharedAgent variable;
    Enemies::SharedAgent compareTo;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class CompareTransformPosition final : public CharacterConditional {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    // Trees store these as plain integers, so the numbers must stay fixed when an operation is
    // added.
    enum class Operation {
        LessThan = 0,
        LessThanOrEqualTo = 1,
        EqualTo = 2,
        NotEqualTo = 3,
        GreaterThanOrEqualTo = 4,
        GreaterThan = 5
    };
    // Held as int and cast when used, so a value outside the enum can arrive here; OnUpdate has a
    // defined result for that.
    int compareAxis = 0;
    int operation = 0;
    loom::bt::SharedTransform compareTo;
    loom::bt::SharedVector3 compareToDestination;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class SetSharedAgentToNull final : public AgentAction {
public:
    Enemies::SharedAgent Agent;
    void DeclareFields(loom::bt::TaskFields& f) override { f.Add("Agent", Agent); }
    TaskStatus OnUpdate() override;
};

class SetSharedAgentToSharedGameObject final : public AgentAction {
public:
    Enemies::SharedAgent Agent;
    loom::bt::SharedGameObject TargetGameObject;
    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class SetSharedAgentToSharedTransform final : public AgentAction {
public:
    Enemies::SharedAgent Agent;
    loom::bt::SharedTransform TargetTransform;
    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class GetTransformPosition final : public loom::bt::Action {
public:
    loom::bt::SharedTransform TargetTransform;
    // Receives x and y only: a transform at (1, 2, 3) stores (1, 2) here and the full position in
    // the variable below.
    loom::bt::SharedVector2 storeVector2Result;
    loom::bt::SharedVector3 storeVector3Result;
    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class IsEnemyWithinDistance final : public CharacterConditional {
public:
    // The owner's when the tree names none.
    Agents::AgentAutoAim* agentAutoAim = nullptr;
    // Read at each update, so a change takes effect at once, unlike the radius of
    // IsPlayerWithinDistance.
    loom::bt::SharedFloat Distance;

    void OnAwake() override;
    void DeclareFields(loom::bt::TaskFields& f) override { f.Add("Distance", Distance); }
    TaskStatus OnUpdate() override;
};

class FindNearestCharacter final : public CharacterAction {
public:
    loom::bt::SharedString TargetCharacterName;
    Enemies::SharedAgent ResultTargetAgent;
    Agents::FindAgentCondition FindAgentCondition;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class GetTargetCollectMapResourcePosition final : public CharacterAction {
public:
    loom::bt::SharedTransform HelpTarget;
    Enemies::SharedAgent HelpAgent;
    loom::bt::SharedVector3 MapResourcePosition;
    loom::bt::SharedGameObject MapResource;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override;
    TaskStatus OnUpdate() override;
    // Without this reset OnStart would see _helped still set, return early and keep following the
    // agent of the previous execution.
    void OnEnd() override { _helped = {}; }

private:
    // Chosen in OnStart and held until OnEnd, so pointing HelpTarget at someone else during a run
    // does not switch the agent.
    loom::Handle<Agents::Agent> _helped;
};

class FindNearestMapResourceAroundTarget final : public CharacterAction {
public:
    // A resource qualifies when the AssetID of its definition is in this list.
    std::vector<std::string> mapResourceIds;
    loom::bt::SharedGameObject target;
    int layerMask = -1;
    loom::Vector2 size{1.0f, 1.0f};
    // Limits the colliders examined, not the resources returned, since the task returns one at
    // most. Raise it where many other colliders share the box.
    int maxMapResourceAmount = 16;
    loom::bt::SharedGameObject nearestMapResource;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;

private:
    loom::Handle<loom::GameObject> _current;
};

void RegisterQueryTasks();

}  // namespace Quillmoor::BehaviorTree
