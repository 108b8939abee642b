/*
 * Builds the tile grid of a map's main area, then answers look-ups by world position and passes
 * object placement on to the occupancy index. Build fills every tile with its cell, world position
 * and ids, so it must succeed before any look-up. A look-up turns the position into a cell through
 * the engine grid, walks the areas in insertion order and returns a pointer into the area's own
 * tiles, not a copy. Placement calls need InitRegionalPlaceObjectAlgorithm first; until then they
 * log an error and fail.
 */
#include "maps/model/Map.h"

#include <atomic>
#include <stdexcept>

#include "core/util/RNG.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Maps {

using Common::Services::RNG;
using loom::Log;
using loom::Vector2Int;
using loom::Vector3;
using loom::Vector3Int;

Map::Map(int32_t width, int32_t depth, int32_t height, loom::tilemap::Grid* grid)
    : Grid(grid), _width(width), _depth(depth), _height(height) {
    Build(MapId(-1, 0));
}

// Checks run before the tiles are allocated, and a failed one throws, leaving no area behind. The
// cell limit is separate from the side limits: 1024 x 1024 x 4 passes each side but is 4,194,304
// cells and is refused, while 3 layers give 3,145,728 and pass. The product is taken in 64 bits so
// it cannot wrap below the limit.
void Map::Build(const MapId& mapId) {
    // Atomic, so maps built on different threads still get different numbers. Counting starts at
    // 1, which leaves 0 for a map that has no number yet.
    static std::atomic<uint64_t> built{0};
    _buildId = ++built;
    if (!Grid) throw std::invalid_argument("Map: the grid is required");
    // Sizes come from downloadable content (scaled by the player count).
    if (_width < 0 || _depth < 0 || _height < 0 || _width > MaxMapSide || _depth > MaxMapSide ||
        _height > MaxMapLayers || static_cast<int64_t>(_width) * _depth * _height > MaxMapCells)
        throw std::invalid_argument("Map: the size " + std::to_string(_width) + " x " +
                                    std::to_string(_depth) + " x " + std::to_string(_height) +
                                    " is outside the limits of map content");
    auto grid = std::make_shared<TileGrid>(_width, _depth, _height);
    const SharedMapId shared(mapId);
    const loom::tilemap::Grid& engineGrid = *Grid;
    // Layer, then x, then y is the memory order of TileGrid, so the fill runs straight through
    // each array.
    for (int32_t layer = 0; layer < _height; ++layer) {
        for (int32_t x = 0; x < _width; ++x) {
            for (int32_t y = 0; y < _depth; ++y) {
                // Layer 3 becomes z = 6; the look-ups undo this with z / 2. The main area stands
                // at (0, 0), so grid indices serve as cell coordinates without an offset.
                const Vector3Int cell(x, y, 2 * layer);
                TileRef tile = (*grid)(x, y, layer);
                tile.WorldCoord = cell;
                tile.WorldPosition = engineGrid.CellToWorld(cell);
                tile.MapId = shared;
                tile.MapAreaId = MainMapAreaId;
            }
        }
    }
    // Added to an empty dictionary, so the main area stays the first one each search visits.
    _mapAreasData.TryAdd(MainMapAreaId, std::make_unique<MapAreaData>(std::move(grid), Vector2Int(0, 0)));
}

// Null when the area id is unknown, when x or y is outside that area, or when the layer is outside
// its grid. With debug set, the first two are logged and the last is not.
TilePtr Map::GetTileByWorldPosition(Vector3 position, uint8_t mapAreaId, bool debug) const {
    const Vector3Int cell = Grid->WorldToCell(position);
    MapAreaData* area = _mapAreasData.Find(mapAreaId);
    if (!area || !area->ContainsCell(cell.x, cell.y)) {
        if (debug)
            Log::Error(
                "The coordiantes falls outside of the map boundaries. Make sure that the coordinates are "
                "within "
                "the map");
        return nullptr;
    }
    // Integer division rounds toward zero, so z = -1 counts as layer 0 and z = -2 is refused.
    // PtrOfCell divides the same way, which keeps the tested layer and the indexed layer equal.
    if (cell.z / 2 < 0 || cell.z / 2 >= area->Height()) return nullptr;
    return area->PtrOfCell(cell);
}

