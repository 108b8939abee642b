/*
 * Carries authored spawn settings to the code that fires. SpawnSettings::From copies a record,
 * SpawnActionDataOf stores the copy and exposes it through ISpawnProjectileActionData, and the
 * static helpers read that interface to work out direction and parameters. The two actions are the
 * components that own the data: the spawn action through its base, the respawn action through a
 * shared pointer it hands out at spawn. Configuration has to come before the finish handlers,
 * which read the stored settings and do not go back to the authoring record.
 */
#pragma once
// Actions that act when a projectile finishes rather than on what it hits:
// fire another template from where it ended, or the same one again a
// limited number of times. Their data matches no receiver (MID, no
// relationship), so hit processing never delivers it.

#include <memory>
#include <utility>

#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileActionKindFields.h"
#include "combat/projectiles/ProjectileBase.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/ContactFilter2D.h"

namespace Quillmoor::Core::Projectiles {

// The read-only view the direction and parameter helpers work on, so that one implementation
// serves both spawn and respawn data.
class ISpawnProjectileActionData {
public:
    virtual ~ISpawnProjectileActionData() = default;
    virtual ESpawnProjectileDirection SpawnDirection() const = 0;
    virtual float OffsetAngle() const = 0;
    virtual float Radius() const = 0;
    virtual bool SpawnOnlyIfHaveTargetInRadius() const = 0;
    virtual ESpawnProjectileDirection FallbackSpawnDirection() const = 0;
    // Returned by reference, so it is valid just as long as the data object that holds the filter.
    virtual const loom::physics::ContactFilter2D& ContactFilter() const = 0;
};

// The settings both spawn kinds share.
struct SpawnSettings {
    // These defaults hold until SetActionData replaces the whole struct with one made by From.
    ESpawnProjectileDirection SpawnDirection = ESpawnProjectileDirection::Random;
    float OffsetAngle = 0.0f;
    // Reach of the hostile search, measured from the point where the projectile ended; the other
    // directions ignore it.
    float Radius = 4.0f;
    bool SpawnOnlyIfHaveTargetInRadius = false;
    // Used by the hostile directions when their search finds nobody. The default takes the
    // parent's stored heading and needs no query of its own.
    ESpawnProjectileDirection FallbackSpawnDirection = ESpawnProjectileDirection::FireDirection;
    loom::physics::ContactFilter2D ContactFilter;
    // Not part of the authored fields: From leaves it at this default, and both SetActionData
    // methods set it again explicitly.
    bool IsSpawnOnFinish = true;

    // Works with any record that has fields of these names, without a common base. The target flag
    // is a separate argument because the two records name it differently:
    // SpawnOnlyIfHaveTargetInRadius in one, RespawnOnlyIfHaveTargetInRadius in the other.
    template <class Fields>
    static SpawnSettings From(const Fields& fields, bool onlyIfTarget) {
        SpawnSettings settings;
        settings.SpawnDirection = fields.SpawnDirection;
        settings.OffsetAngle = fields.OffsetAngle;
        settings.Radius = fields.Radius;
        settings.SpawnOnlyIfHaveTargetInRadius = onlyIfTarget;
        settings.FallbackSpawnDirection = fields.FallbackSpawnDirection;
        settings.ContactFilter = fields.ContactFilter.ToFilter();
        return settings;
    }
};

// Joins the action data base with the settings interface. Self is the concrete data type, passed
// on to ActionDataOf, so each final class has to name itself here.
template <class Self>
class SpawnActionDataOf : public ActionDataOf<Self>, public ISpawnProjectileActionData {
public:
    // Public so that the owning action can fill it; the getters below read straight from it, and a
    // change shows in the next call.
    SpawnSettings Settings;

    ESpawnProjectileDirection SpawnDirection() const override { return Settings.SpawnDirection; }
    float OffsetAngle() const override { return Settings.OffsetAngle; }
    float Radius() const override { return Settings.Radius; }
    bool SpawnOnlyIfHaveTargetInRadius() const override { return Settings.SpawnOnlyIfHaveTargetInRadius; }
    ESpawnProjectileDirection FallbackSpawnDirection() const override {
        return Settings.FallbackSpawnDirection;
    }
    const loom::physics::ContactFilter2D& ContactFilter() const override { return Settings.ContactFilter; }
};

// The child's settings together with its template. The finish handler is const: firing the child
// changes nothing in this data.
struct SpawnProjectileActionData final : public SpawnActionDataOf<SpawnProjectileActionData> {
    // The template to fire; built once with the parent's builder.
    ProjectileBase* ProjectilePrefab = nullptr;

