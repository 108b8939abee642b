/*
 * Gives every test a new engine, an active scene and a rectangular grid of unit cells. The shared
 * RNG starts from the same seed text each time, so draws do not depend on tests that ran earlier,
 * and the destructor resets it.
 */
#pragma once
// A headless engine on a hand-stepped clock with one scene and a map grid.

#include <gtest/gtest.h>

#include "core/util/RNG.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Maps::Testing {

struct MapFixture : ::testing::Test {
    MapFixture() : engine(loom::ManualClockOptions()) {
        scene = engine.scenes().CreateScene("Map");
        engine.scenes().SetActiveScene(scene);
        gridObject = loom::GameObject::Create("MainGrid", scene);
        grid = gridObject->AddComponent<loom::tilemap::Grid>();
        grid->SetCellLayout(loom::tilemap::CellLayout::Rectangle);
        grid->SetCellSize({1, 1, 1});
        Common::Services::RNG::Set("fixture");
    }
    ~MapFixture() override { Common::Services::RNG::Reset(); }
    // The raw pointers below are not deleted here; the constructor fills them in order, since the
    // grid needs its object and the object its scene.
    loom::Engine engine;
    loom::Scene* scene = nullptr;
    loom::GameObject* gridObject = nullptr;
    loom::tilemap::Grid* grid = nullptr;
};

}  // namespace Quillmoor::Maps::Testing
