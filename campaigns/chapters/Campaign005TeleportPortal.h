#pragma once
// The training chapter's portal: while armed, each simulated tick looks for
// a player in its box and, at the first one found, disarms itself and tells
// its listeners, so it fires at most once per arming.

#include <functional>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/physics/ContactFilter2D.h"
#include "weapons/skills/GearSkillUtilities.h"

namespace loom {
class GameObject;
}

namespace Quillmoor::Campaigns {

class Campaign005TeleportPortal final : public loom::net::NetworkBehaviour,
                                        public Weapons::IBoxRaycastParameters {
public:
    LOOM_COMPONENT(Campaign005TeleportPortal)

    std::vector<std::function<void()>> OnPlayerSteppedOnPortal;
    bool _showGizmos = false;
    loom::Vector3 _boxExtents{1.0f, 1.0f, 1.0f};
    loom::Vector2 _boxOffset{0.0f, 0.0f};
    loom::physics::ContactFilter2D _contactFilter;

    loom::Vector2 BoxExtents() const override { return {_boxExtents.x, _boxExtents.y}; }
    loom::Vector2 BoxOffset() const override { return _boxOffset; }
    const loom::physics::ContactFilter2D& ContactFilter() const override { return _contactFilter; }

    // Arms the portal before it spawns.
    void OnBeforeSpawned() { SetRaycastingForPlayers(true); }
    void SetRaycastingForPlayers(bool armed) { _network_isRaycastingForPlayers = armed; }
    bool IsRaycastingForPlayers() const { return _network_isRaycastingForPlayers.Get(); }
    // One object the query found; true when it was a player and the portal fired.
    bool OnFound(const loom::GameObject* found);

protected:
    void FixedUpdateNetwork() override;

private:
    loom::net::Networked<bool> _network_isRaycastingForPlayers{this, "_network_isRaycastingForPlayers",
                                                               false};
};

}  // namespace Quillmoor::Campaigns
