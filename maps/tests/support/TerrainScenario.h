#pragma once
// The cave and island step list of the shipped terrain definitions, built in
// code for the determinism checks and the benchmark, and a driver that runs
// map algorithms frame by frame on a headless engine.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/Engine.h"

namespace Quillmoor::Maps::Testing {

// Fill 45 on layer 0, five smoothing passes, hole filling, deletion of islands
// of up to 20 tiles, connection (width 2, size 20), one closed-off area kept,
// noise blobs carpeted with grass, border and Prop edges, both replacements.
std::vector<std::shared_ptr<MapAlgorithm>> CaveStepList();

// Runs `routine` as a task until it ends (at most `limit` frames); the number
// of frames run, or −1 when it did not end. A failure of the routine is
// rethrown here.
int RunToEnd(loom::Engine& engine, loom::Routine routine, int limit = 100000);

// Runs each algorithm's first pass to its end in list order, calling
// `afterStep` with the algorithm after each one.
void RunAlgorithms(loom::Engine& engine, IMap& map,
                   const std::vector<std::shared_ptr<MapAlgorithm>>& algorithms,
                   const std::function<void(const MapAlgorithm&)>& afterStep = {});

}  // namespace Quillmoor::Maps::Testing
