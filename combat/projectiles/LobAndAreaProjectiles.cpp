/*
 * Runs a lob that arcs to a target in a fixed time, and a still box area that hits whatever
 * overlaps it at intervals. The lob's fire data turns the target into a direction and speed; its
 * position is then worked out from that record and a tick, and its fixed update ends the record
 * once the flight time is over. The area's server step paces its hits with a counter in the server
 * data and finishes the record by lifetime or by count. Telegraph markers and pooled visuals are
 * handled locally, apart from the record, and go back to the cache after their own delays.
 */
#include "combat/projectiles/LobAndAreaProjectiles.h"

#include <algorithm>

#include "combat/projectiles/ProjectileKindFields.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ScratchList.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Core::Projectiles {

namespace {

// The telegraphed target, or `fallback` after an error line naming the template.
loom::Vector3 LobTarget(const FireParameters& parameters, const loom::GameObject* prefab,
                        loom::Vector3 fallback) {
    auto found = parameters.find("lobTargetPosition");
    if (found != parameters.end()) return found->second.Position;
    loom::Log::Error(prefab->name() + ".KinematicLobProjectile: No target position given!");
    return fallback;
}

}  // namespace

// ---- the lob ----

void KinematicLobProjectile::Local_SetFields(const ProjectileBaseFields& baseFields) {
    KinematicProjectile::Local_SetFields(baseFields);
    // Fields of another kind fail this cast and leave the lob settings as they were.
    if (auto* lob = dynamic_cast<const KinematicLobProjectileFields*>(&baseFields)) {
        _lobTime = lob->LobTime;
        _lobHeight = lob->LobHeight;
        _delayReturnDuration = lob->DelayReturnDuration;
        _telegraphPrefab = lob->TelegraphDisplayPrefab;
        _delayBeforeDisplayTelegraph = lob->DelayBeforeDisplayTelegraph;
        _displayTelegraphDuration = lob->DisplayTelegraphDuration;
    }
}

ProjectileNetworkData KinematicLobProjectile::Network_GetFireData(loom::net::NetworkRunner* runner,
                                                                  loom::Vector3 firePosition,
                                                                  loom::Vector3 fireDirection,
                                                                  const FireParameters& parameters) {
    // The base fills the whole record first; only direction and speed are replaced below, so this
    // call has to come before them.
    ProjectileNetworkData data =
        KinematicProjectile::Network_GetFireData(runner, firePosition, fireDirection, parameters);
    const loom::Vector3 target =
        LobTarget(parameters, gameObject(), firePosition + loom::Vector3(2.0f, 2.0f, 0.0f));
    const loom::Vector3 toTarget = target - firePosition;
    const float distance = toTarget.magnitude();
    // A target on the fire point (or no flight time) leaves the lob where it
    // is until it lands, instead of dividing by zero.
    if (distance > 1e-5f && _lobTime > 0.0f) {
        // The speed is chosen so that the flight always lasts _lobTime, however far the target is.
        // A target 6 units away with a lob time of 1.5 seconds gives 4 units per second, and 4 *
        // 1.5 leads back to the target.
        data.FireDirection = toTarget / distance;
        data.FireSpeed = distance / _lobTime;
    } else {
        data.FireDirection = loom::Vector3();
        data.FireSpeed = 0.0f;
    }
    return data;
}

loom::Vector3 KinematicLobProjectile::GetMovePosition(int32_t tickRate, const ProjectileNetworkData& data,
                                                      float tick) const {
    const float seconds = data.GetFloatElapsedTicks(tick) / static_cast<float>(tickRate);
    if (seconds <= 0.0f) return data.FirePosition;
    // s is the share of the flight done, 0 at launch and 1 at landing. With no lob time it is 1,
    // so the height below is zero.
    const float s = _lobTime > 0.0f ? seconds / _lobTime : 1.0f;
    // A parabola that is zero at both ends and peaks at _lobHeight halfway: s = 0.5 gives 2 - 1 =
    // 1, and s = 0.25 gives 1 - 0.25 = 0.75 of the height.
    const float height = _lobHeight * (4.0f * s - 4.0f * s * s);
    const loom::Vector3 ground = loom::Vector3(data.FirePosition) + data.FireVelocity() * seconds;
    // The height goes once into y and twice into z, so a height of 1.5 shifts the ground point by
    // 1.5 in y and 3 in z.
    return {ground.x, ground.y + height, ground.z + 2.0f * height};
}

