#pragma once

// What the dungeon benchmarks share: an engine on a manual clock with a grid
// and a host object, whose build routines run with frames stepped back to back.

#include <chrono>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::DungeonGeneration::bench {

using Clock = std::chrono::steady_clock;

struct Host final : loom::Component {
    LOOM_COMPONENT(Host)
};

struct Bench {
    loom::Engine engine{loom::ManualClockOptions()};
    loom::tilemap::Grid* grid = nullptr;
    Host* host = nullptr;
    Bench() {
        loom::Scene* scene = engine.scenes().CreateScene("Bench");
        engine.scenes().SetActiveScene(scene);
        grid = loom::GameObject::Create("Grid", scene)->AddComponent<loom::tilemap::Grid>();
        host = loom::GameObject::Create("Host", scene)->AddComponent<Host>();
    }
    void Run(loom::Routine routine) {
        loom::RoutineHandle handle = host->StartCoroutine(std::move(routine));
        while (handle.IsRunning()) engine.RunFrame();
    }
};

inline double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace Quillmoor::DungeonGeneration::bench
