/*
 * Makes a new zone step on each call, so changing the returned one leaves the steps of other maps
 * as they were.
 */
#include "dungeons/propagation/PropagationContent.h"
#include "maps/zones/GenerateMapZoneStep.h"

namespace Quillmoor::DungeonGeneration {

std::shared_ptr<Maps::GenerateMapZoneStep> RoomPropagationZoneStep() {
    auto step = std::make_shared<Maps::GenerateMapZoneStep>();
    step->assetName = "GenerateMapZoneStep";
    step->CellSize = {4, 4};
    step->ZoneSize = {3, 3};
    step->ZoneMargin = 1;
    step->DeadEndCount = 5;
    return step;
}

}  // namespace Quillmoor::DungeonGeneration
