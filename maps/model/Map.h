#pragma once
// The run-time map: one or more rectangular areas of tile grids (the main area
// 255 at cell (0, 0), areas that build steps add), the engine grid that
// converts cells and world positions, named positions that room stamping
// leaves, and the occupancy index through which objects are placed without
// overlap. Every peer builds the same map from the shared seed; the only random
// draws here are those of the shared RNG.
//
// Cells are (x, y, z) with z = 2 × layer; a look-up takes layer = z / 2.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maps/model/MapAreaData.h"
#include "maps/model/PositionInfo.h"
#include "maps/model/RegionalPlaceObjectAlgorithm.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/tilemap/Grid.h"

namespace loom {
class GameObject;
}

namespace Quillmoor::Maps {

class MapProfileSO;
class RoomDataSO;
class BossRoomDataSO;
class MapZoneData;

// What build steps see of the map.
class IMap {
public:
    virtual ~IMap() = default;
    virtual MapAreaDictionary& MapAreasData() = 0;
    virtual loom::tilemap::Grid* GetGrid() const = 0;
    virtual void SetGrid(loom::tilemap::Grid* grid) = 0;
    virtual MapProfileSO* GetMapProfile() const = 0;
    virtual void SetMapProfile(MapProfileSO* profile) = 0;
    virtual TilePtr GetTileByWorldPosition(loom::Vector3 position, uint8_t mapAreaId) const = 0;
    virtual TilePtr GetTileByWorldPosition(loom::Vector3 position) const = 0;
    virtual TilePtr FindUnoccupiedTileNearGameObject(const loom::GameObject* go) const = 0;
    virtual uint8_t GetMapAreaIdByPosition(loom::Vector3 position) const = 0;
    virtual loom::Vector2Int GetAvaliableOutsideMapAreaSpawnPosition(int32_t width, int32_t depth) const = 0;
};

// Bounds of a map's size: maps are made from downloadable content.
inline constexpr int32_t MaxMapSide = 1024;
inline constexpr int32_t MaxMapLayers = 16;
inline constexpr int64_t MaxMapCells = 4'000'000;

class Map final : public IMap {
public:
    static constexpr int32_t OUTSIDE_MAP_AREA_DELTA_X = 20;
    static constexpr uint8_t REGION_SIZE = 20;

    // A size outside the bounds above throws std::invalid_argument.
    // A map without a profile: tiles of planet −1, biome 0.
    Map(int32_t width, int32_t depth, int32_t height, loom::tilemap::Grid* grid);
    // A map of a profile: its tiles carry a copy of the profile's map id.
    Map(int32_t width, int32_t depth, int32_t height, loom::tilemap::Grid* grid, MapProfileSO* mapProfile);

    // Unique to this map among every map the process made: a step that reads
    // what an earlier step of the same build left can tell it was this map's.
    uint64_t BuildId() const { return _buildId; }

    std::vector<PlacedObjectData> Network_CachedPlacedObjectData;
    MapProfileSO* MapProfile = nullptr;
    loom::Handle<loom::tilemap::Grid> Grid;
    std::vector<loom::Handle<loom::GameObject>> PlacedResources;
    RoomDataSO* RoomData = nullptr;
    BossRoomDataSO* BossRoomData = nullptr;
    std::optional<std::vector<loom::Vector2>> CachedSharedPositions;
    std::map<std::string, std::shared_ptr<PositionInfo>> PositionsInfo;
    std::map<std::string, std::shared_ptr<PositionListInfo>> PositionListsInfo;
    // The zone graph of the map being built (maps/zones); whoever makes a new
    // map gives it a fresh one. One per device.
    static inline loom::DeviceValue<std::shared_ptr<Maps::MapZoneData>> MapZoneData;

    int32_t width() const { return _width; }
    int32_t depth() const { return _depth; }
    int32_t height() const { return _height; }
    MapAreaData& MainArea() const { return _mapAreasData[MainMapAreaId]; }

