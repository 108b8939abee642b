#pragma once
// The round's set-up steps that bring the players in: the player spawn (the
// agents, the wait for this peer's own, the positions, the placing and the
// companion creatures) and, for a player who plays alone, an AI companion
// cat beside the room host. Both run on every peer as lock-step stages; only
// the state authority spawns and places.

#include <vector>

#include "core/data/Definitions.h"
#include "core/hub/IMessageHub.h"
#include "maps/model/TileInfo.h"
#include "maps/steps/BuildStep.h"
#include "missions/SpawnPlayerAlgorithm.h"
#include "platform/engine/Routine.h"

namespace Quillmoor::Missions {

class SpawnPlayersStep final : public Maps::BuildStep {
public:
    AssetRef<DataAsset> _spawnPlayerAlgorithm;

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

// The data asset kinds and components of the round (after the map layer's).
void RegisterMissionTypes();

}  // namespace Quillmoor::Missions
