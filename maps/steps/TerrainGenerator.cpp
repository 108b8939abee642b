/*
 * Awaits the routine of one algorithm before it starts the next, so a later step finds the
 * finished work of the earlier ones. Generate reduces its shared pointers to raw ones and hands
 * them to that loop with the first pass selected.
 */
#include "maps/steps/TerrainGenerator.h"

#include "maps/steps/BuildStep.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

using loom::Log;

loom::Routine RunMapAlgorithms(std::vector<MapAlgorithm*> algorithms, IMap* map, MapAlgorithm::Runner* runner,
                               bool late) {
    const std::string which = late ? "Late " : "";
    Log::Info("===== TerrainGenerator " + which + "Start. " + RngSeedText() + " =====");
    for (MapAlgorithm* algorithm : algorithms) {
        // An empty slot in the list is passed over without a log line.
        if (!algorithm) continue;
        const std::string name = algorithm->assetName;
        Log::Info("====== MapAlgorithm " + name + ". " + RngSeedText() + " ======");
        const double start = SimulationSeconds(runner);
        loom::Routine pass =
            late ? algorithm->LateExecuteAsyn(map, runner) : algorithm->ExecuteAsyn(map, runner);
        co_await pass;
        Log::Info("====== MapAlgorithm " + name +
                  " Complete. Time elapsed: " + SecondsText(SimulationSeconds(runner) - start) + "s ======");
    }
    Log::Info("===== TerrainGenerator " + which + "Complete. " + RngSeedText() + " =====");
}

loom::Routine TerrainGenerator::Generate(IMap* map, std::vector<std::shared_ptr<MapAlgorithm>> mapSteps,
                                         MapAlgorithm::Runner* runner) {
    // mapSteps is a by-value parameter and lives in this coroutine's frame, so it keeps the
    // algorithms alive while the loop works on raw pointers.
    std::vector<MapAlgorithm*> steps;
    for (const auto& step : mapSteps) steps.push_back(step.get());
    loom::Routine run = RunMapAlgorithms(std::move(steps), map, runner, false);
    co_await run;
}

}  // namespace Quillmoor::Maps
