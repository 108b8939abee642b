#pragma once
// A box around a character that finds the characters its own faction is
// hostile to: the friendly bombs and the short-lived attacker fight the
// players' enemies this way. The box is the gear skills' query, seen as the
// object's input-authority player saw it; an agent found by both parts of
// the query or through several hit areas is listed each time.

#include "agents/AgentManager.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/ContactFilter2D.h"
#include "weapons/skills/GearSkillUtilities.h"

namespace loom::net {
class NetworkBehaviour;
}

namespace Quillmoor::Agents {
class CharacterAgent;
}

namespace Quillmoor::Enemies {

class HostileBoxScan : public Weapons::IBoxRaycastParameters {
public:
    // Editor settings: the box's size (x and y used), its offset and filter.
    loom::Vector3 _boxExtents{1.0f, 1.0f, 1.0f};
    loom::Vector2 _boxOffset{0.0f, 0.0f};
    loom::physics::ContactFilter2D _contactFilter;

    loom::Vector2 BoxExtents() const override { return {_boxExtents.x, _boxExtents.y}; }
    loom::Vector2 BoxOffset() const override { return _boxOffset; }
    const loom::physics::ContactFilter2D& ContactFilter() const override { return _contactFilter; }

    // The hostile agents in the box at the character's position.
    Agents::AgentList Server_RaycastForHostileAgents(loom::net::NetworkBehaviour& self,
                                                     Agents::CharacterAgent& character) const;
};

}  // namespace Quillmoor::Enemies
