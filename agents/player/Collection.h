#pragma once
// Automatic resource collection and the targeting it shares with aiming:
// about once a second the agent looks for the nearest collectable, points
// its collection gun at it and enters the collecting state; the nearest
// hostile within a fixed radius serves the aim lock and the quadrant assist.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "agents/player/Humanoid.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/physics/ContactFilter2D.h"

namespace loom::physics {
class Collider2D;
}

namespace loom {
class GameObject;
}
namespace loom::net {
class NetworkRunner;
}
namespace loom::render {
class ParticleSystem;
}

namespace Quillmoor::Agents {

class AgentFSM;

class Agent;

// What the hits layer installs: whether an object takes collect hits (its
// hitbox callbacks hold a collectable), and one collect hit of `collector`
// on it, true when its hitbox was overlapped. Unset, nothing is collectable.
struct CollectHooks {
    static inline std::function<bool(loom::GameObject&)> isCollectable;
    static inline std::function<bool(loom::GameObject& target, Agent& collector)> processCollectHit;
};

// One box of a collector: its size, and its offset ahead (y) and to the
// right (x) of the look direction.
struct CollectHitboxSetting {
    loom::Vector3 BoxExtents{1.0f, 1.0f, 1.0f};
    loom::Vector2 BoxOffset;
    loom::Vector2 GetBoxCenter(loom::Vector2 lookDirection) const {
        return {lookDirection.x * BoxOffset.y + lookDirection.y * BoxOffset.x,
                lookDirection.y * BoxOffset.y - lookDirection.x * BoxOffset.x};
    }
};

// The agent's targeting: hostiles and collectables around it.
class AgentAutoAim final : public loom::Component {
public:
    LOOM_COMPONENT(AgentAutoAim)
    static constexpr float AUTO_AIM_SEARCH_RADIUS = 4.0f;

    // The nearest of `positions` to `from` by squared 3-D distance; none
    // when empty. The first of equal distances wins.
    static std::optional<loom::Vector3> Nearest(const std::vector<loom::Vector3>& positions,
                                                loom::Vector3 from);
    // The quadrant assist: the nearest hostile whose direction from the
    // spawn centre lies in the aim's quadrant (0 up-left, 1 down-left, 2
    // down-right, 3 up-right; straight up is 3). False, with the aim
    // unchanged, when none.
    static bool TryGetUnnormalizedDirectionOfNearestEnemyInQuadrant(
        const std::vector<loom::Vector3>& hostiles, loom::Vector3 spawnCentre, loom::Vector2 aimDirection,
        loom::Vector2& autoAimDirection);

    // Scene set-up.
    Agent* _agent = nullptr;
    CollectHitboxSetting _hitboxSettings;
    loom::physics::ContactFilter2D _contactFilter = loom::physics::ContactFilter2D::NoFilter();
    // The weapon's projectile spawn centre, which the weapon layer installs;
    // this component's position while unset.
    std::function<loom::Vector3()> projectileSpawnCenter;

    // Aim-target positions of living characters hostile to players within
    // `radius`, once per collider, in the physics world's order.
    std::vector<loom::Vector3> GetAllEnemiesPositionNearPlayer(float radius) const;
    bool TryGetNearestEnemyPosition(loom::Vector3& position, float radius) const;
    bool TryGetUnnormalizedDirectionOfNearestEnemy(loom::Vector2& direction) const;
    bool TryGetUnnormalizedDirectionOfNearestEnemyInQuadrant(loom::Vector2 aimDirection,
                                                             loom::Vector2& autoAimDirection) const;
    // Collectables in the box around this component, by the physics world
    // and by the lag-compensated hitboxes (one may be listed twice). Valid
    // until the next call: the gun asks every tick while held, and the lists
    // keep their room.
    const std::vector<loom::Vector3>& GetAllNearMapResourcesPosition() const;
    bool TryGetUnnormalizedDirectionOfNearestCollectable(loom::Vector2& direction) const;

private:
    loom::net::NetworkRunner* Runner() const;
    loom::Vector3 SpawnCenter() const;
    mutable std::vector<loom::Vector3> _nearResources;
    mutable std::vector<loom::physics::Collider2D*> _nearColliders;
    mutable std::vector<loom::net::LagCompensatedHit> _nearHits;
};

// The collection gun as the collect behaviour drives it.
class ICollectionGun {
public:
    virtual ~ICollectionGun() = default;
    // Points the gun at the nearest collectable; false when there is none.
    virtual bool TryCollectNearestResource() = 0;
    virtual void SetActive(bool active) = 0;
};

// One candidate of the collector's boxes, nearest first after sorting.
struct CollectHit {
    float squareDistance = 0.0f;
    uint32_t networkID = 0;
    // Processes the collect hit; true when the collectable accepted it.
    std::function<bool()> process;
};
// Collects at most `itemsToCollectAtOnce`, nearest first; a refused hit does
// not count and the next one is tried. Ties go to the lower network id.
int32_t TryCollectHits(std::vector<CollectHit> hits, int32_t itemsToCollectAtOnce);

// One candidate the collection gun's boxes found this tick: the object it
// would collect, by handle, since collecting one may remove another.
struct CollectTarget {
    float squareDistance = 0.0f;
    uint32_t networkID = 0;
    loom::Handle<loom::GameObject> target;
};

// The collection gun: at each check it turns toward the nearest
// collectable; while on, it collects on the state authority each tick, at
// most `_itemsToCollectAtOnce` a tick, nearest first. It is a behaviour of
// the player's object itself (its words stay with the agent); `SetActive`
// switches its state and its visual object.
class CollectionCollider final : public loom::net::NetworkBehaviour, public ICollectionGun {
public:
    LOOM_COMPONENT(CollectionCollider)

