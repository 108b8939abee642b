/*
 * Picks targets out of agent lists: the nearest agent that passes a condition, or the first one
 * carrying a given buff instance, with helpers that choose which list to search. One nearest
 * search does the filtering and measuring; the transform, position and radius variants wrap it and
 * interpret its result. Distances stay squared, which keeps their order without square roots. List
 * handles are resolved again on each search, so an agent being destroyed is passed over. The one
 * state kept here is the empty list handed out when no usable target list exists.
 */
#include "agents/CharacterBehaviorUtilities.h"

#include <limits>

#include "agents/Agent.h"
#include "agents/AgentServices.h"
#include "core/data/BuffDefinitions.h"
#include "core/services/Logger.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkObject.h"

namespace Quillmoor::Agents {

namespace {

// Set, not destroyed, with a valid networked object.
Agent* Searchable(const loom::Handle<Agent>& handle) {
    Agent* agent = handle.Get();
    // The order of the tests matters: each one dereferences what the ones before it proved
    // non-null.
    if (!agent || agent->IsDestroying() || !agent->object() || !agent->object()->IsValid()) return nullptr;
    return agent;
}

// An agent without a health component counts as alive, so alive-only searches keep it.
bool IsDead(Agent* agent) {
    IHealth* health = agent->GetHealth();
    return health && health->IsDead();
}

// One list shared by all GetTargetAgents fallbacks and emptied before each hand-out, so nothing
// should be stored through a fallback reference for later use.
loom::DeviceValue<AgentList> g_emptyFallback;

}  // namespace

// Rejects on the first failed test. An unset or empty filter list restricts nothing, and an agent
// without a buff controller passes both buff filters. Distance plays no part here; WithinRadius
// handles that.
bool FindAgentCondition::IsValidAgent(Agent* agent) const {
    if (!agent) return false;
    if (IsAliveOnly && IsDead(agent)) return false;
    ICharacterBuffController* buffs = agent->CharacterBuffController();
    if (UndesiredBuffs && !UndesiredBuffs->empty() && buffs) {
        for (const BuffData* buff : *UndesiredBuffs) {
            // Null entries are skipped; a single matching buff is enough to reject the agent.
            if (buff && buffs->IsContainingAnUndesiredBuffCategory(*buff)) return false;
        }
    }
    if (UndesiredBuffCategories && !UndesiredBuffCategories->empty() && buffs &&
        buffs->IsContainingAnUndesiredBuffCategory(*UndesiredBuffCategories)) {
        return false;
    }
    return true;
}

// Adds or overwrites entries and never removes one, so agents that have left the list keep their
// last cached position until the caller erases them. The keys are plain pointers and may outlive
// their agents.
void CharacterBehaviorUtilities::UpdateAgentCachedPositions(std::map<Agent*, loom::Vector3>& cache,
                                                            const AgentList& agents) {
    for (const auto& handle : agents) {
        if (Agent* agent = handle.Get()) cache[agent] = agent->transform()->position();
    }
}

float CharacterBehaviorUtilities::SquareDistanceBetweenPoints(loom::Vector3 a, loom::Vector3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A linear scan that returns null for a missing argument, an empty list or no match. The
// condition's Radius is ignored, so the result may lie at any distance.
Agent* CharacterBehaviorUtilities::TryFindNearestAgent(const AgentList* agents,
                                                       const FindAgentCondition* condition) {
    if (!agents) {
        Logger::LogError("CharacterBehaviorUtilities.TryFindNearestAgent: agents null! returning null...");
        return nullptr;
    }
    if (!condition) {
        Logger::LogError(
            "CharacterBehaviorUtilities.TryFindNearestAgent: findAgentCondition null! returning null...");
        return nullptr;
    }
    // Starting at infinity lets the first agent at a finite distance win without a special case.
    float best = std::numeric_limits<float>::infinity();
    Agent* nearest = nullptr;
    for (const auto& handle : *agents) {
        Agent* agent = Searchable(handle);
        if (!agent) continue;
        if (condition->IsAliveOnly && IsDead(agent)) continue;
        if (!condition->IsValidAgent(agent)) continue;
        const float d =
            SquareDistanceBetweenPoints(condition->ReferencePosition, agent->transform()->position());
        // The strict comparison keeps the earlier agent on a tie: with squared distances 9, 4, 4
        // the second agent is returned.
        if (d < best) {
            best = d;
            nearest = agent;
        }
    }
    return nearest;
}

loom::Transform* CharacterBehaviorUtilities::FindNearestAgentTransform(const AgentList& agents,
                                                                       const FindAgentCondition& condition) {
    Agent* nearest = TryFindNearestAgent(&agents, &condition);
    return nearest ? nearest->transform() : nullptr;
}

// Without a match this yields the reference position, so the caller measures a distance of 0, as
// if an agent stood there. Use FindNearestAgentTransform, which gives null, where the two must be
// told apart.
loom::Vector3 CharacterBehaviorUtilities::FindNearestAgentPosition(const AgentList& agents,
                                                                   const FindAgentCondition& condition) {
    Agent* nearest = TryFindNearestAgent(&agents, &condition);
    return nearest ? nearest->transform()->position() : condition.ReferencePosition;
}

bool CharacterBehaviorUtilities::WithinRadius(const FindAgentCondition& condition, Agent* nearest) {
    if (!nearest) return false;
    // Both sides are squared and the edge counts as inside: an offset of (3, 4, 0) gives 25, which
    // passes for a Radius of 5.
    return SquareDistanceBetweenPoints(condition.ReferencePosition, nearest->transform()->position()) <=
           condition.Radius * condition.Radius;
}

bool CharacterBehaviorUtilities::HaveAgentWithinRadius(const AgentList& agents,
                                                       const FindAgentCondition& condition) {
    return WithinRadius(condition, TryFindNearestAgent(&agents, &condition));
}

bool CharacterBehaviorUtilities::HaveAgentWithinRadius(const AgentList& agents,
                                                       const FindAgentCondition& condition, Agent*& nearest) {
    nearest = TryFindNearestAgent(&agents, &condition);
    return WithinRadius(condition, nearest);
}

bool CharacterBehaviorUtilities::HaveAgentWithinRadius(const AgentList& agents,
                                                       const FindAgentCondition& condition,
                                                       loom::Vector3& position) {
    Agent* nearest = TryFindNearestAgent(&agents, &condition);
    const bool within = WithinRadius(condition, nearest);
    // This overload reports a position only for an agent inside the radius; otherwise it writes
    // zeros.
    position = within ? nearest->transform()->position() : loom::Vector3{0.0f, 0.0f, 0.0f};
    return within;
}

bool CharacterBehaviorUtilities::HaveAgentWithinRadius(const AgentList& agents,
                                                       const FindAgentCondition& condition, Agent*& nearest,
                                                       loom::Vector3& position) {
    // Here both outputs describe the nearest agent even when it lies outside the radius and the
    // result is false. Only when no agent matches are they null and zero.
    nearest = TryFindNearestAgent(&agents, &condition);
    position = nearest ? nearest->transform()->position() : loom::Vector3{0.0f, 0.0f, 0.0f};
    return WithinRadius(condition, nearest);
}

Agent* CharacterBehaviorUtilities::TryFindAgentWithBuffGuid(const loom::Guid& buffInstanceId,
                                                            const AgentList& agents) {
    for (const auto& handle : agents) {
        Agent* agent = Searchable(handle);
        if (agent && agent->CharacterBuffController() &&
            agent->CharacterBuffController()->Network_HasBuffInstance(buffInstanceId)) {
            return agent;
        }
    }
    return nullptr;
}

Agent* CharacterBehaviorUtilities::TryFindAgentWithBuffGuid(const loom::Guid& buffInstanceId,
                                                            const std::vector<Agent*>& agents) {
    for (Agent* agent : agents) {
        // The raw pointer is wrapped in a handle so that it passes the same tests as list entries,
        // null included.
        if (Searchable(loom::Handle<Agent>(agent)) && agent->CharacterBuffController() &&
            agent->CharacterBuffController()->Network_HasBuffInstance(buffInstanceId)) {
            return agent;
        }
    }
    return nullptr;
}

AgentList& CharacterBehaviorUtilities::GetTargetAgents(AgentList* sharedTargetAgents, bool isNone) {
    // The isNone flag wins over the pointer: a non-null list marked as none still takes the
    // fallback.
    if (sharedTargetAgents && !isNone) return *sharedTargetAgents;
    Logger::LogError(
        loom::Format("CharacterBehaviorUtilities.GetTargetAgents: sharedTargetAgents null/isNone! Returning "
                     "empty list as fallback... "
                     "[DebugInfo] value != null: {0}, IsNone == false: {1}",
                     sharedTargetAgents != nullptr, !isNone));
    g_emptyFallback->clear();
    return g_emptyFallback.Get();
}

AgentList& CharacterBehaviorUtilities::GetTargetAgentsFromBehaviorTree(
    ICharacterBehavior* characterBehavior) {
    AgentList* targets =
        characterBehavior ? characterBehavior->Server_TryGetAgentListVariable("TargetAgents") : nullptr;
    // An empty list is treated like a missing one, so the caller gets the players' side instead of
    // nothing to target. The result is a reference, so changes made through it reach the list it
    // came from.
    if (targets && !targets->empty()) return *targets;
    // The cast serves only to name the object in the log, and yields null for a null behaviour or
    // one that is not a component.
    auto* component = dynamic_cast<loom::Component*>(characterBehavior);
    Logger::LogError(
        "CharacterBehaviorUtilities.GetTargetAgentsFromBehaviorTree: gameobject name " +
        (component && component->gameObject() ? component->gameObject()->name() : std::string()) +
        " sharedTargetAgents null/isNone! Returning AgentManager.PlayerSideAgentList as fallback...");
    return AgentManager::PlayerSideAgentList();
}

}  // namespace Quillmoor::Agents
