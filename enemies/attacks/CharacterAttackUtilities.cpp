/*
 * Chooses the nearest matching agent and offers the buff to that one alone; if it refuses, no
 * farther agent is tried.
 */
#include "enemies/attacks/CharacterAttackUtilities.h"

#include "agents/Agent.h"
#include "agents/AgentServices.h"
#include "core/data/BuffDefinitions.h"

namespace Quillmoor::Enemies {

bool CharacterAttackUtilities::TryAddBuffToNearestAgent(const Agents::AgentList* targetAgents,
                                                        const Agents::FindAgentCondition* findAgentCondition,
                                                        const BuffData* buffData,
                                                        Agents::Agent*& agentWithBuff,
                                                        loom::Guid& addedBuffGuid) {
    // Both outputs are cleared first, so every early return leaves the documented null agent and
    // empty id.
    agentWithBuff = nullptr;
    addedBuffGuid = loom::Guid::Empty();
    if (!buffData) return false;
    Agents::Agent* nearest =
        Agents::CharacterBehaviorUtilities::TryFindNearestAgent(targetAgents, findAgentCondition);
    if (!nearest) return false;
    Agents::ICharacterBuffController* buffs = nearest->CharacterBuffController();
    // The id is collected in a local and copied out only on success, so a refused attempt cannot
    // leak a partial result to the caller.
    loom::Guid instance;
    if (!buffs || !buffs->Network_TryAddBuff(*buffData, instance)) return false;
    agentWithBuff = nearest;
    addedBuffGuid = instance;
    return true;
}

}  // namespace Quillmoor::Enemies
