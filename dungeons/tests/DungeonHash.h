#pragma once
// The fixed dungeon builds of the determinism checks: the shipped dungeon on
// a 256 × 256 × 4 map, built by its algorithms frame by frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "maps/model/Map.h"

namespace Quillmoor::DungeonGeneration::Testing {

// FNV-1a over the main area's tile kinds, ids and pre-spawn fields.
uint64_t DungeonTileHash(const Maps::Map& map);

// "seed hash checkCount" lines of the golden seeds, each built with
// `build(seed)`, which returns the map and the draw count.
std::string GoldenLine(const std::string& seed, const Maps::Map& map, int32_t checkCount);

inline const char* const GoldenSeeds[] = {"quillmoor-dungeon-1", "quillmoor-dungeon-2", "7355608"};

}  // namespace Quillmoor::DungeonGeneration::Testing

namespace Quillmoor::DungeonGeneration {
class GenerateDungeonStructure;
}

namespace Quillmoor::DungeonGeneration::Testing {

// The room-propagation builds of the checks: the shipped dungeon with both
// builders on every golden seed, then both on a fine occupancy grid without
// rings (where it grows to its limits) on the first seed. Each has its line's
// label ("rooms:seed", "fine-petals:seed", ...).
struct PropagationBuild {
    std::string label;
    std::string seed;
    std::shared_ptr<GenerateDungeonStructure> step;
};
std::vector<PropagationBuild> GoldenPropagationBuilds();
// The shipped values with the fine grid: cells of 2 tiles, no rings.
std::shared_ptr<GenerateDungeonStructure> FinePropagation(bool petals);

}  // namespace Quillmoor::DungeonGeneration::Testing
