#pragma once
// A projectile template: one ProjectileBase component of a kind, its action
// components and a visual child. Templates hold no per-projectile state (the
// spawner passes each call its slot's record); instances taken from the
// object cache are the visuals, one per slot per peer, and keep only their
// finished and discarded flags.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "combat/projectiles/ProjectileActions.h"
#include "combat/projectiles/ProjectileBaseFields.h"
#include "combat/projectiles/ProjectileNetworkData.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/ContactFilter2D.h"
#include "platform/physics/LayerMask.h"

namespace loom::net {
class NetworkRunner;
struct LagCompensatedHit;
}  // namespace loom::net

namespace Quillmoor::Core::Projectiles {

// Kind-specific spawn options under text keys ("speed", "speedMultiplier",
// "homingTargetNetworkObject", "lobTargetPosition", "respawnCount").
struct FireParameter {
    float Number = 0.0f;
    loom::Vector3 Position;
    uint32_t NetworkObjectId = 0;
};
using FireParameters = std::unordered_map<std::string, FireParameter>;

// Told each time the visual (or sub-effect) it sits on is activated.
class IProjectileBaseVisualComponent {
public:
    virtual ~IProjectileBaseVisualComponent() = default;
    virtual void Local_OnActivate(ProjectileContext& context, ProjectileNetworkData data) = 0;
};

class ProjectileBase : public loom::Component {
public:
    static constexpr loom::Vector3 DefaultRenderDirection() { return {1.0f, 0.0f, 0.0f}; }

    uint8_t PrefabId = 0;
    bool Local_IsFinished = false;
    bool Local_IsDiscarded = false;

    // The builder calls it right after adding the component.
    virtual void Local_OnComponentAddedToGameObject() {}
    // Copies the eight shared settings; kinds add their own.
    virtual void Local_SetFields(const ProjectileBaseFields& baseFields);
    // The motion part of a new record.
    virtual ProjectileNetworkData Network_GetFireData(loom::net::NetworkRunner* runner,
                                                      loom::Vector3 firePosition, loom::Vector3 fireDirection,
                                                      const FireParameters& parameters) = 0;
    // One value per cached action, in order.
    virtual std::shared_ptr<ProjectileActionDataList> Local_GetActionDataList(
        ProjectileContext& context, ProjectileNetworkData& networkData,
        const std::vector<ProjectileAction*>& cachedPrefabActions);
    virtual std::vector<ProjectileAction*> GetActions() const;
    // After the spawner stored the record: the spawner callbacks marked to
    // fire at the spawn, in list order.
    virtual void Network_OnLateSpawned(ProjectileContext& context, ProjectileNetworkData networkData,
                                       ProjectileLocalNetworkData& localNetworkData,
                                       const ProjectileActionDataList& actionDataList);
    virtual void Network_OnFixedUpdate(ProjectileContext& context, ProjectileNetworkData& networkData,
                                       ProjectileLocalNetworkData& localNetworkData,
                                       const ProjectileActionDataList& actionDataList) = 0;
    virtual void Server_OnFixedUpdate(ProjectileContext& context, ProjectileNetworkData& networkData,
                                      ProjectileServerData& serverData,
                                      const ProjectileActionDataList& actionDataList) = 0;
    virtual void OnRender(ProjectileContext& context, ProjectileNetworkData& data,
                          const ProjectileActionDataList* projectileActionData);
    // Lag-compensated and 2D-physics overlaps of the projectile, filling the
    // list; none in the base.
    virtual bool Network_LagCompRaycast(ProjectileContext& context, ProjectileNetworkData& networkData,
                                        std::vector<loom::net::LagCompensatedHit>& hits);
    virtual bool Network_Physics2DRaycast(ProjectileContext& context, ProjectileNetworkData& networkData,
                                          std::vector<loom::physics::Collider2D*>& colliderHits);
    virtual loom::Vector3 GetRenderPosition(ProjectileContext& context, ProjectileNetworkData& data) = 0;
    virtual loom::Vector3 GetRenderDirection(ProjectileContext& context, ProjectileNetworkData& data) = 0;
    virtual void OnActivated(ProjectileContext& context, ProjectileNetworkData& data);
    virtual void Local_OnDeactivated(ProjectileContext& context) { (void)context; }
    virtual void Local_OnDiscarded() { Local_IsFinished = true; }

    void Local_Activate(ProjectileContext& context, ProjectileNetworkData& data);
    void Local_Deactivate(ProjectileContext& context);
    void Local_Discard(ProjectileContext& context);
    // Adds an action component of type A and hands it its settings.
    template <class A>
    A* Local_AddProjectileAction(const std::shared_ptr<ProjectileActionFields>& fields,
                                 IProjectileActionContext& context);

