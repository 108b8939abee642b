/*
 * Keeps a timer that renews itself: the spawn books the first shot on the state authority, and the
 * fixed update fires on the booked tick and books the next one.
 */
#include "enemies/attacks/DummyCharacterAttack.h"

#include <cmath>

#include "combat/projectiles/ProjectileSpawner.h"
#include "core/services/Logger.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Enemies {

void DummyCharacterAttack::OnValidate() const {
    CharacterAttack::OnValidate();
    if (!_projectile) Logger::LogError("DummyCharacterAttack: projectile is not assigned!");
}

void DummyCharacterAttack::OnBeforeSpawned(Agents::AgentSpawnData& spawnData) {
    CharacterAttack::OnBeforeSpawned(spawnData);
    _network_attackTick = 0;
}

void DummyCharacterAttack::OnSpawned(bool hasStateAuthority) {
    CharacterAttack::OnSpawned(hasStateAuthority);
    if (hasStateAuthority) Server_ScheduleNextShot();
}

void DummyCharacterAttack::Server_ScheduleNextShot() {
    // The first shot comes one full interval after the spawn: at 60 ticks per second, 0.5 s booked
    // on tick 100 lands on tick 130.
    _network_attackTick = runner()->tick() + SecondsToTicks(_attackInterval);
}

void DummyCharacterAttack::OnFixedUpdate() {
    if (!_hasStateAuthority || !IsStrikeTick(_network_attackTick.Get(), runner()->tick())) return;
    Core::Projectiles::ProjectileSpawner* spawner = Spawner();
    if (_isAttackEnabled && spawner && _projectile) {
        const float length =
            std::sqrt(_fireDirection.x * _fireDirection.x + _fireDirection.y * _fireDirection.y);
        // The direction is scaled to length 1, so (3, 4) becomes (0.6, 0.8). A vector of almost no
        // length gives a zero direction instead of a division by zero.
        const loom::Vector3 direction =
            length > 1e-5f ? loom::Vector3(_fireDirection.x / length, _fireDirection.y / length, 0.0f)
                           : loom::Vector3(0.0f, 0.0f, 0.0f);
        spawner->Network_SpawnProjectile(_projectile, spawner->transform()->position(), direction,
                                         Core::Projectiles::FireParameters{});
    }
    // Stands outside the check above because the strike test needs an exact tick: without a new
    // booking, a disabled turret would miss its period and stay silent once enabled again.
    Server_ScheduleNextShot();
}

}  // namespace Quillmoor::Enemies
