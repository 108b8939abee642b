#pragma once
// The terrain step: runs the map's algorithms in list order in a first pass,
// builds the placement index, then runs them again in a late pass. Every pass
// and algorithm logs the RNG seed and draw count, so the logs of two peers can
// be compared line by line.

#include <memory>
#include <vector>

#include "maps/steps/BuildStep.h"
#include "maps/steps/MapAlgorithm.h"

namespace Quillmoor::Maps {

class GenerateTerrianStep : public BuildStep {
public:
    std::vector<std::shared_ptr<MapAlgorithm>> MapAlgorithms;

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "GenerateTerrianStep"; }
    static void Reflect(Fields<GenerateTerrianStep>& f) { f.Inherit<BuildStep>(); }

private:
    loom::Routine GenerateTerrain();
    loom::Routine LateGenerateTerrain();
    loom::Routine RunPass(bool late);
};

}  // namespace Quillmoor::Maps
