/*
 * Turns collider callbacks into zone events raised on the agent that owns the feet collider. Both
 * handlers look the agent up in _inZoneAgents, so an agent hears of an entry once and can enter
 * again only after a counted exit has removed it. An exit by an unlisted agent raises nothing.
 */
#include "campaigns/zones/ZoneTriggerSendMessage.h"

#include <algorithm>

#include "campaigns/zones/PlayerZone.h"

namespace Quillmoor::Campaigns {

void ZoneTriggerSendMessage::TriggerEnter(loom::physics::Collider2D* col) {
    Agents::Agent* agent = AgentOfFeetCollider(col);
    if (!agent || IsAgentDead(agent)) return;
    // Stay callbacks land here too, so without this check they would raise the event again.
    if (std::find(_inZoneAgents.begin(), _inZoneAgents.end(), agent) != _inZoneAgents.end()) return;
    if (_triggerAction == TriggerAction::EnterOrExit)
        agent->OnEnterZone.Raise(_zoneName);
    else
        agent->OnCloseToZone.Raise(_zoneName);
    _inZoneAgents.push_back(agent);
}

void ZoneTriggerSendMessage::TriggerExit(loom::physics::Collider2D* col) {
    Agents::Agent* agent = AgentOfFeetCollider(col);
    // A dead agent's exit is not counted: it stays listed until it leaves alive.
    if (!agent || IsAgentDead(agent)) return;
    auto it = std::find(_inZoneAgents.begin(), _inZoneAgents.end(), agent);
    if (it == _inZoneAgents.end()) return;
    if (_triggerAction == TriggerAction::EnterOrExit)
        agent->OnExitZone.Raise(_zoneName);
    else
        agent->OnAwayFromZone.Raise(_zoneName);
    _inZoneAgents.erase(it);
}

}  // namespace Quillmoor::Campaigns