    bool IgnoreSpawnerHitbox() const { return _ignoreSpawnerHitbox; }
    bool IgnoreInitialHitbox() const { return _ignoreInitialHitbox; }
    bool SpawnAtTelegraphPosition() const { return _spawnAtTelegraphPosition; }
    float MaxTime() const { return _maxTime; }
    const std::string& ActivateSFX() const { return _activateSFX; }
    const std::string& DeactivateSFX() const { return _deactivateSFX; }
    loom::Vector2 OnSpawnCameraShakeAmplitude() const { return _onSpawnCameraShakeAmplitude; }
    bool OnSpawnCameraShakeForInputAuthorityOnly() const { return _onSpawnCameraShakeForInputAuthorityOnly; }

protected:
    bool _ignoreSpawnerHitbox = true;
    bool _ignoreInitialHitbox = false;
    bool _spawnAtTelegraphPosition = false;
    float _maxTime = 5.0f;
    std::string _activateSFX;
    std::string _deactivateSFX;
    loom::Vector2 _onSpawnCameraShakeAmplitude{1.0f, 1.0f};
    bool _onSpawnCameraShakeForInputAuthorityOnly = true;
};

// Leaves secondary effects behind a projectile: at the start, every
// `_rateOverTime` seconds and every `_rateOverDistance` units.
class SpawnSubVfx : public loom::Component, public IProjectileBaseVisualComponent {
public:
    LOOM_COMPONENT(SpawnSubVfx)

    std::string _subVfx;  // template name; empty = none
    float _subVfxDuration = 1.0f;
    bool _spawnOnStart = true;
    float _rateOverTime = 0.0f;
    float _rateOverDistance = 0.0f;

    void Local_OnActivate(ProjectileContext& context, ProjectileNetworkData data) override;
    void Local_TrySpawnSubVfx(loom::Vector3 pos);

protected:
    void Update() override;
    void OnDisable() override { _timerRunning = false; }

private:
    loom::Vector2 previousPosition;
    ProjectileContext* _context = nullptr;
    ProjectileNetworkData _data;
    bool _timerRunning = false;
    float _timer = 0.0f;
};

// A secondary effect: shakes the camera when it appears.
class SubVfx : public loom::Component {
public:
    LOOM_COMPONENT(SubVfx)
    loom::Vector2 _shakeAmplitude;
    void Init();
};

// Kept mirrored against the character's facing.
class TelegraphTransform : public loom::Component {
public:
    LOOM_COMPONENT(TelegraphTransform)
    loom::Transform* Character = nullptr;

protected:
    void Update() override;
};

class ProjectileUtility {
public:
    // The runner's ticks a second; 60 without a runner (tests of one kind).
    static int32_t TickRateOf(const loom::net::NetworkRunner* runner);
    // Seconds as ticks, rounded half to even, as every peer computes them.
    static int32_t SecondsToTicks(float seconds, int32_t tickRate);
    // Gives a visual back to the object cache (deactivated) after that many
    // seconds of game time, or at once for none; nothing if it is gone by then.
    static void Local_ReturnToCache(loom::GameObject* object, float delaySeconds);
    // Turns local +x onto the direction's (x, y).
    static loom::Quaternion GetRotationFromDirection(loom::Vector3 direction);
    // Degrees from +x, counter-clockwise positive, in (−180, 180].
    static float GetSignedAngleFromDirection(loom::Vector3 direction);
    // Distance ÷ speed × tick rate, rounded half to even, or the default:
    // whichever ends the flight first; a zero on either side gives the other.
    static int32_t CalculateMaxLiveTimeTicks(int32_t tickRate, int32_t defaultMaxTimeTicks, float speed,
                                             float maxDistance);
    static bool HasOverlapInitialHits(const std::vector<loom::net::Hitbox*>& initialHitboxes,
                                      const std::vector<loom::net::LagCompensatedHit>& hits);
    static bool HasOverlapInitialColliderHits(
        const std::vector<loom::physics::Collider2D*>& initialColliderHits,
        const std::vector<loom::physics::Collider2D*>& colliderHits);
    static bool LagCompOverlapBoxAll(loom::net::NetworkRunner* runner, loom::net::PlayerRef owner,
                                     loom::Vector3 center, loom::Vector3 halfExtents,
                                     loom::Quaternion orientation, loom::physics::LayerMask hitMask,
                                     std::vector<loom::net::LagCompensatedHit>& hits);
    static bool LagCompOverlapCircleAll(loom::net::NetworkRunner* runner, loom::net::PlayerRef owner,
                                        loom::Vector3 center, float radius, loom::physics::LayerMask hitMask,
                                        std::vector<loom::net::LagCompensatedHit>& hits);
    static bool Physics2DOverlapBoxAll(loom::net::NetworkRunner* runner, loom::Vector2 point,
                                       loom::Vector2 size, float angle,
                                       const loom::physics::ContactFilter2D& contactFilter,
                                       std::vector<loom::physics::Collider2D*>& results);
    static bool Physics2DOverlapCircleAll(loom::net::NetworkRunner* runner, loom::Vector2 point, float radius,
                                          const loom::physics::ContactFilter2D& contactFilter,
                                          std::vector<loom::physics::Collider2D*>& results);
};

template <class A>
A* ProjectileBase::Local_AddProjectileAction(const std::shared_ptr<ProjectileActionFields>& fields,
                                             IProjectileActionContext& context) {
    A* action = gameObject()->template AddComponent<A>();
    action->SetActionData(fields, context);
    return action;
}

}  // namespace Quillmoor::Core::Projectiles