loom::Vector3 KinematicLobProjectile::GetRenderPosition(ProjectileContext& context,
                                                        ProjectileNetworkData& data) {
    return GetMovePosition(ProjectileUtility::TickRateOf(context.Runner), data, context.FloatTick);
}

loom::Vector3 KinematicLobProjectile::GetRenderDirection(ProjectileContext&, ProjectileNetworkData& data) {
    return DefaultInitialRenderDirection(data);
}

void KinematicLobProjectile::Network_OnFixedUpdate(ProjectileContext& context,
                                                   ProjectileNetworkData& networkData,
                                                   ProjectileLocalNetworkData& localNetworkData,
                                                   const ProjectileActionDataList& actionDataList) {
    const auto currentTick = static_cast<int32_t>(context.FloatTick);
    // Counted from the record's own fire tick: fired at tick 100 with 1.5 seconds at 60 ticks per
    // second, the lob lands at tick 190.
    const int32_t landingTick =
        networkData.FireTick +
        ProjectileUtility::SecondsToTicks(_lobTime, ProjectileUtility::TickRateOf(context.Runner));
    // The finished check keeps a later tick from moving the impact point or the finish tick. A
    // negative landing tick is treated as tick 0.
    if (!networkData.IsFinished() && currentTick >= std::max(landingTick, 0)) {
        // The impact point is read from the arc at this tick, while the record is still
        // unfinished.
        networkData.SetImpacted(GetRenderPosition(context, networkData));
        networkData.SetFinished(currentTick);
    }
    // Runs after the landing check because the base performs the finish step for a record that
    // ended in this same tick, so it has to see the landing already written.
    KinematicProjectile::Network_OnFixedUpdate(context, networkData, localNetworkData, actionDataList);
}

void KinematicLobProjectile::OnActivated(ProjectileContext& context, ProjectileNetworkData& data) {
    KinematicProjectile::OnActivated(context, data);
    if (!_telegraphPrefab.empty()) {
        // The landing point is rebuilt from the record, so no target has to be stored: fire point
        // plus velocity times the full lob time, without the arc's height. A lob with zero speed
        // gets its marker at the fire point.
        DisplayTelegraph(loom::Vector3(data.FirePosition) + data.FireVelocity() * _lobTime);
    }
}

void KinematicLobProjectile::DisplayTelegraph(loom::Vector3 targetPosition) {
    // The call may run after a delay, when the projectile's object could be gone. The handle is
    // therefore tested before any member is read through this.
    auto show = [this, self = loom::Handle<loom::GameObject>(gameObject()), targetPosition] {
        if (!self) return;
        ObjectCache* cache = Global::ObjectCache();
        loom::GameObject* marker = cache ? cache->Get(_telegraphPrefab, true, true) : nullptr;
        if (!marker) return;
        marker->transform()->SetPosition(targetPosition);
        marker->transform()->SetRotation(loom::Quaternion::identity());
        // Decides who gives the marker back. With delay 0.2, display 1, lob 1.5 and return delay
        // 0.5, 1.2 < 2 and the marker runs on its own timer. With display 3, 3.2 is not below 2,
        // so it is kept for DiscardTelegraphInstance. A negative display time always takes the
        // second way.
        if (_displayTelegraphDuration >= 0.0f &&
            _displayTelegraphDuration + _delayBeforeDisplayTelegraph < _lobTime + _delayReturnDuration) {
            // Its own time ends before the lob's visual goes: the discard has
            // nothing left to give back.
            ProjectileUtility::Local_ReturnToCache(marker, _displayTelegraphDuration);
            return;
        }
        _local_telegraphInstance = marker;
    };
    // A call still pending from an earlier activation would put a marker at the old target, so it
    // is dropped before a new one is set up, also when the new marker shows at once.
    _telegraphDelay.Kill();
    _local_telegraphInstance = nullptr;
    const float delay = std::max(_delayBeforeDisplayTelegraph, 0.0f);
    if (delay <= 0.0f) {
        show();
        return;
    }
    _telegraphDelay = loom::tween::DelayedCall(delay, show, false);
}

