#pragma once
// The island step lists of the shipped shape definitions, built in code for the
// determinism checks, the benchmark and the tests.

#include <cstdint>
#include <memory>
#include <vector>

#include "maps/steps/MapAlgorithm.h"

namespace Quillmoor::Maps::Testing {

// Four hearts (size 8–12, width, height and strength 0.8–1.2, turn −15–15,
// distance 30, tolerance 0.5) and bridges of width 2; `bridges` fixes the
// bridge count, 0 draws it from 2–4.
std::vector<std::shared_ptr<MapAlgorithm>> FlowerAndBridgesList(int32_t bridges = 0);

// The blossom (tolerance 0.5), then a three-frequency outline (jitter 1,
// 32 segments over a full turn).
std::vector<std::shared_ptr<MapAlgorithm>> SakuraAndParametricList();

// The blossom, a random offset of −10..10 hundredths, and its ground copied
// at half size as water, shifted by up to 10 %.
std::vector<std::shared_ptr<MapAlgorithm>> ProjectionList();

}  // namespace Quillmoor::Maps::Testing