// The first area whose x and y range holds the cell decides: if its layers do not reach z, the
// result is null and later areas are not tried.
TilePtr Map::GetTileByWorldPosition(Vector3 position) const {
    const Vector3Int cell = Grid->WorldToCell(position);
    for (const auto& [id, area] : _mapAreasData) {
        if (!area->ContainsCell(cell.x, cell.y)) continue;
        if (cell.z / 2 < 0 || cell.z / 2 >= area->Height()) return nullptr;
        return area->PtrOfCell(cell);
    }
    return nullptr;
}

// Ignores height. Main is also the answer when no area holds the cell, so a caller cannot tell
// that case from a real hit by the returned id.
uint8_t Map::GetMapAreaIdByPosition(Vector3 position) const {
    const Vector3Int cell = Grid->WorldToCell(position);
    for (const auto& [id, area] : _mapAreasData) {
        if (area->ContainsCell(cell.x, cell.y)) return id;
    }
    Log::Error("Cannot find map area of this position " + position.ToString() +
               ", return MapArea.Main anyway... [Debug Info] coord: " + cell.ToString());
    return MainMapAreaId;
}

// Looks at the eight cells around the object, on its own layer, and falls back to the object's own
// tile. A non-null result is therefore not proof of a free tile. Null means no object, or an
// object outside every painted extent or outside the layers.
TilePtr Map::FindUnoccupiedTileNearGameObject(const loom::GameObject* go) const {
    if (!go) return nullptr;
    const Vector3Int cell = Grid->WorldToCell(go->transform()->position());
    const MapAreaData* found = nullptr;
    for (const auto& [id, area] : _mapAreasData) {
        // The painted extent, which may be smaller than the grid.
        if (cell.x >= area->Position.x && cell.x < area->Position.x + area->MaxWidth &&
            cell.y >= area->Position.y && cell.y < area->Position.y + area->MaxDepth) {
            found = area.get();
            break;
        }
    }
    if (!found || cell.z / 2 < 0 || cell.z / 2 >= found->Height()) {
        Log::Info(
            "Map.FindUnoccupiedTileNearGameObject: Cant find unoccupied tile near game object! Returning "
            "null... "
            "[Debug Info] gameObject: " +
            go->name() + ", cellCoord: " + cell.ToString());
        return nullptr;
    }
    TileRef own = found->TileOfCell(cell);
    const Vector2Int origin = found->Position;
    // The tile's own area id picks the grid to search; an id that no area has falls back to the
    // area found by position.
    const MapAreaData* area = _mapAreasData.Find(own.MapAreaId);
    if (!area) area = found;
    const Vector3Int g = own.WorldCoord;
    if (g.z < 2)
        Log::Info(
            "Map.FindUnoccupiedTileNearGameObject(): gameObject world coordinate z < 2! [Debug Info] "
            "goTileInfo.WorldCoord: " +
            g.ToString());
    const int32_t layer = g.z / 2;
    // Lowest x first, then lowest y, so the choice is the same for the same occupancy. For an
    // object at cell (25, 7, 4) in an area at (20, 0), the first candidate is (24, 6), which is
    // (4, 6) in the grid on layer 2.
    for (int32_t x = g.x - 1; x <= g.x + 1; ++x) {
        for (int32_t y = g.y - 1; y <= g.y + 1; ++y) {
            if ((x == g.x && y == g.y) || x < 0 || y < 0) continue;
            const int32_t lx = x - origin.x, ly = y - origin.y;
            // A candidate needs a tile beneath it, so on layer 0 every neighbour is skipped and
            // the fallback is returned.
            if (!area->TileData->Contains(lx, ly, layer) || layer < 1) continue;
            TileRef tile = (*area->TileData)(lx, ly, layer);
            // Free on this layer, and standing on a Normal tile one layer down.
            if (!tile.IsOccupied() &&
                (*area->TileData)(lx, ly, layer - 1).TileAreaType == TileAreaType::Normal)
                return area->TileData->Ptr(lx, ly, layer);
        }
    }
    Log::Info(
        "Map.FindUnoccupiedTileNearGameObject(): Cannot find! Returning gameObject tile... [Debug Info] "
        "coordinate: " +
        Vector3Int(g.x - origin.x, g.y - origin.y, g.z).ToString());
    if (!area->TileData->Contains(g.x - origin.x, g.y - origin.y, layer)) return found->PtrOfCell(cell);
    return area->TileData->Ptr(g.x - origin.x, g.y - origin.y, layer);
}