void KinematicLobProjectile::DiscardTelegraphInstance() {
    // A marker still waiting for its delay never shows once the visual goes.
    _telegraphDelay.Kill();
    loom::GameObject* marker = _local_telegraphInstance.Get();
    // Nothing is held if the marker never showed, runs on its own timer or was already handed
    // back.
    if (!marker) return;
    // Cleared before the return is scheduled, since both deactivation and discard come through
    // here and the second call must not return the same marker again.
    _local_telegraphInstance = nullptr;
    // The marker's remaining time, reckoned from the landing: delay 0.2 plus display 3 minus lob
    // 1.5 leaves 1.7 seconds. A negative result, as from a negative display time, becomes 0.
    ProjectileUtility::Local_ReturnToCache(
        marker, std::max(_delayBeforeDisplayTelegraph + _displayTelegraphDuration - _lobTime, 0.0f));
}

void KinematicLobProjectile::Local_OnDeactivated(ProjectileContext&) {
    DiscardTelegraphInstance();
}

void KinematicLobProjectile::Local_OnDiscarded() {
    Local_IsFinished = true;
    DiscardTelegraphInstance();
    // The lob's own visual stays for the return delay, independent of the marker's remaining time.
    ProjectileUtility::Local_ReturnToCache(gameObject(), _delayReturnDuration);
}

// ---- the area ----

void BoxAreaOfEffectProjectile::Local_SetFields(const ProjectileBaseFields& baseFields) {
    ProjectileBase::Local_SetFields(baseFields);
    if (auto* area = dynamic_cast<const BoxAreaOfEffectProjectileFields*>(&baseFields)) {
        _maxEffectCount = area->MaxEffectCount;
        _maxEffectDuration = area->MaxEffectDuration;
        _effectInterval = area->EffectInterval;
        _discardDelayDuration = area->DiscardDelayDuration;
        _freezeRotation = area->FreezeRotation;
        _boxExtents = area->BoxExtents;
        _boxOffset = area->BoxOffset;
        _contactFilter = area->ContactFilter2D.ToFilter();
    }
}

ProjectileNetworkData BoxAreaOfEffectProjectile::Network_GetFireData(loom::net::NetworkRunner* runner,
                                                                     loom::Vector3 firePosition,
                                                                     loom::Vector3 fireDirection,
                                                                     const FireParameters& parameters) {
    ProjectileNetworkData data;
    // The lifetime is stored in ticks, which the server step adds to the fire tick to find the
    // end.
    data.MaxLiveTimeTicks =
        ProjectileUtility::SecondsToTicks(_maxTime, ProjectileUtility::TickRateOf(runner));
    auto respawn = parameters.find("respawnCount");
    // A missing respawn count means 0, and a fractional one is cut toward zero.
    data.RespawnCount = respawn == parameters.end() ? 0 : static_cast<int32_t>(respawn->second.Number);
    data.FirePosition = firePosition;
    data.FireDirection = fireDirection;
    if (_spawnAtTelegraphPosition) {
        // The area is placed on the target itself, while its direction still runs from the
        // original fire point to that target. Without a target it stays at the fire point.
        const loom::Vector3 target = LobTarget(parameters, gameObject(), firePosition);
        data.FireDirection = (target - firePosition).normalized();
        data.FirePosition = target;
    }
    return data;
}

bool BoxAreaOfEffectProjectile::Network_LagCompRaycast(ProjectileContext& context,
                                                       ProjectileNetworkData& networkData,
                                                       std::vector<loom::net::LagCompensatedHit>& hits) {
    const loom::Quaternion rotation = ProjectileUtility::GetRotationFromDirection(networkData.FireDirection);
    // The offset turns with the fire direction even when the box does not.
    const loom::Vector3 centre =
        loom::Vector3(networkData.FirePosition) + rotation * loom::Vector3(_boxOffset.x, _boxOffset.y, 0.0f);
    // This query is given half sizes, while the 2D query below gets full width and height: a 4 by
    // 2 box goes in here as 2 by 1. Both must describe the same box.
    return ProjectileUtility::LagCompOverlapBoxAll(
        context.Runner, context.GetInputAuthority(), centre, _boxExtents / 2.0f,
        _freezeRotation ? loom::Quaternion::identity() : rotation, _contactFilter.layerMask, hits);
}

bool BoxAreaOfEffectProjectile::Network_Physics2DRaycast(
    ProjectileContext& context, ProjectileNetworkData& networkData,
    std::vector<loom::physics::Collider2D*>& colliderHits) {
    const loom::Quaternion rotation = ProjectileUtility::GetRotationFromDirection(networkData.FireDirection);
    // Same centre as in the lag-compensated query, so the two overlaps cover one place.
    const loom::Vector3 centre =
        loom::Vector3(networkData.FirePosition) + rotation * loom::Vector3(_boxOffset.x, _boxOffset.y, 0.0f);
    const float angle =
        _freezeRotation ? 0.0f : ProjectileUtility::GetSignedAngleFromDirection(networkData.FireDirection);
    return ProjectileUtility::Physics2DOverlapBoxAll(context.Runner, {centre.x, centre.y},
                                                     {_boxExtents.x, _boxExtents.y}, angle, _contactFilter,
                                                     colliderHits);
}