    int32_t _itemsToCollectAtOnce = 1;
    std::vector<CollectHitboxSetting> _hitboxSettings{CollectHitboxSetting{}};
    loom::physics::ContactFilter2D _contactFilter = loom::physics::ContactFilter2D::NoFilter();
    Agent* _agent = nullptr;
    AgentAutoAim* _agentAutoAim = nullptr;
    // The gun's visual (shown while on) and its muzzle effect's transform.
    loom::GameObject* _gunObject = nullptr;
    loom::Transform* _collectionVFX = nullptr;

    bool TryCollectNearestResource() override;
    void SetActive(bool active) override;
    bool IsActive() const { return _isActive; }
    loom::Vector3 CachedLookDirection() const { return _cachedLookDirection; }
    // The collider's angle about z, degrees in [0, 360) from straight up.
    float ColliderAngle() const { return _colliderAngle; }

    void LookAtDirection();
    void UpdateCollider(loom::Vector3 direction);
    void UpdateVFXAngle(loom::Vector3 direction);
    // Every box's physics and lag-compensated overlaps that take collect
    // hits, each with its distance to the agent, in the order found; the list
    // is the gun's own, refilled by the next call.
    const std::vector<CollectTarget>& RaycastAllHitboxes();

protected:
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    bool _isActive = false;
    bool _local_hasStateAuthority = false;
    int32_t _local_previousDirectionIndex = -1;
    loom::Vector3 _cachedLookDirection;
    float _colliderAngle = 0.0f;
    // The boxes' queries run every tick while the gun is on: their lists are kept.
    std::vector<loom::physics::Collider2D*> _overlapBuffer;
    std::vector<loom::net::LagCompensatedHit> _lagHitBuffer;
    std::vector<CollectTarget> _collectTargets;
};

// The collection gun's muzzle effect: from the first start of the gun's
// effect on, it plays the muzzle particles every 0.1 s (the first after
// 0.01 s), also while the gun is put away.
class CollectionParticle final : public loom::Component {
public:
    LOOM_COMPONENT(CollectionParticle)
    static constexpr float kFirstPlaySeconds = 0.01f;
    static constexpr float kPlayIntervalSeconds = 0.1f;

    loom::render::ParticleSystem* muzzle = nullptr;

    void MuzzlePlay();

protected:
    void Start() override;
};

class CollectResource final : public HumanoidBehavior {
public:
    struct Context {
        ICollectionGun* gun = nullptr;
        AgentFSM* fsm = nullptr;
        std::function<int32_t()> currentTick;
        std::function<int32_t()> tickRate;
        std::function<void(const char*)> postSound;
        // The weapon controller's collect release and press.
        std::function<void()> onCollectReleased;
        std::function<void()> onCollectPressed;
    };
    explicit CollectResource(Context context)
        : HumanoidBehavior(EHumanoidBehaviorType::CollectResource), _context(std::move(context)) {}
    // The agent hands over its collector and state machine when it spawns.
    void SetContext(Context context) { _context = std::move(context); }

    float _tryCollectInterval = 1.0f;

    void OnSpawned(bool isInputAuthority) override;
    void HandleInput(PlayerAgentInput& input) override;
    void Network_OnDisabledBehavior() override;
    void Local_OnUpdateWeaponDisplayEvent();
    void Local_ForceCollectionGunActive();
    void Local_ForceCollectionGunInactive();
    void Network_TryStartCollectingResource();
    void Network_StopCollectingResource();

private:
    Context _context;
    float _local_nextTryCollectTick = 0.0f;
};

}  // namespace Quillmoor::Agents
