#pragma once
// A build step of a map definition: one stage of the lock-step map build that
// every peer runs in the same order. A step does its work in ExecuteAsync and
// reaches the map under construction through the accessors, which read the
// game context at the moment they are called.
//
// ExecuteStep runs the step, then the completion routine. A failure that
// escapes the step is caught here, logged with the step's name, and reported
// to the completion as a failed stage, so the round can end its build instead
// of waiting for a report that never comes.

#include <functional>
#include <string>

#include "core/data/DataAssetBase.h"
#include "maps/model/Map.h"
#include "platform/engine/Routine.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor {
class MapDataSO;
}

namespace Quillmoor::Maps {

class MapProfileSO;

class BuildStep : public DataAsset {
public:
    using Runner = loom::net::NetworkRunner;
    // Called with whether the step's own work ended without a failure.
    using OnFinishedExecution = std::function<loom::Routine(bool succeeded)>;

    ~BuildStep() override = default;

    loom::Routine ExecuteStep(MapDataSO* mapDataSO, OnFinishedExecution onFinishedExecution);
    virtual loom::Routine ExecuteAsync(MapDataSO* mapDataSO) = 0;

    // The name in log lines: the asset's name, else the step's kind.
    std::string StepName() const;
    virtual const char* KindName() const = 0;

    static void Reflect(Fields<BuildStep>& f) { f.Inherit<DataAsset>(); }

protected:
    static Map* _mainMap();
    static MapProfileSO* _usingProfile();
    static Runner* _runner();
    static MapAreaData* mainAreaData();
    static TileGrid* mainAreaTilesInfo();
};

// The seed text and draw count of the shared RNG, as build logs show them.
std::string RngSeedText();
// Seconds of the runner's simulation time (0 without a runner).
double SimulationSeconds(const loom::net::NetworkRunner* runner);
// A number as the build logs print it: shortest form, no trailing zeros.
std::string SecondsText(double seconds);

}  // namespace Quillmoor::Maps
