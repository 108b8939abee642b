/*
 * Runs one build stage and turns its outcome into a success flag for the completion routine. The
 * accessors form a chain from the current map to its main area and that area's tiles, passing null
 * along when a link is absent. The free functions format values for build logs.
 */
#include "maps/steps/BuildStep.h"

#include <exception>
#include <sstream>

#include "core/util/RNG.h"
#include "net/context/GameContext.h"
#include "platform/engine/Catching.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Maps {

loom::Routine BuildStep::ExecuteStep(MapDataSO* mapDataSO, OnFinishedExecution onFinishedExecution) {
    // The outcome is kept in locals because C++ forbids co_await inside a catch handler, so the
    // completion must be awaited after the try block.
    bool succeeded = true;
    std::string error;
    {
        // The step's work is part of this routine: it stops with the round
        // that runs it (whose map it builds), and its failure comes here.
        loom::Routine work = ExecuteAsync(mapDataSO);
        try {
            co_await loom::Catching(work);
        } catch (const std::exception& e) {
            succeeded = false;
            error = e.what();
        } catch (...) {
            succeeded = false;
            error = "unknown failure";
        }
    }
    if (!succeeded) loom::Log::Error("Build Step failed: " + StepName() + ": " + error);
    // An empty callback is skipped. This await sits outside the try, so a failure in the
    // completion is not caught here.
    if (onFinishedExecution) {
        loom::Routine finished = onFinishedExecution(succeeded);
        co_await finished;
    }
}

std::string BuildStep::StepName() const {
    return assetName.empty() ? std::string(KindName()) : assetName;
}

Map* BuildStep::_mainMap() {
    return Models::GameContext::CurrentMap();
}

MapProfileSO* BuildStep::_usingProfile() {
    Map* map = _mainMap();
    return map ? map->MapProfile : nullptr;
}

BuildStep::Runner* BuildStep::_runner() {
    Runner* runner = nullptr;
    Models::GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, runner);
    return runner;
}

MapAreaData* BuildStep::mainAreaData() {
    Map* map = _mainMap();
    return map ? map->MapAreasData().Find(MainMapAreaId) : nullptr;
}

// The pointer is borrowed from the area's smart pointer, so callers must check it for null and not
// delete it.
TileGrid* BuildStep::mainAreaTilesInfo() {
    MapAreaData* area = mainAreaData();
    return area ? area->TileData.get() : nullptr;
}

std::string RngSeedText() {
    // Without a seed the text after "RNG Seed: " is left blank.
    const auto& seed = Common::Services::RNG::Seed();
    return "RNG Seed: " + (seed ? *seed : std::string()) +
           ", CheckCount: " + std::to_string(Common::Services::RNG::CheckCount());
}

double SimulationSeconds(const loom::net::NetworkRunner* runner) {
    return runner ? runner->simulationTime() : 0.0;
}

std::string SecondsText(double seconds) {
    std::ostringstream out;
    // Seven significant digits: 12.3456789 prints as 12.34568, and 12345678 as 1.234568e+07.
    out.precision(7);
    out << seconds;
    return out.str();
}

}  // namespace Quillmoor::Maps
