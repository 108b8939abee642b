#pragma once
// The shipped section-group dungeon sets: the algorithms a dungeon map lists
// in its terrain step (the driver, then the room modification).

#include <memory>
#include <vector>

#include "dungeons/DungeonSteps.h"

namespace Quillmoor::DungeonGeneration {

struct DungeonAlgorithms {
    std::shared_ptr<CommonCreateDungeon> driver;
    std::shared_ptr<ModifyDungeonRooms> modify;
    std::vector<std::shared_ptr<MapAlgorithm>> List() const { return {driver, modify}; }
};

// The dungeon of the 256 × 256 × 4 cave map: sections of 24 tiles, groups of
// 1, 3–4, 2–3 and 2 sections a side (240 tiles at most, plus the offset of 10).
DungeonAlgorithms StandardDungeon();

// Square groups of fixed sides (in sections) for the 500 × 500 benchmark map.
DungeonAlgorithms SizedDungeon(int32_t mazeSide, int32_t eggSide, int32_t queenSide);

}  // namespace Quillmoor::DungeonGeneration
