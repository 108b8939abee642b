#pragma once
// The per-hit actions of a projectile (damage, heal, knockback, impact, add
// buff, collect): the value each action makes for a spawned projectile, how
// that value is adapted to a target at a hit, and the action components that
// make them from their authoring records. Every value is copied per
// projectile and per hit; only what it refers to (buffs, instigator) is
// shared.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/projectiles/ProjectileActionKindFields.h"
#include "combat/projectiles/ProjectileActions.h"
#include "combat/projectiles/SpawnerCallbackActionData.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Vector3.h"

namespace loom::net {
class NetworkObject;
class NetworkRunner;
}  // namespace loom::net

namespace Quillmoor {
class BuffData;
}

namespace Quillmoor::Core::Projectiles {

enum class EWeaponDamageType : int32_t { NONE = 0, Bullet = 1, Flame = 2, Blunt = 3, Slash = 4 };

// The three matching values every action data begins with.
struct ActionMatch {
    EHitHeight HitHeight = EHitHeight::MID;
    Projectiles::TargetRelationship TargetRelationship;
    bool TargetSameFaction = false;

    static ActionMatch From(const ProjectileActionFields& fields) {
        return {fields.HitHeight,
                fields.TargetRelationship ? fields.TargetRelationship->ToStruct()
                                          : Projectiles::TargetRelationship{},
                fields.TargetSameFaction};
    }
};

// The matching part, and the value itself at every hit, for value types that
// hold an `ActionMatch Match`: a projectile's values are fixed when it is
// spawned and receivers only read them, so a copy per hit would change
// nothing and cost the heap at every hit.
template <class Self>
class ActionDataOf : public IProjectileActionData {
public:
    ActionMatch Match;

    EHitHeight HitHeight() const override { return Match.HitHeight; }
    TargetRelationship GetTargetRelationship() const override { return Match.TargetRelationship; }
    bool TargetSameFaction() const override { return Match.TargetSameFaction; }
    std::shared_ptr<IProjectileActionData> Network_GetUpdatedDataOnHit(HitboxCallbacks*, ProjectileContext&,
                                                                       ProjectileNetworkData&,
                                                                       ProjectileBase&) override {
        return this->shared_from_this();
    }
};

struct DamageActionData final : public ActionDataOf<DamageActionData> {
    // Damage that no projectile deals: no player, object id 0, the enemies'
    // faction and an attack stat of 0.
    class DefaultDamageInstigator final : public IDamageInstigator {
    public:
        loom::net::PlayerRef GetInputAuthority() const override { return loom::net::PlayerRef::None(); }
        uint32_t ObjectID() const override { return 0; }
        Agents::Faction* Faction() const override;
        IAttackStatGetter* AttackStat() const override;
    };

    int32_t BasePotency = 0;
    float PotencyFluctuation = 0.0f;
    EWeaponDamageType WeaponDamageType = EWeaponDamageType::NONE;
    EAttribute MainAttribute = EAttribute::Strength;
    bool UseStandaloneAttackStat = false;
    float StandaloneAttackStat = 0.0f;
    // Shared with the spawner's context, which outlives the projectile.
    std::shared_ptr<IDamageInstigator> DamageInstigator;
    int32_t FinalPotency = 0;
    float FinalAttackStat = 0.0f;
    float FinalDamageMultiplier = 0.0f;

    static DamageActionData CreateWithDefaults(int32_t potency, EAttribute attribute);
    // The roll seeded by `seed` and the values fixed at spawn.
    DamageActionData UpdateOnSpawn(int32_t seed, std::shared_ptr<IDamageInstigator> damageInstigator,
                                   int32_t runtimePotencyOffset, float damageMultiplier) const;
    // minInclusive + seed mod (maxExclusive − minInclusive), the remainder
    // with the seed's sign; minInclusive for an empty range.
    static int32_t DeterministicRandomRange(int32_t seed, int32_t minInclusive, int32_t maxExclusive);
};

// One entry of a health's damage history: two words, the attribute in the
// low byte of the second.
struct NetworkDamageActionData {
    int32_t DamageValue = 0;
    uint32_t Attribute = 0;
    static NetworkDamageActionData Create(int32_t damageValue, EAttribute attribute) {
        return {damageValue, static_cast<uint32_t>(attribute) & 0xFFu};
    }
    EAttribute GetAttribute() const { return static_cast<EAttribute>(Attribute & 0xFFu); }
};

struct HealActionData final : public ActionDataOf<HealActionData> {
    int32_t HealAmount = 0;
};

struct KnockbackActionData final : public ActionDataOf<KnockbackActionData> {
    EKnockbackType KnockbackType = EKnockbackType::Push;
    float Force = 0.0f;
    float KnockbackDuration = 0.0f;
    float StunDuration = 0.0f;
    loom::Vector3 ForceVector;

    // The force toward this target: along the fire direction for a push,
    // from the projectile toward the target's root for an explosion.
    KnockbackActionData Network_UpdateDataOnHit(loom::Vector3 fireDirection, loom::Vector3 originPoint,
                                                loom::Vector3 targetPoint) const;
    std::shared_ptr<IProjectileActionData> Network_GetUpdatedDataOnHit(
        HitboxCallbacks* hit, ProjectileContext& context, ProjectileNetworkData& networkData,
        ProjectileBase& projectilePrefab) override;
};

struct ImpactActionData final : public ActionDataOf<ImpactActionData> {
    using BeforeSpawn = std::function<void(loom::net::NetworkRunner&, loom::net::NetworkObject&)>;

