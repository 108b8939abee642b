/*
 * Builds a dungeon map inside a test and records the outcome: the map, a success flag, the draw
 * count and, on the terrain-step path, the log messages. Both builders set the shared RNG to the
 * caller's seed, step the engine through Run until the coroutine ends and then read the draw
 * count, so any extra draw in between changes the result. The current map, the section groups and
 * the RNG are shared state, which the destructor resets for the next test.
 */
#pragma once
// A headless engine on a hand-stepped clock, a map grid and a host component
// that runs routines frame by frame; builds of the shipped dungeon.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/util/RNG.h"
#include "dungeons/DungeonContent.h"
#include "dungeons/tests/DungeonHash.h"
#include "maps/model/Map.h"
#include "maps/steps/GenerateTerrianStep.h"
#include "net/context/GameContext.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::DungeonGeneration::Testing {

struct Host final : loom::Component {
    LOOM_COMPONENT(Host)
};

struct DungeonFixture : ::testing::Test {
    DungeonFixture() : engine(loom::ManualClockOptions()) {
        scene = engine.scenes().CreateScene("Dungeon");
        engine.scenes().SetActiveScene(scene);
        gridObject = loom::GameObject::Create("MainGrid", scene);
        grid = gridObject->AddComponent<loom::tilemap::Grid>();
        host = loom::GameObject::Create("Host", scene)->AddComponent<Host>();
        Common::Services::RNG::Set("dungeon-fixture");
    }
    ~DungeonFixture() override {
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        CreateDungeonSectionGroups::SectionGroups = {};
        Common::Services::RNG::Reset();
    }

    // Runs a routine on the host to its end; the number of frames it took.
    int Run(loom::Routine routine, int limit = 100000) {
        loom::RoutineHandle handle = host->StartCoroutine(std::move(routine));
        int frames = 0;
        // A routine that is already finished gives 0. One still running at the cap ends the loop
        // too, so a result equal to `limit` does not prove that it finished.
        while (handle.IsRunning() && frames < limit) {
            engine.RunFrame();
            ++frames;
        }
        return frames;
    }

    // BuildDirect leaves `lines` empty. The map belongs to this object while GameContext is given
    // its bare address, so a result of BuildDungeon has to outlive any use of the current map.
    struct Build {
        std::unique_ptr<Maps::Map> map;
        DungeonAlgorithms algorithms;
        bool succeeded = false;
        int32_t checkCount = 0;
        std::vector<std::string> lines;
    };

    // The terrain step with the dungeon's algorithms on a fresh map.
    Build BuildDungeon(const std::string& seed, DungeonAlgorithms algorithms, int32_t width = 256,
                       int32_t depth = 256) {
        Build build;
        build.map = std::make_unique<Maps::Map>(width, depth, 4, grid);
        build.algorithms = algorithms;
        Maps::Models::GameContext::SetCurrentMap(build.map.get());
        Maps::GenerateTerrianStep terrain;
        terrain.MapAlgorithms = algorithms.List();
        loom::ScopedLogCapture capture;
        // Seeding comes after the map is made, so draws before this point stay out of the count.
        // The step and the callback's `build` are locals, so the routine has to end inside Run.
        Common::Services::RNG::Set(seed);
        Run(terrain.ExecuteStep(nullptr, [&build](bool ok) -> loom::Routine {
            build.succeeded = ok;
            co_return;
        }));
        build.checkCount = Common::Services::RNG::CheckCount();
        for (const auto& record : capture->Records()) build.lines.push_back(record.message);
        return build;
    }

    // The driver and the modification step alone, as the hash check runs them.
    Build BuildDirect(const std::string& seed) {
        Build build;
        build.map = std::make_unique<Maps::Map>(256, 256, 4, grid);
        build.algorithms = StandardDungeon();
        Common::Services::RNG::Set(seed);
        Maps::Map* map = build.map.get();
        DungeonAlgorithms algorithms = build.algorithms;
        // The map and the algorithms go in as parameters, so the coroutine frame holds its own
        // copies and the lambda needs no captures. The modification starts once the driver has
        // been awaited to its end.
        Run([](Maps::Map* m, DungeonAlgorithms a) -> loom::Routine {
            co_await a.driver->ExecuteAsyn(m, nullptr);
            co_await a.modify->ExecuteAsyn(m, nullptr);
        }(map, algorithms));
        build.succeeded = true;
        build.checkCount = Common::Services::RNG::CheckCount();
        return build;
    }

    // Declared before the pointers below, which refer to objects in this engine's scene; the
    // constructor's body needs it running first.
    loom::Engine engine;
    loom::Scene* scene = nullptr;
    loom::GameObject* gridObject = nullptr;
    loom::tilemap::Grid* grid = nullptr;
    Host* host = nullptr;
};

}  // namespace Quillmoor::DungeonGeneration::Testing
