/*
 * Decides which projectile data may act on a hitbox and tells its receivers when a projectile
 * enters and leaves. HitUtility puts a query's hits in order, adapts the data and reports each
 * overlap. Impacting data is delivered at once as enter and exit; other overlaps are cached by
 * projectile guid. A forward tick compares the reports gathered since the last pass with the
 * projectiles inside before: a new guid enters, a missing one exits. A projectile must therefore
 * report again, under the same guid, before each pass to stay inside.
 */
#include "combat/hits/HitboxCallbacks.h"

#include <algorithm>
#include <tuple>

#include "agents/NetworkGlobal.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ScratchList.h"
#include "core/util/CommonUtilities.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider2D.h"

namespace Quillmoor::Core::Projectiles {

using Agents::ERelationship;

// Only a handle to the spawner is taken from the context. Delivery comes after the report, when
// the spawner may be gone and a context built for a single call, as the collecting gun can pass,
// no longer exists.
ProjectileCallbackData::ProjectileCallbackData(ProjectileContext& context,
                                               ProjectileActionDataList actionDataList)
    : Spawner(context.Spawner), ActionDataList(std::move(actionDataList)) {}

// ---- matching ----

bool HitboxCallbacks::MatchesHitHeight(EHitHeight projectileHeight, EHitHeight hitboxHeight) {
    // A hitbox with a height outside these three is never hit, not even by a MID projectile, which
    // otherwise reaches every height. HIGH and LOW reach their own height and MID: a HIGH
    // projectile hits a MID hitbox but not a LOW one.
    const bool knownHitbox = hitboxHeight == EHitHeight::MID || hitboxHeight == EHitHeight::HIGH ||
                             hitboxHeight == EHitHeight::LOW;
    if (!knownHitbox) return false;
    switch (projectileHeight) {
        case EHitHeight::MID:
            return true;
        case EHitHeight::HIGH:
            return hitboxHeight != EHitHeight::LOW;
        case EHitHeight::LOW:
            return hitboxHeight != EHitHeight::HIGH;
        default:
            return false;
    }
}

// Each field works as a flag: zero shuts that relationship out, any other value lets it in. A
// relationship that is none of the three matches nothing.
bool HitboxCallbacks::MatchesTargetRelationship(TargetRelationship relationship, ERelationship towardTarget) {
    switch (towardTarget) {
        case ERelationship::Friendly:
            return relationship.Friendly != 0;
        case ERelationship::Hostile:
            return relationship.Hostile != 0;
        case ERelationship::Neutral:
            return relationship.Neutral != 0;
    }
    return false;
}

bool HitboxCallbacks::MatchHitCriteria(const IProjectileActionData& data, ERelationship relationship,
                                       Agents::Faction* projectileFaction) const {
    if (!MatchesHitHeight(data.HitHeight(), _hitHeight)) return false;
    const bool byRelationship = MatchesTargetRelationship(data.GetTargetRelationship(), relationship);
    // Same-faction targeting widens the match and never narrows it. With only Hostile set and this
    // flag on, a friendly target of the projectile's own faction passes, and so does a hostile one
    // of another faction.
    if (!data.TargetSameFaction()) return byRelationship;
    Agents::Faction* own = Faction();
    // Factions are compared by name, so two separate objects with one name count as the same
    // faction. If either side has none, this is false, even when both lack one.
    const bool sameFaction =
        own && projectileFaction && own->FactionName() == projectileFaction->FactionName();
    return byRelationship || sameFaction;
}

// The relationship is asked from the projectile's faction toward this hitbox's. Without a faction
// manager it is Neutral, so data then needs its Neutral flag or a same-faction match to land.
ERelationship HitboxCallbacks::RelationshipFrom(Agents::Faction* projectileFaction) const {
    Agents::FactionManager* factions = Agents::FactionManager::Instance();
    return factions ? factions->GetRelationship(projectileFaction, Faction()) : ERelationship::Neutral;
}

// ---- state ----

loom::Transform* HitboxCallbacks::RootTransform() const {
    if (loom::net::Hitbox* hitbox = _hitbox.Get()) {
        if (loom::net::HitboxRoot* root = hitbox->root()) return root->transform();
    }
    return transform();
}

Agents::Faction* HitboxCallbacks::Faction() const {
    Agents::FactionMember* member = _factionMember.Get();
    return member ? member->GetFaction() : nullptr;
}

// Predicates are asked at each call, so a source takes effect as soon as its condition turns true.
// One true answer disables the hitbox; an empty predicate has no say.
bool HitboxCallbacks::IsHitboxEnabled() const {
    for (const auto& [source, predicate] : _disableSources) {
        if (predicate && predicate()) return false;
    }
    return true;
}

void HitboxCallbacks::AddDisableSource(EDisableHitboxSource source, DisablePredicate predicate) {
    // emplace leaves an existing entry alone: a second add for the same source keeps the first
    // predicate and warns. To replace one, remove the source first.
    const bool added = _disableSources.emplace(source, std::move(predicate)).second;
    CommonUtilities::WarnIfTrue(gameObject(), !added,
                                loom::Format("Unable to add {0} into hitbox disable sources!",
                                             source == EDisableHitboxSource::Debug ? "Debug" : "Toggle"));
}

void HitboxCallbacks::RemoveDisableSource(EDisableHitboxSource source) {
    _disableSources.erase(source);
}

void HitboxCallbacks::Awake() {
    _hitbox = GetComponent<loom::net::Hitbox>();
    _hasInitialized = false;
    // The lambda reads the field when asked, so flipping the flag later works without registering
    // again.
    AddDisableSource(EDisableHitboxSource::Debug, [this] { return _debugDisableHitbox; });
}

// Runs on the first overlap, so a hitbox nothing has touched costs no tick connection. The caches
// are emptied because OnDisable leaves callback data behind; the report that led here is stored
// after this call and so survives it.
void HitboxCallbacks::Initialize() {
    _cachedCurrentProjectileInstances.clear();
    _cachedPreviousProjectileInstances.clear();
    _cachedProjectileCallbackData.clear();
    _tickConnection = Networking::NetworkGlobal::OnFixedUpdate().Connect([this] {
        loom::net::NetworkRunner* runner = Networking::NetworkGlobal::GlobalRunner();
        // Ticks that are not forward make no comparison; reports made during them wait for the
        // next forward one.
        if (runner && runner->isForward()) OnFixedUpdate();
    });
    _hasInitialized = true;
}

// The flag turns a repeated call into nothing, as when OnDestroy follows OnDisable. The connection
// must go before the component does, since its lambda holds a bare this.
void HitboxCallbacks::Uninitialize() {
    if (!_hasInitialized) return;
    Networking::NetworkGlobal::OnFixedUpdate().Disconnect(_tickConnection);
    _hasInitialized = false;
}

void HitboxCallbacks::OnDisable() {
    if (!_hasInitialized) return;
    // Projectiles still inside leave now, so receivers that started
    // something on enter (collecting, a grab) hear the end of it before the
    // caches go.
    // Reported but not yet entered ones got no enter, so they get no exit.
    std::vector<GuidKey> inside = std::move(_cachedPreviousProjectileInstances);
    // The list was moved into a local, so this loop does not depend on what a receiver sets off in
    // the member while it runs.
    for (const GuidKey& key : inside) {
        auto found = _cachedProjectileCallbackData.find(key);
        if (found == _cachedProjectileCallbackData.end()) continue;
        TryTriggerCallbacks(found->second, false);
    }
    Uninitialize();
}

void HitboxCallbacks::OnDestroy() {
    Uninitialize();
}

// ---- overlap and delivery ----

BackwardActionResponse HitboxCallbacks::Network_OnOverlapHitbox(const loom::Guid& projectileGuid,
                                                                ProjectileContext& context,
                                                                ProjectileActionDataList& actionDataList) {
    // A disabled hitbox leaves the caller's list as it was. Past this point the list comes back
    // empty on both paths, so a caller must not count on its contents afterwards.
    if (!IsHitboxEnabled()) return BackwardActionResponse::None();
    if (!_hasInitialized) Initialize();
    Agents::Faction* projectileFaction = context.Spawner ? context.Spawner->GetFaction() : nullptr;
    const ERelationship relationship = RelationshipFrom(projectileFaction);
    BackwardActionResponse response;
    // One matching item is enough to report an overlap, and one matching impact item makes the
    // whole projectile an impact. Impact data that fails the match does not count.
    for (const auto& data : actionDataList) {
        if (!data || !MatchHitCriteria(*data, relationship, projectileFaction)) continue;
        response.HasOverlappedHitbox = true;
        if (dynamic_cast<const ImpactActionData*>(data.get())) response.HasImpacted = true;
    }
    if (response.HasImpacted) {
        // Delivered at once; the spawner is asked for its faction again for
        // the exit, as it may be gone by then.
        const loom::Handle<ProjectileSpawner> spawner(context.Spawner);
        // The whole list goes out as enter, then as exit. This report is not added to the cache,
        // so the next pass does not take it for a projectile that is inside.
        for (const bool isEnter : {true, false}) {
            ProjectileSpawner* firing = spawner.Get();
            TryTriggerCallbacks(firing ? firing->GetFaction() : nullptr, actionDataList, isEnter);
        }
        actionDataList.clear();
        return response;
    }
    // Reached also when nothing matched: the guid is tracked all the same, and the matching
    // repeated at delivery keeps unsuitable data from the receivers.
    _cachedCurrentProjectileInstances.push_back(projectileGuid.bytes);
    // A projectile that stays inside reports again each tick: its entry takes
    // the new list in the room of the one it had.
    // A new one takes a place a projectile left, if there is one. The lists
    // are swapped either way, so the caller's list keeps a room too.
    auto found = _cachedProjectileCallbackData.find(projectileGuid.bytes);
    if (found == _cachedProjectileCallbackData.end()) {
        if (_spareProjectileCallbackData.empty()) {
            found = _cachedProjectileCallbackData
                        .emplace(projectileGuid.bytes, ProjectileCallbackData(context, {}))
                        .first;
        } else {
            auto place = std::move(_spareProjectileCallbackData.back());
            _spareProjectileCallbackData.pop_back();
            // A node's key can be changed only while it is outside the map. The find above missed,
            // so the insert accepts the node and its position is the new entry.
            place.key() = projectileGuid.bytes;
            found = _cachedProjectileCallbackData.insert(std::move(place)).position;
        }
    }
    // Spawner and data are renewed at each report, so a later exit carries the data of the last
    // report, not of the one that caused the enter.
    found->second.Spawner = loom::Handle<ProjectileSpawner>(context.Spawner);
    found->second.ActionDataList.swap(actionDataList);
    actionDataList.clear();
    return response;
}

void HitboxCallbacks::TryTriggerOnEnterCallbacks(Agents::Faction* projectileFaction,
                                                 const ProjectileActionDataList& list) {
    TryTriggerCallbacks(projectileFaction, list, true);
}

void HitboxCallbacks::TryTriggerOnExitCallbacks(Agents::Faction* projectileFaction,
                                                const ProjectileActionDataList& list) {
    TryTriggerCallbacks(projectileFaction, list, false);
}

// The faction is read from the spawner at delivery; once the spawner is gone, the relationship is
// worked out for a null faction.
void HitboxCallbacks::TryTriggerCallbacks(const ProjectileCallbackData& data, bool isEnter) {
    ProjectileSpawner* spawner = data.Spawner.Get();
    Agents::Faction* faction = spawner ? spawner->GetFaction() : nullptr;
    TryTriggerCallbacks(faction, data.ActionDataList, isEnter);
}

void HitboxCallbacks::TryTriggerCallbacks(Agents::Faction* projectileFaction,
                                          const ProjectileActionDataList& list, bool isEnter) {
    if (!IsHitboxEnabled()) return;
    // The cache does not record which items matched, so matching is done afresh here, with the
    // relationship as it stands now.
    const ERelationship relationship = RelationshipFrom(projectileFaction);
    for (const auto& data : list) {
        if (!data || !MatchHitCriteria(*data, relationship, projectileFaction)) continue;
        for (const auto& entry : _callbacks) {
            // An entry whose component is gone, or is no IHitboxCallback, casts to null and is
            // skipped. One data item goes to all receivers before the next item is looked at.
            auto* receiver = dynamic_cast<IHitboxCallback*>(entry.HitboxCallback.Get());
            if (!receiver) continue;
            if (isEnter) {
                receiver->OnEnterHitbox(*data);
            } else {
                receiver->OnExitHitbox(*data);
            }
        }
    }
}

// Say A and B were inside and the reports are C, B, B. Taken from the back, the first B is struck
// from the previous list without a call, the second is a duplicate, and C enters. A is left over
// in the previous list and exits. B and C become the previous list for the next pass.
void HitboxCallbacks::OnFixedUpdate() {
    std::vector<GuidKey>& current = _cachedNextProjectileInstances;
    current.clear();
    while (!_cachedCurrentProjectileInstances.empty()) {
        const GuidKey key = _cachedCurrentProjectileInstances.back();
        _cachedCurrentProjectileInstances.pop_back();
        // This test must come before the search in the previous list: the first report struck the
        // guid from there, so a second one would look new and enter again.
        if (std::find(current.begin(), current.end(), key) != current.end()) continue;
        current.push_back(key);
        auto previous = std::find(_cachedPreviousProjectileInstances.begin(),
                                  _cachedPreviousProjectileInstances.end(), key);
        if (previous != _cachedPreviousProjectileInstances.end()) {
            _cachedPreviousProjectileInstances.erase(previous);
            continue;
        }
        auto found = _cachedProjectileCallbackData.find(key);
        if (found != _cachedProjectileCallbackData.end()) TryTriggerCallbacks(found->second, true);
    }
    for (const GuidKey& key : _cachedPreviousProjectileInstances) {
        auto found = _cachedProjectileCallbackData.find(key);
        if (found == _cachedProjectileCallbackData.end()) continue;
        // The entry is out of the map before the receivers run, so the exit works on data the map
        // no longer owns.
        auto left = _cachedProjectileCallbackData.extract(found);
        TryTriggerCallbacks(left.mapped(), false);
        // Clearing drops the hold on the shared data but keeps the list's room. The collecting gun
        // sets up a record again only once nobody else holds it, so a spare entry must not keep
        // it.
        left.mapped().ActionDataList.clear();
        left.mapped().Spawner = {};
        _spareProjectileCallbackData.push_back(std::move(left));
    }
    // Swapping hands the old list's storage to the next pass, so both vectors keep their room.
    _cachedPreviousProjectileInstances.swap(current);
    current.clear();
}

// ---- hit utility ----

BackwardActionResponse HitUtility::Network_ProcessHit(ProjectileContext& context,
                                                      ProjectileNetworkData& networkData,
                                                      ProjectileBase* projectilePrefab,
                                                      HitboxCallbacks* hitboxCallbacks,
                                                      const ProjectileActionDataList* actionDataList,
                                                      bool ignoreSpawnerHitbox) {
    if (!hitboxCallbacks || !hitboxCallbacks->gameObject() || !hitboxCallbacks->gameObject()->activeSelf()) {
        return BackwardActionResponse::None();
    }
    // Keeps a projectile from hitting the one who fired it; without a spawner in the context there
    // is nothing to exclude.
    if (ignoreSpawnerHitbox && context.Spawner && context.Spawner->ContainsHitbox(hitboxCallbacks)) {
        return BackwardActionResponse::None();
    }
    if (!actionDataList) {
        loom::net::NetworkRunner* runner = context.Runner;
        loom::Log::Error(loom::Format(
            "HitUtility.Network_ProcessHit: actionDataList is null! [Debug Info] projectilePrefab: {0}, "
            "isClient: {1}, "
            "isForward: {2}",
            projectilePrefab && projectilePrefab->gameObject() ? projectilePrefab->gameObject()->name()
                                                               : std::string("null"),
            runner && runner->isClient(), runner && runner->isForward()));
        return BackwardActionResponse::None();
    }
    // The overlap call empties the list it is given, while the caller's list serves every target
    // of the query. Each target therefore gets a list of its own, also when the items are passed
    // on unadapted.
    ScratchList<std::shared_ptr<IProjectileActionData>> updated;
    updated->reserve(actionDataList->size());
    for (const auto& data : *actionDataList) {
        if (!data) continue;
        // Callers that are no projectile (the collecting gun) pass no template;
        // their data needs no adapting.
        updated->push_back(projectilePrefab ? data->Network_GetUpdatedDataOnHit(
                                                  hitboxCallbacks, context, networkData, *projectilePrefab)
                                            : data);
    }
    // The guid ties the reports of successive ticks together. If it changed from tick to tick, a
    // projectile staying inside would exit and enter at each pass.
    return hitboxCallbacks->Network_OnOverlapHitbox(networkData.GetInstanceGuid(context), context, *updated);
}

namespace {

void Accumulate(BackwardActionResponse& total, const BackwardActionResponse& one) {
    total.HasImpacted = total.HasImpacted || one.HasImpacted;
    total.HasOverlappedHitbox = total.HasOverlappedHitbox || one.HasOverlappedHitbox;
}

// The -1 for a missing root or hitbox sorts ahead of real indices, which start at 0.
int IndexInRoot(const loom::net::LagCompensatedHit& hit) {
    if (!hit.root || !hit.hitbox) return -1;
    const auto& all = hit.root->hitboxes();
    auto found = std::find(all.begin(), all.end(), hit.hitbox);
    return found == all.end() ? -1 : static_cast<int>(found - all.begin());
}

uint32_t NetworkIdOf(const loom::net::LagCompensatedHit& hit) {
    loom::net::NetworkObject* object = hit.root ? hit.root->object() : nullptr;
    return object ? static_cast<uint32_t>(object->id()) : 0u;
}

// The networked object a collider belongs to, and the collider's place among
// that object's colliders: the same on every peer, unlike the physics
// world's report order. Colliders of no networked object keep that order.
std::tuple<uint32_t, int> ColliderKey(loom::physics::Collider2D* collider) {
    auto* object = collider->GetComponentInParent<loom::net::NetworkObject>(true);
    // These colliders share one key, so they come before those of objects with a non-zero id, and
    // the sort has nothing to reorder them by.
    if (!object) return {0u, -1};
    ScratchList<loom::physics::Collider2D*> all;
    object->gameObject()->GetComponentsInChildren<loom::physics::Collider2D>(*all, true);
    auto found = std::find(all->begin(), all->end(), collider);
    return {static_cast<uint32_t>(object->id()),
            found == all->end() ? -1 : static_cast<int>(found - all->begin())};
}

}  // namespace

BackwardActionResponse HitUtility::Network_ProcessHits(ProjectileContext& context,
                                                       ProjectileNetworkData& networkData,
                                                       ProjectileBase* projectilePrefab,
                                                       const std::vector<loom::net::LagCompensatedHit>& hits,
                                                       const ProjectileActionDataList* actionDataList,
                                                       bool ignoreSpawnerHitbox) {
    // Each peer's query reports in its own order; delivering in one fixed
    // order keeps enter and exit alike on both simulating peers.
    ScratchList<const loom::net::LagCompensatedHit*> ordered;
    ordered->reserve(hits.size());
    for (const auto& hit : hits) ordered->push_back(&hit);
    // Ordered by object id, then by place in the root: hits (7, 1), (3, 2), (7, 0) are delivered
    // as (3, 2), (7, 0), (7, 1). Pointers are sorted, so the hits are not copied and must stay in
    // place until the loop ends.
    StableSortFew(ordered->begin(), ordered->end(), [](const auto* a, const auto* b) {
        return std::make_tuple(NetworkIdOf(*a), IndexInRoot(*a)) <
               std::make_tuple(NetworkIdOf(*b), IndexInRoot(*b));
    });
    BackwardActionResponse total;
    for (const auto* hit : *ordered) {
        auto* callbacks = hit->hitbox ? hit->hitbox->GetComponent<HitboxCallbacks>() : nullptr;
        if (!callbacks) continue;
        // An impact does not end the loop: the remaining hits are processed too, and the total
        // says whether any of them impacted or overlapped.
        Accumulate(total, Network_ProcessHit(context, networkData, projectilePrefab, callbacks,
                                             actionDataList, ignoreSpawnerHitbox));
    }
    return total;
}

BackwardActionResponse HitUtility::Network_ProcessHits(
    ProjectileContext& context, ProjectileNetworkData& networkData, ProjectileBase* projectilePrefab,
    const std::vector<loom::physics::Collider2D*>& colliders, const ProjectileActionDataList* actionDataList,
    bool ignoreSpawnerHitbox) {
    ScratchList<std::pair<std::tuple<uint32_t, int>, loom::physics::Collider2D*>> ordered;
    ordered->reserve(colliders.size());
    for (loom::physics::Collider2D* collider : colliders) {
        // The key is worked out once per collider and stored beside it, because finding it
        // searches the object's hierarchy and the sort would otherwise repeat that at each
        // comparison.
        if (collider) ordered->emplace_back(ColliderKey(collider), collider);
    }
    // Only the keys are compared. The pointers are left out because addresses differ between peers
    // and would bring back an order of each peer's own.
    StableSortFew(ordered->begin(), ordered->end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    BackwardActionResponse total;
    for (const auto& [key, collider] : *ordered) {
        auto* callbacks = collider->GetComponent<HitboxCallbacks>();
        if (!callbacks) continue;
        Accumulate(total, Network_ProcessHit(context, networkData, projectilePrefab, callbacks,
                                             actionDataList, ignoreSpawnerHitbox));
    }
    return total;
}

}  // namespace Quillmoor::Core::Projectiles
