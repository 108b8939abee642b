/*
 * Moves, collides and ends box-shaped projectiles whose path is computed rather than left to
 * physics. Network_GetFireData fills a shot's network data at the start; in a tick the box kind
 * finds its position, sweeps the box there against lag-compensated hitboxes and 2D colliders, and
 * then lets the base class end the shot and run its finish actions. Rendering reads the same data
 * at a fractional tick. The simple box derives its position from the fire data alone, while the
 * homing box steps a stored position and so depends on one update per tick.
 */
#include "combat/projectiles/KinematicProjectiles.h"

#include <algorithm>
#include <cmath>

#include "agents/NetworkGlobal.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ScratchList.h"
#include "combat/projectiles/SpawnProjectileActions.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/TrailRenderer.h"
#include "platform/tween/TransformTweens.h"

namespace Quillmoor::Core::Projectiles {

namespace {

int32_t TickRateOf(const loom::net::NetworkRunner* runner) {
    return ProjectileUtility::TickRateOf(runner);
}

// A key that is present wins even when its number is 0; the fallback covers only a missing key.
float FireNumber(const FireParameters& parameters, const char* key, float fallback) {
    auto found = parameters.find(key);
    return found == parameters.end() ? fallback : found->second.Number;
}

// The first impact wins: both sweeps of a tick report here, and once the shot is finished a second
// response changes neither the impact position nor the finish tick. The position recorded is where
// the box was swept, not the point of contact.
void ApplyImpact(const BackwardActionResponse& response, ProjectileNetworkData& networkData,
                 loom::Vector3 position, int32_t currentTick) {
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
    // The offset is turned with the sweep direction, so the box keeps its place relative to the
    // projectile's heading instead of to the world axes.
    const loom::Vector3 centre = position + rotation * loom::Vector3(offset.x, offset.y, 0.0f);
    const loom::Vector2 extents = parameters.BoxExtents();
    // This overlap takes half sizes while the 2D one below takes full sizes: box extents of (2, 1)
    // go in here as (1, 0.5, 0) and there unchanged. Changing one call without the other would
    // make the two sweeps cover different areas.
    return ProjectileUtility::LagCompOverlapBoxAll(context.Runner, context.GetInputAuthority(), centre,
                                                   loom::Vector3(extents.x / 2.0f, extents.y / 2.0f, 0.0f),
                                                   rotation, parameters.ContactFilter().layerMask, hits);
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
    return ProjectileUtility::Physics2DOverlapBoxAll(context.Runner, {centre.x, centre.y},
                                                     parameters.BoxExtents(), angle,
                                                     parameters.ContactFilter(), colliders);
}

// Tests the box at one position, first against lag-compensated hitboxes and then against 2D
// colliders. The second test runs even when the first has already impacted, so its colliders still
// reach Network_ProcessHits; only the recording of the impact is held to the first by ApplyImpact.
void BoxProjectileUtilities::Network_BoxRaycast(loom::Vector3 position, loom::Vector3 direction,
                                                const IBoxProjectileParameters& parameters,
                                                ProjectileBase& projectile, ProjectileContext& context,
                                                ProjectileNetworkData& networkData,
                                                ProjectileLocalNetworkData& localNetworkData,
                                                const ProjectileActionDataList& actionDataList) {
    const auto currentTick = static_cast<int32_t>(context.FloatTick);
    // Every live shot sweeps each tick: the found lists keep their room.
    ScratchList<loom::net::LagCompensatedHit> hits;
    Network_LagCompRaycast(position, direction, parameters, context, networkData, *hits);
    // A match with the hitboxes noted at the start drops the whole list for this tick, other
    // targets in it included. The collider sweep makes its own check against its own starting
    // list, so one sweep can be skipped while the other still lands.
    const bool skipHits =
        parameters.IgnoreInitialHitbox() &&
        ProjectileUtility::HasOverlapInitialHits(localNetworkData.InitialLagCompHitboxes, *hits);
    if (!skipHits && !hits->empty()) {
        ApplyImpact(HitUtility::Network_ProcessHits(context, networkData, &projectile, *hits, &actionDataList,
                                                    parameters.IgnoreSpawnerHitbox()),
                    networkData, position, currentTick);
    }
    ScratchList<loom::physics::Collider2D*> colliders;
    Network_Physics2DRaycast(position, direction, parameters, context, networkData, *colliders);
    const bool skipColliders =
        parameters.IgnoreInitialHitbox() &&
        ProjectileUtility::HasOverlapInitialColliderHits(localNetworkData.InitialColliderHits, *colliders);
    if (!skipColliders && !colliders->empty()) {
        ApplyImpact(HitUtility::Network_ProcessHits(context, networkData, &projectile, *colliders,
                                                    &actionDataList, parameters.IgnoreSpawnerHitbox()),
                    networkData, position, currentTick);
    }
}

// ---- the kinematic base ----

void KinematicProjectile::Local_SetFields(const ProjectileBaseFields& baseFields) {
    ProjectileBase::Local_SetFields(baseFields);
    // Fields of another kind leave the rotation setting as it was, because the cast then yields
    // null.
    if (auto* kinematic = dynamic_cast<const KinematicProjectileFields*>(&baseFields)) {
        _initializeRotationWithFireDirection = kinematic->InitializeRotationWithFireDirection;
    }
}

ProjectileNetworkData KinematicProjectile::Network_GetFireData(loom::net::NetworkRunner* runner,
                                                               loom::Vector3 firePosition,
                                                               loom::Vector3 fireDirection,
                                                               const FireParameters& parameters) {
    ProjectileNetworkData data;
    data.FirePosition = firePosition;
    data.FireDirection = fireDirection;
    auto respawn = parameters.find("respawnCount");
    // A shot fired without this parameter counts as the first of its chain. The number is compared
    // with the respawn limit when the shot finishes, so a respawn has to pass its own count on for
    // the chain to end.
    data.RespawnCount = respawn == parameters.end() ? 0 : static_cast<int32_t>(respawn->second.Number);
    data.MaxLiveTimeTicks = ProjectileUtility::SecondsToTicks(_maxTime, TickRateOf(runner));
    return data;
}

// Ends the shot when its time is up and runs the finish actions, whether it ended here or in a
// sweep just before. The actions run on every call that finds the shot finished; the box kinds
// keep that to one run by returning early when a tick begins with finished data.
void KinematicProjectile::Network_OnFixedUpdate(ProjectileContext& context,
                                                ProjectileNetworkData& networkData,
                                                ProjectileLocalNetworkData&,
                                                const ProjectileActionDataList& actionDataList) {
    const auto currentTick = static_cast<int32_t>(context.FloatTick);
    const bool alreadyFinished = networkData.IsFinished();
    // The life time is counted from the fire tick, and the last tick is included in the test:
    // fired at tick 100 with 60 ticks to live, the shot finishes at tick 160.
    if (!alreadyFinished && currentTick >= std::max(networkData.FireTick + networkData.MaxLiveTimeTicks, 0)) {
        networkData.SetFinished(currentTick);
    }
    if (networkData.IsFinished()) {
        Network_OnFinished(context, networkData, actionDataList, GetRenderPosition(context, networkData));
    }
}

void KinematicProjectile::Network_OnFinished(ProjectileContext& context, ProjectileNetworkData& networkData,
                                             const ProjectileActionDataList& actionDataList,
                                             loom::Vector3 finishPosition) {
    Network_BackwardActionsOnFinished(*this, context, networkData, actionDataList, finishPosition);
}

void KinematicProjectile::Network_BackwardActionsOnFinished(ProjectileBase& projectile,
                                                            ProjectileContext& context,
                                                            ProjectileNetworkData& networkData,
                                                            const ProjectileActionDataList& actionDataList,
                                                            loom::Vector3 finishPosition) {
    // The order of the list matters: a respawn holds back the spawn actions that come after it,
    // while those placed before it have already run by then.
    bool respawned = false;
    for (const auto& data : actionDataList) {
        if (!data) continue;
        // The casts below are independent tests, not alternatives, so one action data that
        // implements several of these types is served by each matching branch.
        if (auto* impact = dynamic_cast<const ImpactActionData*>(data.get())) {
            impact->Network_SpawnImpactNetworkObject(context, networkData.HasImpacted(),
                                                     networkData.ImpactPosition());
        }
        auto* respawn = dynamic_cast<RespawnProjectileActionData*>(data.get());
        // With a limit of 2, shots carrying a count of 0 or 1 may respawn. One carrying 2 may not,
        // so it goes on to its spawn actions.
        if (respawn && networkData.RespawnCount < respawn->RespawnCount) {
            respawned = respawn->Network_RespawnProjectileOnFinished(projectile, context, networkData,
                                                                     finishPosition);
        }
        auto* spawn = dynamic_cast<const SpawnProjectileActionData*>(data.get());
        if (spawn && !respawned)
            spawn->Network_SpawnProjectileOnFinished(projectile, context, networkData, finishPosition);
        auto* callback = dynamic_cast<ISpawnerCallbackActionData*>(data.get());
        if (callback && callback->IsInvokeOnFinish())
            callback->Network_InvokeCallbackOnSpawner(context, networkData);
    }
}

void KinematicProjectile::Local_OnComponentAddedToGameObject() {
    _trailRenderers = gameObject()->GetComponentsInChildren<loom::render::TrailRenderer>(true);
}

void KinematicProjectile::OnActivated(ProjectileContext& context, ProjectileNetworkData& data) {
    ProjectileBase::OnActivated(context, data);
    // The move comes before the trails are cleared, so the jump from the instance's old place to
    // the fire position leaves no streak behind.
    transform()->SetPosition(data.FirePosition);
    transform()->SetRotation(
        ProjectileUtility::GetRotationFromDirection(DefaultInitialRenderDirection(data)));
    // A pooled instance's trails still hold its last flight.
    for (auto* trail : gameObject()->GetComponentsInChildren<loom::render::TrailRenderer>(true))
        trail->Clear();
}

// Follows the path while the shot is live; once its data is finished, it plays the end effects
// instead and leaves the transform where it last stood.
void KinematicProjectile::OnRender(ProjectileContext& context, ProjectileNetworkData& data,
                                   const ProjectileActionDataList* projectileActionData) {
    const loom::Vector3 position = GetRenderPosition(context, data);
    if (!data.IsFinished()) {
        transform()->SetPosition(position);
        transform()->SetRotation(
            ProjectileUtility::GetRotationFromDirection(GetRenderDirection(context, data)));
        return;
    }
    if (projectileActionData) {
        for (const auto& action : *projectileActionData) {
            // A null entry needs no test of its own here, since casting a null pointer gives null
            // and the next line skips it.
            auto* impact = dynamic_cast<const ImpactActionData*>(action.get());
            if (!impact) continue;
            // A shot that hit shows its impact at the recorded position. One that ran out of time,
            // or a homing shot that arrived without a hit, has no such position and shows its
            // finish effect at the render position.
            if (data.HasImpacted()) {
                impact->Local_SpawnImpactVisualAndPlaySFX(context, data.ImpactPosition());
            } else {
                impact->Local_SpawnFinishVisualPlaySFX(context, position);
            }
        }
    }
    // Set even when there is no action list, so a shot without effects is marked as done too. The
    // branch above doesn't test this flag: it plays the effects on each call that reaches it.
    Local_IsFinished = true;
}

// ---- the box kinds ----

bool KinematicBoxProjectile::Network_LagCompRaycast(ProjectileContext& context,
                                                    ProjectileNetworkData& networkData,
                                                    std::vector<loom::net::LagCompensatedHit>& hits) {
    return BoxProjectileUtilities::Network_LagCompRaycast(GetRenderPosition(context, networkData),
                                                          GetLocalDirection(networkData), *this, context,
                                                          networkData, hits);
}

bool KinematicBoxProjectile::Network_Physics2DRaycast(ProjectileContext& context,
                                                      ProjectileNetworkData& networkData,
                                                      std::vector<loom::physics::Collider2D*>& colliderHits) {
    return BoxProjectileUtilities::Network_Physics2DRaycast(GetRenderPosition(context, networkData),
                                                            GetLocalDirection(networkData), *this, context,
                                                            networkData, colliderHits);
}

void KinematicBoxProjectile::OnActivated(ProjectileContext& context, ProjectileNetworkData& data) {
    // A faded instance went back to the pool at scale zero.
    if (!_templateScaleNoted) {
        // Noted on the first activation only, before a fade can have shrunk the instance. Reading
        // it again on a later activation would take the faded scale for the template's.
        _templateScale = transform()->localScale();
        _templateScaleNoted = true;
    }
    transform()->SetLocalScale(_templateScale);
    KinematicProjectile::OnActivated(context, data);
}

void KinematicBoxProjectile::Local_OnDiscarded() {
    Local_IsFinished = true;
    // Without a fade there is no tween to wait for, so the instance goes back to the cache at
    // once.
    if (_fadeOutDuration <= 0.0f) {
        ProjectileUtility::Local_ReturnToCache(gameObject(), 0.0f);
        return;
    }
    // The pooled instance comes back at its template's scale (see OnActivated);
    // it goes back to the pool a frame after the fade.
    loom::tween::DoScale(transform(), 0.0f, _fadeOutDuration)
        .OnComplete([handle = loom::Handle<loom::GameObject>(gameObject())] {
            // The callback holds a handle rather than this object, because the instance may be
            // destroyed while it fades; there is then nothing left to return.
            if (!handle) return;
            // Tweens on this transform are ended before the instance is returned, so none goes on
            // scaling it after it has been taken for a new shot.
            loom::tween::Kill(loom::tween::Target::Of(handle->transform()).key);
            loom::tween::DelayedCall(
                0.0f, [handle] { ProjectileUtility::Local_ReturnToCache(handle.Get(), 0.0f); });
        });
}

// ---- the simple box ----

void SimpleKinematicBoxProjectile::Local_SetFields(const ProjectileBaseFields& baseFields) {
    KinematicProjectile::Local_SetFields(baseFields);
    if (auto* box = dynamic_cast<const SimpleKinematicBoxProjectileFields*>(&baseFields)) {
        SetBoxFields(*box);
        _useIsometricVelocity = box->UseIsometricVelocity;
        _maxDistance = box->MaxDistance;
    }
}

ProjectileNetworkData SimpleKinematicBoxProjectile::Network_GetFireData(loom::net::NetworkRunner* runner,
                                                                        loom::Vector3 firePosition,
                                                                        loom::Vector3 fireDirection,
                                                                        const FireParameters& parameters) {
    ProjectileNetworkData data =
        KinematicProjectile::Network_GetFireData(runner, firePosition, fireDirection, parameters);
    const float speed = FireNumber(parameters, "speed", _defaultSpeed);
    const float multiplier = FireNumber(parameters, "speedMultiplier", 1.0f);
    // The life time follows the speed before the multiplier.
    data.MaxLiveTimeTicks = ProjectileUtility::CalculateMaxLiveTimeTicks(
        TickRateOf(runner), data.MaxLiveTimeTicks, speed, _maxDistance);
    // With speed 10 and multiplier 2, the life time is worked out from 10 while the shot flies at
    // 20. A multiplier above 1 therefore carries it farther in the same number of ticks instead of
    // shortening its life.
    data.FireSpeed = speed * multiplier;
    return data;
}

// Works the position out afresh from the fire data, with no stored step. Any tick can be asked for
// in any order, which lets resimulated ticks and fractional render ticks share this one formula.
loom::Vector3 SimpleKinematicBoxProjectile::GetMovePosition(int32_t tickRate,
                                                            const ProjectileNetworkData& data,
                                                            float tick) const {
    // At 60 ticks per second, 30 elapsed ticks are 0.5 seconds, so a velocity of (12, 0, 0) puts
    // the shot 6 units along x from its fire position.
    const float seconds = data.GetFloatElapsedTicks(tick) / static_cast<float>(tickRate);
    // A render time at or before the fire tick holds the shot at its start instead of drawing it
    // behind the shooter.
    if (seconds <= 0.0f) return data.FirePosition;
    return loom::Vector3(data.FirePosition) + data.FireVelocity() * seconds;
}

loom::Vector3 SimpleKinematicBoxProjectile::GetLocalDirection(const ProjectileNetworkData& data) const {
    // This direction also steers the sweep: with the setting off, the lag-compensated box and its
    // offset keep the default heading however the shot flies.
    if (!_initializeRotationWithFireDirection) return DefaultRenderDirection();
    // At speed 0 the velocity gives no heading, so the fire direction is used in its place.
    return data.FireSpeed == 0.0f ? loom::Vector3(data.FireDirection) : data.FireVelocity();
}

void SimpleKinematicBoxProjectile::Network_OnFixedUpdate(ProjectileContext& context,
                                                         ProjectileNetworkData& networkData,
                                                         ProjectileLocalNetworkData& localNetworkData,
                                                         const ProjectileActionDataList& actionDataList) {
    if (networkData.IsFinished()) return;
    // The sweep has to come before the base update. An impact found here is then finished off by
    // the base in the same tick, and a hit on the very last tick of the life time still counts. In
    // the other order, the early return above would stop the next tick before the finish actions
    // of an impact could run.
    BoxProjectileUtilities::Network_BoxRaycast(GetRenderPosition(context, networkData),
                                               GetLocalDirection(networkData), *this, *this, context,
                                               networkData, localNetworkData, actionDataList);
    KinematicProjectile::Network_OnFixedUpdate(context, networkData, localNetworkData, actionDataList);
}

loom::Vector3 SimpleKinematicBoxProjectile::GetRenderPosition(ProjectileContext& context,
                                                              ProjectileNetworkData& data) {
    return GetMovePosition(TickRateOf(context.Runner), data, context.FloatTick);
}

loom::Vector3 SimpleKinematicBoxProjectile::GetRenderDirection(ProjectileContext&,
                                                               ProjectileNetworkData& data) {
    return GetLocalDirection(data);
}

// ---- the homing box ----

void KinematicHomingBoxProjectile::Local_SetFields(const ProjectileBaseFields& baseFields) {
    KinematicProjectile::Local_SetFields(baseFields);
    if (auto* box = dynamic_cast<const KinematicHomingBoxProjectileFields*>(&baseFields)) {
        SetBoxFields(*box);
        _endReachedDistance = box->EndReachedDistance;
    }
}

ProjectileNetworkData KinematicHomingBoxProjectile::Network_GetFireData(loom::net::NetworkRunner* runner,
                                                                        loom::Vector3 firePosition,
                                                                        loom::Vector3 fireDirection,
                                                                        const FireParameters& parameters) {
    ProjectileNetworkData data =
        KinematicProjectile::Network_GetFireData(runner, firePosition, fireDirection, parameters);
    loom::net::NetworkObject* target = nullptr;
    auto found = parameters.find("homingTargetNetworkObject");
    // The lookup needs both the parameter and a runner. If it finds nothing, the global network
    // object becomes the target, and if that is missing too, the fire position is used with a
    // target id of 0.
    if (found != parameters.end() && runner) runner->TryFindObject(found->second.NetworkObjectId, target);
    if (!target) {
        loom::Log::Error(gameObject()->name() + ".KinematicHomingBoxProjectile: No target object given!");
        target = Networking::NetworkGlobal::NetworkObject();
    }
    const loom::Vector3 targetPosition = target ? target->transform()->position() : firePosition;
    data.FireDirection = (targetPosition - firePosition).normalized();
    data.Homing.TargetID = target ? target->id() : 0;
    // These two positions are the starting state that Network_UpdateHomingData steps from; the
    // homing path is not worked out again from FirePosition later.
    data.Homing.TargetPosition = targetPosition;
    data.Homing.Position = firePosition;
    // Homing keeps its own speed: neither "speed" nor "speedMultiplier" applies.
    data.FireSpeed = _defaultSpeed;
    return data;
}

// Moves the stored position one tick along its heading. Each call adds a step to the last result,
// so it must run exactly once per simulated tick; a second call would double the shot's speed.
void KinematicHomingBoxProjectile::Network_UpdateHomingData(loom::net::NetworkRunner* runner,
                                                            ProjectileNetworkData& networkData) const {
    HomingData& homing = networkData.Homing;
    // The heading of the last tick: the turn toward a moving target lags a tick.
    const loom::Vector3 heading =
        (loom::Vector3(homing.TargetPosition) - loom::Vector3(homing.Position)).normalized();
    loom::Transform* targetTransform = nullptr;
    // If the target can't be found any more, its last stored position stays and the shot flies on
    // to that spot.
    if (homing.TryGetTargetTransform(runner, targetTransform))
        homing.TargetPosition = targetTransform->position();
    const float tickSeconds = 1.0f / static_cast<float>(TickRateOf(runner));
    // At speed 6 and 60 ticks per second, one step is 6 / 60 = 0.1 units.
    homing.Position = loom::Vector3(homing.Position) + heading * (networkData.FireSpeed * tickSeconds);
}

void KinematicHomingBoxProjectile::Network_SetAsFinishedIfWithinDistance(
    ProjectileContext& context, ProjectileNetworkData& networkData) const {
    // A sweep earlier in this tick may have ended the shot already; its finish tick is then left
    // alone.
    if (networkData.IsFinished()) return;
    const loom::Vector3 gap =
        loom::Vector3(networkData.Homing.TargetPosition) - loom::Vector3(networkData.Homing.Position);
    // Squared lengths are compared to avoid a square root, and the edge counts as reached: with an
    // end distance of 5, a gap of (3, 4, 0) gives 25 <= 25 and finishes the shot. No impact is
    // recorded for it.
    if (gap.sqrMagnitude() <= _endReachedDistance * _endReachedDistance) {
        networkData.SetFinished(static_cast<int32_t>(context.FloatTick));
    }
}

void KinematicHomingBoxProjectile::Network_OnFixedUpdate(ProjectileContext& context,
                                                         ProjectileNetworkData& networkData,
                                                         ProjectileLocalNetworkData& localNetworkData,
                                                         const ProjectileActionDataList& actionDataList) {
    if (networkData.IsFinished()) return;
    Network_UpdateHomingData(context.Runner, networkData);
    // The box is swept at the position just stepped to, and before the arrival test, so a shot
    // that reaches its target in this tick can still hit it. The base comes last to run the finish
    // actions for whichever of the two ended the shot, or for its age.
    BoxProjectileUtilities::Network_BoxRaycast(networkData.Homing.Position, GetLocalDirection(networkData),
                                               *this, *this, context, networkData, localNetworkData,
                                               actionDataList);
    Network_SetAsFinishedIfWithinDistance(context, networkData);
    KinematicProjectile::Network_OnFixedUpdate(context, networkData, localNetworkData, actionDataList);
}

// Offsets the stored position, which belongs to the runner's current tick, by the part of a tick
// that the render time is away from it. Nothing is written back, so drawing never moves the
// simulated shot.
loom::Vector3 KinematicHomingBoxProjectile::GetRenderPosition(ProjectileContext& context,
                                                              ProjectileNetworkData& data) {
    const HomingData& homing = data.Homing;
    const loom::Vector3 heading =
        (loom::Vector3(homing.TargetPosition) - loom::Vector3(homing.Position)).normalized();
    // Without a runner the whole ticks of the render time stand for the current tick.
    const float currentTick =
        context.Runner ? static_cast<float>(context.Runner->tick()) : std::floor(context.FloatTick);
    const float tickSeconds = 1.0f / static_cast<float>(TickRateOf(context.Runner));
    // At speed 6 and 60 ticks per second, a render time of 100.5 at tick 100 draws the shot 0.5 *
    // 0.1 = 0.05 units ahead of the stored position; a render time of 99.5 draws it 0.05 behind.
    return loom::Vector3(homing.Position) +
           heading * ((context.FloatTick - currentTick) * data.FireSpeed * tickSeconds);
}

loom::Vector3 KinematicHomingBoxProjectile::GetRenderDirection(ProjectileContext&,
                                                               ProjectileNetworkData& data) {
    return GetLocalDirection(data);
}

loom::Vector3 KinematicHomingBoxProjectile::GetLocalDirection(const ProjectileNetworkData& data) const {
    if (!_initializeRotationWithFireDirection) return DefaultRenderDirection();
    // Taken from the current positions, not from the fire direction, so the shot turns as its
    // target moves. In a tick it is read after the homing update and thus already sees the
    // target's new place.
    return (loom::Vector3(data.Homing.TargetPosition) - loom::Vector3(data.Homing.Position)).normalized();
}

}  // namespace Quillmoor::Core::Projectiles
