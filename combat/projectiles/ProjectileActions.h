#pragma once
// What a projectile does to what it hits is data: each action component of a
// template makes one action data value per spawned projectile, and hit
// processing adapts each value to the target and hands it to the target's
// receivers. This is the contract every action keeps.

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/projectiles/ProjectileActionFields.h"
#include "platform/engine/Component.h"
#include "platform/net/PlayerRef.h"

namespace Quillmoor::Agents {
class Faction;
}

namespace Quillmoor::Core::Projectiles {

class HitboxCallbacks;
class IAttackStatGetter;
class ProjectileBase;
class ProjectileContext;
class ProjectileSpawner;
struct ProjectileNetworkData;

// Always held by a shared pointer (the lists below), so a value that a hit
// leaves as it is can be handed on as itself.
class IProjectileActionData : public std::enable_shared_from_this<IProjectileActionData> {
public:
    virtual ~IProjectileActionData() = default;
    // The three values hit processing matches targets by.
    virtual EHitHeight HitHeight() const = 0;
    virtual TargetRelationship GetTargetRelationship() const = 0;
    virtual bool TargetSameFaction() const = 0;
    // What to deliver for this hit.
    virtual std::shared_ptr<IProjectileActionData> Network_GetUpdatedDataOnHit(
        HitboxCallbacks* hit, ProjectileContext& context, ProjectileNetworkData& networkData,
        ProjectileBase& projectilePrefab) = 0;
};

using ProjectileActionDataList = std::vector<std::shared_ptr<IProjectileActionData>>;

class WeaponProjectileProperties;

// The builder's context: the spawner that will fire the template, and the
// builder itself, for actions that fire templates of their own.
class IProjectileActionContext {
public:
    virtual ~IProjectileActionContext() = default;
    virtual ProjectileSpawner* Spawner() const = 0;
    // A template for `properties` registered with the same spawner; none
    // where no builder is at hand.
    virtual ProjectileBase* BuildPrefab(const WeaponProjectileProperties& properties) {
        (void)properties;
        return nullptr;
    }
};

// Who caused a damage.
class IDamageInstigator {
public:
    virtual ~IDamageInstigator() = default;
    virtual loom::net::PlayerRef GetInputAuthority() const = 0;
    virtual uint32_t ObjectID() const = 0;
    virtual Agents::Faction* Faction() const = 0;
    virtual IAttackStatGetter* AttackStat() const = 0;
};

// One action of a template; each concrete action keeps its data in `_actionData`.
class ProjectileAction : public loom::Component {
public:
    virtual std::shared_ptr<IProjectileActionData> Local_GetActionDataOnSpawn(
        ProjectileContext& context, ProjectileNetworkData& networkData, ProjectileBase& projectilePrefab) = 0;
    virtual void SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                               IProjectileActionContext& context) = 0;
};

}  // namespace Quillmoor::Core::Projectiles
