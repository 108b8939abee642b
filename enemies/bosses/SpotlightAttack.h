#pragma once
// The searchlight of a campaign mission: it searches a box in front of it;
// the first hostile agent found starts a tick-driven sequence on the state
// authority: an anticipation, enemies spawned around it spread over a time,
// a delay, then its own despawn, which it tells whoever spawned it. Every
// peer follows the networked state with the animator's triggers; the find
// is announced on the hub before its animation.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "enemies/attacks/CharacterAttack.h"
#include "platform/engine/Routine.h"
#include "platform/net/Networked.h"
#include "platform/physics/ContactFilter2D.h"
#include "weapons/skills/GearSkillUtilities.h"

namespace Quillmoor::Agents {
class Faction;
}

namespace Quillmoor::Enemies {

class SpotlightAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(SpotlightAttack)

    enum class EState : int32_t {
        Spawning = 0,
        Searching = 1,
        FoundPlayer = 2,
        SpawningEnemies = 3,
        Despawning = 4
    };

    struct BoolName {
        static constexpr const char* IsSearching = "IsSearching";
    };
    struct AnimationEvent {
        static constexpr const char* SearchingEvent = "SearchingEvent";
        static constexpr const char* FoundPlayerEvent = "FoundPlayerEvent";
        static constexpr const char* SpawningEnemiesEvent = "SpawningEnemiesEvent";
        static constexpr const char* DespawningEvent = "DespawningEvent";
    };

    // The search box: full extents, offset from the spotlight, and what the
    // physics part of the query may find.
    struct RaycastParameters final : Weapons::IBoxRaycastParameters {
        loom::Vector2 boxExtents{1.0f, 1.0f};
        loom::Vector2 boxOffset;
        loom::physics::ContactFilter2D contactFilter;
        loom::Vector2 BoxExtents() const override { return boxExtents; }
        loom::Vector2 BoxOffset() const override { return boxOffset; }
        const loom::physics::ContactFilter2D& ContactFilter() const override { return contactFilter; }
    };

    SpotlightAttack();

    // Settings of the spotlight's object.
    int32_t _minNumberOfEnemiesToSpawn = 0;
    int32_t _maxNumberOfEnemiesToSpawn = 0;
    float _spawnRadius = 0.0f;
    std::vector<std::string> _enemyPrefabs;
    float _anticipationDuration = 0.0f;
    float _spawnEnemyDuration = 0.0f;
    float _delayAfterSpawnEnemyDuration = 0.0f;
    float _despawnDelay = 0.0f;
    bool _showGizmos = false;
    RaycastParameters _raycastParameters;

    // Set by whoever spawns the spotlight; run on the state authority just
    // before it despawns.
    std::function<void()> Server_OnDespawnSelf;

    void OnBeforeSpawned(Agents::AgentSpawnData& spawnData) override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnDespawned() override;
    void OnFixedUpdate() override;
    bool Server_CheckBool(std::string_view boolName) override;

    EState State() const { return _network_state.Get(); }
    int32_t StartSpawningEnemiesTick() const { return _network_startSpawningEnemiesTick.Get(); }
    int32_t StopSpawningEnemiesTick() const { return _network_stopSpawningEnemiesTick.Get(); }
    int32_t DespawnTick() const { return _network_despawnTick.Get(); }
    // State authority: the ticks of the enemies still to spawn.
    const std::deque<int32_t>& Server_SpawnQueue() const { return _server_spawnQueue; }

private:
    void Search();
    void Server_SwitchToFoundState();
    void Server_SpawnEnemies(int32_t now);
    loom::Routine Server_TrySpawnEnemyWithinRadiusCoroutine();
    void Local_OnStateChanged(EState state);

    loom::net::Networked<EState> _network_state{this, "_network_state"};
    loom::net::Networked<int32_t> _network_startSpawningEnemiesTick{this,
                                                                    "_network_startSpawningEnemiesTick"};
    loom::net::Networked<int32_t> _network_stopSpawningEnemiesTick{this, "_network_stopSpawningEnemiesTick"};
    loom::net::Networked<int32_t> _network_despawnTick{this, "_network_despawnTick"};

    Agents::Faction* _faction = nullptr;
    std::deque<int32_t> _server_spawnQueue;
    bool _subscribed = false;
};

}  // namespace Quillmoor::Enemies