    std::string FinishEffectSFX;
    std::string FinishEffectPrefab;
    float FinishEffectReturnTime = 0.0f;
    std::string ImpactEffectSFX;
    std::string ImpactEffectPrefab;
    float ImpactEffectReturnTime = 0.0f;
    std::string ImpactNetworkObjectPrefab;
    BeforeSpawn OnBeforeSpawnDelegate;

    // Presentation only: refused inside a simulation step.
    void Local_SpawnImpactVisualAndPlaySFX(ProjectileContext& context, loom::Vector3 impactPosition) const;
    void Local_SpawnFinishVisualPlaySFX(ProjectileContext& context, loom::Vector3 finishPosition) const;
    // Simulation only: refused outside a simulation step. The state
    // authority and the predicting player compute the same spawn key.
    loom::net::NetworkObject* Network_SpawnImpactNetworkObject(ProjectileContext& context, bool hasImpacted,
                                                               loom::Vector3 impactPosition) const;
    // (player + template hash − 1) × tick, wrapping in 32 bits.
    static uint32_t ImpactPredictionKey(int32_t playerRaw, uint32_t templateHash, int32_t tick);
};

struct AddBuffActionData final : public ActionDataOf<AddBuffActionData> {
    std::shared_ptr<const std::vector<BuffData*>> BuffsToAdd;
    uint32_t AddBuffInstigatorId = 0;
};

namespace Models {
struct CollectActionData final : public ActionDataOf<CollectActionData> {
    uint32_t CollectInstigatorId = 0;
};
}  // namespace Models

// The action components; each keeps its data in `_actionData`.
template <class Data>
class ActionWithData : public ProjectileAction {
public:
    const Data& ActionData() const { return _actionData; }
    std::shared_ptr<IProjectileActionData> Local_GetActionDataOnSpawn(ProjectileContext&,
                                                                      ProjectileNetworkData&,
                                                                      ProjectileBase&) override {
        return std::make_shared<Data>(_actionData);
    }

protected:
    Data _actionData;
};

class DamageAction final : public ActionWithData<DamageActionData> {
public:
    LOOM_COMPONENT(DamageAction)
    std::shared_ptr<IProjectileActionData> Local_GetActionDataOnSpawn(
        ProjectileContext& context, ProjectileNetworkData& networkData,
        ProjectileBase& projectilePrefab) override;
    void SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                       IProjectileActionContext& context) override;
};

class HealAction final : public ActionWithData<HealActionData> {
public:
    LOOM_COMPONENT(HealAction)
    void SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                       IProjectileActionContext& context) override;
};

class KnockbackAction final : public ActionWithData<KnockbackActionData> {
public:
    LOOM_COMPONENT(KnockbackAction)
    void SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                       IProjectileActionContext& context) override;
};

class ImpactAction final : public ActionWithData<ImpactActionData> {
public:
    LOOM_COMPONENT(ImpactAction)
    std::shared_ptr<IProjectileActionData> Local_GetActionDataOnSpawn(
        ProjectileContext& context, ProjectileNetworkData& networkData,
        ProjectileBase& projectilePrefab) override;
    void SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                       IProjectileActionContext& context) override;
};

class AddBuffAction final : public ActionWithData<AddBuffActionData> {
public:
    LOOM_COMPONENT(AddBuffAction)
    std::shared_ptr<IProjectileActionData> Local_GetActionDataOnSpawn(
        ProjectileContext& context, ProjectileNetworkData& networkData,
        ProjectileBase& projectilePrefab) override;
    void SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                       IProjectileActionContext& context) override;
};

// Configured on the component; it has no authoring record.
class CollectAction final : public ActionWithData<Models::CollectActionData> {
public:
    LOOM_COMPONENT(CollectAction)
    Models::CollectActionData& Configure() { return _actionData; }
    std::shared_ptr<IProjectileActionData> Local_GetActionDataOnSpawn(
        ProjectileContext& context, ProjectileNetworkData& networkData,
        ProjectileBase& projectilePrefab) override;
    void SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                       IProjectileActionContext& context) override;
};

// Calls the spawner back by name when the projectile is fired or ends; the
// weapon controller answers the names.
struct InvokeSpawnerCallbackActionData final : public ActionDataOf<InvokeSpawnerCallbackActionData>,
                                               public ISpawnerCallbackActionData {
    using Fields = InvokeSpawnerCallbackActionFields;
    bool _isInvokeOnFire = false;
    bool _isInvokeOnFinish = false;
    Fields::ECallbackName Callback = Fields::ECallbackName::DEPRECATED_EndWeaponFireDurationOnRelease;
    std::vector<Fields::FloatParameter> FloatParameters;
    std::vector<Fields::IntParameter> IntParameters;

    bool IsInvokeOnFire() const override { return _isInvokeOnFire; }
    bool IsInvokeOnFinish() const override { return _isInvokeOnFinish; }
    void Network_InvokeCallbackOnSpawner(ProjectileContext& context,
                                         ProjectileNetworkData networkData) override;
    static std::string GetSpawnerCallbackName(Fields::ECallbackName name);
};

class InvokeSpawnerCallbackAction final : public ActionWithData<InvokeSpawnerCallbackActionData> {
public:
    LOOM_COMPONENT(InvokeSpawnerCallbackAction)
    void SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                       IProjectileActionContext& context) override;
};

}  // namespace Quillmoor::Core::Projectiles
