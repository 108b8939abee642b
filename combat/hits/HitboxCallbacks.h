#pragma once
// The receiving side of projectile hits. Every hittable object carries one
// HitboxCallbacks per hitbox: it filters each action data of a projectile by
// height and faction, tells the projectile whether it overlapped and
// impacted, and hands matching data to the receivers on the target, once
// when a projectile enters and once when it leaves. Enter and exit are
// tracked by the projectile's instance GUID and settled once per forward
// tick, after the global services.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "agents/Factions.h"
#include "combat/projectiles/ProjectileActions.h"
#include "platform/engine/Component.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Signal.h"

namespace loom {
class Transform;
namespace net {
class Hitbox;
struct LagCompensatedHit;
}  // namespace net
namespace physics {
class Collider2D;
}
}  // namespace loom

namespace Quillmoor::Core::Projectiles {

enum class EDisableHitboxSource : int32_t { Debug = 0, Toggle = 1 };

// A hit's answer to the projectile.
struct BackwardActionResponse {
    bool HasImpacted = false;
    bool HasOverlappedHitbox = false;
    static BackwardActionResponse None() { return {}; }
};

// What a hitbox keeps of a projectile until its exit. The firing spawner is
// held weakly: it may be gone by the time the projectile leaves, and then
// the delivery has no projectile faction.
class ProjectileCallbackData {
public:
    ProjectileCallbackData(ProjectileContext& context, ProjectileActionDataList actionDataList);
    loom::Handle<ProjectileSpawner> Spawner;
    ProjectileActionDataList ActionDataList;
};

// A receiver on a hittable object: every matching action data of a
// projectile, one call each; each receiver picks the types it understands.
class IHitboxCallback {
public:
    virtual ~IHitboxCallback() = default;
    virtual void OnEnterHitbox(IProjectileActionData& actionData) = 0;
    virtual void OnExitHitbox(IProjectileActionData& actionData) = 0;
};

struct HitboxCallbackData {
    loom::Handle<loom::Component> HitboxCallback;
};

class HitboxCallbacks : public loom::Component {
public:
    LOOM_COMPONENT(HitboxCallbacks)
    using DisablePredicate = std::function<bool()>;

    // Configuration.
    bool _debugDisableHitbox = false;
    EHitHeight _hitHeight = EHitHeight::MID;
    loom::Handle<Agents::FactionMember> _factionMember;
    std::vector<HitboxCallbackData> _callbacks;

    void AddCallback(loom::Component* receiver) {
        _callbacks.push_back({loom::Handle<loom::Component>(receiver)});
    }

    loom::Transform* RootTransform() const;
    Agents::Faction* Faction() const;
    const std::vector<HitboxCallbackData>& Callbacks() const { return _callbacks; }
    bool IsHitboxEnabled() const;

    // Takes the list's items (kept until the projectile leaves, or delivered
    // at once on an impact) and leaves it empty, its room kept for the next.
    BackwardActionResponse Network_OnOverlapHitbox(const loom::Guid& projectileGuid,
                                                   ProjectileContext& context,
                                                   ProjectileActionDataList& actionDataList);
    BackwardActionResponse Network_OnOverlapHitbox(const loom::Guid& projectileGuid,
                                                   ProjectileContext& context,
                                                   ProjectileActionDataList&& actionDataList) {
        return Network_OnOverlapHitbox(projectileGuid, context, actionDataList);
    }
    // Deliver at once, without enter/exit tracking.
    void TryTriggerOnEnterCallbacks(Agents::Faction* projectileFaction, const ProjectileActionDataList& list);
    void TryTriggerOnExitCallbacks(Agents::Faction* projectileFaction, const ProjectileActionDataList& list);

    void AddDisableSource(EDisableHitboxSource source, DisablePredicate predicate);
    void RemoveDisableSource(EDisableHitboxSource source);

    template <class T>
    bool TryGetCallback(T*& out) const {
        for (const auto& entry : _callbacks) {
            if (auto* typed = dynamic_cast<T*>(entry.HitboxCallback.Get())) {
                out = typed;
                return true;
            }
        }
        out = nullptr;
        return false;
    }

    // The settling of enter and exit; the global tick runs it in forward ticks.
    void OnFixedUpdate();

    // The two matching rules, for other code.
    static bool MatchesHitHeight(EHitHeight projectileHeight, EHitHeight hitboxHeight);
    static bool MatchesTargetRelationship(TargetRelationship relationship,
                                          Agents::ERelationship towardTarget);

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    using GuidKey = std::array<uint8_t, 16>;

    bool MatchHitCriteria(const IProjectileActionData& data, Agents::ERelationship relationship,
                          Agents::Faction* projectileFaction) const;
    Agents::ERelationship RelationshipFrom(Agents::Faction* projectileFaction) const;
    void TryTriggerCallbacks(Agents::Faction* projectileFaction, const ProjectileActionDataList& list,
                             bool isEnter);
    void TryTriggerCallbacks(const ProjectileCallbackData& data, bool isEnter);
    void Initialize();
    void Uninitialize();

    loom::Handle<loom::net::Hitbox> _hitbox;
    bool _hasInitialized = false;
    std::vector<GuidKey> _cachedCurrentProjectileInstances;
    std::vector<GuidKey> _cachedPreviousProjectileInstances;
    // The tick's list being built, kept with its room so the tick allocates nothing.
    std::vector<GuidKey> _cachedNextProjectileInstances;
    std::map<GuidKey, ProjectileCallbackData> _cachedProjectileCallbackData;
    // The places of projectiles that left, their lists emptied but keeping
    // their room: shots enter and leave every few ticks, and each new entry
    // takes one of these instead of a new one from the heap.
    std::vector<std::map<GuidKey, ProjectileCallbackData>::node_type> _spareProjectileCallbackData;
    std::map<EDisableHitboxSource, DisablePredicate> _disableSources;
    loom::SignalConnection _tickConnection = 0;
};

class HitUtility {
public:
    static BackwardActionResponse Network_ProcessHits(ProjectileContext& context,
                                                      ProjectileNetworkData& networkData,
                                                      ProjectileBase* projectilePrefab,
                                                      const std::vector<loom::net::LagCompensatedHit>& hits,
                                                      const ProjectileActionDataList* actionDataList,
                                                      bool ignoreSpawnerHitbox);
    static BackwardActionResponse Network_ProcessHits(
        ProjectileContext& context, ProjectileNetworkData& networkData, ProjectileBase* projectilePrefab,
        const std::vector<loom::physics::Collider2D*>& colliders,
        const ProjectileActionDataList* actionDataList, bool ignoreSpawnerHitbox);
    static BackwardActionResponse Network_ProcessHit(ProjectileContext& context,
                                                     ProjectileNetworkData& networkData,
                                                     ProjectileBase* projectilePrefab,
                                                     HitboxCallbacks* hitboxCallbacks,
                                                     const ProjectileActionDataList* actionDataList,
                                                     bool ignoreSpawnerHitbox);
    static bool MatchesHitHeight(EHitHeight projectileHeight, EHitHeight hitboxHeight) {
        return HitboxCallbacks::MatchesHitHeight(projectileHeight, hitboxHeight);
    }
    static bool MatchesTargetRelationship(TargetRelationship relationship,
                                          Agents::ERelationship towardTarget) {
        return HitboxCallbacks::MatchesTargetRelationship(relationship, towardTarget);
    }
};

}  // namespace Quillmoor::Core::Projectiles
