/*
 * Declares a search condition and the static searches that read it. A caller sets up a condition
 * with chained setters, moves its reference position as needed and passes it with an agent list to
 * one of the searches. The searches take the condition as const, so one instance can serve many
 * calls. The utility class holds no state of its own.
 */
#pragma once
// Searches over lists of agents for enemies and other characters choosing
// their targets, and the reusable condition they search with.

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "agents/AgentManager.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor {
class BuffData;
// The underlying type is given so that vectors of this enum can be declared without its
// definition; it must match the type used there.
enum class EBuffCategory : int32_t;
}  // namespace Quillmoor

namespace loom {
class Transform;
}

namespace Quillmoor::Agents {

class Agent;
class ICharacterBehavior;

// Combines a point to measure from with filters on life and buffs. The setters return the object
// itself, so calls can be chained.
class FindAgentCondition {
public:
    FindAgentCondition() = default;
    explicit FindAgentCondition(loom::Vector3 referencePosition) : ReferencePosition(referencePosition) {}

    loom::Vector3 ReferencePosition{0.0f, 0.0f, 0.0f};
    bool IsAliveOnly = true;
    // Unset and empty mean the same to IsValidAgent: no restriction. The pointed-to buff data is
    // not owned and must outlive the condition.
    std::optional<std::vector<const BuffData*>> UndesiredBuffs;
    std::optional<std::vector<EBuffCategory>> UndesiredBuffCategories;
    // Read by the HaveAgentWithinRadius overloads only; the plain nearest searches ignore it.
    float Radius = -1.0f;

    FindAgentCondition& UpdateReferencePosition(loom::Vector3 position) {
        ReferencePosition = position;
        return *this;
    }
    // No setter undoes this; to search for living agents again, set IsAliveOnly back directly.
    FindAgentCondition& IncludeDeadAgents() {
        IsAliveOnly = false;
        return *this;
    }
    FindAgentCondition& WithRadius(float radius) {
        Radius = radius;
        return *this;
    }
    // Replaces any earlier list rather than adding to it, as does the category setter below.
    FindAgentCondition& WithUndesiredBuffs(std::vector<const BuffData*> buffs) {
        UndesiredBuffs = std::move(buffs);
        return *this;
    }
    FindAgentCondition& WithUndesiredBuffCatergories(std::vector<EBuffCategory> categories) {
        UndesiredBuffCategories = std::move(categories);
        return *this;
    }

    bool IsValidAgent(Agent* agent) const;
};

class CharacterBehaviorUtilities {
public:
    static void UpdateAgentCachedPositions(std::map<Agent*, loom::Vector3>& cache, const AgentList& agents);
    static Agent* TryFindNearestAgent(const AgentList* agents, const FindAgentCondition* condition);
    static loom::Transform* FindNearestAgentTransform(const AgentList& agents,
                                                      const FindAgentCondition& condition);
    static loom::Vector3 FindNearestAgentPosition(const AgentList& agents,
                                                  const FindAgentCondition& condition);
    // The four overloads run the same search and return the same answer; they differ in what they
    // report about the nearest agent, above all when it is out of range.
    static bool HaveAgentWithinRadius(const AgentList& agents, const FindAgentCondition& condition);
    static bool HaveAgentWithinRadius(const AgentList& agents, const FindAgentCondition& condition,
                                      Agent*& nearest);
    static bool HaveAgentWithinRadius(const AgentList& agents, const FindAgentCondition& condition,
                                      loom::Vector3& position);
    static bool HaveAgentWithinRadius(const AgentList& agents, const FindAgentCondition& condition,
                                      Agent*& nearest, loom::Vector3& position);
    static Agent* TryFindAgentWithBuffGuid(const loom::Guid& buffInstanceId, const AgentList& agents);
    static Agent* TryFindAgentWithBuffGuid(const loom::Guid& buffInstanceId,
                                           const std::vector<Agent*>& agents);
    static float SquareDistanceBetweenPoints(loom::Vector3 a, loom::Vector3 b);
    // The variable's list itself, or a new empty list after an error.
    static AgentList& GetTargetAgents(AgentList* sharedTargetAgents, bool isNone);
    // The tree's "TargetAgents" list when it holds an agent, else the
    // players' side (after an error).
    static AgentList& GetTargetAgentsFromBehaviorTree(ICharacterBehavior* characterBehavior);

private:
    // Tests only the agent already found nearest. That is enough, because if the nearest is
    // outside the radius, every other match is too.
    static bool WithinRadius(const FindAgentCondition& condition, Agent* nearest);
};

}  // namespace Quillmoor::Agents
