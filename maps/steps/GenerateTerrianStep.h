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
    // Set in code; a definition's own list follows it.
    std::vector<std::shared_ptr<MapAlgorithm>> MapAlgorithms;
    // The definition's list ("MapAlgorithms"): one asset may be listed more
    // than once, and every listing runs it again.
    std::vector<loom::AssetRef<MapAlgorithm>> MapAlgorithmAssets;

    loom::Routine ExecuteAsync(MapDataSO* mapDataSO) override;
    const char* KindName() const override { return "GenerateTerrianStep"; }
    static void Reflect(Fields<GenerateTerrianStep>& f) {
        f.Inherit<BuildStep>().Add("MapAlgorithms", &GenerateTerrianStep::MapAlgorithmAssets);
    }
    // The algorithms in running order; an unresolved asset is left out (the
    // content layer logs it).
    std::vector<MapAlgorithm*> Algorithms() const;

private:
    loom::Routine GenerateTerrain();
    loom::Routine LateGenerateTerrain();
    loom::Routine RunPass(bool late);
};

}  // namespace Quillmoor::Maps
