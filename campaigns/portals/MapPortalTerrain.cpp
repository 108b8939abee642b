/*
 * Answers the portal generator's questions about a built map by passing them to three sources: the
 * map's grid for cell and world coordinates, the main area's tiles for occupancy and ground, and
 * the path-finding graph for nodes. It keeps a reference to the map and a plain pointer to the
 * graph and owns neither, so both must outlive it. A missing grid, tile set or graph gives a
 * default value, a refusal or no node instead of a crash.
 */
#include "campaigns/portals/MapPortalTerrain.h"

#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Campaigns {

namespace {
const Maps::TileGrid* MainTiles(const Maps::Map& map) {
    return map.MainArea().TileData.get();
}

// Copies the node's values, so a result does not depend on the graph's node afterwards; a null
// node becomes nullopt.
std::optional<PortalPathNode> AsNode(const loom::pathfinding::GridNode* node) {
    if (!node) return std::nullopt;
    return PortalPathNode{node->position(), node->walkable(), node->area()};
}
}  // namespace

loom::Vector3Int MapPortalTerrain::WorldToCell(loom::Vector3 position) const {
    // Without a grid the default cell comes back, which a caller cannot tell from a real one.
    const loom::tilemap::Grid* grid = _map.GetGrid();
    return grid ? grid->WorldToCell(position) : loom::Vector3Int{};
}

loom::Vector3 MapPortalTerrain::CellToWorld(loom::Vector3Int cell) const {
    const loom::tilemap::Grid* grid = _map.GetGrid();
    return grid ? grid->CellToWorld(cell) : loom::Vector3{};
}

bool MapPortalTerrain::IsOccupied(loom::Vector3Int cell) const {
    const Maps::TileGrid* tiles = MainTiles(_map);
    // Two z steps make one tile layer: z = 2 and z = 3 both read layer 1.
    const int32_t layer = cell.z / 2;
    // Outside the map counts as taken: nothing is placed there.
    if (!tiles || !tiles->Contains(cell.x, cell.y, layer)) return true;
    return (*tiles)(cell.x, cell.y, layer).IsOccupied();
}

bool MapPortalTerrain::IsGroundBelow(loom::Vector3Int cell) const {
    const Maps::TileGrid* tiles = MainTiles(_map);
    // For z = 2 this is layer 0; for z = 0 or 1 it is -1, which is refused before the tiles are
    // indexed.
    const int32_t layer = cell.z / 2 - 1;
    if (!tiles || layer < 0 || !tiles->Contains(cell.x, cell.y, layer)) return false;
    return (*tiles)(cell.x, cell.y, layer).TileType == Maps::TileType::Ground;
}

bool MapPortalTerrain::IsAreaValid(int width, int depth, loom::Vector3Int cell) const {
    static const std::vector<Maps::CoreTileInfo> ground{
        Maps::CoreTileInfo(Maps::TileType::Ground, Maps::AreaType::General, Maps::TileAreaType::Normal)};
    // The casts wrap above 255 (256 would become 0), so sizes must stay small; the generator asks
    // for 5 × 5.
    return _map.IsAreaValid(static_cast<uint8_t>(width), static_cast<uint8_t>(depth), cell, ground);
}

std::optional<loom::Vector3Int> MapPortalTerrain::TryFindValidArea(int width, int depth, int height) const {
    static const std::vector<Maps::CoreTileInfo> none;
    const auto& tiles = _map.MapProfile ? _map.MapProfile->_validTilesToSpawnEnemy : none;
    loom::Vector3Int cell;
    // The cell is filled in through the last argument and counts only when the call returns true,
    // hence the optional.
    if (!_map.TryFindValidArea(static_cast<uint8_t>(width), static_cast<uint8_t>(depth), height, tiles, cell))
        return std::nullopt;
    return cell;
}

std::optional<PortalPathNode> MapPortalTerrain::NearestNode(loom::Vector3 position) const {
    return _paths ? AsNode(_paths->GetNearest(position)) : std::nullopt;
}

std::optional<PortalPathNode> MapPortalTerrain::NearestWalkableNodeInArea(loom::Vector3 position,
                                                                          uint32_t area) const {
    if (!_paths) return std::nullopt;
    // Both conditions bind the search itself, so a nearer node that is blocked or in another area
    // is passed over.
    loom::pathfinding::NearestNodeConstraint constraint;
    constraint.walkable = true;
    constraint.area = area;
    return AsNode(_paths->GetNearest(position, constraint));
}

bool MapPortalTerrain::IsPathPossible(const PortalPathNode& a, const PortalPathNode& b) const {
    // Compares area numbers and runs no path search: two walkable nodes of area 3 connect, areas 3
    // and 4 do not, and area 0 connects to nothing, not even to itself.
    return a.walkable && b.walkable && a.area != 0 && a.area == b.area;
}

}  // namespace Quillmoor::Campaigns
