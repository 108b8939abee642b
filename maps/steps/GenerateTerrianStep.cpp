/*
 * Awaits two passes over the algorithm list with the placement index built between them, so that
 * the late pass can rely on the index whenever there is a current map.
 */
#include "maps/steps/GenerateTerrianStep.h"

#include "maps/steps/TerrainGenerator.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Maps {

using loom::Log;

loom::Routine GenerateTerrianStep::ExecuteAsync(MapDataSO*) {
    co_await GenerateTerrain();
    if (Map* map = _mainMap()) {
        map->InitRegionalPlaceObjectAlgorithm();
    } else {
        // Without a map only the index is skipped; the late pass is still started.
        Log::Error("GenerateTerrianStep: there is no current map to build the placement index of");
    }
    co_await LateGenerateTerrain();
}

loom::Routine GenerateTerrianStep::GenerateTerrain() {
    co_await RunPass(false);
}

loom::Routine GenerateTerrianStep::LateGenerateTerrain() {
    co_await RunPass(true);
}

std::vector<MapAlgorithm*> GenerateTerrianStep::Algorithms() const {
    std::vector<MapAlgorithm*> out;
    for (const auto& algorithm : MapAlgorithms)
        if (algorithm) out.push_back(algorithm.get());
    for (const auto& ref : MapAlgorithmAssets)
        if (MapAlgorithm* algorithm = ref.Get()) out.push_back(algorithm);
    return out;
}

loom::Routine GenerateTerrianStep::RunPass(bool late) {
    Log::Info(late ? "Start Late Generating Terrain" : "Start Generating Terrain");
    // The list is collected afresh for each pass, so a change made to it during the first pass
    // shows in the late one.
    loom::Routine run = RunMapAlgorithms(Algorithms(), _mainMap(), _runner(), late);
    co_await run;
    Log::Info(late ? "Build Step completed: Late GenerateTerrianStep."
                   : "Build Step completed: GenerateTerrianStep.");
}

}  // namespace Quillmoor::Maps
