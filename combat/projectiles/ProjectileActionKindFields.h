/*
 * Gives designer-set action values their types and defaults and lists them by name for reflection.
 * The concrete records derive from ActionFieldsOf, which adds typed copying and a compile-time
 * visibility flag to ProjectileActionFields. Their Reflect methods register the inherited matching
 * fields first and then their own. A record reaches its action component through SetActionData as
 * a pointer to the common base, and the component keeps separate runtime data. Two records also
 * hold a SpawnContactFilterFields, whose ToFilter turns the stored settings into the physics
 * filter type.
 */
#pragma once
// The authoring records of the projectile actions, one type per action so a
// definition can list them in its fixed order. The values each action adds
// belong with the action itself; per-hit actions show the matching fields to
// the authoring tools, the spawn, respawn and callback actions do not.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combat/projectiles/ProjectileActionFields.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/ContactFilter2D.h"

namespace Quillmoor::Core::Projectiles {

// Used below only as the argument of an AssetRef, so a declaration is enough here and the
// definition's own header need not be included.
class ProjectileSO;

// Self must be the record deriving from this template: CloneFrom casts this object to Self and
// runs Self's copy assignment, which is valid only for an object that really is a Self. That
// assignment copies strings and vectors by value, but the TargetRelationship pointer ends up
// shared, so editing the relationship through a clone also changes the source.
template <class Self, bool ShowTargetRelationship>
class ActionFieldsOf : public ProjectileActionFields {
public:
    // The flag comes from the type alone, since it is not among the reflected base fields.
    ActionFieldsOf() : ProjectileActionFields(ShowTargetRelationship) {}
    // Copies every field from a record of the same kind.
    void CloneFrom(const Self& source) { static_cast<Self&>(*this) = source; }
    // Covers a record that adds no fields. The records below declare their own Reflect, which
    // hides this one, and inherit directly from ProjectileActionFields, so a field registered only
    // here would not reach them.
    static void Reflect(loom::Fields<Self>& f) { f.template Inherit<ProjectileActionFields>(); }
};

// Decides where the direction of the force comes from at a hit: the flight for Push, the target's
// position relative to the projectile for Explode.
enum class EKnockbackType : int32_t { Push = 0, Explode = 1 };

class DamageActionFields final : public ActionFieldsOf<DamageActionFields, true> {
public:
    // An input to the damage, not the delivered value: DamageActionData keeps FinalPotency apart,
    // and a runtime offset can be given at spawn.
    int32_t BasePotency = 35;
    float PotencyFluctuation = 0.05f;
    EAttribute MainAttribute = EAttribute::Strength;
    // A shot of a stand-alone spawner has no character behind it whose
    // attack stat could count: it names its own.
    bool UseStandaloneAttackStat = false;
    // Belongs with the flag above. Switching the flag on and leaving this alone names an attack
    // stat of 0.
    float StandaloneAttackStat = 0.0f;
    // The registered name is a string separate from the member, so renaming a member does not
    // change it. A new member without an Add here is still copied by CloneFrom but is unknown to
    // reflection.
    static void Reflect(loom::Fields<DamageActionFields>& f) {
        f.Inherit<ProjectileActionFields>()
            .Add("BasePotency", &DamageActionFields::BasePotency)
            .Add("PotencyFluctuation", &DamageActionFields::PotencyFluctuation)
            .Add("MainAttribute", &DamageActionFields::MainAttribute)
            .Add("UseStandaloneAttackStat", &DamageActionFields::UseStandaloneAttackStat)
            .Add("StandaloneAttackStat", &DamageActionFields::StandaloneAttackStat);
    }
};

class HealActionFields final : public ActionFieldsOf<HealActionFields, true> {
public:
    // Independent of the default in HealActionData, which is 0 until the component is given its
    // data.
    int32_t HealAmount = 10;
    static void Reflect(loom::Fields<HealActionFields>& f) {
        f.Inherit<ProjectileActionFields>().Add("HealAmount", &HealActionFields::HealAmount);
    }
};

// The visuals are named by template; the impact object is a networked
// template name (empty = none).
class ImpactActionFields final : public ActionFieldsOf<ImpactActionFields, true> {
public:
    // The finish and impact effects are two separate sets, each with its own sound, template and
    // return time, so setting one leaves the other empty.
    std::string FinishEffectSFX;
    std::string FinishEffectPrefab;
    float FinishEffectReturnTime = 2.0f;
    std::string ImpactEffectSFX;
    std::string ImpactEffectPrefab;
    float ImpactEffectReturnTime = 2.0f;
    // Unlike the effects above, which are presentation only, this object is spawned inside a
    // simulation step.
    std::string ImpactNetworkObjectPrefab;
    static void Reflect(loom::Fields<ImpactActionFields>& f) {
        f.Inherit<ProjectileActionFields>()
            .Add("FinishEffectSFX", &ImpactActionFields::FinishEffectSFX)
            .Add("FinishEffectPrefab", &ImpactActionFields::FinishEffectPrefab)
            .Add("FinishEffectReturnTime", &ImpactActionFields::FinishEffectReturnTime)
            .Add("ImpactEffectSFX", &ImpactActionFields::ImpactEffectSFX)
            .Add("ImpactEffectPrefab", &ImpactActionFields::ImpactEffectPrefab)
            .Add("ImpactEffectReturnTime", &ImpactActionFields::ImpactEffectReturnTime)
            .Add("ImpactNetworkObjectPrefab", &ImpactActionFields::ImpactNetworkObjectPrefab);
    }
};

class KnockbackActionFields final : public ActionFieldsOf<KnockbackActionFields, true> {
public:
    EKnockbackType KnockbackType = EKnockbackType::Push;
    // A magnitude without direction. The runtime data holds a ForceVector worked out per target,
    // so one record serves hits from every side.
    float Force = 3.0f;
    float KnockbackDuration = 0.5f;
    float StunDuration = 0.5f;
    static void Reflect(loom::Fields<KnockbackActionFields>& f) {
        f.Inherit<ProjectileActionFields>()
            .Add("KnockbackType", &KnockbackActionFields::KnockbackType)
            .Add("Force", &KnockbackActionFields::Force)
            .Add("KnockbackDuration", &KnockbackActionFields::KnockbackDuration)
            .Add("StunDuration", &KnockbackActionFields::StunDuration);
    }
};

class AddBuffActionFields final : public ActionFieldsOf<AddBuffActionFields, true> {
public:
    // Plain ids, whereas AddBuffActionData holds BuffData pointers, so they must be resolved
    // before a hit can use them. The vector keeps order and duplicates, and the default is empty.
    std::vector<int32_t> BuffIDsToAdd;
    static void Reflect(loom::Fields<AddBuffActionFields>& f) {
        f.Inherit<ProjectileActionFields>().Add("BuffIDsToAdd", &AddBuffActionFields::BuffIDsToAdd);
    }
};
// Where a projectile fired from a finished one flies.
enum class ESpawnProjectileDirection : int32_t {
    Random = 0,
    BackToSpawner = 1,
    FireDirection = 2,
    RelativeOffsetAngleToFireDirection = 3,
    // This direction and the next exist only relative to a target. With no target there is nothing
    // to derive them from, which is where the FallbackSpawnDirection of the records below matters.
    NearestHostile = 4,
    FurthestHostile = 5,
};

// The asset form of the filter a spawn's target search uses; all off and an
// empty mask unless the designer sets them.
struct SpawnContactFilterFields {
    bool UseTriggers = false;
    bool UseLayerMask = false;
    bool UseDepth = false;
    bool UseOutsideDepth = false;
    bool UseNormalAngle = false;
    bool UseOutsideNormalAngle = false;
    // One bit per layer: layers 0 and 3 together are 1 + 8 = 9. It is stored even while
    // UseLayerMask is off.
    uint32_t LayerMask = 0;
    float MinDepth = 0.0f;
    float MaxDepth = 0.0f;
    float MinNormalAngle = 0.0f;
    float MaxNormalAngle = 0.0f;

