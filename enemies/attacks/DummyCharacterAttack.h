#pragma once
// A turret without a tree: it fires its projectile in a fixed direction at
// a fixed period for as long as it lives; switched off it keeps the period
// and fires nothing.

#include "enemies/attacks/CharacterAttack.h"
#include "platform/engine/Vector2.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
}

namespace Quillmoor::Enemies {

class DummyCharacterAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(DummyCharacterAttack)

    // Editor settings.
    bool _isAttackEnabled = true;
    float _attackInterval = 0.5f;
    loom::Vector2 _fireDirection{1.0f, 0.0f};
    Core::Projectiles::ProjectileBase* _projectile = nullptr;

    void OnValidate() const override;
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;

    int32_t NextShotTick() const { return _network_attackTick.Get(); }

private:
    void Server_ScheduleNextShot();

    loom::net::Networked<int32_t> _network_attackTick{this, "_network_attackTick"};
};

}  // namespace Quillmoor::Enemies
