// A character that only looks and shoots: its spawner's hooks run in the
// agent's order on the right peers, hits do nothing to it, and its stats and
// despawn callback come from its data and its spawn request.

#include "EnemyTestKit.h"
#include "enemies/components/VisualOnlyCharacterAgent.h"

namespace Quillmoor::Enemies::testing {
namespace {

// A spawner for the agent to drive: the recorder logs its hooks under the name "Spawner", and the
// overrides below do nothing of their own, so the log holds just what the agent called.
class TestSpawner final : public Recording<Agents::IProjectileSpawner> {
public:
    LOOM_COMPONENT(TestSpawner)
    TestSpawner() : Recording("Spawner") {}
    using Recording::OnSpawned;
    // Declaring this overload would hide the inherited ones of the same name; the
    // using-declaration above keeps them visible.
    void OnSpawned() override {}
    Agents::Faction* GetFaction() override { return nullptr; }
    void Local_AllowProxyPrediction() override {}
};

inline constexpr const char* kVisual = "EnemiesTest.Visual";

struct VisualPeers : EnemyPeers {
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is a singleton that outlasts one test, so the template goes in once.
        if (!registry.Has(kVisual)) {
            registry.Register(kVisual, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<TestSpawner>();
                root.AddComponent<VisualOnlyCharacterAgent>()->_characterData = &EnemyAssets::Shared().data;
            });
        }
        EnemyPeers::SetUp();
    }
};

TEST_F(VisualPeers, ItRunsItsSpawnerIgnoresHitsAndCallsBackOnTheServerAtDespawn) {
    auto request = std::make_shared<Agents::AgentSpawnData>();
    int despawnCalls = 0;
    request->WithServerOnDespawned([&despawnCalls] { ++despawnCalls; });
    At(0, [&] {
        auto* object =
            peers[0].runner->Spawn(kVisual, {}, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
                                   [request](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                                       // The request is applied inside the spawn callback, and
                                       // capturing the shared pointer by value keeps it alive
                                       // there.
                                       o.GetComponent<VisualOnlyCharacterAgent>()->OnBeforeSpawned(*request);
                                   });
        ASSERT_NE(object, nullptr);
        id = object->id();
    });
    devices->RunFrames(5);
    // Takes at most `count` leading lines. Without the min, resize would pad a short log with
    // empty strings; a two-line log asked for three stays at two and fails the comparison on
    // length.
    auto first = [](std::vector<std::string> lines, size_t count) {
        lines.resize(std::min(count, lines.size()));
        return lines;
    };
    EXPECT_EQ(first(TakeLog(0), 3),
              (std::vector<std::string>{"Spawner.OnBeforeSpawned", "Spawner.OnLateBeforeSpawned",
                                        "Spawner.OnSpawned(authority)"}));
    // The proxy's log opens with its spawn, so the two hooks before it ran on peer 0 alone.
    EXPECT_EQ(first(TakeLog(1), 1), (std::vector<std::string>{"Spawner.OnSpawned(proxy)"}));

    for (size_t peer : {0u, 1u}) {
        At(peer, [&] {
            auto* agent = On<VisualOnlyCharacterAgent>(peer);
            ASSERT_NE(agent, nullptr);
            ASSERT_NE(agent->CharacterStat(), nullptr) << "stats from the base stat on peer " << peer;
            Agents::IHealth* health = agent->GetHealth();
            // The hit goes in on both peers, as neither authority nor proxy may react to it.
            health->Network_DealDamage(Hit(500));
            EXPECT_FALSE(health->IsDamageable());
            EXPECT_FALSE(health->IsDead());
            agent->Local_TryPlayAnimation("Shoot");  // no animator: nothing happens
            Agents::CharacterAnimator* animator = nullptr;
            EXPECT_FALSE(agent->TryGetCharacterAnimator(animator));
        });
    }
    At(0, [&] { On<VisualOnlyCharacterAgent>(0)->Server_DespawnFromGame(); });
    devices->RunFrames(5);
    // Both peers share this one counter, so 1 also shows that the proxy made no call.
    EXPECT_EQ(despawnCalls, 1) << "the server's callback only";
    EXPECT_EQ(On<VisualOnlyCharacterAgent>(1), nullptr);
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
