#pragma once
// Runs a list of map algorithms in order, each to its end, with the log lines
// through which peers compare their builds: the RNG seed text and draw count
// before the list, before every algorithm and after the list, and each
// algorithm's simulation time.
//
// TerrainGenerator is the older runner of a step list (first passes only);
// the terrain build step runs the same loop for its first and late passes.

#include <memory>
#include <vector>

#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/Component.h"

namespace Quillmoor::Maps {

// late: runs LateExecuteAsyn and writes "Late " into the list's two lines.
loom::Routine RunMapAlgorithms(std::vector<MapAlgorithm*> algorithms, IMap* map, MapAlgorithm::Runner* runner,
                               bool late);

class TerrainGenerator final : public loom::Component {
public:
    LOOM_COMPONENT(TerrainGenerator)

    loom::Routine Generate(IMap* map, std::vector<std::shared_ptr<MapAlgorithm>> mapSteps,
                           MapAlgorithm::Runner* runner);
};

}  // namespace Quillmoor::Maps
