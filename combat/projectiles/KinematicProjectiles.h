#pragma once
// The moving kinds. A kinematic projectile is a function of its record and
// the tick: it flies from its spawn values, sweeps its box each tick through
// hit processing and ends on impact or at the end of its life. The simple
// box flies straight at constant speed; the homing box steers toward its
// target each tick (the one kind with state of its own, in the record's
// homing block).

#include <cstdint>
#include <vector>

#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileBase.h"
#include "platform/engine/Vector2.h"
#include "platform/physics/ContactFilter2D.h"

namespace loom::render {
class TrailRenderer;
}

namespace Quillmoor::Core::Projectiles {

class IBoxRaycastParameters {
public:
    virtual ~IBoxRaycastParameters() = default;
    // Full width and height, and the centre's offset in the projectile's frame.
    virtual loom::Vector2 BoxExtents() const = 0;
    virtual loom::Vector2 BoxOffset() const = 0;
    virtual const loom::physics::ContactFilter2D& ContactFilter() const = 0;
};

class IBoxProjectileParameters : public IBoxRaycastParameters {
public:
    virtual bool IgnoreInitialHitbox() const = 0;
    virtual bool IgnoreSpawnerHitbox() const = 0;
};

class BoxProjectileUtilities {
public:
    // One sweep at p along d: the lag-compensated boxes as the shooter saw
    // them, then the 2D colliders; an impact ends the record at p.
    static void Network_BoxRaycast(loom::Vector3 position, loom::Vector3 direction,
                                   const IBoxProjectileParameters& parameters, ProjectileBase& projectile,
                                   ProjectileContext& context, ProjectileNetworkData& networkData,
                                   ProjectileLocalNetworkData& localNetworkData,
                                   const ProjectileActionDataList& actionDataList);
    static bool Network_LagCompRaycast(loom::Vector3 position, loom::Vector3 direction,
                                       const IBoxRaycastParameters& parameters, ProjectileContext& context,
                                       const ProjectileNetworkData& networkData,
                                       std::vector<loom::net::LagCompensatedHit>& hits);
    static bool Network_Physics2DRaycast(loom::Vector3 position, loom::Vector3 direction,
                                         const IBoxRaycastParameters& parameters, ProjectileContext& context,
                                         const ProjectileNetworkData& networkData,
                                         std::vector<loom::physics::Collider2D*>& colliders);
};

class KinematicProjectile : public ProjectileBase {
public:
    bool _initializeRotationWithFireDirection = true;
    std::vector<loom::render::TrailRenderer*> _trailRenderers;

    // What a finished record leaves behind, in list order: the impact
    // object, a respawn of the same template (which keeps every later spawn
    // action from firing), spawns of other templates and the on-finish
    // spawner callbacks.
    static void Network_BackwardActionsOnFinished(ProjectileBase& projectile, ProjectileContext& context,
                                                  ProjectileNetworkData& networkData,
                                                  const ProjectileActionDataList& actionDataList,
                                                  loom::Vector3 finishPosition);
    // Collects the trails among the template's children.
    void Local_OnComponentAddedToGameObject() override;
    // The visual starts at the fire point, turned by its initial direction,
    // with no trail from the pooled instance's last place.
    void OnActivated(ProjectileContext& context, ProjectileNetworkData& data) override;

    void Local_SetFields(const ProjectileBaseFields& baseFields) override;
    ProjectileNetworkData Network_GetFireData(loom::net::NetworkRunner* runner, loom::Vector3 firePosition,
                                              loom::Vector3 fireDirection,
                                              const FireParameters& parameters) override;
    // Ends the record at the end of its life; a record that ended this tick
    // runs its finish step once, at its finish position.
    void Network_OnFixedUpdate(ProjectileContext& context, ProjectileNetworkData& networkData,
                               ProjectileLocalNetworkData& localNetworkData,
                               const ProjectileActionDataList& actionDataList) override;
    void Server_OnFixedUpdate(ProjectileContext&, ProjectileNetworkData&, ProjectileServerData&,
                              const ProjectileActionDataList&) override {}
    void OnRender(ProjectileContext& context, ProjectileNetworkData& data,
                  const ProjectileActionDataList* projectileActionData) override;
    loom::Vector3 DefaultInitialRenderDirection(const ProjectileNetworkData& data) const {
        return _initializeRotationWithFireDirection ? loom::Vector3(data.FireDirection)
                                                    : DefaultRenderDirection();
    }

protected:
    // What a finished record does; the finish actions hook in here.
    virtual void Network_OnFinished(ProjectileContext& context, ProjectileNetworkData& networkData,
                                    const ProjectileActionDataList& actionDataList,
                                    loom::Vector3 finishPosition);
};

// What the simple and the homing box share: their hit box, filter, fade and
// the pooled visual's way back.
class KinematicBoxProjectile : public KinematicProjectile, public IBoxProjectileParameters {
public:
    float _defaultSpeed = 10.0f;
    float _fadeOutDuration = 0.3f;
    loom::Vector3 _boxExtents{1.0f, 1.0f, 1.0f};
    loom::Vector2 _boxOffset;
    loom::physics::ContactFilter2D _contactFilter;