    // Builds a new filter on each call, so later edits to the record do not affect a filter
    // already made. All eleven settings are copied as they are, without ordering or clamping the
    // bounds. A setting added to this struct needs a line here and one in Reflect; leaving either
    // out still compiles.
    loom::physics::ContactFilter2D ToFilter() const {
        loom::physics::ContactFilter2D filter;
        filter.useTriggers = UseTriggers;
        filter.useLayerMask = UseLayerMask;
        filter.useDepth = UseDepth;
        filter.useOutsideDepth = UseOutsideDepth;
        filter.useNormalAngle = UseNormalAngle;
        filter.useOutsideNormalAngle = UseOutsideNormalAngle;
        filter.layerMask = loom::physics::LayerMask(LayerMask);
        filter.minDepth = MinDepth;
        filter.maxDepth = MaxDepth;
        filter.minNormalAngle = MinNormalAngle;
        filter.maxNormalAngle = MaxNormalAngle;
        return filter;
    }
    // No Inherit call, because this struct has no base. It is reflected as the nested
    // ContactFilter member of the two records that hold it.
    static void Reflect(loom::Fields<SpawnContactFilterFields>& f) {
        f.Add("UseTriggers", &SpawnContactFilterFields::UseTriggers)
            .Add("UseLayerMask", &SpawnContactFilterFields::UseLayerMask)
            .Add("UseDepth", &SpawnContactFilterFields::UseDepth)
            .Add("UseOutsideDepth", &SpawnContactFilterFields::UseOutsideDepth)
            .Add("UseNormalAngle", &SpawnContactFilterFields::UseNormalAngle)
            .Add("UseOutsideNormalAngle", &SpawnContactFilterFields::UseOutsideNormalAngle)
            .Add("LayerMask", &SpawnContactFilterFields::LayerMask)
            .Add("MinDepth", &SpawnContactFilterFields::MinDepth)
            .Add("MaxDepth", &SpawnContactFilterFields::MaxDepth)
            .Add("MinNormalAngle", &SpawnContactFilterFields::MinNormalAngle)
            .Add("MaxNormalAngle", &SpawnContactFilterFields::MaxNormalAngle);
    }
};

// Names no projectile of its own, unlike the spawn record. The false argument only hides the
// matching fields from the tools: they are still members, still cloned and still reflected.
class RespawnProjectileActionFields final : public ActionFieldsOf<RespawnProjectileActionFields, false> {
public:
    ESpawnProjectileDirection SpawnDirection = ESpawnProjectileDirection::Random;
    float OffsetAngle = 0.0f;
    float Radius = 4.0f;
    bool RespawnOnlyOnImpact = false;
    bool RespawnOnlyIfHaveTargetInRadius = false;
    // The default needs no target, so it gives a direction even when a search finds nobody.
    ESpawnProjectileDirection FallbackSpawnDirection = ESpawnProjectileDirection::FireDirection;
    SpawnContactFilterFields ContactFilter;
    // How many times a chain of projectiles is fired again at most.
    int32_t RespawnCount = 1;

