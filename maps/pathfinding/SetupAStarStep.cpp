/*
 * Builds the server's path-finding grids from the finished map, one area after another across
 * frames. Each grid is shaped, scanned against colliders at once, and then handed to a queued job
 * that compares its nodes with the tile model. The job must follow the scan: it only closes nodes,
 * so what the scan closed stays closed, and the node links are rebuilt at its end.
 */
#include "maps/pathfinding/SetupAStarStep.h"

#include <chrono>

#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkRunner.h"
#include "platform/pathfinding/GridGraph.h"
#include "platform/pathfinding/PathfindingSystem.h"
#include "platform/physics/LayerMask.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Maps {

using loom::Log;
using loom::pathfinding::GridGraph;
using loom::pathfinding::PathfindingSystem;

namespace {
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The result can be null, so ExecuteAsync tests it on both the server and the client path.
PathfindingSystem* SystemFor(const Map* map) {
    loom::Scene* scene = map && map->GetGrid() ? map->GetGrid()->gameObject()->scene() : nullptr;
    return PathfindingSystem::For(scene);
}
}  // namespace

void SetupAStarStep::ConfigureGrid(GridGraph& graph, const MapAreaData& area) {
    graph.SetShape(loom::pathfinding::GridShape::Isometric);
    // Two nodes along each side of a tile, plus four beyond each end: an area of 30 by 20 tiles
    // gets 68 by 48 nodes.
    graph.SetDimensions(area.MaxWidth * 2 + 8, area.MaxDepth * 2 + 8, NodeSide);
    graph.SetIsometricAngle(IsometricAngle);
    graph.SetRotation(Rotation);
    // The grid is centred on the bottom-layer tile in the middle of the area, (15, 10) for 30 by
    // 20. When the model has no such tile, the graph keeps the centre it had.
    const int32_t cx = area.MaxWidth / 2, cy = area.MaxDepth / 2;
    if (area.TileData->Contains(cx, cy, 0)) graph.SetCenter((*area.TileData)(cx, cy, 0).WorldPosition);
    graph.collision().shape = loom::pathfinding::CollisionShape::Circle;
    graph.collision().diameter = ObstacleDiameter;
    graph.collision().mask =
        loom::physics::LayerMask::GetMask({"Resource", "Obstacles", "ObstaclesWithoutCollision"}).value;
}

// Loops over the scanned size, so the graph has to be scanned before this is called.
void SetupAStarStep::SetUpWalkableNodes(GridGraph& graph, const Map& map, uint8_t areaId) {
    for (int32_t z = 0; z < graph.scannedDepth(); ++z) {
        for (int32_t x = 0; x < graph.scannedWidth(); ++x) {
            loom::pathfinding::GridNode* node = graph.GetNode(x, z);
            if (!node) continue;
            // Border nodes lie past the area's own tiles, so finding no tile is an ordinary case
            // here.
            ConstTilePtr tile = map.GetTileByWorldPosition(node->position(), areaId);
            if (!tile || tile->TileType != TileType::Ground || tile->TileAreaType == TileAreaType::Wall ||
                tile->TileAreaType == TileAreaType::Edge)
                node->SetWalkable(false);
        }
    }
    // Done once after all nodes are settled; links made by the scan could otherwise still lead
    // into nodes closed above.
    graph.RecalculateAllConnections();
}

loom::Routine SetupAStarStep::ExecuteAsync(MapDataSO*) {
    Map* map = _mainMap();
    PathfindingSystem* system = SystemFor(map);
    Runner* runner = _runner();
    // A missing runner is treated like a client.
    if (!(runner && runner->isServer())) {
        // Clients follow the server's characters: no grids, no avoidance.
        if (system) {
            system->SetLocalAvoidance(false);
            system->SetEnabled(false);
        }
        co_return;
    }
    if (!map || !system) {
        Log::Error(map ? "SetupAStarStep: the scene has no path-finding system"
                       : "SetupAStarStep: there is no current map to build path-finding grids for");
        co_return;
    }
    // The loop gives up a frame after each area, and the system may be destroyed in between. The
    // handle then turns false and the loop ends, where the raw pointer would dangle.
    loom::Handle<PathfindingSystem> handle(system);
    for (const auto& [id, area] : map->MapAreasData()) {
        if (!handle) break;
        GridGraph* graph = handle->AddGridGraph();
        ConfigureGrid(*graph, *area);
        Log::Info(loom::Format(
            "Scanning AStar Grid Graph {0}... width: {1}, height: {2}, center: {3}, nodeSide: {4}",
            static_cast<int32_t>(id), graph->width(), graph->depth(), graph->center().ToString(), NodeSide));
        const auto scanStart = std::chrono::steady_clock::now();
        handle->Scan(*graph);
        Log::Info(loom::Format("Grid graph {0} scanned! Time elapsed: {1}s", static_cast<int32_t>(id),
                               SecondsText(SecondsSince(scanStart))));
        const uint8_t areaId = id;
        // The job may run after the loop has moved on, so it captures by value. It holds plain
        // pointers to the graph and the map, and both must live until it has run.
        handle->AddWorkItem([graph, map, areaId] {
            Log::Info(loom::Format("Setting up walkable nodes for grid graph {0}... width: {1}, depth: {2}",
                                   static_cast<int32_t>(areaId), graph->width(), graph->depth()));
            const auto start = std::chrono::steady_clock::now();
            SetUpWalkableNodes(*graph, *map, areaId);
            Log::Info(loom::Format("Walkable nodes for grid graph {0} setup! Time elapsed: {1}s",
                                   static_cast<int32_t>(areaId), SecondsText(SecondsSince(start))));
        });
        co_await loom::NextFrame();
    }
    // Reached once the jobs are queued; nothing here waits for them to finish.
    Log::Info("Build Step completed: SetupAStarStep.");
}

}  // namespace Quillmoor::Maps