// Takes the right edge furthest out and adds the gap: areas ending at x = 100 and x = 150 give
// (170, 0). Nothing is reserved, so a second call returns the same place until an area is added
// there.
Vector2Int Map::GetAvaliableOutsideMapAreaSpawnPosition(int32_t, int32_t) const {
    int32_t m = 0;
    bool any = false;
    for (const auto& [id, area] : _mapAreasData) {
        const int32_t right = area->Position.x + area->Width();
        m = any ? std::max(m, right) : right;
        any = true;
    }
    return {m + OUTSIDE_MAP_AREA_DELTA_X, 0};
}

// Each position is handed out once, then removed. An empty list returns before the draw and so
// uses up no random number.
loom::Vector2 Map::TryGetCachedSharedPosition() {
    if (!CachedSharedPositions || CachedSharedPositions->empty()) {
        Log::Error(
            "Map.CachedSharedPositions does not have enough items for the build steps! returning default "
            "vaule "
            "instead");
        return {0, 0};
    }
    auto& list = *CachedSharedPositions;
    const int32_t i = RNG::Next(0, static_cast<int32_t>(list.size()));
    const loom::Vector2 value = list[static_cast<size_t>(i)];
    // Erasing keeps the rest in order, so peers with the same list and the same draws go on
    // picking the same positions.
    list.erase(list.begin() + i);
    return value;
}

// The first entry under a key wins and a duplicate changes nothing. List infos live in a separate
// map, so the same key may be used once in each.
bool Map::TryAddPositionInfo(const std::string& key, std::shared_ptr<PositionInfo> positionInfo) {
    if (PositionsInfo.count(key)) {
        Log::Error("Map.TryAddPositionInfo: Position info already exists! [Debug Info] key: " + key);
        return false;
    }
    PositionsInfo.emplace(key, std::move(positionInfo));
    return true;
}

bool Map::TryAddPositionListInfo(const std::string& key, std::shared_ptr<PositionListInfo> positionListInfo) {
    if (PositionListsInfo.count(key)) {
        Log::Error("Map.TryAddPositionListInfo: Position list info already exists! [Debug Info] key: " + key);
        return false;
    }
    PositionListsInfo.emplace(key, std::move(positionListInfo));
    return true;
}

// The index covers the main area's grid, not areas added by build steps. Calling this again
// replaces the index, and pointers taken from PlacementIndex() before that dangle.
void Map::InitRegionalPlaceObjectAlgorithm() {
    _regionalPlaceObjectAlgorithm =
        std::make_unique<RegionalPlaceObjectAlgorithm>(MainArea().TileData, REGION_SIZE);
}

// Guards each forwarding method below against using the index before it exists.
bool Map::RequireIndex(const char* operation) const {
    if (_regionalPlaceObjectAlgorithm) return true;
    Log::Error(std::string("Map.") + operation + ": the placement index is not built yet");
    return false;
}

std::vector<CoreTileInfo> Map::DefaultValidTiles() {
    return {CoreTileInfo(TileType::Ground, AreaType::ALL, TileAreaType::Normal, -1)};
}

