#pragma once
// The settings every projectile kind has; the class of a record decides the
// kind of motion.

#include <cstdint>
#include <string>

#include "platform/engine/Vector2.h"

namespace Quillmoor::Core::Projectiles {

// Stored as a number in data assets.
enum class EProjectileBase : int32_t {
    SimpleKinematicBoxProjectile = 0,
    BoxAreaOfEffectProjectile = 1,
    KinematicHomingBoxProjectile = 2,
    KinematicLobProjectile = 3,
};

class ProjectileBaseFields {
public:
    virtual ~ProjectileBaseFields() = default;

    // Hits on the firing agent's own hitboxes do not count.
    bool IgnoreSpawnerHitbox = true;
    // What the projectile overlaps at its spawn does not count.
    bool IgnoreInitialHitbox = false;
    // Starts at the target position passed with the spawn instead of the fire position.
    bool SpawnAtTelegraphPosition = false;
    // Life time in seconds.
    float MaxTime = 10.0f;
    // Audio events posted when a visual is activated, and deactivated or discarded.
    std::string ActivateSFX;
    std::string DeactivateSFX;
    loom::Vector2 OnSpawnCameraShakeAmplitude{1.0f, 1.0f};
    bool OnSpawnCameraShakeForInputAuthorityOnly = true;

    virtual EProjectileBase ProjectileBase() const = 0;
    // Copies the fields above; the kinds extend it with their own.
    virtual void CloneFrom(const ProjectileBaseFields& baseFields) {
        IgnoreSpawnerHitbox = baseFields.IgnoreSpawnerHitbox;
        IgnoreInitialHitbox = baseFields.IgnoreInitialHitbox;
        SpawnAtTelegraphPosition = baseFields.SpawnAtTelegraphPosition;
        MaxTime = baseFields.MaxTime;
        ActivateSFX = baseFields.ActivateSFX;
        DeactivateSFX = baseFields.DeactivateSFX;
        OnSpawnCameraShakeAmplitude = baseFields.OnSpawnCameraShakeAmplitude;
        OnSpawnCameraShakeForInputAuthorityOnly = baseFields.OnSpawnCameraShakeForInputAuthorityOnly;
    }

    // The serialized fields (loom::Fields); the kinds' records take them with
    // Inherit<ProjectileBaseFields>().
    template <class Fields>
    static void Reflect(Fields& f) {
        f.Add("IgnoreSpawnerHitbox", &ProjectileBaseFields::IgnoreSpawnerHitbox)
            .Add("IgnoreInitialHitbox", &ProjectileBaseFields::IgnoreInitialHitbox)
            .Add("SpawnAtTelegraphPosition", &ProjectileBaseFields::SpawnAtTelegraphPosition)
            .Add("MaxTime", &ProjectileBaseFields::MaxTime)
            .Add("ActivateSFX", &ProjectileBaseFields::ActivateSFX)
            .Add("DeactivateSFX", &ProjectileBaseFields::DeactivateSFX)
            .Add("OnSpawnCameraShakeAmplitude", &ProjectileBaseFields::OnSpawnCameraShakeAmplitude)
            .Add("OnSpawnCameraShakeForInputAuthorityOnly",
                 &ProjectileBaseFields::OnSpawnCameraShakeForInputAuthorityOnly);
    }
};

}  // namespace Quillmoor::Core::Projectiles
