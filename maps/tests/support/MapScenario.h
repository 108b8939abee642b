#pragma once
// A fixed map build for the determinism checks: ground from the shared RNG,
// the placement index, fixed placements (one across four regions, three forced
// overlaps), searches and removals, named positions. The same seed must give
// the same receipts, draw count and hash on every compiler and optimisation
// level.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "maps/model/Map.h"

namespace Quillmoor::Maps::Testing {

// Lays Ground/General/Normal on layer 0 of the main area, walls on about one
// cell in ten (one RNG draw a cell, x outermost).
void LayGround(Map& map);

struct ScenarioResult {
    std::vector<std::optional<PlacedObjectData>> receipts;
    int32_t checkCount = 0;
    uint64_t hash = 0;
};

// Seeds RNG with `seed` and builds the scenario on `map` (45 × 30 × 3 fits).
ScenarioResult RunPlacementScenario(Map& map, const std::string& seed);

// FNV-1a over every area's tiles (kinds, ids, cells, world positions, carpets,
// placement bytes), the named positions and RNG.CheckCount.
uint64_t MapHash(const Map& map);

}  // namespace Quillmoor::Maps::Testing
