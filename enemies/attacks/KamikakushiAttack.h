#pragma once
// A short-lived character that fights on either side. Hostile to the
// players, it hunts the player-side agents; otherwise it scans a box around
// itself once per interval for characters its faction is hostile to, hands
// them to its tree and hits the nearest one it touches, once per scan. Its
// life timer kills it in the end.

#include <cstdint>

#include "combat/hits/HitboxCallbacks.h"
#include "enemies/attacks/CharacterAttack.h"
#include "enemies/attacks/HostileBoxScan.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Enemies {

class KamikakushiAttack final : public CharacterAttack,
                                public HostileBoxScan,
                                public Core::Projectiles::IHitboxCallback {
public:
    LOOM_COMPONENT(KamikakushiAttack)

    // Editor settings.
    float _fadeOutTimer = 5.0f;  // negative: lives until killed otherwise
    int32_t _potency = 0;
    int32_t _attribute = 0;
    float _attackRange = 0.1f;
    float _raycastInterval = 1.0f;

    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;

    void OnEnterHitbox(Core::Projectiles::IProjectileActionData&) override {}
    void OnExitHitbox(Core::Projectiles::IProjectileActionData&) override {}

    void Network_Explode();
    void Network_FadeOut();

    int32_t RaycastTick() const { return _network_raycastTick.Get(); }
    int32_t FadeOutTick() const { return _network_fadeOutTick.Get(); }

private:
    void Server_ScanAndSchedule(bool tryHit);
    void Server_TryHit(const Agents::AgentList& targets);
    void Network_KillSelf();

    loom::net::Networked<int32_t> _network_raycastTick{this, "_network_raycastTick"};
    loom::net::Networked<int32_t> _network_fadeOutTick{this, "_network_fadeOutTick"};
};

}  // namespace Quillmoor::Enemies
