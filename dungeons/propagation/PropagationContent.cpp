/*
 * Fills one dungeon step in code, choosing its builder first and its sizes after, and returns it
 * unshared, so a caller may change it freely.
 */
#include "dungeons/propagation/PropagationContent.h"

namespace Quillmoor::DungeonGeneration {

std::shared_ptr<GenerateDungeonStructure> RoomPropagationDungeon(bool petalRooms, Vector2Int dungeonSize) {
    auto step = std::make_shared<GenerateDungeonStructure>();
    if (petalRooms) {
        auto petal = std::make_shared<DungeonBuilderSakura>();
        petal->assetName = "DungeonBuilderSakura";
        petal->RoomVertices = {24, 40};
        petal->RoomShapeStrength = {2, 5};
        petal->RoomSize = 1.0f;
        step->DungeonBuilder = petal;
    } else {
        step->DungeonBuilder = std::make_shared<DungeonBuilder>();
        step->DungeonBuilder->assetName = "DungeonBuilder";
    }
    // RoomExpansionAngle, MapProfile and mapAreaData are not set here and stay as the step's
    // constructor leaves them.
    step->DungeonSize = dungeonSize;
    step->CellCount = 20;
    step->RoomLength = {8, 14};
    step->RoomDistance = {2, 6};
    step->RoomExpansionCount = 5;
    step->RoomMargin = 1;
    // The field initialisers of the four thicknesses are 0, so these settings are what ask for
    // rings.
    step->RoomEdgeThickness = 1;
    step->RoomWallThickness = 1;
    step->TunnelInnerMargin = 1;
    step->TunnelOuterMargin = 1;
    step->TunnelWidth = 2;
    step->TunnelEdgeThickness = 1;
    step->TunnelWallThickness = 1;
    step->RoomTotalThreshold = 20;
    step->PathLengthThreshold = 5;
    step->DeadEndThreshold = 5;
    return step;
}

}  // namespace Quillmoor::DungeonGeneration
