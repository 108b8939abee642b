#pragma once
// Where the players of a round appear on the freshly built map. The player
// spawn step initialises one with the current map and always four positions,
// runs it, and has the state authority place the players there; when the
// load is complete the algorithm gives back the cells it reserved.
//
// Kinds that draw from the shared seeded RNG agree on every peer; kinds that
// use the engine's random differ between peers, which is harmless because
// only the state authority's positions take effect.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "maps/model/RegionalPlaceObjectAlgorithm.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Maps {
class IMap;
class Map;
class MapProfileSO;
}  // namespace Quillmoor::Maps

namespace Quillmoor::Missions {

class SpawnPlayerAlgorithm : public DataAsset {
public:
    void Init(Maps::IMap* map, Maps::MapProfileSO* mapProfile, int32_t numberOfPlayers);
    virtual const std::vector<loom::Vector3>& GetSpawnPositions() const { return _spawnPositions; }
    virtual void OnPlayersSpawned();
    // Fills the positions at once, then waits one frame; after an error it
    // ends at once and leaves the positions as they are.
    virtual loom::Routine GenerateSpawnPositionAsync();

    static void Reflect(Fields<SpawnPlayerAlgorithm>& f) { f.Inherit<DataAsset>(); }

protected:
    // The positions for this kind; false (error logged) when there are none.
    virtual bool ComputePositions() = 0;
    void SetAll(loom::Vector3 position);

    Maps::Map* _map = nullptr;
    int32_t _numberOfPlayers = 0;
    std::vector<loom::Vector3> _spawnPositions;
    std::vector<std::optional<Maps::PlacedObjectData>> _placedObjectDatas;
    Maps::MapProfileSO* _mapProfile = nullptr;
};

// Everyone at the centre of the start zone.
class SpawnPlayerAtStartZoneAlgorithm : public SpawnPlayerAlgorithm {
public:
    int32_t _spawnZPosition = 2;
    static void Reflect(Fields<SpawnPlayerAtStartZoneAlgorithm>& f) {
        f.Inherit<SpawnPlayerAlgorithm>().Add("_spawnZPosition",
                                              &SpawnPlayerAtStartZoneAlgorithm::_spawnZPosition);
    }
    // A zone cell as a world point on the isometric map.
    static loom::Vector3 CellToWorld(loom::Vector3Int cell, int32_t z);

protected:
    bool ComputePositions() override;
};

class DungeonSpawnPlayerAlgorithm final : public SpawnPlayerAtStartZoneAlgorithm {
public:
    static void Reflect(Fields<DungeonSpawnPlayerAlgorithm>& f) {
        f.Inherit<SpawnPlayerAtStartZoneAlgorithm>();
    }
};

// The room's "PlayerSpawnPositions", cycled.
class SpawnPlayerAtRoomAlgorithm final : public SpawnPlayerAlgorithm {
public:
    static void Reflect(Fields<SpawnPlayerAtRoomAlgorithm>& f) { f.Inherit<SpawnPlayerAlgorithm>(); }

protected:
    bool ComputePositions() override;
};

// One shared position, drawn with the seeded RNG and taken out of the map's list.
class SpawnPlayerWithSharedPositionsAlgorithm final : public SpawnPlayerAlgorithm {
public:
    int32_t _spawnZPosition = 2;
    static void Reflect(Fields<SpawnPlayerWithSharedPositionsAlgorithm>& f) {
        f.Inherit<SpawnPlayerAlgorithm>().Add("_spawnZPosition",
                                              &SpawnPlayerWithSharedPositionsAlgorithm::_spawnZPosition);
    }

protected:
    bool ComputePositions() override;
};

// The walkable free tile nearest to one of the ideal points around the centre.
class SakuraSpawnPlayerAlgorithm final : public SpawnPlayerAlgorithm {
public:
    int32_t _spawnZPosition = 2;
    loom::Vector3 mapCenterPosition;
    std::vector<loom::Vector3> _idealSpawnPositions;
    static void Reflect(Fields<SakuraSpawnPlayerAlgorithm>& f) {
        f.Inherit<SpawnPlayerAlgorithm>()
            .Add("_spawnZPosition", &SakuraSpawnPlayerAlgorithm::_spawnZPosition)
            .Add("mapCenterPosition", &SakuraSpawnPlayerAlgorithm::mapCenterPosition)
            .Add("_idealSpawnPositions", &SakuraSpawnPlayerAlgorithm::_idealSpawnPositions);
    }
    // The near-position search: the first candidate nearest to `target` (cells).
    static bool TryFindNearestWalkable(const Maps::Map& map, loom::Vector3 target,
                                       loom::Vector3& worldPosition);

protected:
    bool ComputePositions() override;
};

class TestSpawnPlayerAlgorithm final : public SpawnPlayerAlgorithm {
public:
    int32_t _spawnHeight = 2;
    static void Reflect(Fields<TestSpawnPlayerAlgorithm>& f) {
        f.Inherit<SpawnPlayerAlgorithm>().Add("_spawnHeight", &TestSpawnPlayerAlgorithm::_spawnHeight);
    }

protected:
    bool ComputePositions() override;
};

// A random entry-room tile for each player.
class UFORuinsCaveSpawnPlayerAlgorithm final : public SpawnPlayerAlgorithm {
public:
    int32_t _spawnZPosition = 2;
    static void Reflect(Fields<UFORuinsCaveSpawnPlayerAlgorithm>& f) {
        f.Inherit<SpawnPlayerAlgorithm>().Add("_spawnZPosition",
                                              &UFORuinsCaveSpawnPlayerAlgorithm::_spawnZPosition);
    }

protected:
    bool ComputePositions() override;
};

// The free walkable tile farthest from every occupied one; its cell is
// reserved until the players have spawned.
class UFORuinsSpawnPlayerAlgorithm final : public SpawnPlayerAlgorithm {
public:
    int32_t _spawnZPosition = 2;
    static void Reflect(Fields<UFORuinsSpawnPlayerAlgorithm>& f) {
        f.Inherit<SpawnPlayerAlgorithm>().Add("_spawnZPosition",
                                              &UFORuinsSpawnPlayerAlgorithm::_spawnZPosition);
    }
    void OnPlayersSpawned() override;
    // The far-position search over the main area; false when no tile is free.
    static bool TryFindFarthestFree(const Maps::Map& map, loom::Vector3& worldPosition,
                                    loom::Vector3Int& worldCoord);

protected:
    bool ComputePositions() override;
};

}  // namespace Quillmoor::Missions
