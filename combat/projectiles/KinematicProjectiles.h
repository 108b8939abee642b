#pragma once
// The moving kinds. A kinematic projectile is a function of its record and
// the tick: it flies from its spawn values, sweeps its box each tick through
// hit processing and ends on impact or at the end of its life. The simple
// box flies straight at constant speed.

#include <cstdint>

#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileBase.h"
#include "platform/engine/Vector2.h"
#include "platform/physics/ContactFilter2D.h"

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

    void Local_SetFields(const ProjectileBaseFields& baseFields) override;
    ProjectileNetworkData Network_GetFireData(loom::net::NetworkRunner* runner, loom::Vector3 firePosition,
                                              loom::Vector3 fireDirection, const FireParameters& parameters) override;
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
        return _initializeRotationWithFireDirection ? loom::Vector3(data.FireDirection) : DefaultRenderDirection();
    }

protected:
    // What a finished record does; the finish actions hook in here.
    virtual void Network_OnFinished(ProjectileContext& context, ProjectileNetworkData& networkData,
                                    const ProjectileActionDataList& actionDataList, loom::Vector3 finishPosition);
};

class SimpleKinematicBoxProjectile final : public KinematicProjectile, public IBoxProjectileParameters {
public:
    LOOM_COMPONENT(SimpleKinematicBoxProjectile)

    float _defaultSpeed = 10.0f;
    float _maxDistance = 200.0f;
    loom::Vector3 _boxExtents{1.0f, 1.0f, 1.0f};
    loom::Vector2 _boxOffset;
    loom::physics::ContactFilter2D _contactFilter;

    void Local_SetFields(const ProjectileBaseFields& baseFields) override;
    ProjectileNetworkData Network_GetFireData(loom::net::NetworkRunner* runner, loom::Vector3 firePosition,
                                              loom::Vector3 fireDirection, const FireParameters& parameters) override;
    void Network_OnFixedUpdate(ProjectileContext& context, ProjectileNetworkData& networkData,
                               ProjectileLocalNetworkData& localNetworkData,
                               const ProjectileActionDataList& actionDataList) override;
    bool Network_LagCompRaycast(ProjectileContext& context, ProjectileNetworkData& networkData,
                                std::vector<loom::net::LagCompensatedHit>& hits) override;
    bool Network_Physics2DRaycast(ProjectileContext& context, ProjectileNetworkData& networkData,
                                  std::vector<loom::physics::Collider2D*>& colliderHits) override;
    loom::Vector3 GetRenderPosition(ProjectileContext& context, ProjectileNetworkData& data) override;
    loom::Vector3 GetRenderDirection(ProjectileContext& context, ProjectileNetworkData& data) override;

    // At a (fractional) tick; elapsed time stops at the finish tick.
    loom::Vector3 GetMovePosition(int32_t tickRate, const ProjectileNetworkData& data, float tick) const;
    loom::Vector3 GetLocalDirection(const ProjectileNetworkData& data) const;

    loom::Vector2 BoxExtents() const override { return {_boxExtents.x, _boxExtents.y}; }
    loom::Vector2 BoxOffset() const override { return _boxOffset; }
    const loom::physics::ContactFilter2D& ContactFilter() const override { return _contactFilter; }
    bool IgnoreInitialHitbox() const override { return _ignoreInitialHitbox; }
    bool IgnoreSpawnerHitbox() const override { return _ignoreSpawnerHitbox; }
};

}  // namespace Quillmoor::Core::Projectiles