    void Network_SpawnProjectileOnFinished(ProjectileBase& parentProjectile, ProjectileContext& context,
                                           ProjectileNetworkData& networkData,
                                           loom::Vector3 currentPosition) const;
};

// One object shared by every projectile of its template.
class RespawnProjectileActionData final : public SpawnActionDataOf<RespawnProjectileActionData> {
public:
    // When set, a projectile that ends without an impact is not fired again.
    bool RespawnOnlyOnImpact = false;
    // Copied from the authoring record. The running tally is another field, RespawnCount in the
    // projectile's network data, and the next shot is sent that one plus 1.
    int32_t RespawnCount = 1;

    // Returns this same object instead of a changed copy, so a hit must not be used to store
    // anything per projectile here. It relies on shared_from_this, so the object has to be owned
    // by a shared_ptr, as both places that create it in the respawn action make sure.
    std::shared_ptr<IProjectileActionData> Network_GetUpdatedDataOnHit(HitboxCallbacks*, ProjectileContext&,
                                                                       ProjectileNetworkData&,
                                                                       ProjectileBase&) override;
    // True when the parent's template was fired again; a refused spawn
    // (outside a step, at the origin) is no respawn, so later spawn actions run.
    bool Network_RespawnProjectileOnFinished(ProjectileBase& parentProjectile, ProjectileContext& context,
                                             ProjectileNetworkData& networkData,
                                             loom::Vector3 currentPosition);
};

// Stateless helpers: what they need comes in as arguments, so both data kinds and the hostile
// search can call them in the same way.
class SpawnProjectileActionUtilities {
public:
    // The direction and whether it is unusable.
    static std::pair<loom::Vector3, bool> GetFireDirection(const ISpawnProjectileActionData& actionData,
                                                           ESpawnProjectileDirection spawnDirection,
                                                           loom::Vector3 currentPosition,
                                                           ProjectileBase& parentProjectile,
                                                           ProjectileContext& context,
                                                           ProjectileNetworkData& networkData);
    // Both hostile variants share one search and differ just in the start value and the
    // comparison. The second value of the pair follows the same meaning as in GetFireDirection,
    // whose result they become.
    static std::pair<loom::Vector3, bool> GetDirectionToNearestHostile(
        const ISpawnProjectileActionData& actionData, ProjectileBase& parentProjectile,
        ProjectileContext& context, ProjectileNetworkData& networkData, loom::Vector3 currentPosition);
    static std::pair<loom::Vector3, bool> GetDirectionToFurthestHostile(
        const ISpawnProjectileActionData& actionData, ProjectileBase& parentProjectile,
        ProjectileContext& context, ProjectileNetworkData& networkData, loom::Vector3 currentPosition);
    // Holds a homing target when the configured direction provides one, and is otherwise empty.
    // Callers may add entries of their own before firing, as the respawn does with its count.
    static FireParameters GetFireParameters(const ISpawnProjectileActionData& actionData,
                                            ProjectileContext& context,
                                            const ProjectileNetworkData& networkData);
    // Whether the spawner took the shot.
    static bool Network_SpawnProjectile(ProjectileBase* projectilePrefab, ProjectileContext& context,
                                        loom::Vector3 firePosition, loom::Vector3 fireDirection,
                                        const FireParameters& parameters);
};

// Fires a different template at the end. SetActionData needs the context to build that template.
class SpawnProjectileAction final : public ActionWithData<SpawnProjectileActionData> {
public:
    LOOM_COMPONENT(SpawnProjectileAction)
    SpawnProjectileActionData& Configure() { return _actionData; }
    void SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                       IProjectileActionContext& context) override;
};

// Fires the same projectile again. It derives from ProjectileAction directly and keeps its data
// behind a shared pointer, because that one object is given to every projectile instead of a copy.
class RespawnProjectileAction final : public ProjectileAction {
public:
    LOOM_COMPONENT(RespawnProjectileAction)
    const std::shared_ptr<RespawnProjectileActionData>& ActionData() const { return _actionData; }
    // Hands out the shared pointer itself, so projectiles spawned between two SetActionData calls
    // all refer to the same settings.
    std::shared_ptr<IProjectileActionData> Local_GetActionDataOnSpawn(ProjectileContext&,
                                                                      ProjectileNetworkData&,
                                                                      ProjectileBase&) override {
        return _actionData;
    }
    void SetActionData(const std::shared_ptr<ProjectileActionFields>& fields,
                       IProjectileActionContext& context) override;

private:
    // Created right away, so that a projectile spawned before SetActionData has run gets default
    // settings and not a null pointer.
    std::shared_ptr<RespawnProjectileActionData> _actionData =
        std::make_shared<RespawnProjectileActionData>();
};

}  // namespace Quillmoor::Core::Projectiles
