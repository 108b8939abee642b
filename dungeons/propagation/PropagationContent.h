#pragma once
// The shipped room-propagation dungeon: the step with its builder (plain
// rooms or petals) and the zone step its maps run after the terrain.

#include <memory>

#include "dungeons/propagation/DungeonBuilder.h"
#include "dungeons/propagation/GenerateDungeonStructure.h"

namespace Quillmoor::Maps {
class GenerateMapZoneStep;
}

namespace Quillmoor::DungeonGeneration {

// CellCount 20, five proposals a room, margins 1, tunnels 2 wide, at most
// 20 / 5 / 5 rooms, path length and paths; rooms 8 to 13 tiles, gaps 2 to 5,
// edges and walls 1 thick, on (200, 200) unless `dungeonSize` says otherwise.
std::shared_ptr<GenerateDungeonStructure> RoomPropagationDungeon(bool petalRooms,
                                                                 Vector2Int dungeonSize = {200, 200});

// Cells of 4 × 4 tiles, zones of 3 × 3 cells a cell apart, five dead ends.
std::shared_ptr<Maps::GenerateMapZoneStep> RoomPropagationZoneStep();

}  // namespace Quillmoor::DungeonGeneration
