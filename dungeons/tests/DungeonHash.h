#pragma once
// The fixed dungeon builds of the determinism checks: the shipped dungeon on
// a 256 × 256 × 4 map, built by its algorithms frame by frame.

#include <cstdint>
#include <string>

#include "maps/model/Map.h"

namespace Quillmoor::DungeonGeneration::Testing {

// FNV-1a over the main area's tile kinds, ids and pre-spawn fields.
uint64_t DungeonTileHash(const Maps::Map& map);

// "seed hash checkCount" lines of the golden seeds, each built with
// `build(seed)`, which returns the map and the draw count.
std::string GoldenLine(const std::string& seed, const Maps::Map& map, int32_t checkCount);

inline const char* const GoldenSeeds[] = {"quillmoor-dungeon-1", "quillmoor-dungeon-2", "7355608"};

}  // namespace Quillmoor::DungeonGeneration::Testing
