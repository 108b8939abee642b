// The self-despawning networked effect on a host and a client, and the
// decorative spawner.

#include <gtest/gtest.h>

#include "agents/tests/AgentTestKit.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "ui/effects/SceneComponents.h"

namespace Quillmoor::test {
namespace {

using Agents::testing::DevicesFixture;
using loom::Vector3;
using loom::net::GameMode;

// Checks a networked effect on a host and a client, and a spawner in a plain engine without
// networking. The effect is a registered template that the host spawns by name, setting its
// networked scale in the spawn callback; each peer then finds its own copy by network id. Work on
// a peer happens while the guard returned by devices->Enter is in scope. Both tests step time by
// frames, so the moments they check are counted and not waited for.
constexpr const char* kEffect = "UiTest.SelfDespawningEffect";

void RegisterEffect() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The registry is shared by the whole process while SetUp runs for each test, so a second
    // registration is skipped.
    if (registry.Has(kEffect)) return;
    registry.Register(kEffect, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        // The template's scale differs from both networked scales used below, so the result shows
        // which of the two won.
        root.transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
        loom::GameObject::Create("Sparks", &root)->AddComponent<loom::render::ParticleSystem>();
        root.AddComponent<NetworkECdestroyMe>();
    });
}

struct NetworkedEffect : DevicesFixture {
    void SetUp() override {
        RegisterEffect();
        StartPeers({GameMode::Host, GameMode::Client});
    }
    // The guard ends when this returns, so a caller enters the peer again before it uses the
    // object.
    loom::net::NetworkObject* On(size_t peer, loom::net::NetworkId id) {
        auto in = devices->Enter(peer);
        return peers[peer].runner->FindObject(id);
    }
};

TEST_F(NetworkedEffect, PlaysOnBothPeersWithItsScaleAndDespawnsAfterItsTime) {
    struct Case {
        Vector3 networkedScale;
        Vector3 seen;
    };
    // A networked scale of 2 replaces the template's 1.5, while a networked scale of zero leaves
    // the 1.5 in place.
    for (const Case c : {Case{{2, 2, 2}, {2, 2, 2}}, Case{{0, 0, 0}, {1.5f, 1.5f, 1.5f}}}) {
        loom::net::NetworkId id{};
        int32_t spawnedAt = 0;
        {
            auto in = devices->Enter(0);
            spawnedAt = peers[0].runner->tick();
            id = peers[0]
                     .runner
                     ->Spawn(kEffect, {}, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
                             [&](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                                 o.GetComponent<NetworkECdestroyMe>()->_localScale = c.networkedScale;
                             })
                     ->id();
        }
        devices->RunFrames(20);
        for (size_t peer = 0; peer < 2; ++peer) {
            loom::net::NetworkObject* object = On(peer, id);
            ASSERT_NE(object, nullptr) << peer;
            auto in = devices->Enter(peer);
            EXPECT_EQ(object->transform()->localScale(), c.seen) << peer;
            EXPECT_TRUE(object->GetComponentInChildren<loom::render::ParticleSystem>()->isPlaying()) << peer;
        }
        // Ten seconds of ticks: still there one tick before, gone on both after.
        auto hostTick = [&] {
            auto in = devices->Enter(0);
            return peers[0].runner->tick();
        };
        // Stops at the first host tick of at least spawnedAt + 598; the cap of 1000 frames ends
        // the loop even if the tick stands still.
        for (int f = 0; f < 1000 && hostTick() < spawnedAt + 598; ++f) devices->RunFrame();
        EXPECT_NE(On(0, id), nullptr);
        // Thirty more frames pass the end of the effect's time and leave room for the despawn to
        // reach the client.
        devices->RunFrames(30);
        EXPECT_EQ(On(0, id), nullptr);
        EXPECT_EQ(On(1, id), nullptr);
    }
}

TEST(DecorativeSpawner, SpawnsAfterItsDelayAndAgainOnlyOnceTheLastIsGone) {
    loom::Engine engine(loom::ManualClockOptions());
    auto* scene = engine.scenes().CreateScene("Game");
    engine.scenes().SetActiveScene(scene);
    auto* critter = loom::GameObject::Create("Critter", scene);
    critter->SetActive(false);
    critter->transform()->SetLocalScale({1, 1, 1});
    auto* spawner = loom::GameObject::Create("Spawner", scene)->AddComponent<Spawner>();
    spawner->enemies = {critter};
    engine.RunFrames(29, 0.1);  // 2.9 s
    EXPECT_EQ(spawner->enemyInstantiated(), nullptr);
    // Two frames lead from 2.9 s to 3.1 s, so the check doesn't hang on how sums of 0.1 round at
    // exactly 3 s.
    engine.RunFrames(2, 0.1);
    loom::GameObject* first = spawner->enemyInstantiated();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform()->localScale().x, -1.0f);  // mirrored
    engine.RunFrames(50, 0.1);                             // 8.1 s: the first still stands
    EXPECT_EQ(spawner->enemyInstantiated(), first);
    // A new object may take the freed one's address: told apart by its id.
    const int64_t firstId = first->GetInstanceID();
    loom::Object::Destroy(first);
    // Time goes from 8.1 s to 13.1 s, just past that call.
    engine.RunFrames(50, 0.1);  // the call at 13 s finds it gone
    ASSERT_NE(spawner->enemyInstantiated(), nullptr);
    EXPECT_NE(spawner->enemyInstantiated()->GetInstanceID(), firstId);
}

}  // namespace
}  // namespace Quillmoor::test
