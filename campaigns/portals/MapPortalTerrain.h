#pragma once
// The exit portal's view of a built mission map: its grid, the main area's
// tiles and the scene's path-finding graph (one graph, so a node's area
// number names its connected part).

#include "campaigns/portals/PortalGenerator.h"

namespace loom::pathfinding {
class PathfindingSystem;
}

namespace Quillmoor::Maps {
class Map;
}

namespace Quillmoor::Campaigns {

class MapPortalTerrain final : public IExitPortalTerrain {
public:
    // `paths` may be null (no graph yet): then no node is found.
    MapPortalTerrain(Maps::Map& map, loom::pathfinding::PathfindingSystem* paths)
        : _map(map), _paths(paths) {}

    loom::Vector3Int WorldToCell(loom::Vector3 position) const override;
    loom::Vector3 CellToWorld(loom::Vector3Int cell) const override;
    bool IsOccupied(loom::Vector3Int cell) const override;
    bool IsGroundBelow(loom::Vector3Int cell) const override;
    bool IsAreaValid(int width, int depth, loom::Vector3Int cell) const override;
    std::optional<loom::Vector3Int> TryFindValidArea(int width, int depth, int height) const override;
    std::optional<PortalPathNode> NearestNode(loom::Vector3 position) const override;
    std::optional<PortalPathNode> NearestWalkableNodeInArea(loom::Vector3 position,
                                                            uint32_t area) const override;
    bool IsPathPossible(const PortalPathNode& a, const PortalPathNode& b) const override;

private:
    Maps::Map& _map;
    loom::pathfinding::PathfindingSystem* _paths;
};

}  // namespace Quillmoor::Campaigns
