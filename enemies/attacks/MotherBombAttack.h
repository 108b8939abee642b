#pragma once
// A stationary bomb nest. Once a player-side agent comes near it spawns
// batches of mini bombs at intervals, up to a maximum alive at once, holds
// its map cell while alive and lets a last batch go when it dies. The first
// batch's phase within an interval comes from a networked seed, so every
// peer agrees on it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "agents/CharacterBehaviorUtilities.h"
#include "enemies/attacks/AttackSupport.h"
#include "enemies/attacks/CharacterAttack.h"
#include "maps/model/RegionalPlaceObjectAlgorithm.h"
#include "platform/net/Networked.h"

namespace Quillmoor::Enemies {

class IEnemySpawner;

class MotherBombAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(MotherBombAttack)

    static constexpr int MAX_CONCURRENT_MINIBOMBS = 8;

    MotherBombAttack();
    ~MotherBombAttack() override;

    // Editor settings: the mini bomb's template and the nest's values (the
    // character's own attack data when unset).
    std::string _miniBombTemplate;
    const Agents::MotherBombAttackData* _motherBombAttackData = nullptr;
    Agents::FindAgentCondition _findAgentCondition;
    // Who puts one enemy on the map; the mission's character spawner when unset.
    IEnemySpawner* _enemySpawner = nullptr;

    void OnValidate() const override;
    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnFixedUpdate() override;
    void OnDespawned() override;

    // A linked mini bomb died: the count drops by one, never below 0.
    void Network_OnChildMiniBombDeath();

    bool IsHostile() const { return _network_isHostile.Get(); }
    int32_t CurrentSpawnedAmount() const { return _network_currentSpawnedAmount.Get(); }
    int32_t LastSpawnedMiniBombsTick() const { return _network_lastSpawnedMiniBombsTick.Get(); }
    int32_t RandomSeed() const { return _network_randomSeed.Get(); }
    int PendingSpawnCount() const { return _network_spawnMiniBombTicks.Count(); }
    int32_t SpawnIntervalTicks() const;
    // seconds × rate rounded to the nearest tick, halves to even.
    static int32_t IntervalTicks(float seconds, int32_t tickRate);
    bool HoldsCell() const { return _placedObjectData.has_value(); }
    // Draws a nest's seed (0–999) on the state authority at spawn; unset, a
    // random one. Tests pin it to a known phase.
    static inline std::function<int32_t()> drawRandomSeed;

private:
    void Network_BatchCheck(int32_t now);
    void Network_PendingSpawnCheck(int32_t now);
    void Network_SpawnBatch(int32_t amount, int32_t now, bool linkChildren);
    void Network_SpawnOneMiniBomb(bool linkChild);
    loom::Vector2 MiniBombSpawnPoint(const CharacterAgent& bomb);
    void Network_OnDeath();
    IEnemySpawner* EnemySpawner();

    loom::net::Networked<bool> _network_isHostile{this, "_network_isHostile"};
    loom::net::Networked<int32_t> _network_currentSpawnedAmount{this, "_network_currentSpawnedAmount"};
    loom::net::Networked<int32_t> _network_lastSpawnedMiniBombsTick{this,
                                                                    "_network_lastSpawnedMiniBombsTick"};
    loom::net::Networked<int32_t> _network_randomSeed{this, "_network_randomSeed"};
    loom::net::Networked<bool> _network_startAttacking{this, "_network_startAttacking"};
    loom::net::NetworkLinkedList<int32_t, MAX_CONCURRENT_MINIBOMBS> _network_spawnMiniBombTicks{
        this, "_network_spawnMiniBombTicks"};

    std::optional<Maps::PlacedObjectData> _placedObjectData;
    // The mini bombs set down beside the nest so far (the state authority's count).
    int32_t _server_spawnedBesideCount = 0;
    std::unique_ptr<IEnemySpawner> _defaultSpawner;
    loom::GameObject* _miniBombPrefab = nullptr;
    DeathSubscription _deathSubscription;
};

}  // namespace Quillmoor::Enemies