    static void Reflect(loom::Fields<RespawnProjectileActionFields>& f) {
        f.Inherit<ProjectileActionFields>()
            .Add("SpawnDirection", &RespawnProjectileActionFields::SpawnDirection)
            .Add("OffsetAngle", &RespawnProjectileActionFields::OffsetAngle)
            .Add("Radius", &RespawnProjectileActionFields::Radius)
            .Add("RespawnOnlyOnImpact", &RespawnProjectileActionFields::RespawnOnlyOnImpact)
            .Add("RespawnOnlyIfHaveTargetInRadius",
                 &RespawnProjectileActionFields::RespawnOnlyIfHaveTargetInRadius)
            .Add("FallbackSpawnDirection", &RespawnProjectileActionFields::FallbackSpawnDirection)
            .Add("ContactFilter", &RespawnProjectileActionFields::ContactFilter)
            .Add("RespawnCount", &RespawnProjectileActionFields::RespawnCount);
    }
};

// Repeats the direction and search settings of the respawn record as separate members, so a change
// to the defaults there does not carry over. It has no chain count and no impact-only condition.
class SpawnProjectileActionFields final : public ActionFieldsOf<SpawnProjectileActionFields, false> {
public:
    ESpawnProjectileDirection SpawnDirection = ESpawnProjectileDirection::Random;
    float OffsetAngle = 0.0f;
    float Radius = 4.0f;
    bool SpawnOnlyIfHaveTargetInRadius = false;
    ESpawnProjectileDirection FallbackSpawnDirection = ESpawnProjectileDirection::FireDirection;
    SpawnContactFilterFields ContactFilter;
    loom::AssetRef<ProjectileSO> ProjectileToSpawn;

