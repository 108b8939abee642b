#pragma once
// Actions a map resource carries that react to its collection progress on the
// state authority. The one kind there is hides a trap: it asks the enemy
// spawner for enemies when the progress passes a percentage or when a player
// comes near.

#include <cstdint>
#include <vector>

#include "agents/CharacterAgent.h"
#include "maps/definitions/WaveSO.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/physics/Collision2D.h"

namespace Quillmoor::Maps {

class IResourceAction {
public:
    virtual ~IResourceAction() = default;
    virtual void TryTriggerAction(float collectionProgress) = 0;
    virtual void TryTriggerAction() {}
};

class ResourcesHiddenAction final : public loom::Component,
                                    public IResourceAction,
                                    public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(ResourcesHiddenAction)
    static constexpr int32_t PlayerLayer = 10;
    static void Reflect(loom::Fields<ResourcesHiddenAction>& f);

    float spawnRadiusMin = 0;
    float spawnRadiusMax = 0;
    int32_t NearbyDistance = -1;
    int32_t CollectTriggerPercentage = -1;
    int32_t MaxTriggerAmount = 1;
    std::vector<WaveEnemyData> SpawnEnemyList;

    void TryTriggerAction(float collectionProgress) override;
    void TryTriggerAction() override {}
    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;

    int32_t TriggeredAmount() const { return _currentTriggeredAmount; }
    bool IsTriggered() const { return isTriggered; }

protected:
    void Awake() override;

private:
    loom::Routine SpawnRoutine();
    int32_t _currentTriggeredAmount = 0;
    bool isTriggered = false;
};

}  // namespace Quillmoor::Maps
