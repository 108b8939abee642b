#include "maps/steps/GenerateTerrianStep.h"

#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

using loom::Log;

loom::Routine GenerateTerrianStep::ExecuteAsync(MapDataSO*) {
    co_await GenerateTerrain();
    if (Map* map = _mainMap()) {
        map->InitRegionalPlaceObjectAlgorithm();
    } else {
        Log::Error("GenerateTerrianStep: there is no current map to build the placement index of");
    }
    co_await LateGenerateTerrain();
}

loom::Routine GenerateTerrianStep::GenerateTerrain() { co_await RunPass(false); }

loom::Routine GenerateTerrianStep::LateGenerateTerrain() { co_await RunPass(true); }

loom::Routine GenerateTerrianStep::RunPass(bool late) {
    const std::string which = late ? "Late " : "";
    Log::Info(late ? "Start Late Generating Terrain" : "Start Generating Terrain");
    Log::Info("===== TerrainGenerator " + which + "Start. " + RngSeedText() + " =====");
    for (const auto& algorithm : MapAlgorithms) {
        if (!algorithm) continue;
        const std::string name = algorithm->assetName;
        Log::Info("====== MapAlgorithm " + name + ". " + RngSeedText() + " ======");
        Runner* runner = _runner();
        const double start = SimulationSeconds(runner);
        loom::Routine pass = late ? algorithm->LateExecuteAsyn(_mainMap(), runner)
                                  : algorithm->ExecuteAsyn(_mainMap(), runner);
        co_await pass;
        Log::Info("====== MapAlgorithm " + name + " Complete. Time elapsed: " +
                  SecondsText(SimulationSeconds(runner) - start) + "s ======");
    }
    Log::Info("===== TerrainGenerator " + which + "Complete. " + RngSeedText() + " =====");
    Log::Info(late ? "Build Step completed: Late GenerateTerrianStep." : "Build Step completed: GenerateTerrianStep.");
}

}  // namespace Quillmoor::Maps
