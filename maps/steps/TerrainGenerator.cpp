#include "maps/steps/TerrainGenerator.h"

#include "maps/steps/BuildStep.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

using loom::Log;

loom::Routine RunMapAlgorithms(const std::vector<std::shared_ptr<MapAlgorithm>>& algorithms, IMap* map,
                               MapAlgorithm::Runner* runner, bool late) {
    const std::string which = late ? "Late " : "";
    Log::Info("===== TerrainGenerator " + which + "Start. " + RngSeedText() + " =====");
    for (const auto& algorithm : algorithms) {
        if (!algorithm) continue;
        const std::string name = algorithm->assetName;
        Log::Info("====== MapAlgorithm " + name + ". " + RngSeedText() + " ======");
        const double start = SimulationSeconds(runner);
        loom::Routine pass = late ? algorithm->LateExecuteAsyn(map, runner) : algorithm->ExecuteAsyn(map, runner);
        co_await pass;
        Log::Info("====== MapAlgorithm " + name + " Complete. Time elapsed: " +
                  SecondsText(SimulationSeconds(runner) - start) + "s ======");
    }
    Log::Info("===== TerrainGenerator " + which + "Complete. " + RngSeedText() + " =====");
}

loom::Routine TerrainGenerator::Generate(IMap* map, std::vector<std::shared_ptr<MapAlgorithm>> mapSteps,
                                         MapAlgorithm::Runner* runner) {
    loom::Routine run = RunMapAlgorithms(mapSteps, map, runner, false);
    co_await run;
}

}  // namespace Quillmoor::Maps