    // IMap
    MapAreaDictionary& MapAreasData() override { return _mapAreasData; }
    const MapAreaDictionary& MapAreasData() const { return _mapAreasData; }
    loom::tilemap::Grid* GetGrid() const override { return Grid.Get(); }
    void SetGrid(loom::tilemap::Grid* grid) override { Grid = grid; }
    MapProfileSO* GetMapProfile() const override { return MapProfile; }
    void SetMapProfile(MapProfileSO* profile) override { MapProfile = profile; }
    TilePtr GetTileByWorldPosition(loom::Vector3 position, uint8_t mapAreaId) const override {
        return GetTileByWorldPosition(position, mapAreaId, false);
    }
    TilePtr GetTileByWorldPosition(loom::Vector3 position, uint8_t mapAreaId, bool debug) const;
    TilePtr GetTileByWorldPosition(loom::Vector3 position) const override;
    TilePtr FindUnoccupiedTileNearGameObject(const loom::GameObject* go) const override;
    uint8_t GetMapAreaIdByPosition(loom::Vector3 position) const override;
    loom::Vector2Int GetAvaliableOutsideMapAreaSpawnPosition(int32_t width, int32_t depth) const override;

    loom::Vector2 TryGetCachedSharedPosition();
    bool TryAddPositionInfo(const std::string& key, std::shared_ptr<PositionInfo> positionInfo);
    bool TryAddPositionListInfo(const std::string& key, std::shared_ptr<PositionListInfo> positionListInfo);

    // Placement through the occupancy index (see RegionalPlaceObjectAlgorithm).
    void InitRegionalPlaceObjectAlgorithm();
    bool IsRegionalPlaceObjectAlgorithmInitialized() const {
        return _regionalPlaceObjectAlgorithm != nullptr;
    }
    RegionalPlaceObjectAlgorithm* PlacementIndex() const { return _regionalPlaceObjectAlgorithm.get(); }
    bool TryFindAndPlaceObject(uint8_t width, uint8_t depth, int32_t height,
                               const std::vector<CoreTileInfo>& validTiles,
                               std::optional<PlacedObjectData>& placedObjectData);
    bool TryFindValidArea(uint8_t width, uint8_t depth, int32_t height,
                          const std::vector<CoreTileInfo>& validTiles, loom::Vector3Int& worldCoord);
    bool TryPlaceObjectAtPosition(uint8_t width, uint8_t depth, loom::Vector3Int worldCoord,
                                  std::optional<PlacedObjectData>& placedObjectData, bool isForcePlace);
    bool TryPlaceObjectAtPosition(uint8_t width, uint8_t depth, loom::Vector3Int worldCoord,
                                  const std::vector<CoreTileInfo>* validTiles,
                                  std::optional<PlacedObjectData>& placedObjectData, bool isForcePlace);
    bool TryPlaceObjectAroundPosition(loom::Vector3Int worldCoord, int32_t minRadius, int32_t maxRadius,
                                      const std::vector<CoreTileInfo>* validTiles,
                                      std::optional<PlacedObjectData>& placedObjectData);
    bool IsAreaValid(uint8_t width, uint8_t depth, loom::Vector3Int worldCoord,
                     const std::vector<CoreTileInfo>& validTiles) const;
    void SetCellsOccupiedByPosition(const std::vector<loom::Vector2Int>& placeWorldCoords, uint8_t height,
                                    bool isOccupied);
    bool TryRemoveObject(PlacedObjectData& placedObjectData);
    // Frees the cells of every cached record once and empties the list.
    void ClearCachedPlacedObjectData();

    // Ground / ALL / Normal, any id, no carpets; a new list on every call.
    static std::vector<CoreTileInfo> DefaultValidTiles();

private:
    void Build(const MapId& mapId);
    bool RequireIndex(const char* operation) const;

    uint64_t _buildId = 0;
    int32_t _width = 0;
    int32_t _depth = 0;
    int32_t _height = 0;
    MapAreaDictionary _mapAreasData;
    std::unique_ptr<RegionalPlaceObjectAlgorithm> _regionalPlaceObjectAlgorithm;
};

}  // namespace Quillmoor::Maps
