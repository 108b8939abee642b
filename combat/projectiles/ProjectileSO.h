#pragma once
// A projectile as designers define it: the kind of motion with the settings
// of every kind (one is chosen), a display, fire settings and any number of
// actions, each with its own settings. At run time it becomes a plain
// description that weapons, skills and spawning actions hold; the
// description shares the asset's own settings records.

#include <memory>
#include <vector>

#include "combat/projectiles/ProjectileActionKindFields.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/WeaponProjectileProperties.h"
#include "core/content/AssetDatabaseSO.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Reflection.h"

namespace Quillmoor::Core::Projectiles {

class ProjectileStat {
public:
    bool FireFromGunPoint = false;
    // How far in front of the spawn centre, along the look direction, the projectile starts.
    float FireOffsetDistance = 0.0f;

    // A description with the fire settings only.
    std::shared_ptr<WeaponProjectileProperties> GenerateProjectileProperties() const;
    void CloneFrom(const ProjectileStat& sourceProjectileStat) { *this = sourceProjectileStat; }

    static void Reflect(loom::Fields<ProjectileStat>& f) {
        f.Add("FireFromGunPoint", &ProjectileStat::FireFromGunPoint)
            .Add("FireOffsetDistance", &ProjectileStat::FireOffsetDistance);
    }
};

class ProjectileSO : public loom::content::DataAsset {
public:
    ProjectileSO();

    std::shared_ptr<WeaponProjectileProperties> GenerateProjectileProperties() const;
    void CloneFrom(const ProjectileSO& source);
    // Into the three box kinds; the lob kind has none.
    void SetHitbox(loom::Vector3 boxExtents, loom::Vector2 boxOffset);
    // The selected kind's box (offset with z 0); false with zeros, after an
    // error line, for a kind without one.
    bool TryGetHitbox(loom::Vector3& boxExtents, loom::Vector3& boxOffset) const;

    loom::content::TemplateAsset* DisplayPrefab() const;
    const ProjectileStat& BaseStats() const { return _baseStats; }

    ProjectileStat _baseStats;
    loom::AssetRef<Core::Asset::AssetSO> _projectileDisplayAssetSO;
    EProjectileBase _projectileBase = EProjectileBase::SimpleKinematicBoxProjectile;
    std::shared_ptr<SimpleKinematicBoxProjectileFields> _simpleKinematicBoxProjectileFields;
    std::shared_ptr<BoxAreaOfEffectProjectileFields> _boxAreaOfEffectProjectileFields;
    std::shared_ptr<KinematicHomingBoxProjectileFields> _kinematicHomingBoxProjectileFields;
    std::shared_ptr<KinematicLobProjectileFields> _kinematicLobProjectileFields;
    bool _hasDamageAction = false;
    std::shared_ptr<DamageActionFields> _damageActionFields;
    bool _hasHealAction = false;
    std::shared_ptr<HealActionFields> _healActionFields;
    bool _hasImpactAction = false;
    std::shared_ptr<ImpactActionFields> _impactActionFields;
    bool _hasKnockbackAction = false;
    std::shared_ptr<KnockbackActionFields> _KnockbackActionFields;
    bool _hasRespawnProjectileAction = false;
    std::shared_ptr<RespawnProjectileActionFields> _RespawnProjectileActionFields;
    bool _hasSpawnProjectileAction = false;
    std::shared_ptr<SpawnProjectileActionFields> _SpawnProjectileActionFields;
    bool _hasAddBuffAction = false;
    std::shared_ptr<AddBuffActionFields> _AddBuffActionFields;
    bool _hasInvokeSpawnerCallbackAction = false;
    std::vector<std::shared_ptr<InvokeSpawnerCallbackActionFields>> _InvokeSpawnerCallbackActionFieldsList;

    static void Reflect(loom::Fields<ProjectileSO>& f);

private:
    // A document may leave a record out: every record exists after a read.
    void FillMissingRecords();
    friend void RegisterProjectileAssetTypes();
};

// Makes the projectile definition and the template table known to the
// content layer. Safe to call more than once.
void RegisterProjectileAssetTypes();

}  // namespace Quillmoor::Core::Projectiles
