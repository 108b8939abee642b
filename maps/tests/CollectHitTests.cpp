// The player's collection gun against a collectable through the hit layer,
// on a host and a client: the gun's collect hits reach the collectable's
// receivers on the host only, carrying the collecting agent; the client's
// gun follows the checks but delivers nothing.

#include <gtest/gtest.h>

#include <optional>

#include "agents/AgentFSM.h"
#include "agents/AgentTemplates.h"
#include "agents/player/Collection.h"
#include "agents/tests/AgentTestKit.h"
#include "combat/hits/CollectHits.h"
#include "combat/hits/HitboxCallbacks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/CircleCollider2D.h"

namespace Quillmoor::Maps {
namespace {

using Core::Projectiles::CollectHits;
using Core::Projectiles::HitboxCallbacks;
using Core::Projectiles::IProjectileActionData;
using Core::Projectiles::Models::CollectActionData;

// Template names shared by the registration in SetUp and the Spawn calls in the test; both sides
// must use the same text.
constexpr const char* kCollectingCat = "MapsTest.CollectingCat";
constexpr const char* kCollectable = "MapsTest.TestCollectable";

// The test collectable: a hitbox whose receiver is a collectable that
// counts what reaches it on this peer.
class TestCollectable final : public loom::Component,
                              public Core::Projectiles::ICollectable,
                              public Core::Projectiles::IHitboxCallback {
public:
    LOOM_COMPONENT(TestCollectable)
    int enters = 0, exits = 0;
    // Stays 0 until a collect hit enters, then holds the id from the latest one.
    uint32_t lastInstigator = 0;
    void StartToCollect(Agents::Agent*) override {}
    void StopCollecting(Agents::Agent*) override {}
    void OnEnterHitbox(IProjectileActionData& data) override {
        // Hits carrying other action data are ignored, so the counters speak for collect hits
        // alone.
        if (auto* collect = dynamic_cast<CollectActionData*>(&data)) {
            ++enters;
            lastInstigator = collect->CollectInstigatorId;
        }
    }
    void OnExitHitbox(IProjectileActionData& data) override {
        if (dynamic_cast<CollectActionData*>(&data)) ++exits;
    }
};

// Runs a host as peer 0 and a client as peer 1. Each peer builds its own object from the
// registered templates, so a TestCollectable's counters show what arrived on that peer.
struct CollectHitsNetwork : Agents::testing::DevicesFixture {
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is a single shared instance that outlasts a test, so a name is registered
        // only if it is not there yet.
        if (!registry.Has(kCollectingCat)) registry.Register(kCollectingCat, Agents::BuildPlayerAgent);
        if (!registry.Has(kCollectable))
            registry.Register(kCollectable, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<loom::physics::CircleCollider2D>()->SetRadius(0.2f);
                auto* receiver = root.AddComponent<TestCollectable>();
                root.AddComponent<HitboxCallbacks>()->AddCallback(receiver);
            });
        CollectHits::Install();
        network.SetSeed(5);
        network.SetConditions({0.08, 0.01, 0.0});
        // Has to be set before StartPeers, which brings up the runners it configures. Both get 2D
        // physics, but only the client provides input.
        beforeStart = [](size_t peer, loom::net::NetworkRunner& runner) {
            runner.gameObject()->AddComponent<loom::net::RunnerSimulatePhysics2D>();
            if (peer == 1) runner.SetProvideInput(true);
        };
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
    }
    void TearDown() override {
        // The hooks are static and would otherwise carry over into later tests.
        Agents::CollectHooks::isCollectable = nullptr;
        Agents::CollectHooks::processCollectHit = nullptr;
    }
    template <class T>
    T* On(size_t peer, loom::net::NetworkId id) {
        // Gives null both when this peer has no object with that id and when the object lacks the
        // component, so callers check the result before using it.
        loom::net::NetworkObject* object = peers[peer].runner->FindObject(id);
        return object ? object->GetComponent<T>() : nullptr;
    }
};

TEST_F(CollectHitsNetwork, TheGunsCollectHitsReachTheCollectableOnTheHostOnly) {
    loom::net::PlayerRef owner;
    {
        // `in` keeps the peer entered until the block closes, which is why work on each peer sits
        // in its own braces.
        auto in = devices->Enter(1);
        owner = peers[1].runner->localPlayer();
    }
    // Ids are kept instead of pointers because the host and the client hold separate objects under
    // the same id.
    loom::net::NetworkId cat = 0, collectable = 0;
    {
        auto in = devices->Enter(0);
        peers[0].runner->Spawn(Agents::testing::kGlobal);
        // The collectable sits 0.8 up from the cat at the origin; with a radius of 0.2 its
        // collider spans 0.6 to 1.0 on that axis.
        collectable =
            peers[0].runner->Spawn(kCollectable, {0.0f, 0.8f, 0.0f}, loom::Quaternion::identity())->id();
        // Spawned by the host but handed to the client's player as owner.
        cat = peers[0]
                  .runner
                  ->Spawn(kCollectingCat, {}, loom::Quaternion::identity(), owner, {}, std::nullopt, true)
                  ->id();
    }
    bool clientGunWasOn = false;
    for (int f = 0; f < 90; ++f) {
        devices->RunFrame();
        auto in = devices->Enter(1);
        // Checked after every frame and remembered, so the gun need not still be on in the last
        // one. The null check covers frames in which the client does not have the cat yet.
        if (auto* gun = On<Agents::CollectionCollider>(1, cat); gun && gun->IsActive()) clientGunWasOn = true;
    }
    {
        auto in = devices->Enter(0);
        auto* target = On<TestCollectable>(0, collectable);
        ASSERT_NE(target, nullptr);
        // Staying in contact must not count again: many frames on the target still make one entry
        // and no exit.
        EXPECT_EQ(target->enters, 1) << "one entry while the gun stays on it";
        EXPECT_EQ(target->exits, 0);
        EXPECT_EQ(target->lastInstigator, cat) << "the collect data names the collecting agent";
    }
    {
        auto in = devices->Enter(1);
        EXPECT_TRUE(clientGunWasOn) << "the client's gun follows the checks";
        auto* target = On<TestCollectable>(1, collectable);
        // The client must have its own copy of the collectable; without this check, a count of 0
        // could just mean that it never arrived.
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->enters, 0) << "only the state authority delivers collect hits";
    }
}

// Covers the lookup without any network: a callbacks component with no receiver, an object with no
// such component, and one with a collectable receiver. Only the last may give a result.
TEST(CollectHits, OnlyObjectsWithACollectableReceiverAreCollectable) {
    // Created first, as the game objects below are made while it is alive.
    loom::Engine engine(loom::ManualClockOptions());
    auto* plain = loom::GameObject::Create("Plain");
    plain->AddComponent<HitboxCallbacks>();
    auto* bare = loom::GameObject::Create("Bare");
    auto* resource = loom::GameObject::Create("Resource");
    resource->AddComponent<HitboxCallbacks>()->AddCallback(resource->AddComponent<TestCollectable>());
    EXPECT_EQ(CollectHits::CollectableCallbacks(*plain), nullptr) << "callbacks without a collectable";
    EXPECT_EQ(CollectHits::CollectableCallbacks(*bare), nullptr);
    EXPECT_NE(CollectHits::CollectableCallbacks(*resource), nullptr);
}

}  // namespace
}  // namespace Quillmoor::Maps
