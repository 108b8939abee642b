#pragma once
// Buffs that an attack puts on the nearest of its targets; the caller keeps
// the instance id to take exactly that buff away later.

#include "agents/AgentManager.h"
#include "agents/CharacterBehaviorUtilities.h"
#include "platform/engine/Guid.h"

namespace Quillmoor {
class BuffData;
}

namespace Quillmoor::Enemies {

class CharacterAttackUtilities {
public:
    // The nearest agent of the list under the condition (the earlier of
    // equals, no distance limit) gets one instance of the buff. False, with
    // a null agent and the empty id, when there is none or it refuses.
    static bool TryAddBuffToNearestAgent(const Agents::AgentList* targetAgents,
                                         const Agents::FindAgentCondition* findAgentCondition,
                                         const BuffData* buffData, Agents::Agent*& agentWithBuff,
                                         loom::Guid& addedBuffGuid);
};

}  // namespace Quillmoor::Enemies