void BoxAreaOfEffectProjectile::Network_TryHit(ProjectileContext& context, ProjectileNetworkData& networkData,
                                               const ProjectileActionDataList& actionDataList) {
    // An area never ends by impact, and what it overlapped at its spawn counts.
    ScratchList<loom::net::LagCompensatedHit> hits;
    // Both queries run each time, and hits in the first do not skip the second. Each has its own
    // scratch list.
    if (Network_LagCompRaycast(context, networkData, *hits)) {
        HitUtility::Network_ProcessHits(context, networkData, this, *hits, &actionDataList,
                                        _ignoreSpawnerHitbox);
    }
    ScratchList<loom::physics::Collider2D*> colliders;
    if (Network_Physics2DRaycast(context, networkData, *colliders)) {
        HitUtility::Network_ProcessHits(context, networkData, this, *colliders, &actionDataList,
                                        _ignoreSpawnerHitbox);
    }
}

void BoxAreaOfEffectProjectile::Server_OnFixedUpdate(ProjectileContext& context,
                                                     ProjectileNetworkData& networkData,
                                                     ProjectileServerData& serverData,
                                                     const ProjectileActionDataList& actionDataList) {
    // Keeps the finish actions below from running again for a record that has already ended.
    if (networkData.IsFinished()) return;
    const auto currentTick = static_cast<int32_t>(context.FloatTick);
    const int32_t interval =
        ProjectileUtility::SecondsToTicks(_effectInterval, ProjectileUtility::TickRateOf(context.Runner));
    // Effect number n is due n intervals after the fire tick, with the first at once: fired at 100
    // with an interval of 30 ticks, they fall at 100, 130 and 160. At most one effect runs per
    // call, so overdue ones catch up over the following ticks, and an interval of 0 hits on every
    // tick.
    if (currentTick >= std::max(serverData.CurrentEffectCount * interval + networkData.FireTick, 0)) {
        Network_TryHit(context, networkData, actionDataList);
        ++serverData.CurrentEffectCount;
    }
    // Checked after the hit, so an effect due on the last tick still counts: with a life of 60
    // ticks in the example above, the one at 160 runs before the area ends.
    const bool lifeOver = currentTick >= std::max(networkData.FireTick + networkData.MaxLiveTimeTicks, 0);
    // A maximum below 1 means no limit. With a maximum of 2 the example ends at tick 130, right
    // after its second effect.
    const bool countReached = _maxEffectCount >= 1 && serverData.CurrentEffectCount >= _maxEffectCount;
    if (lifeOver || countReached) {
        // The record is marked finished before its finish actions run. They take the fire position
        // as the finish position because the area does not move.
        networkData.SetFinished(currentTick);
        KinematicProjectile::Network_BackwardActionsOnFinished(*this, context, networkData, actionDataList,
                                                               networkData.FirePosition);
    }
}

void BoxAreaOfEffectProjectile::OnActivated(ProjectileContext& context, ProjectileNetworkData& data) {
    ProjectileBase::OnActivated(context, data);
    // The visual sits at the fire position without the box offset, which is applied only in the
    // overlap queries. Its rotation follows the same freeze setting as the box.
    transform()->SetPosition(data.FirePosition);
    transform()->SetRotation(_freezeRotation
                                 ? loom::Quaternion::identity()
                                 : ProjectileUtility::GetRotationFromDirection(data.FireDirection));
}

void BoxAreaOfEffectProjectile::OnRender(ProjectileContext&, ProjectileNetworkData& data,
                                         const ProjectileActionDataList*) {
    // Carries the record's networked end over to the local flag; the pose set on activation is
    // left alone.
    if (data.IsFinished()) Local_IsFinished = true;
}

void BoxAreaOfEffectProjectile::Local_OnDiscarded() {
    // Set here too, so a visual discarded before a render saw the end still counts as finished
    // while it waits out its delay.
    Local_IsFinished = true;
    ProjectileUtility::Local_ReturnToCache(gameObject(), _discardDelayDuration);
}

}  // namespace Quillmoor::Core::Projectiles
