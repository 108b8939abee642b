/*
 * Queries a box around the portal on each simulated tick while it is armed and passes what it hits
 * to OnFound until a player turns up.
 */
#include "campaigns/chapters/Campaign005TeleportPortal.h"

#include "agents/player/PlayerAgent.h"
#include "combat/hits/HitboxCallbacks.h"
#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns {

bool Campaign005TeleportPortal::OnFound(const loom::GameObject* found) {
    if (!found || !IsRaycastingForPlayers() || !found->GetComponentInParent<Agents::PlayerAgent>())
        return false;
    Logger::Log("Campaign005TeleportPortal: Player stepped on portal!");
    // Disarmed before the listeners run, so a listener that arms the portal again keeps it armed.
    SetRaycastingForPlayers(false);
    // The loop walks a copy, because a listener that changes the member vector would invalidate
    // its iterators.
    const auto listeners = OnPlayerSteppedOnPortal;
    for (const auto& listener : listeners)
        if (listener) listener();
    return true;
}

void Campaign005TeleportPortal::FixedUpdateNetwork() {
    loom::net::NetworkRunner* r = runner();
    if (!r || !IsRaycastingForPlayers()) return;
    bool fired = false;
    Weapons::GearSkillUtilities::Network_SimpleBoxRaycast(
        *r, inputAuthority(), transform()->position(), *this,
        [this, &fired](Core::Projectiles::HitboxCallbacks& hit) {
            // The first player ends the handling of this query.
            if (!fired) fired = OnFound(hit.gameObject());
        });
}

}  // namespace Quillmoor::Campaigns
