/*
 * Starts a NetworkRunner in Single mode with a NetworkObjectPoolRoot as its object provider, then
 * checks what becomes of an instance between its despawn and the next spawn. The fixture registers
 * the Pooled template, puts pool and runner on one host object and starts the game, so a test body
 * begins with a running session. Frames are stepped by hand on a ManualClock, and the tests run
 * one after a despawn or destroy before they look at the outcome.
 */
#include <gtest/gtest.h>

#include "core/net/NetworkObjectPoolRoot.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/InProcessNetwork.h"
#include "platform/net/NetworkRunner.h"

using namespace loom;
using namespace loom::net;
using Quillmoor::Common::NetworkObjectPoolRoot;

namespace {

struct PoolFixture : ::testing::Test {
    PoolFixture()
        : engine([] {
              EngineOptions o;
              o.clock = std::make_unique<ManualClock>();
              return o;
          }()) {
        Log::SetStderrEnabled(false);
        TemplateRegistry::Instance().Register("Pooled",
                                              [](GameObject& root) { root.AddComponent<NetworkObject>(); });
        Scene* scene = engine.scenes().CreateScene("Pools");
        GameObject* host = GameObject::Create("Host", scene);
        pools = host->AddComponent<NetworkObjectPoolRoot>();
        runner = host->AddComponent<NetworkRunner>();
        StartGameArgs a;
        a.gameMode = GameMode::Single;
        a.scene = scene;
        a.network = &net;
        // Makes the runner ask the pool for instances and hand them back to it; the tests below
        // see the pool through Spawn and Despawn.
        a.objectProvider = pools;
        auto started = runner->StartGame(a);
        EXPECT_TRUE(started.IsCompleted() && started.Result().ok);
    }
    // The registry is reached through a global instance and outlives the fixture, so the template
    // has to be taken out by hand.
    ~PoolFixture() override { TemplateRegistry::Instance().Remove("Pooled"); }
    InProcessNetwork net;
    // Declared after net and so destroyed before it: the runner inside the engine holds a pointer
    // to that network.
    Engine engine;
    NetworkObjectPoolRoot* pools = nullptr;
    NetworkRunner* runner = nullptr;
};

TEST_F(PoolFixture, DespawnedObjectsAreHandedOutAgainAtTheNewPlace) {
    NetworkObject* first = runner->Spawn("Pooled", {1, 2, 0});
    ASSERT_NE(first, nullptr);
    GameObject* go = first->gameObject();
    runner->Despawn(first);
    engine.RunFrames(1);
    EXPECT_FALSE(go->activeSelf());
    // A free instance waits inactive under the pool's own transform; the next spawn has to undo
    // both, activating it and taking it back to the scene root.
    EXPECT_EQ(go->transform()->parent(), pools->transform());
    EXPECT_EQ(pools->GetPool("Pooled").freeCount(), 1u);
    NetworkObject* again = runner->Spawn("Pooled", {5, 6, 0});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->gameObject(), go);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(go->transform()->parent(), nullptr);
    EXPECT_EQ(Vector2(go->transform()->position()), Vector2(5, 6));
    EXPECT_TRUE(again->IsSpawned());
}

TEST_F(PoolFixture, DestroyedFreeObjectsAreSkippedAndForeignOnesDestroyed) {
    NetworkObject* a = runner->Spawn("Pooled");
    NetworkObject* b = runner->Spawn("Pooled");
    GameObject* bgo = b->gameObject();
    runner->Despawn(a);
    runner->Despawn(b);
    Object::Destroy(a->gameObject());  // gone while waiting in the pool
    engine.RunFrames(1);
    // Two instances went back and one was destroyed there, so b's object is the one left to hand
    // out.
    EXPECT_EQ(runner->Spawn("Pooled")->gameObject(), bgo);

    GameObject* foreign = GameObject::Create("Foreign", runner->scene());
    Handle<GameObject> watch(foreign);
    // The pool did not make this object, so releasing it destroys it instead of adding it to a
    // free list.
    pools->ReleaseInstance(*runner, foreign, false);
    engine.RunFrames(1);
    EXPECT_FALSE(watch);

    ScopedLogCapture log;
    EXPECT_EQ(runner->Spawn("Missing"), nullptr);
    EXPECT_TRUE(log->Contains("No prefab for Missing"));
}

TEST_F(PoolFixture, ClearPoolsDestroysEveryInstanceItMade) {
    NetworkObject* kept = runner->Spawn("Pooled");
    NetworkObject* freed = runner->Spawn("Pooled");
    Handle<GameObject> keptGo(kept->gameObject()), freedGo(freed->gameObject());
    runner->Despawn(freed);
    // One instance is still spawned and one is free at this point, so the pool must track those it
    // has handed out as well as those waiting.
    pools->ClearPools();
    engine.RunFrames(1);
    EXPECT_FALSE(keptGo);
    EXPECT_FALSE(freedGo);
    EXPECT_EQ(pools->GetPool("Pooled").freeCount(), 0u);
}

}  // namespace