    bool Network_LagCompRaycast(ProjectileContext& context, ProjectileNetworkData& networkData,
                                std::vector<loom::net::LagCompensatedHit>& hits) override;
    bool Network_Physics2DRaycast(ProjectileContext& context, ProjectileNetworkData& networkData,
                                  std::vector<loom::physics::Collider2D*>& colliderHits) override;
    void OnActivated(ProjectileContext& context, ProjectileNetworkData& data) override;
    // Fades the visual's scale out, then gives it back to the pool.
    void Local_OnDiscarded() override;

    virtual loom::Vector3 GetLocalDirection(const ProjectileNetworkData& data) const = 0;

    loom::Vector2 BoxExtents() const override { return {_boxExtents.x, _boxExtents.y}; }
    loom::Vector2 BoxOffset() const override { return _boxOffset; }
    const loom::physics::ContactFilter2D& ContactFilter() const override { return _contactFilter; }
    bool IgnoreInitialHitbox() const override { return _ignoreInitialHitbox; }
    bool IgnoreSpawnerHitbox() const override { return _ignoreSpawnerHitbox; }

protected:
    template <class Fields>
    void SetBoxFields(const Fields& fields) {
        _defaultSpeed = fields.DefaultSpeed;
        _fadeOutDuration = fields.FadeOutDuration;
        _boxExtents = fields.BoxExtents;
        _boxOffset = fields.BoxOffset;
        _contactFilter = fields.ContactFilter2D.ToFilter();
    }

private:
    loom::Vector3 _templateScale{1.0f, 1.0f, 1.0f};
    bool _templateScaleNoted = false;
};

class SimpleKinematicBoxProjectile final : public KinematicBoxProjectile {
public:
    LOOM_COMPONENT(SimpleKinematicBoxProjectile)

    // Carried for designers; no motion reads it.
    bool _useIsometricVelocity = true;
    float _maxDistance = 200.0f;

    void Local_SetFields(const ProjectileBaseFields& baseFields) override;
    ProjectileNetworkData Network_GetFireData(loom::net::NetworkRunner* runner, loom::Vector3 firePosition,
                                              loom::Vector3 fireDirection,
                                              const FireParameters& parameters) override;
    void Network_OnFixedUpdate(ProjectileContext& context, ProjectileNetworkData& networkData,
                               ProjectileLocalNetworkData& localNetworkData,
                               const ProjectileActionDataList& actionDataList) override;
    loom::Vector3 GetRenderPosition(ProjectileContext& context, ProjectileNetworkData& data) override;
    loom::Vector3 GetRenderDirection(ProjectileContext& context, ProjectileNetworkData& data) override;

    // At a (fractional) tick; elapsed time stops at the finish tick.
    loom::Vector3 GetMovePosition(int32_t tickRate, const ProjectileNetworkData& data, float tick) const;
    loom::Vector3 GetLocalDirection(const ProjectileNetworkData& data) const override;
};

// Flies at its default speed toward a networked target, turning one tick
// late, and keeps to the last point it knew once the target is gone.
class KinematicHomingBoxProjectile final : public KinematicBoxProjectile {
public:
    LOOM_COMPONENT(KinematicHomingBoxProjectile)

    float _endReachedDistance = 0.0f;

    void Local_SetFields(const ProjectileBaseFields& baseFields) override;
    ProjectileNetworkData Network_GetFireData(loom::net::NetworkRunner* runner, loom::Vector3 firePosition,
                                              loom::Vector3 fireDirection,
                                              const FireParameters& parameters) override;
    void Network_OnFixedUpdate(ProjectileContext& context, ProjectileNetworkData& networkData,
                               ProjectileLocalNetworkData& localNetworkData,
                               const ProjectileActionDataList& actionDataList) override;
    loom::Vector3 GetRenderPosition(ProjectileContext& context, ProjectileNetworkData& data) override;
    loom::Vector3 GetRenderDirection(ProjectileContext& context, ProjectileNetworkData& data) override;
    loom::Vector3 GetLocalDirection(const ProjectileNetworkData& data) const override;

    // Steps the homing block by one tick of flight.
    void Network_UpdateHomingData(loom::net::NetworkRunner* runner, ProjectileNetworkData& networkData) const;
    void Network_SetAsFinishedIfWithinDistance(ProjectileContext& context,
                                               ProjectileNetworkData& networkData) const;
};

}  // namespace Quillmoor::Core::Projectiles
