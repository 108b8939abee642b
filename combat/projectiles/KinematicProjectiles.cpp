#include "combat/projectiles/KinematicProjectiles.h"

#include <algorithm>
#include <cmath>

#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "platform/engine/Transform.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Core::Projectiles {

namespace {

int32_t TickRateOf(const loom::net::NetworkRunner* runner) { return runner ? runner->tickRate() : 60; }

float FireNumber(const FireParameters& parameters, const char* key, float fallback) {
    auto found = parameters.find(key);
    return found == parameters.end() ? fallback : found->second.Number;
}

void ApplyImpact(const BackwardActionResponse& response, ProjectileNetworkData& networkData, loom::Vector3 position,
                 int32_t currentTick) {
    if (networkData.IsFinished() || !response.HasImpacted) return;
    networkData.SetImpacted(position);
    networkData.SetFinished(currentTick);
}

}  // namespace

// ---- box sweeps ----

bool BoxProjectileUtilities::Network_LagCompRaycast(loom::Vector3 position, loom::Vector3 direction,
                                                    const IBoxRaycastParameters& parameters,
                                                    ProjectileContext& context, const ProjectileNetworkData&,
                                                    std::vector<loom::net::LagCompensatedHit>& hits) {
    const loom::Quaternion rotation = ProjectileUtility::GetRotationFromDirection(direction);
    const loom::Vector2 offset = parameters.BoxOffset();
    const loom::Vector3 centre = position + rotation * loom::Vector3(offset.x, offset.y, 0.0f);
    const loom::Vector2 extents = parameters.BoxExtents();
    return ProjectileUtility::LagCompOverlapBoxAll(context.Runner, context.GetInputAuthority(), centre,
                                                  loom::Vector3(extents.x / 2.0f, extents.y / 2.0f, 0.0f), rotation,
                                                  parameters.ContactFilter().layerMask, hits);
}

bool BoxProjectileUtilities::Network_Physics2DRaycast(loom::Vector3 position, loom::Vector3 direction,
                                                      const IBoxRaycastParameters& parameters,
                                                      ProjectileContext& context,
                                                      const ProjectileNetworkData& networkData,
                                                      std::vector<loom::physics::Collider2D*>& colliders) {
    const loom::Quaternion rotation = ProjectileUtility::GetRotationFromDirection(direction);
    const loom::Vector2 offset = parameters.BoxOffset();
    const loom::Vector3 centre = position + rotation * loom::Vector3(offset.x, offset.y, 0.0f);
    // The 2D box turns with the fire velocity, not with the sweep direction.
    const float angle = ProjectileUtility::GetSignedAngleFromDirection(networkData.FireVelocity());
    return ProjectileUtility::Physics2DOverlapBoxAll(context.Runner, {centre.x, centre.y}, parameters.BoxExtents(),
                                                     angle, parameters.ContactFilter(), colliders);
}

void BoxProjectileUtilities::Network_BoxRaycast(loom::Vector3 position, loom::Vector3 direction,
                                                const IBoxProjectileParameters& parameters,
                                                ProjectileBase& projectile, ProjectileContext& context,
                                                ProjectileNetworkData& networkData,
                                                ProjectileLocalNetworkData& localNetworkData,
                                                const ProjectileActionDataList& actionDataList) {
    const auto currentTick = static_cast<int32_t>(context.FloatTick);
    std::vector<loom::net::LagCompensatedHit> hits;
    Network_LagCompRaycast(position, direction, parameters, context, networkData, hits);
    const bool skipHits = parameters.IgnoreInitialHitbox() &&
                          ProjectileUtility::HasOverlapInitialHits(localNetworkData.InitialLagCompHitboxes, hits);
    if (!skipHits && !hits.empty()) {
        ApplyImpact(HitUtility::Network_ProcessHits(context, networkData, &projectile, hits, &actionDataList,
                                                    parameters.IgnoreSpawnerHitbox()),
                    networkData, position, currentTick);
    }
    std::vector<loom::physics::Collider2D*> colliders;
    Network_Physics2DRaycast(position, direction, parameters, context, networkData, colliders);
    const bool skipColliders =
        parameters.IgnoreInitialHitbox() &&
        ProjectileUtility::HasOverlapInitialColliderHits(localNetworkData.InitialColliderHits, colliders);
    if (!skipColliders && !colliders.empty()) {
        ApplyImpact(HitUtility::Network_ProcessHits(context, networkData, &projectile, colliders, &actionDataList,
                                                    parameters.IgnoreSpawnerHitbox()),
                    networkData, position, currentTick);
    }
}

