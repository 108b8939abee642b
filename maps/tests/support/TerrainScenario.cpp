/*
 * Assembles a cave-making step list and drives map steps to completion on an engine. CaveStepList
 * only configures the steps; RunAlgorithms starts them one after another, and RunToEnd pumps
 * engine frames until the current one finishes. Later steps in the list search for tile values
 * that earlier ones write, so both the order and the matching values matter.
 */
#include "maps/tests/support/TerrainScenario.h"
#include "maps/tests/support/NamedStep.h"

#include "maps/steps/CellularSteps.h"
#include "maps/steps/EmptyBorderAndFindEdges.h"
#include "maps/steps/IslandSteps.h"
#include "maps/steps/NoiseShapeSteps.h"
#include "maps/steps/TileReplacementSteps.h"
#include "platform/engine/Task.h"

namespace Quillmoor::Maps::Testing {

std::vector<std::shared_ptr<MapAlgorithm>> CaveStepList() {
    std::vector<std::shared_ptr<MapAlgorithm>> list;
    auto fill = Named<CellulaAutomata>("RandomFill45");
    fill->RandomFillPercent = 45;
    fill->Height = 0;
    list.push_back(fill);
    // Each pass is its own step object, so a callback that runs after every step sees the map
    // after each smoothing.
    for (int i = 0; i < 5; ++i) {
        auto smooth = Named<SmoothMap>("Smooth");
        smooth->_heights = {0};
        list.push_back(smooth);
    }
    list.push_back(Named<FillEmptyHoles>("FillEmptyHoles"));
    auto deletion = Named<DeleteTooSmallIslands>("DeleteTooSmallIslands");
    deletion->_sizeOfDeletedIsland = 20;
    list.push_back(deletion);
    auto connect = Named<ConnectIslands>("ConnectIslands");
    connect->WidthOfConnectedPath = 2;
    connect->SizeOfDeletedIsland = 20;
    list.push_back(connect);
    auto closedOff = Named<RemoveClosedOffAreas>("RemoveClosedOffAreas");
    closedOff->MaxAreaCount = 1;
    closedOff->AreaTileType = CoreTileInfo(TileType::Ground, AreaType::ALL, TileAreaType::ALL);
    // Areas beyond the one that is kept are turned to EMPTY, which removes their ground.
    closedOff->ToTileType = CoreTileInfo(TileType::EMPTY, AreaType::General, TileAreaType::Normal);
    list.push_back(closedOff);
    auto noise = Named<GeneratePerlinNoiseShape>("GrassNoise");
    noise->scale = 10;
    noise->tolerant = {0.55f, 1.0f};
    noise->ShapeSize = {5, 400};
    noise->ShapeCountThreshold = 10;
    noise->ShapeFormChance = 0.5f;
    noise->angleDegrees = 25;
    noise->FromTileTypes = {CoreTileInfo(TileType::Ground, AreaType::ALL, TileAreaType::ALL)};
    const std::vector<CarpetInfo> grass{CarpetInfo(CarpetType::Grass, 1)};
    // Type, area kinds and id are the same as in the GroundRim search below, so on those four
    // values grassed tiles still match it.
    noise->ToTileType = CoreTileInfo(TileType::Ground, AreaType::General, TileAreaType::Normal, 0, &grass);
    list.push_back(noise);
    auto edges = Named<EmptyBorderAndFindEdges>("EmptyBorderAndFindEdges");
    edges->EdgeTileType = TileType::Prop;
    edges->EdgeAreaType = AreaType::General;
    edges->EdgeTileAreaType = TileAreaType::Edge;
    edges->EdgeTileId = 1;
    list.push_back(edges);
    auto replace = Named<FindAndReplaceTile>("EdgeToWall");
    // These values repeat what the edge step writes: Prop, Edge, id 1. Changing them in one place
    // only would leave the edges unconverted. Matches become Prop, Wall, id 2.
    replace->_findTileType = TileType::Prop;
    replace->_findTileAreaType = TileAreaType::Edge;
    replace->_findTileId = 1;
    replace->_replaceTileType = TileType::Prop;
    replace->_replaceTileAreaType = TileAreaType::Wall;
    replace->_replaceTileId = 2;
    list.push_back(replace);
    auto rim = Named<ReplaceTileWithCondition>("GroundRim");
    // Confined to height 0, the layer that the fill and the smoothing work on.
    rim->_heights = {0};
    rim->_findTileType = TileType::Ground;
    rim->_findAreaType = AreaType::General;
    rim->_findTileAreaType = TileAreaType::Normal;
    rim->_findTileId = 0;
    rim->_replaceTileType = TileType::Ground;
    rim->_replaceAreaType = AreaType::General;
    rim->_replaceTileAreaType = TileAreaType::Edge;
    rim->_replaceTileId = 3;
    list.push_back(rim);
    return list;
}

namespace {
// Awaited by a task, a routine's failure reaches the task instead of ending
// the routine with a log line.
loom::Task<> Await(loom::Routine routine) {
    // The routine is a by-value parameter, so it lives in this coroutine's frame for as long as
    // the await is suspended.
    co_await routine;
}
}  // namespace

int RunToEnd(loom::Engine& engine, loom::Routine routine, int limit) {
    loom::Task<> work = Await(std::move(routine));
    int frames = 0;
    // Completion is tested before each frame: work that is already done returns 0, and work that
    // finishes during the third frame returns 3. Work that finishes exactly on the last allowed
    // frame still counts as ended.
    while (!work.IsCompleted() && frames < limit) {
        engine.RunFrame();
        ++frames;
    }
    if (!work.IsCompleted()) return -1;
    // Called for its effect: it rethrows a failure of the routine, and it is reached only once the
    // task has completed.
    work.Result();
    return frames;
}

void RunAlgorithms(loom::Engine& engine, IMap& map,
                   const std::vector<std::shared_ptr<MapAlgorithm>>& algorithms,
                   const std::function<void(const MapAlgorithm&)>& afterStep) {
    for (const auto& algorithm : algorithms) {
        // Waits for the step to end before the next one starts, so each works on the map its
        // predecessor left. An exception here leaves the loop, skipping this step's callback and
        // the remaining steps.
        RunToEnd(engine, algorithm->ExecuteAsyn(&map, nullptr));
        // The callback defaults to an empty function, and calling an empty std::function throws.
        if (afterStep) afterStep(*algorithm);
    }
}

}  // namespace Quillmoor::Maps::Testing
