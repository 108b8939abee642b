#pragma once
// Behaviour-tree variables that hold one live agent or a list of them: the
// targets a character's tasks share. A tree asset can only declare them
// empty; agents join at run time. Written out as the agents' names.

#include <string>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "platform/bt/SharedVariable.h"

namespace loom::bt {

template <>
struct VariableTraits<Quillmoor::Agents::AgentList> {
    static constexpr const char* kName = "AgentList";
    static Json ToJson(const Quillmoor::Agents::AgentList& agents) {
        Json names = Json::array();
        for (const auto& agent : agents)
            names.push_back(agent ? Json(agent->gameObject()->name()) : Json(nullptr));
        return names;
    }
    static bool FromJson(const Json& j, Quillmoor::Agents::AgentList& out, std::string& error) {
        if (!j.is_null() && !(j.is_array() && j.empty())) {
            error = "an agent list can only be empty in a tree asset";
            return false;
        }
        out.clear();
        return true;
    }
};

template <>
struct VariableTraits<Handle<Quillmoor::Agents::Agent>>
    : ReferenceVariableTraits<Handle<Quillmoor::Agents::Agent>> {
    static constexpr const char* kName = "Agent";
    static Json ToJson(const Handle<Quillmoor::Agents::Agent>& agent) {
        return agent ? Json(agent->gameObject()->name()) : Json(nullptr);
    }
};

}  // namespace loom::bt

namespace Quillmoor::Enemies {

using SharedAgentList = loom::bt::Shared<Agents::AgentList>;
using SharedAgent = loom::bt::Shared<loom::Handle<Agents::Agent>>;

// Lets tree assets declare the kind; safe to call more than once.
void RegisterCharacterVariableKinds();

}  // namespace Quillmoor::Enemies