    static void Reflect(loom::Fields<SpawnProjectileActionFields>& f) {
        f.Inherit<ProjectileActionFields>()
            .Add("SpawnDirection", &SpawnProjectileActionFields::SpawnDirection)
            .Add("OffsetAngle", &SpawnProjectileActionFields::OffsetAngle)
            .Add("Radius", &SpawnProjectileActionFields::Radius)
            .Add("SpawnOnlyIfHaveTargetInRadius", &SpawnProjectileActionFields::SpawnOnlyIfHaveTargetInRadius)
            .Add("FallbackSpawnDirection", &SpawnProjectileActionFields::FallbackSpawnDirection)
            .Add("ContactFilter", &SpawnProjectileActionFields::ContactFilter)
            .Add("ProjectileToSpawn", &SpawnProjectileActionFields::ProjectileToSpawn);
    }
};
// Its nested types are also the ones InvokeSpawnerCallbackActionData stores, so a change to the
// callback names or parameter structs alters the runtime data as well.
class InvokeSpawnerCallbackActionFields final
    : public ActionFieldsOf<InvokeSpawnerCallbackActionFields, false> {
public:
    // The deprecated entry holds 0 and is the default of Callback, so a record whose callback is
    // left unset names it.
    enum class ECallbackName : int32_t {
        DEPRECATED_EndWeaponFireDurationOnRelease = 0,
        StartDashToFireDirection = 1,
        EndDash = 2,
        AddBuff = 3,
        RemoveBuff = 4,
    };
    struct FloatParameter {
        // Names are scoped to their parameter type: 0 means StartDashSpeed here and BuffID in
        // IntParameter, so a number has meaning only together with its list.
        enum class EName : int32_t { StartDashSpeed = 0 };
        EName Name = EName::StartDashSpeed;
        float Value = 0.0f;
        static void Reflect(loom::Fields<FloatParameter>& f) {
            f.Add("Name", &FloatParameter::Name).Add("Value", &FloatParameter::Value);
        }
    };
    struct IntParameter {
        enum class EName : int32_t { BuffID = 0 };
        EName Name = EName::BuffID;
        int32_t Value = 0;
        static void Reflect(loom::Fields<IntParameter>& f) {
            f.Add("Name", &IntParameter::Name).Add("Value", &IntParameter::Value);
        }
    };

    // Independent flags: both may be set, and with both left off the record asks for a callback at
    // neither moment.
    bool IsInvokeOnFire = false;
    bool IsInvokeOnFinish = false;
    ECallbackName Callback = ECallbackName::DEPRECATED_EndWeaponFireDurationOnRelease;
    // Name and value pairs rather than fixed members, so a callback's arguments can be absent or
    // listed twice; the type rules out neither.
    std::vector<FloatParameter> FloatParameters;
    std::vector<IntParameter> IntParameters;

    static void Reflect(loom::Fields<InvokeSpawnerCallbackActionFields>& f) {
        f.Inherit<ProjectileActionFields>()
            .Add("IsInvokeOnFire", &InvokeSpawnerCallbackActionFields::IsInvokeOnFire)
            .Add("IsInvokeOnFinish", &InvokeSpawnerCallbackActionFields::IsInvokeOnFinish)
            .Add("Callback", &InvokeSpawnerCallbackActionFields::Callback)
            .Add("FloatParameters", &InvokeSpawnerCallbackActionFields::FloatParameters)
            .Add("IntParameters", &InvokeSpawnerCallbackActionFields::IntParameters);
    }
};

}  // namespace Quillmoor::Core::Projectiles
