#include "combat/hits/CollectHits.h"

#include <memory>
#include <vector>

#include "agents/Agent.h"
#include "agents/player/Collection.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileNetworkData.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ScratchList.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkObject.h"

namespace Quillmoor::Core::Projectiles {

Models::CollectActionData CollectHits::ConfiguredActionData() {
    Models::CollectActionData data;
    data.Match.HitHeight = EHitHeight::MID;
    data.Match.TargetRelationship = {1, 1, 1};
    data.Match.TargetSameFaction = false;
    return data;
}

HitboxCallbacks* CollectHits::CollectableCallbacks(loom::GameObject& target) {
    auto* callbacks = target.GetComponent<HitboxCallbacks>();
    ICollectable* collectable = nullptr;
    return callbacks && callbacks->TryGetCallback(collectable) ? callbacks : nullptr;
}

namespace {

// A gun hits every tick while its trigger is held: the collect data of a hit
// no receiver holds any more is set up afresh for the next one, rather than
// taken from the heap each time. Data still held (a target keeps the data of
// the beam inside it until the beam leaves) is never touched.
std::shared_ptr<Models::CollectActionData> FreshCollectData() {
    constexpr size_t kKept = 32;
    thread_local std::vector<std::shared_ptr<Models::CollectActionData>> kept;
    for (auto& data : kept) {
        if (data.use_count() != 1) continue;
        *data = CollectHits::ConfiguredActionData();
        return data;
    }
    auto data = std::make_shared<Models::CollectActionData>(CollectHits::ConfiguredActionData());
    if (kept.size() < kKept) kept.push_back(data);
    return data;
}

}  // namespace

bool CollectHits::Network_ProcessCollectHit(loom::GameObject& target, Agents::Agent& collector) {
    HitboxCallbacks* callbacks = CollectableCallbacks(target);
    loom::net::NetworkObject* object = collector.object();
    if (!callbacks || !object) return false;
    std::shared_ptr<Models::CollectActionData> data = FreshCollectData();
    data->CollectInstigatorId = object->id();
    ScratchList<std::shared_ptr<IProjectileActionData>> list;
    list->push_back(std::move(data));
    // Every gun hit is the same inactive-but-for-its-flag projectile record.
    ProjectileNetworkData record;
    record.SetIsActive(true);
    auto* spawner = collector.gameObject()->GetComponentInChildren<ProjectileSpawner>();
    ProjectileContext own(collector.runner(), object->id(), nullptr);
    ProjectileContext* context = spawner && spawner->Context() ? spawner->Context() : &own;
    return HitUtility::Network_ProcessHit(*context, record, nullptr, callbacks, &*list, true)
        .HasOverlappedHitbox;
}

void CollectHits::Install() {
    Agents::CollectHooks::isCollectable = [](loom::GameObject& target) {
        return CollectableCallbacks(target) != nullptr;
    };
    Agents::CollectHooks::processCollectHit = &Network_ProcessCollectHit;
}

}  // namespace Quillmoor::Core::Projectiles
