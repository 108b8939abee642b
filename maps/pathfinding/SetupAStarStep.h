#pragma once
// The path-finding grid step. On the server it gives every map area its own
// isometric grid graph (four nodes a tile and a border of four nodes), scans
// it against the obstacle layers and then, as a work item of the path-finding
// system (never during a search), closes every node whose tile is missing,
// not ground, or a wall or edge; one area a frame. A client builds no grids:
// it turns its path-finding system and local avoidance off.

#include "maps/steps/BuildStep.h"
#include "platform/engine/Vector3.h"

namespace loom::pathfinding {
class GridGraph;
class PathfindingSystem;
}  // namespace loom::pathfinding

namespace Quillmoor::Maps {

class SetupAStarStep : public BuildStep {
public:
    static constexpr float NodeSide = 0.35355338f;  // √2 ÷ 4
    static constexpr float IsometricAngle = 60.0f;
    static constexpr float ObstacleDiameter = 1.3f;
    static inline const loom::Vector3 Rotation{-45.0f, 270.0f, 90.0f};

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "SetupAStarStep"; }
    static void Reflect(Fields<SetupAStarStep>& f) { f.Inherit<BuildStep>(); }

    // The grid of one area with the step's settings (not yet scanned).
    static void ConfigureGrid(loom::pathfinding::GridGraph& graph, const MapAreaData& area);
    // Closes the nodes above no ground, walls and edges, then reconnects.
    static void SetUpWalkableNodes(loom::pathfinding::GridGraph& graph, const Map& map, uint8_t areaId);
};

}  // namespace Quillmoor::Maps
