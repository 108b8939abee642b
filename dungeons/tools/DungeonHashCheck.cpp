// Prints the hashes of the fixed dungeon builds, one "seed hash checkCount"
// line each, and with --expect FILE fails when they differ from FILE. CI
// builds it with other compilers and optimisation levels: a peer whose build
// differs would build another dungeon from the same seed.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/util/RNG.h"
#include "dungeons/CurrentMapGrid.h"
#include "dungeons/DungeonContent.h"
#include "dungeons/propagation/GenerateDungeonStructure.h"
#include "dungeons/tests/DungeonHash.h"
#include "maps/tools/GoldenHashes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Grid.h"

// The tool builds without the session layer: there is no current map, so the
// enemy rooms log their cells without world positions.
loom::tilemap::Grid* Quillmoor::DungeonGeneration::CurrentMapGrid() {
    return nullptr;
}

namespace {
struct Host final : loom::Component {
    LOOM_COMPONENT(Host)
};
}  // namespace

int main(int argc, char** argv) {
    using namespace Quillmoor;
    using namespace Quillmoor::DungeonGeneration;
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("DungeonHash");
    engine.scenes().SetActiveScene(scene);
    auto* grid = loom::GameObject::Create("Grid", scene)->AddComponent<loom::tilemap::Grid>();
    auto* host = loom::GameObject::Create("Host", scene)->AddComponent<Host>();
    std::ostringstream out;
    for (const char* seed : Testing::GoldenSeeds) {
        Maps::Map map(256, 256, 4, grid);
        DungeonAlgorithms algorithms = StandardDungeon();
        Common::Services::RNG::Set(seed);
        auto build = [&]() -> loom::Routine {
            co_await algorithms.driver->ExecuteAsyn(&map, nullptr);
            co_await algorithms.modify->ExecuteAsyn(&map, nullptr);
        };
        loom::RoutineHandle handle = host->StartCoroutine(build());
        for (int frames = 0; handle.IsRunning() && frames < 100000; ++frames) engine.RunFrame();
        out << Testing::GoldenLine(seed, map, Common::Services::RNG::CheckCount());
    }
    for (Testing::PropagationBuild& b : Testing::GoldenPropagationBuilds()) {
        Maps::Map map(256, 256, 4, grid);
        Common::Services::RNG::Set(b.seed);
        loom::RoutineHandle handle = host->StartCoroutine(b.step->ExecuteAsyn(&map, nullptr));
        for (int frames = 0; handle.IsRunning() && frames < 100000; ++frames) engine.RunFrame();
        out << Testing::GoldenLine(b.label, map, Common::Services::RNG::CheckCount());
    }
    return Quillmoor::Maps::Tools::PrintAndCompareWithGolden(argc, argv, out.str(), "dungeon");
}
