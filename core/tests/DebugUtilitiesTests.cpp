/*
 * Runs two debugging helpers in an Engine built on a ManualClock, so engine time moves by the step
 * handed to RunFrames rather than by waiting. The first test looks up animator parameters by name.
 * The second puts a grid, a tilemap and a debugger in the active scene, lets one frame lay the
 * tiles, then runs a coroutine that lifts the upper layer.
 */
#include <gtest/gtest.h>

#include "core/util/AnimationUtilities.h"
#include "core/util/TilemapDebugger.h"
#include "platform/animation/AnimatorController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/Tilemap.h"

using namespace loom;

namespace {

EngineOptions ManualTime() {
    EngineOptions o;
    o.clock = std::make_unique<ManualClock>();
    return o;
}

TEST(AnimationUtilities, HasParameterMatchesTheExactName) {
    Engine engine(ManualTime());
    auto c = std::make_shared<animation::AnimatorController>("Cat");
    c->AddParameter("IdleTrigger", animation::AnimatorParameterType::Trigger);
    auto* animator =
        GameObject::Create("Cat", engine.scenes().CreateScene("S"))->AddComponent<animation::Animator>();
    animator->SetRuntimeAnimatorController(c);
    EXPECT_TRUE(Quillmoor::AnimationUtilities::HasParameter("IdleTrigger", animator));
    EXPECT_FALSE(Quillmoor::AnimationUtilities::HasParameter("idletrigger", animator));
    EXPECT_FALSE(Quillmoor::AnimationUtilities::HasParameter("IdleTrigger", nullptr));
}

TEST(TilemapDebugger, LaysItsBlockAndLiftsTheSecondFloor) {
    Engine engine(ManualTime());
    Log::SetStderrEnabled(false);
    Scene* scene = engine.scenes().CreateScene("Map");
    engine.scenes().SetActiveScene(scene);
    GameObject* grid = GameObject::Create("Grid", scene);
    grid->AddComponent<tilemap::Grid>();
    auto* map = GameObject::Create("Ground", grid)->AddComponent<tilemap::Tilemap>();
    auto* debugger = GameObject::Create("Debugger", scene)->AddComponent<Quillmoor::TilemapDebugger>();
    auto stone = tilemap::Tile::Create("stone");
    debugger->_tileMap = map;
    // Position first, then size: z starts at 1 and spans 2 cells, so _tileBaseArray needs two
    // tiles.
    debugger->_boundsInt = BoundsInt(0, 0, 1, 1, 1, 2);  // cells (0, 0, 1) and (0, 0, 2)
    debugger->_tileBaseArray = {stone, stone};
    debugger->_lowerRange = 0;
    debugger->_upperRange = 3;
    // The fields are filled after AddComponent, so the block has to be laid during a frame and not
    // while the component is being added.
    engine.RunFrames(1, 0.1);
    EXPECT_TRUE(map->HasTile({0, 0, 1}));
    EXPECT_TRUE(map->HasTile({0, 0, 2}));
    ScopedLogCapture log;
    debugger->StartCoroutine(debugger->RaiseSecondFloor());
    engine.RunFrames(40, 0.1);
    EXPECT_TRUE(log->Contains("True"));
    EXPECT_TRUE(map->HasTile({0, 0, 1}));
    // The upper tile has gone from z 2 to z 3, the value of _upperRange, while z 1 keeps its tile.
    EXPECT_FALSE(map->HasTile({0, 0, 2}));
    EXPECT_TRUE(map->HasTile({0, 0, 3}));
    EXPECT_EQ(map->GetColor({0, 0, 3}), Color::green());
    EXPECT_EQ(map->GetColor({0, 0, 1}), Color::red());
}

}  // namespace
