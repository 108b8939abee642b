/*
 * Runs the box query around a character and keeps the agents whose faction is hostile to the
 * character's own, reading the box from this object's settings.
 */
#include "enemies/attacks/HostileBoxScan.h"

#include "agents/CharacterAgent.h"
#include "agents/Factions.h"
#include "combat/hits/HitboxCallbacks.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

Agents::AgentList HostileBoxScan::Server_RaycastForHostileAgents(loom::net::NetworkBehaviour& self,
                                                                 Agents::CharacterAgent& character) const {
    Agents::AgentList found;
    loom::net::NetworkRunner* runner = self.runner();
    Agents::FactionMember* member = character.FactionMember();
    Agents::Faction* own = member ? member->GetFaction() : nullptr;
    Agents::FactionManager* factions = Agents::FactionManager::Instance();
    // Without a runner, an own faction or the faction manager no relationship can be judged, so
    // the list comes back empty.
    if (!runner || !own || !factions) return found;
    const loom::net::PlayerRef viewer =
        self.object() ? self.object()->inputAuthority() : loom::net::PlayerRef::None();
    Weapons::GearSkillUtilities::Network_SimpleBoxRaycast(
        *runner, viewer, character.transform()->position(), *this,
        [&](Core::Projectiles::HitboxCallbacks& hit) {
            // Neutral or friendly hits end here, since just the Hostile relationship passes.
            if (factions->GetRelationship(own, hit.Faction()) != Agents::ERelationship::Hostile) return;
            // The hit area may sit on a child object, so the agent is searched for through its
            // parents.
            if (auto* agent = hit.GetComponentInParent<Agents::Agent>()) found.emplace_back(agent);
        });
    return found;
}

}  // namespace Quillmoor::Enemies
