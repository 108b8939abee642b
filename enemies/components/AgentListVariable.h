#pragma once
// A behaviour-tree variable that holds a list of live agents: the targets a
// character's tasks share. A tree asset can only declare it empty; agents
// join it at run time. Written out as the agents' names.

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
        for (const auto& agent : agents) names.push_back(agent ? Json(agent->gameObject()->name()) : Json(nullptr));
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

}  // namespace loom::bt

namespace Quillmoor::Enemies {

using SharedAgentList = loom::bt::Shared<Agents::AgentList>;

// Lets tree assets declare the kind; safe to call more than once.
void RegisterCharacterVariableKinds();

}  // namespace Quillmoor::Enemies
