#include "combat/hits/CollectHits.h"

#include <memory>

#include "agents/Agent.h"
#include "agents/player/Collection.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileNetworkData.h"
#include "combat/projectiles/ProjectileSpawner.h"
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

bool CollectHits::Network_ProcessCollectHit(loom::GameObject& target, Agents::Agent& collector) {
    HitboxCallbacks* callbacks = CollectableCallbacks(target);
    loom::net::NetworkObject* object = collector.object();
    if (!callbacks || !object) return false;
    auto data = std::make_shared<Models::CollectActionData>(ConfiguredActionData());
    data->CollectInstigatorId = object->id();
    const ProjectileActionDataList list{data};
    // Every gun hit is the same inactive-but-for-its-flag projectile record.
    ProjectileNetworkData record;
    record.SetIsActive(true);
    auto* spawner = collector.gameObject()->GetComponentInChildren<ProjectileSpawner>();
    ProjectileContext own(collector.runner(), object->id(), nullptr);
    ProjectileContext* context = spawner && spawner->Context() ? spawner->Context() : &own;
    return HitUtility::Network_ProcessHit(*context, record, nullptr, callbacks, &list, true)
        .HasOverlappedHitbox;
}

void CollectHits::Install() {
    Agents::CollectHooks::isCollectable = [](loom::GameObject& target) {
        return CollectableCallbacks(target) != nullptr;
    };
    Agents::CollectHooks::processCollectHit = &Network_ProcessCollectHit;
}

}  // namespace Quillmoor::Core::Projectiles