// ---- the kinematic base ----

void KinematicProjectile::Local_SetFields(const ProjectileBaseFields& baseFields) {
    ProjectileBase::Local_SetFields(baseFields);
    if (auto* kinematic = dynamic_cast<const KinematicProjectileFields*>(&baseFields)) {
        _initializeRotationWithFireDirection = kinematic->InitializeRotationWithFireDirection;
    }
}

ProjectileNetworkData KinematicProjectile::Network_GetFireData(loom::net::NetworkRunner* runner,
                                                               loom::Vector3 firePosition, loom::Vector3 fireDirection,
                                                               const FireParameters& parameters) {
    ProjectileNetworkData data;
    data.FirePosition = firePosition;
    data.FireDirection = fireDirection;
    auto respawn = parameters.find("respawnCount");
    data.RespawnCount = respawn == parameters.end() ? 0 : static_cast<int32_t>(respawn->second.Number);
    data.MaxLiveTimeTicks =
        static_cast<int32_t>(std::nearbyint(_maxTime * static_cast<float>(TickRateOf(runner))));
    return data;
}

void KinematicProjectile::Network_OnFixedUpdate(ProjectileContext& context, ProjectileNetworkData& networkData,
                                                ProjectileLocalNetworkData&,
                                                const ProjectileActionDataList& actionDataList) {
    const auto currentTick = static_cast<int32_t>(context.FloatTick);
    const bool alreadyFinished = networkData.IsFinished();
    if (!alreadyFinished && currentTick >= std::max(networkData.FireTick + networkData.MaxLiveTimeTicks, 0)) {
        networkData.SetFinished(currentTick);
    }
    if (networkData.IsFinished()) {
        Network_OnFinished(context, networkData, actionDataList, GetRenderPosition(context, networkData));
    }
}

void KinematicProjectile::Network_OnFinished(ProjectileContext& context, ProjectileNetworkData& networkData,
                                             const ProjectileActionDataList& actionDataList, loom::Vector3) {
    for (const auto& data : actionDataList) {
        if (auto* impact = dynamic_cast<const ImpactActionData*>(data.get())) {
            impact->Network_SpawnImpactNetworkObject(context, networkData.HasImpacted(),
                                                     networkData.ImpactPosition());
        }
        auto* callback = dynamic_cast<ISpawnerCallbackActionData*>(data.get());
        if (callback && callback->IsInvokeOnFinish()) callback->Network_InvokeCallbackOnSpawner(context, networkData);
    }
}

void KinematicProjectile::OnRender(ProjectileContext& context, ProjectileNetworkData& data,
                                   const ProjectileActionDataList* projectileActionData) {
    const loom::Vector3 position = GetRenderPosition(context, data);
    if (!data.IsFinished()) {
        transform()->SetPosition(position);
        transform()->SetRotation(ProjectileUtility::GetRotationFromDirection(GetRenderDirection(context, data)));
        return;
    }
    if (projectileActionData) {
        for (const auto& action : *projectileActionData) {
            auto* impact = dynamic_cast<const ImpactActionData*>(action.get());
            if (!impact) continue;
            if (data.HasImpacted()) {
                impact->Local_SpawnImpactVisualAndPlaySFX(context, data.ImpactPosition());
            } else {
                impact->Local_SpawnFinishVisualPlaySFX(context, position);
            }
        }
    }
    Local_IsFinished = true;
}

// ---- the simple box ----

