#pragma once
// What the game's tasks share: small helpers and, for the target-seeking
// ones, the search condition as a task
// parameter, the list a task searches (its own, or the players in the boss
// room when the character stands there) and the character's whereabouts.

#include "agents/CharacterAgent.h"
#include "agents/CharacterBehaviorUtilities.h"
#include "enemies/components/AgentListVariable.h"
#include "platform/bt/SharedVariable.h"
#include "platform/bt/Task.h"

namespace loom::bt {

// Written in a tree as {"IsAliveOnly": true, "Radius": 4, "UndesiredBuffCategories": [2]}; every key
// optional.
template <>
struct VariableTraits<Quillmoor::Agents::FindAgentCondition> {
    static constexpr const char* kName = "FindAgentCondition";
    static Json ToJson(const Quillmoor::Agents::FindAgentCondition& c);
    static bool FromJson(const Json& j, Quillmoor::Agents::FindAgentCondition& out, std::string& error);
};

}  // namespace loom::bt

namespace Quillmoor::BehaviorTree {

inline loom::bt::TaskStatus Result(bool success) {
    return success ? loom::bt::TaskStatus::Success : loom::bt::TaskStatus::Failure;
}
// The tree owner's name, for log lines.
std::string ObjectName(const loom::bt::Task& task);
Agents::ICharacterAttack* AttackOf(const Agents::CharacterAgent* agent);

// The attack's answer to the bool name, or false after the line that says
// why it cannot be read (no name, no value, no attack).
bool CheckAttackBool(const loom::bt::Task& task, Agents::CharacterAgent* agent,
                     const loom::bt::SharedString& name, const loom::bt::SharedBool& value, bool& out);

loom::Vector3 PositionOf(const Agents::CharacterAgent* character);

// The list a shared list variable holds; an unset one logs and is empty.
Agents::AgentList& TargetAgentsOf(const Enemies::SharedAgentList& list);

// The players in the boss room when the tile under the character's prop
// anchor (its own position without one) is part of the boss room; else null.
const Agents::AgentList* BossRoomPlayersAround(const Agents::CharacterAgent* character);

// The boss-room rule over a task's own list.
const Agents::AgentList& NearestPlayerSearchList(const Agents::CharacterAgent* character,
                                                 const Enemies::SharedAgentList& own);

// Moves the condition to the character, then searches.
Agents::Agent* NearestAgentFrom(const Agents::CharacterAgent* character, const Agents::AgentList& list,
                                Agents::FindAgentCondition& condition);

}  // namespace Quillmoor::BehaviorTree
