/*
 * Asks for enemies to be spawned when a trap resource is set off, which happens in two ways:
 * collection progress reaching a percentage, or a player entering a trigger circle. Both end in
 * the same routine, which counts its runs and publishes nothing once MaxTriggerAmount is used up.
 */
#include "maps/resources/ResourceActions.h"

#include <memory>

#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "core/hub/MessageHubSingleton.h"
#include "net/Session.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/physics/CircleCollider2D.h"

namespace Quillmoor::Maps {

void ResourcesHiddenAction::Reflect(loom::Fields<ResourcesHiddenAction>& f) {
    f.Add("spawnRadiusMin", &ResourcesHiddenAction::spawnRadiusMin)
        .Add("spawnRadiusMax", &ResourcesHiddenAction::spawnRadiusMax)
        .Add("NearbyDistance", &ResourcesHiddenAction::NearbyDistance)
        .Add("CollectTriggerPercentage", &ResourcesHiddenAction::CollectTriggerPercentage)
        .Add("MaxTriggerAmount", &ResourcesHiddenAction::MaxTriggerAmount)
        .Add("SpawnEnemyList", &ResourcesHiddenAction::SpawnEnemyList);
}

void ResourcesHiddenAction::Awake() {
    _currentTriggeredAmount = 0;
    // Zero or more adds a trigger circle of that radius. A negative distance adds none, and
    // OnTriggerEnter2D tests the sign again, so a trigger event from another collider starts
    // nothing.
    if (NearbyDistance >= 0) {
        auto* trigger = gameObject()->AddComponent<loom::physics::CircleCollider2D>();
        trigger->SetIsTrigger(true);
        trigger->SetRadius(static_cast<float>(NearbyDistance));
    }
    isTriggered = false;
}

void ResourcesHiddenAction::TryTriggerAction(float collectionProgress) {
    if (CollectTriggerPercentage == -1) return;
    const float p = collectionProgress * 100.0f;
    const float threshold = static_cast<float>(CollectTriggerPercentage);
    // The flag makes this fire once per crossing: with a percentage of 50, progress 0.5 starts the
    // routine, 0.7 does nothing and 0.3 re-arms it.
    if (p >= threshold && !isTriggered) {
        loom::Log::Warning("Triggering1 Collecting Resources Triggered");
        isTriggered = true;
        StartCoroutine(SpawnRoutine());
    } else if (p < threshold && isTriggered) {
        isTriggered = false;
    }
}

void ResourcesHiddenAction::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    if (!other || !Networking::Session::HasInstance()) return;
    auto* session = Networking::Session::Instance();
    // Without this check every peer that sees the contact would send its own request.
    if (!session || !session->HasStateAuthority()) return;
    if (other->gameObject()->layer() != PlayerLayer || NearbyDistance < 0) return;
    StartCoroutine(SpawnRoutine());
}

loom::Routine ResourcesHiddenAction::SpawnRoutine() {
    const int32_t count = _currentTriggeredAmount + 1;
    if (count > MaxTriggerAmount) {
        loom::Log::Warning("Triggering1 Spawn Enemy Action Already Triggered. Therefore, Ignore.");
        co_return;
    }
    // Counted before the first wait, so a routine started while this one is still publishing sees
    // the raised count.
    _currentTriggeredAmount = count;
    loom::Log::Warning("Triggering1 Spawn Enemy Action");
    // One entry a frame. The loop keeps its place in SpawnEnemyList across the waits, so the list
    // must not change size meanwhile.
    for (const WaveEnemyData& entry : SpawnEnemyList) {
        auto request = std::make_shared<Agents::SpawnEnemyData>(entry.CharacterAgent.Get());
        request->WithSpawnAmount(entry.Amount)
            .WithAutoPursuit(entry.IsAutoPursuit)
            .WithSpawnRange(spawnRadiusMin, spawnRadiusMax);
        Agents::ServerAddSpawnEnemyToQueueEvent event;
        event.SpawnEnemyData = request;
        if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
        co_await loom::NextFrame();
    }
}

}  // namespace Quillmoor::Maps