void SimpleKinematicBoxProjectile::Local_SetFields(const ProjectileBaseFields& baseFields) {
    KinematicProjectile::Local_SetFields(baseFields);
    if (auto* box = dynamic_cast<const SimpleKinematicBoxProjectileFields*>(&baseFields)) {
        _boxExtents = box->BoxExtents;
        _boxOffset = box->BoxOffset;
    }
}

ProjectileNetworkData SimpleKinematicBoxProjectile::Network_GetFireData(loom::net::NetworkRunner* runner,
                                                                        loom::Vector3 firePosition,
                                                                        loom::Vector3 fireDirection,
                                                                        const FireParameters& parameters) {
    ProjectileNetworkData data = KinematicProjectile::Network_GetFireData(runner, firePosition, fireDirection,
                                                                          parameters);
    const float speed = FireNumber(parameters, "speed", _defaultSpeed);
    const float multiplier = FireNumber(parameters, "speedMultiplier", 1.0f);
    // The life time follows the speed before the multiplier.
    data.MaxLiveTimeTicks =
        ProjectileUtility::CalculateMaxLiveTimeTicks(TickRateOf(runner), data.MaxLiveTimeTicks, speed, _maxDistance);
    data.FireSpeed = speed * multiplier;
    return data;
}

loom::Vector3 SimpleKinematicBoxProjectile::GetMovePosition(int32_t tickRate, const ProjectileNetworkData& data,
                                                            float tick) const {
    const float seconds = data.GetFloatElapsedTicks(tick) / static_cast<float>(tickRate);
    if (seconds <= 0.0f) return data.FirePosition;
    return loom::Vector3(data.FirePosition) + data.FireVelocity() * seconds;
}

loom::Vector3 SimpleKinematicBoxProjectile::GetLocalDirection(const ProjectileNetworkData& data) const {
    if (!_initializeRotationWithFireDirection) return DefaultRenderDirection();
    return data.FireSpeed == 0.0f ? loom::Vector3(data.FireDirection) : data.FireVelocity();
}

void SimpleKinematicBoxProjectile::Network_OnFixedUpdate(ProjectileContext& context,
                                                         ProjectileNetworkData& networkData,
                                                         ProjectileLocalNetworkData& localNetworkData,
                                                         const ProjectileActionDataList& actionDataList) {
    if (networkData.IsFinished()) return;
    BoxProjectileUtilities::Network_BoxRaycast(GetRenderPosition(context, networkData), GetLocalDirection(networkData),
                                               *this, *this, context, networkData, localNetworkData, actionDataList);
    KinematicProjectile::Network_OnFixedUpdate(context, networkData, localNetworkData, actionDataList);
}

bool SimpleKinematicBoxProjectile::Network_LagCompRaycast(ProjectileContext& context,
                                                          ProjectileNetworkData& networkData,
                                                          std::vector<loom::net::LagCompensatedHit>& hits) {
    return BoxProjectileUtilities::Network_LagCompRaycast(GetRenderPosition(context, networkData),
                                                          GetLocalDirection(networkData), *this, context, networkData,
                                                          hits);
}

bool SimpleKinematicBoxProjectile::Network_Physics2DRaycast(ProjectileContext& context,
                                                            ProjectileNetworkData& networkData,
                                                            std::vector<loom::physics::Collider2D*>& colliderHits) {
    return BoxProjectileUtilities::Network_Physics2DRaycast(GetRenderPosition(context, networkData),
                                                            GetLocalDirection(networkData), *this, context,
                                                            networkData, colliderHits);
}

loom::Vector3 SimpleKinematicBoxProjectile::GetRenderPosition(ProjectileContext& context,
                                                              ProjectileNetworkData& data) {
    return GetMovePosition(TickRateOf(context.Runner), data, context.FloatTick);
}

loom::Vector3 SimpleKinematicBoxProjectile::GetRenderDirection(ProjectileContext&, ProjectileNetworkData& data) {
    return GetLocalDirection(data);
}

}  // namespace Quillmoor::Core::Projectiles
