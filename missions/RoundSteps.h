#pragma once
// The round's set-up steps that bring the players in: the player spawn (the
// agents, the wait for this peer's own, the positions, the placing and the
// companion creatures) and, for a player who plays alone, an AI companion
// cat beside the room host. Both run on every peer as lock-step stages; only
// the state authority spawns and places.

#include <functional>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "core/hub/IMessageHub.h"
#include "maps/model/TileInfo.h"
#include "maps/steps/BuildStep.h"
#include "missions/SpawnPlayerAlgorithm.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Agents {
class CharacterAgent;
}

namespace Quillmoor::Missions {

class SpawnPlayersStep final : public Maps::BuildStep {
public:
    AssetRef<DataAsset> _spawnPlayerAlgorithm;

    // Where the players arrive on the new map when they left the last one by
    // the map entry of this content key: beside the entry the map links it
    // to. The portals' layer installs it; unset or empty, they arrive at the
    // spawn algorithm's positions.
    static inline std::function<std::vector<loom::Vector3>(const std::string& mapEntryKey)> arrivalPositions;

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "SpawnPlayersStep"; }
    SpawnPlayerAlgorithm* Algorithm() const;
    static void Reflect(Fields<SpawnPlayersStep>& f) {
        f.Inherit<Maps::BuildStep>().Add("_spawnPlayerAlgorithm", &SpawnPlayersStep::_spawnPlayerAlgorithm);
    }

private:
    static loom::Routine WaitUntilLocalPlayerIsSpawnedAsync();
    void OnLoadGameCompleteEvent();
    SubscriptionToken _token{};
    bool _subscribed = false;
};

class SpawnAICatStep final : public Maps::BuildStep {
public:
    std::vector<Maps::CoreTileInfo> _validTiles;
    float _minDistanceFromPlayer = 1;
    float _maxDistanceFromPlayer = 3;

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "SpawnAICatStep"; }
    static void Reflect(Fields<SpawnAICatStep>& f) {
        f.Inherit<Maps::BuildStep>()
            .Add("_validTiles", &SpawnAICatStep::_validTiles)
            .Add("_minDistanceFromPlayer", &SpawnAICatStep::_minDistanceFromPlayer)
            .Add("_maxDistanceFromPlayer", &SpawnAICatStep::_maxDistanceFromPlayer);
    }

    // The companions' positions around the room host (state authority;
    // empty elsewhere, where `tries` is empty).
    loom::Routine SpawnCatAIsAsync(std::vector<loom::Vector3> tries);
};

// What the NPC step asks of the scene's manager of characters no player
// drives: the scene's manager itself, or a stand-in installed in `Current`.
class INPCManager {
public:
    using Characters = std::vector<std::string>;  // character templates
    virtual ~INPCManager() = default;
    // At the characters' default places.
    virtual loom::Routine SpawnNPC(Characters characterAgents) = 0;
    // On a map cell.
    virtual loom::Routine SpawnNPC(Characters characterAgents, loom::Vector3Int cell) = 0;
    // At a world position.
    virtual loom::Routine SpawnNPC(Characters characterAgents, loom::Vector3 worldPosition) = 0;
    static inline loom::DeviceSlot<INPCManager> Current;
    // `Current`, else the scene's spawned manager; null when there is neither.
    static INPCManager* Find();
};

// The map's characters no player drives, placed by the asset's method.
class SpawnNPCStep final : public Maps::BuildStep {
public:
    enum class SpawnMethod : int32_t { Randomly = 0, RandomlyOnTargetTile = 1, CloseToPlayer = 2 };
    std::vector<std::string> _characterAgents;  // templates of the characters
    SpawnMethod _spawnMethod = SpawnMethod::Randomly;
    std::vector<Maps::CoreTileInfo> _validTiles;

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "SpawnNPCStep"; }
    static void Reflect(Fields<SpawnNPCStep>& f) {
        f.Inherit<Maps::BuildStep>()
            .Add("_characterAgents", &SpawnNPCStep::_characterAgents)
            .Add("_spawnMethod", &SpawnNPCStep::_spawnMethod)
            .Add("_validTiles", &SpawnNPCStep::_validTiles);
    }
};

// The data asset kinds and components of the round (after the map layer's).
void RegisterMissionTypes();

}  // namespace Quillmoor::Missions