bool Map::TryFindAndPlaceObject(uint8_t width, uint8_t depth, int32_t height,
                                const std::vector<CoreTileInfo>& validTiles,
                                std::optional<PlacedObjectData>& placedObjectData) {
    // Reset before the index check, so a failed call cannot leave the record of an earlier
    // placement with the caller.
    placedObjectData.reset();
    if (!RequireIndex("TryFindAndPlaceObject")) return false;
    return _regionalPlaceObjectAlgorithm->TryPlaceObject(width, depth, height, validTiles, placedObjectData);
}

bool Map::TryFindValidArea(uint8_t width, uint8_t depth, int32_t height,
                           const std::vector<CoreTileInfo>& validTiles, Vector3Int& worldCoord) {
    // (0, 0, 0) is also a real cell, so callers must go by the returned bool.
    worldCoord = {0, 0, 0};
    if (!RequireIndex("TryFindValidArea")) return false;
    return _regionalPlaceObjectAlgorithm->TryFindValidArea(width, depth, height, validTiles, worldCoord);
}

bool Map::TryPlaceObjectAtPosition(uint8_t width, uint8_t depth, Vector3Int worldCoord,
                                   std::optional<PlacedObjectData>& placedObjectData, bool isForcePlace) {
    return TryPlaceObjectAtPosition(width, depth, worldCoord, nullptr, placedObjectData, isForcePlace);
}

bool Map::TryPlaceObjectAtPosition(uint8_t width, uint8_t depth, Vector3Int worldCoord,
                                   const std::vector<CoreTileInfo>* validTiles,
                                   std::optional<PlacedObjectData>& placedObjectData, bool isForcePlace) {
    placedObjectData.reset();
    if (!RequireIndex("TryPlaceObjectAtPosition")) return false;
    // A null list and an empty list both mean the default filter here and in
    // TryPlaceObjectAroundPosition; the methods that take the list by reference pass an empty one
    // on unchanged.
    const auto filter = validTiles && !validTiles->empty() ? *validTiles : DefaultValidTiles();
    return _regionalPlaceObjectAlgorithm->TryPlaceObjectAtPosition(width, depth, worldCoord, filter,
                                                                   placedObjectData, isForcePlace);
}

bool Map::TryPlaceObjectAroundPosition(Vector3Int worldCoord, int32_t minRadius, int32_t maxRadius,
                                       const std::vector<CoreTileInfo>* validTiles,
                                       std::optional<PlacedObjectData>& placedObjectData) {
    placedObjectData.reset();
    if (!RequireIndex("TryPlaceObjectAroundPosition")) return false;
    const auto filter = validTiles && !validTiles->empty() ? *validTiles : DefaultValidTiles();
    return _regionalPlaceObjectAlgorithm->TryPlaceObjectAroundPosition(worldCoord, minRadius, maxRadius,
                                                                       filter, placedObjectData);
}

// False also when the index is not built, so it does not by itself mean the area is blocked.
bool Map::IsAreaValid(uint8_t width, uint8_t depth, Vector3Int worldCoord,
                      const std::vector<CoreTileInfo>& validTiles) const {
    if (!RequireIndex("IsAreaValid")) return false;
    return _regionalPlaceObjectAlgorithm->IsAreaValid(width, depth, worldCoord, validTiles, false);
}

void Map::SetCellsOccupiedByPosition(const std::vector<Vector2Int>& placeWorldCoords, uint8_t height,
                                     bool isOccupied) {
    if (!RequireIndex("SetCellsOccupiedByPosition")) return;
    _regionalPlaceObjectAlgorithm->SetCellsOccupiedByPosition(placeWorldCoords, height, isOccupied);
}

bool Map::TryRemoveObject(PlacedObjectData& placedObjectData) {
    if (!RequireIndex("TryRemoveObject")) return false;
    return _regionalPlaceObjectAlgorithm->TryRemoveObject(placedObjectData);
}

void Map::ClearCachedPlacedObjectData() {
    // Results are ignored, so one record that cannot be removed does not keep the others from
    // being freed.
    for (PlacedObjectData& record : Network_CachedPlacedObjectData) TryRemoveObject(record);
    // Emptied, so a second call cannot free cells that others hold by now.
    Network_CachedPlacedObjectData.clear();
}

}  // namespace Quillmoor::Maps
