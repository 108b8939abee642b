/*
 * Takes a projectile visual through its life on one peer: activation posts a sound, clears the
 * flags, starts the visual components and may shake the camera, while deactivation or discard
 * posts the closing sound and marks the end. At the spawn, one data value is built per action, and
 * the callbacks marked for firing later run from that same list. SpawnSubVfx keeps the context and
 * record handed over at activation and passes them on to the effects it takes from the shared
 * object cache. The static helpers turn settings into ticks and angles and run overlap queries,
 * which empty the caller's list first so that no result of an earlier query survives.
 */
#include "combat/projectiles/ProjectileBase.h"

#include <algorithm>
#include <cmath>

#include "agents/Agent.h"
#include "agents/player/PlayerManager.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/SpawnerCallbackActionData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "core/util/DamageFormula.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/tween/Tween.h"

namespace Quillmoor::Core::Projectiles {

namespace {

// Without a message hub the shake is silently dropped. A zero amplitude is still published, so it
// is up to the listeners to treat it as no shake.
void PublishShake(loom::Vector2 amplitude) {
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(ShakeCameraEvent{amplitude});
}

// Every visual component of the object and its children.
void ActivateVisualComponents(loom::GameObject* object, ProjectileContext& context,
                              const ProjectileNetworkData& data) {
    for (auto* component : object->GetComponentsInChildren<IProjectileBaseVisualComponent>(true)) {
        component->Local_OnActivate(context, data);
    }
}

}  // namespace

// Overwrites the component's own defaults, which differ from the record's: a record that leaves
// MaxTime alone gives 10 seconds here, not the member's 5. An override has to call this, or the
// shared settings stay at the component's defaults.
void ProjectileBase::Local_SetFields(const ProjectileBaseFields& baseFields) {
    _ignoreSpawnerHitbox = baseFields.IgnoreSpawnerHitbox;
    _ignoreInitialHitbox = baseFields.IgnoreInitialHitbox;
    _spawnAtTelegraphPosition = baseFields.SpawnAtTelegraphPosition;
    _maxTime = baseFields.MaxTime;
    _activateSFX = baseFields.ActivateSFX;
    _deactivateSFX = baseFields.DeactivateSFX;
    _onSpawnCameraShakeAmplitude = baseFields.OnSpawnCameraShakeAmplitude;
    _onSpawnCameraShakeForInputAuthorityOnly = baseFields.OnSpawnCameraShakeForInputAuthorityOnly;
}

// Values are matched to actions by position, so entry i belongs to cachedPrefabActions[i]. Keep
// the order, and push a value for every action even if it is null. The actions themselves must not
// be null, as they are called unchecked.
std::shared_ptr<ProjectileActionDataList> ProjectileBase::Local_GetActionDataList(
    ProjectileContext& context, ProjectileNetworkData& networkData,
    const std::vector<ProjectileAction*>& cachedPrefabActions) {
    auto list = std::make_shared<ProjectileActionDataList>();
    list->reserve(cachedPrefabActions.size());
    for (ProjectileAction* action : cachedPrefabActions) {
        list->push_back(action->Local_GetActionDataOnSpawn(context, networkData, *this));
    }
    return list;
}

std::vector<ProjectileAction*> ProjectileBase::GetActions() const {
    return gameObject()->GetComponents<ProjectileAction>();
}

// The record comes in by value, so nothing a callback does to it here can reach the one the
// spawner stored.
void ProjectileBase::Network_OnLateSpawned(ProjectileContext& context, ProjectileNetworkData networkData,
                                           ProjectileLocalNetworkData& localNetworkData,
                                           const ProjectileActionDataList& actionDataList) {
    (void)localNetworkData;
    for (const auto& data : actionDataList) {
        // Action data need not be a spawner callback; the cast gives null for other data, and for
        // an empty entry, and both are passed over.
        auto* callback = dynamic_cast<ISpawnerCallbackActionData*>(data.get());
        if (callback && callback->IsInvokeOnFire())
            callback->Network_InvokeCallbackOnSpawner(context, networkData);
    }
}

void ProjectileBase::OnRender(ProjectileContext& context, ProjectileNetworkData& data,
                              const ProjectileActionDataList* projectileActionData) {
    (void)context;
    (void)data;
    (void)projectileActionData;
}

bool ProjectileBase::Network_LagCompRaycast(ProjectileContext&, ProjectileNetworkData&,
                                            std::vector<loom::net::LagCompensatedHit>& hits) {
    // Emptied even though the base finds nothing, so a caller that reuses one list does not read
    // the hits of its previous query.
    hits.clear();
    return false;
}

bool ProjectileBase::Network_Physics2DRaycast(ProjectileContext&, ProjectileNetworkData&,
                                              std::vector<loom::physics::Collider2D*>& colliderHits) {
    colliderHits.clear();
    return false;
}

// Shakes the camera for everyone, or only on the peer whose local agent has the network id in the
// context. If that peer has no player manager, no local agent or no network object for it yet, the
// restricted shake is skipped rather than shown to the wrong player.
void ProjectileBase::OnActivated(ProjectileContext& context, ProjectileNetworkData&) {
    if (_onSpawnCameraShakeForInputAuthorityOnly) {
        auto* players = Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance() : nullptr;
        Agents::Agent* local = players ? players->LocalPlayer.Get() : nullptr;
        if (!local || !local->object() || local->object()->id() != context.Id) return;
    }
    PublishShake(_onSpawnCameraShakeAmplitude);
}

void ProjectileBase::Local_Activate(ProjectileContext& context, ProjectileNetworkData& data) {
    if (context.Spawner) context.Spawner->Local_PostSoundEvent(_activateSFX);
    // Visuals come from a cache and are used again, so the flags of the previous flight have to be
    // cleared here.
    Local_IsFinished = false;
    Local_IsDiscarded = false;
    PrefabId = data.PrefabId;
    // The visual components start before the OnActivated hook, so a kind that overrides the hook
    // finds them already activated.
    ActivateVisualComponents(gameObject(), context, data);
    OnActivated(context, data);
}

void ProjectileBase::Local_Deactivate(ProjectileContext& context) {
    if (context.Spawner) context.Spawner->Local_PostSoundEvent(_deactivateSFX);
    // Set before the hook, so an override of Local_OnDeactivated already sees the visual as
    // finished.
    Local_IsFinished = true;
    Local_OnDeactivated(context);
}

// Differs from Local_Deactivate in that it does not set the finished flag itself:
// Local_OnDiscarded does so in the base, and a kind that overrides it decides when the visual
// counts as finished.
void ProjectileBase::Local_Discard(ProjectileContext& context) {
    if (context.Spawner) context.Spawner->Local_PostSoundEvent(_deactivateSFX);
    Local_IsDiscarded = true;
    Local_OnDiscarded();
}

int32_t ProjectileUtility::TickRateOf(const loom::net::NetworkRunner* runner) {
    return runner ? runner->tickRate() : 60;
}

// Relies on the default floating-point rounding mode, in which nearbyint takes halves to the even
// number: 0.125 s at 60 ticks is 7.5 and gives 8, while at 20 ticks it is 2.5 and gives 2.
int32_t ProjectileUtility::SecondsToTicks(float seconds, int32_t tickRate) {
    return static_cast<int32_t>(std::nearbyint(seconds * static_cast<float>(tickRate)));
}

void ProjectileUtility::Local_ReturnToCache(loom::GameObject* object, float delaySeconds) {
    // Holds a handle, not a raw pointer, because the object may be destroyed during the delay; the
    // handle then yields null and the call does nothing.
    auto giveBack = [handle = loom::Handle<loom::GameObject>(object)] {
        loom::GameObject* alive = handle.Get();
        if (!alive) return;
        // Tweens on the transform are ended before the return; otherwise one still running would
        // go on moving the object after the cache had handed it out again.
        loom::tween::Kill(loom::tween::Target::Of(alive->transform()).key);
        if (ObjectCache* cache = Global::ObjectCache()) cache->Return(alive, true);
    };
    if (delaySeconds <= 0.0f) {
        giveBack();
        return;
    }
    loom::tween::DelayedCall(delaySeconds, giveBack, false);
}

// Keeps a pointer to the context, not a copy, so the context must outlive every effect spawned
// until the next activation. Both members are set before the starting effect, which passes them
// on.
void SpawnSubVfx::Local_OnActivate(ProjectileContext& context, ProjectileNetworkData data) {
    _context = &context;
    _data = data;
    // Distance is counted from the fire position. Without this reset, a reused visual would
    // measure from where its last flight ended and could drop an effect at once.
    previousPosition = {data.FirePosition.x, data.FirePosition.y};
    if (_spawnOnStart) Local_TrySpawnSubVfx(data.FirePosition);
    _timerRunning = _rateOverTime > 0.0f;
    _timer = 0.0f;
}

void SpawnSubVfx::Update() {
    const loom::Vector3 here = transform()->position();
    if (_timerRunning) {
        // A repeating wait of engine time, reset at each spawn.
        _timer += loom::Time::deltaTime();
        if (_timer >= _rateOverTime) {
            _timer = 0.0f;
            Local_TrySpawnSubVfx(here);
        }
    }
    if (_rateOverDistance > 0.0f) {
        const loom::Vector2 current(here.x, here.y);
        // Gives at most one effect a frame, and the count restarts at the current position: with a
        // rate of 1, a frame that moves 3.5 units leaves one effect, and the next comes 1 unit
        // further on.
        if ((current - previousPosition).magnitude() >= _rateOverDistance) {
            previousPosition = current;
            Local_TrySpawnSubVfx(here);
        }
    }
}

void SpawnSubVfx::Local_TrySpawnSubVfx(loom::Vector3 pos) {
    // A position within 0.00001 of the origin counts as not given, and the component's own
    // position is used in its place.
    if (pos.sqrMagnitude() < 1e-10f) {
        const loom::Vector3 here = transform()->position();
        pos = {here.x, here.y, 0.0f};
    }
    if (_subVfx.empty()) return;
    ObjectCache* cache = Global::ObjectCache();
    if (!cache) return;
    loom::GameObject* instance = cache->Get(_subVfx, true, true);
    if (!instance) return;
    // Placed before Init and activation, so that components which read their transform on
    // activation see the final place. Only x and y follow the given position; the depth is the
    // same for every effect.
    instance->transform()->SetPosition({pos.x, pos.y, 2.0f});
    if (auto* sub = instance->GetComponent<SubVfx>()) sub->Init();
    // The effect's own visual components get the projectile's context and record, so a SpawnSubVfx
    // inside an effect can leave effects in turn.
    if (_context) ActivateVisualComponents(instance, *_context, _data);
    cache->ReturnDeferred(instance, _subVfxDuration);
}

// Has to be called each time the effect is taken from the cache, since a reused instance is not
// built anew. It does not check whose projectile it belongs to, unlike
// ProjectileBase::OnActivated.
void SubVfx::Init() {
    PublishShake(_shakeAmplitude);
}

void TelegraphTransform::Update() {
    if (!Character) return;
    const loom::Vector3 own = transform()->localScale();
    // Takes the size of the character's x scale as well as its sign: 1 gives -1, and -2 gives 2.
    // It is read every frame, so a turn of the character shows without any notice being sent.
    transform()->SetLocalScale({-Character->localScale().x, own.y, own.z});
}

// LookRotation brings local +y onto the direction, and the quarter turn applied before it brings
// +x onto +y. For (0, 1) the first part is no rotation, which leaves just the 90 degrees.
loom::Quaternion ProjectileUtility::GetRotationFromDirection(loom::Vector3 direction) {
    return loom::Quaternion::LookRotation({0.0f, 0.0f, 1.0f}, {direction.x, direction.y, 0.0f}) *
           loom::Quaternion::Euler(0.0f, 0.0f, 90.0f);
}

float ProjectileUtility::GetSignedAngleFromDirection(loom::Vector3 direction) {
    const loom::Vector3 from(1.0f, 0.0f, 0.0f);
    const float denominator = std::sqrt(from.sqrMagnitude() * direction.sqrMagnitude());
    // A zero direction has no angle; it gives 0 instead of a division by zero.
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient slightly past 1, where acos would return NaN.
    const float cosine = std::clamp(loom::Vector3::Dot(from, direction) / denominator, -1.0f, 1.0f);
    const float angle = std::acos(cosine) * 57.29578f;
    // With +x as the start, the z of the cross product is simply direction.y, so (0, -2, 0) has a
    // cosine of 0, an angle of 90 and a negative sign: -90.
    const loom::Vector3 cross = loom::Vector3::Cross(from, direction);
    // A direction on the axis itself counts as counter-clockwise: 180, never −180.
    return cross.z < 0.0f ? -angle : angle;
}

int32_t ProjectileUtility::CalculateMaxLiveTimeTicks(int32_t tickRate, int32_t defaultMaxTimeTicks,
                                                     float speed, float maxDistance) {
    if (speed == 0.0f) return defaultMaxTimeTicks;
    const float ticks = maxDistance / speed * static_cast<float>(tickRate);
    const int32_t t = Common::Utilities::DamageFormula::RoundHalfToEven(ticks);
    // At speed 50, distance 200 and 60 ticks a second the flight takes 240 ticks; a default of 600
    // loses to it, and a default of 100 wins.
    if (defaultMaxTimeTicks > 0 && t > 0) return std::min(t, defaultMaxTimeTicks);
    // Reached when one side is not positive: a default of 0 leaves the 240, and a distance of 0
    // leaves the default.
    return t >= 1 ? t : defaultMaxTimeTicks;
}

// One shared hitbox is enough: with A and B at the start, hits on C and B give true although C is
// new. Hits without a hitbox are passed over.
bool ProjectileUtility::HasOverlapInitialHits(const std::vector<loom::net::Hitbox*>& initialHitboxes,
                                              const std::vector<loom::net::LagCompensatedHit>& hits) {
    for (const auto& hit : hits) {
        if (!hit.hitbox) continue;
        if (std::find(initialHitboxes.begin(), initialHitboxes.end(), hit.hitbox) != initialHitboxes.end()) {
            return true;
        }
    }
    return false;
}

// Compares addresses only, so the colliders kept from the spawn are not touched and may be gone by
// now.
bool ProjectileUtility::HasOverlapInitialColliderHits(
    const std::vector<loom::physics::Collider2D*>& initialColliderHits,
    const std::vector<loom::physics::Collider2D*>& colliderHits) {
    for (auto* collider : colliderHits) {
        if (std::find(initialColliderHits.begin(), initialColliderHits.end(), collider) !=
            initialColliderHits.end()) {
            return true;
        }
    }
    return false;
}

bool ProjectileUtility::LagCompOverlapBoxAll(loom::net::NetworkRunner* runner, loom::net::PlayerRef owner,
                                             loom::Vector3 center, loom::Vector3 halfExtents,
                                             loom::Quaternion orientation, loom::physics::LayerMask hitMask,
                                             std::vector<loom::net::LagCompensatedHit>& hits) {
    hits.clear();
    if (!runner) return false;
    return runner->lagCompensation().OverlapBox(center, halfExtents, orientation, owner, hits, hitMask,
                                                true) > 0;
}

bool ProjectileUtility::LagCompOverlapCircleAll(loom::net::NetworkRunner* runner, loom::net::PlayerRef owner,
                                                loom::Vector3 center, float radius,
                                                loom::physics::LayerMask hitMask,
                                                std::vector<loom::net::LagCompensatedHit>& hits) {
    hits.clear();
    if (!runner) return false;
    return runner->lagCompensation().OverlapSphere(center, radius, owner, hits, hitMask, true) > 0;
}

bool ProjectileUtility::Physics2DOverlapBoxAll(loom::net::NetworkRunner* runner, loom::Vector2 point,
                                               loom::Vector2 size, float angle,
                                               const loom::physics::ContactFilter2D& contactFilter,
                                               std::vector<loom::physics::Collider2D*>& results) {
    results.clear();
    // The world is looked up by the runner's own scene, so runners with separate scenes in one
    // process each query their own colliders.
    auto* world = runner ? loom::physics::PhysicsWorld::Find(runner->scene()) : nullptr;
    if (!world) return false;
    // Into the caller's list, which keeps its room from shot to shot.
    world->OverlapBoxAll(point, size, angle, contactFilter, results);
    return !results.empty();
}

bool ProjectileUtility::Physics2DOverlapCircleAll(loom::net::NetworkRunner* runner, loom::Vector2 point,
                                                  float radius,
                                                  const loom::physics::ContactFilter2D& contactFilter,
                                                  std::vector<loom::physics::Collider2D*>& results) {
    results.clear();
    auto* world = runner ? loom::physics::PhysicsWorld::Find(runner->scene()) : nullptr;
    if (!world) return false;
    world->OverlapCircleAll(point, radius, contactFilter, results);
    return !results.empty();
}

}  // namespace Quillmoor::Core::Projectiles
