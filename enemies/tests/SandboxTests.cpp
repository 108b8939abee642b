// The trial-scene damage target between a host and a client, and the
// spawner of walking agents.

#include "EnemyTestKit.h"
#include "enemies/sandbox/Sandbox.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Runs the damage target on two peers and the agent spawner on the host, using two templates made
// for these tests. SetUp registers the templates, a test spawns or creates its objects inside
// At(0), and frames are then run so that the other peer or the spawner can catch up before
// anything is checked. Code that touches a peer's objects directly goes through At, which names
// the peer to act on.
inline constexpr const char* kTarget = "EnemiesTest.SandboxTarget";
inline constexpr const char* kWalkingAgent = "EnemiesTest.WalkingAgent";

struct SandboxPeers : EnemyPeers {
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry outlives a single test while SetUp runs for each one, so one look at
        // kTarget decides for both templates, which are registered as a pair.
        if (!registry.Has(kTarget)) {
            registry.Register(kTarget, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<TestPredictedDealDamage>()->_healthBar = root.AddComponent<TestHealthBar>();
            });
            registry.Register(kWalkingAgent, [](loom::GameObject& root) {
                root.AddComponent<loom::pathfinding::PathAgent>();
            });
        }
        EnemyPeers::SetUp();
    }
};

TEST_F(SandboxPeers, AHitBeyondTheTargetsHealthShowsZeroOnBothPeers) {
    id = Spawn(0, kTarget)->id();
    devices->RunFrames(5);
    At(0, [&] {
        auto* target = On<TestPredictedDealDamage>(0);
        target->Network_Heal(30);
        EXPECT_EQ(target->CurrentHP(), 100) << "heals do nothing";
        DamageActionData hit = Hit(150);
        target->OnEnterHitbox(hit);
        // The popup shows the full 150 of the hit, although the target had only 100 to lose.
        EXPECT_EQ(On<TestHealthBar>(0)->popups, std::vector<int32_t>{150});
    });
    devices->RunFrames(5);
    for (size_t peer : {0u, 1u}) {
        EXPECT_EQ(On<TestPredictedDealDamage>(peer)->CurrentHP(), 0) << peer;
        EXPECT_EQ(On<TestHealthBar>(peer)->shownHP, 0) << peer;
        // Zero health is not death here: 100 - 150 is held at 0 and the target stays up.
        EXPECT_FALSE(On<TestPredictedDealDamage>(peer)->IsDead());
    }
}

TEST_F(SandboxPeers, TheSpawnerPlacesItsAgentsInsideItsRectWalkingToTheTarget) {
    // The empty case has to come first. The search below finds every follower in the scenes, so
    // agents left by a pass of 5 would be counted in a later pass of 0.
    for (int count : {0, 5}) {
        At(0, [&] {
            auto* goal = loom::GameObject::Create("Goal", peers[0].scene);
            goal->transform()->SetPosition({9.0f, 9.0f, 0.0f});
            auto* spawner = loom::GameObject::Create("Spawner" + std::to_string(count), peers[0].scene)
                                ->AddComponent<AISpawner>();
            spawner->_numberToSpawn = count;
            spawner->_rect = loom::Rect(1.0f, 2.0f, 3.0f, 4.0f);
            spawner->_aiPrefab = kWalkingAgent;
            spawner->_targetTransform = loom::Handle<loom::Transform>(goal->transform());
        });
        devices->RunFrames(2);
        At(0, [&] {
            int found = 0;
            for (auto* follower : loom::Engine::Current().scenes().FindObjectsOfType<PathTargetFollower>()) {
                const loom::Vector3 p = follower->transform()->position();
                // The rect is x, y, width, height: x runs from 1 to 1 + 3 = 4 and y from 2 to 2 +
                // 4 = 6.
                EXPECT_TRUE(p.x >= 1.0f && p.x <= 4.0f && p.y >= 2.0f && p.y <= 6.0f);
                EXPECT_EQ(follower->gameObject()->GetComponent<loom::pathfinding::PathAgent>()->destination(),
                          (loom::Vector3{9.0f, 9.0f, 0.0f}));
                ++found;
            }
            EXPECT_EQ(found, count);
        });
    }
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
