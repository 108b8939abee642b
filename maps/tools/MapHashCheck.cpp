// Prints the hashes of the fixed map builds, one "seed hash" line each, and
// with --expect FILE fails when they differ from the lines of FILE. CI builds
// it with other compilers and optimisation levels: a peer whose build differs
// would build a different map from the same seed.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/util/RNG.h"
#include "maps/tests/support/MapScenario.h"
#include "maps/tests/support/ShapeScenario.h"
#include "maps/tests/support/TerrainScenario.h"
#include "maps/tools/GoldenHashes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Grid.h"

int main(int argc, char** argv) {
    using namespace Quillmoor::Maps;
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("MapHash");
    engine.scenes().SetActiveScene(scene);
    auto* grid = loom::GameObject::Create("Grid", scene)->AddComponent<loom::tilemap::Grid>();
    std::ostringstream out;
    for (const char* seed : {"quillmoor-map-1", "quillmoor-map-2", "7355608"}) {
        Map map(45, 30, 3, grid);
        const auto result = Testing::RunPlacementScenario(map, seed);
        char line[96];
        std::snprintf(line, sizeof line, "%s %016llx %d\n", seed,
                      static_cast<unsigned long long>(result.hash), result.checkCount);
        out << line;
    }
    // The cave and island step list from a seed, on the shipped sizes.
    struct Cave {
        int32_t side;
        const char* seed;
    };
    for (const Cave cave :
         {Cave{256, "quillmoor-cave-1"}, Cave{256, "quillmoor-cave-2"}, Cave{500, "quillmoor-cave-3"}}) {
        Map map(cave.side, cave.side, 3, grid);
        Quillmoor::Common::Services::RNG::Set(cave.seed);
        Testing::RunAlgorithms(engine, map, Testing::CaveStepList());
        char line[128];
        std::snprintf(line, sizeof line, "cave-%d:%s %016llx %d\n", cave.side, cave.seed,
                      static_cast<unsigned long long>(Testing::MapHash(map)),
                      Quillmoor::Common::Services::RNG::CheckCount());
        out << line;
    }
    // The island shape lists: "name-side:seed hash draws".
    struct Shapes {
        const char* name;
        std::vector<std::shared_ptr<MapAlgorithm>> (*list)();
    };
    const Shapes shapes[] = {
        {"flower-bridges", [] { return Testing::FlowerAndBridgesList(); }},
        {"flower-bridges-k2", [] { return Testing::FlowerAndBridgesList(2); }},
        {"flower-bridges-k3", [] { return Testing::FlowerAndBridgesList(3); }},
        {"sakura-parametric", [] { return Testing::SakuraAndParametricList(); }},
        {"sakura-projection", [] { return Testing::ProjectionList(); }},
    };
    for (const Shapes& s : shapes) {
        for (const Cave size : {Cave{256, "quillmoor-isle-1"}, Cave{500, "quillmoor-isle-2"}}) {
            Map map(size.side, size.side, 3, grid);
            Quillmoor::Common::Services::RNG::Set(size.seed);
            Testing::RunAlgorithms(engine, map, s.list());
            char line[128];
            std::snprintf(line, sizeof line, "%s-%d:%s %016llx %d\n", s.name, size.side, size.seed,
                          static_cast<unsigned long long>(Testing::MapHash(map)),
                          Quillmoor::Common::Services::RNG::CheckCount());
            out << line;
        }
    }
    return Quillmoor::Maps::Tools::PrintAndCompareWithGolden(argc, argv, out.str(), "map");
}
