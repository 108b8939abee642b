// The shipped cat's collector on a host and a client: the nearby crystal is
// collected on the host only, a unit a tick while the gun is on, the gun and
// the collecting state follow the once-a-second checks on both peers, and
// the gun's muzzle flickers from its first time out.

#include <optional>

#include "AgentTestKit.h"
#include "agents/AgentTemplates.h"
#include "agents/player/Collection.h"
#include "agents/player/PlayerAgent.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/ParticleSystem.h"

namespace Quillmoor::Agents::testing {
namespace {

constexpr const char* kCollectingCat = "AgentsTest.CollectingCat";
constexpr const char* kCrystal = "AgentsTest.Crystal";

// A map resource with a few units; the host's count travels.
class TestCrystal final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(TestCrystal)
    int hits = 0;  // collect hits processed on this peer
    loom::net::Networked<int32_t> stock{this, "stock", 3};
};

struct PlayerCollectorNetwork : DevicesFixture {
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is a shared instance that can already hold the template from an earlier
        // test, so registration happens only when the name is absent.
        if (!registry.Has(kCollectingCat)) registry.Register(kCollectingCat, BuildPlayerAgent);
        if (!registry.Has(kCrystal))
            registry.Register(kCrystal, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<loom::physics::CircleCollider2D>()->SetRadius(0.2f);
                root.AddComponent<TestCrystal>();
            });
        // An empty crystal stops being collectable, which is what makes a later check come back
        // without a target.
        CollectHooks::isCollectable = [](loom::GameObject& go) {
            auto* crystal = go.GetComponent<TestCrystal>();
            return crystal && crystal->stock.Get() > 0;
        };
        // Checking the stock before lowering it keeps it from going below zero. With 3 units,
        // three calls return true and leave 2, 1 and 0; a fourth returns false and changes neither
        // counter.
        CollectHooks::processCollectHit = [](loom::GameObject& go, Agent&) {
            auto* crystal = go.GetComponent<TestCrystal>();
            if (!crystal || crystal->stock.Get() < 1) return false;
            ++crystal->hits;
            crystal->stock = crystal->stock.Get() - 1;
            return true;
        };
        // A fixed seed keeps the simulated network repeatable between runs.
        network.SetSeed(9);
        network.SetConditions({0.08, 0.01, 0.0});
        // Has to be assigned before StartPeers, which starts the runners this callback prepares.
        // Only peer 1, the client, provides input.
        beforeStart = [](size_t peer, loom::net::NetworkRunner& runner) {
            runner.gameObject()->AddComponent<loom::net::RunnerSimulatePhysics2D>();
            if (peer == 1) runner.SetProvideInput(true);
        };
        StartPeers({loom::net::GameMode::Host, loom::net::GameMode::Client});
    }
    void TearDown() override {
        // The hooks are static and would otherwise stay in force for whichever test runs next.
        CollectHooks::isCollectable = nullptr;
        CollectHooks::processCollectHit = nullptr;
    }
    // Looks up the peer's own copy of an object. The caller enters that peer's device first, and
    // the object must already have arrived there, because the lookup result is used directly.
    template <class T>
    T* On(size_t peer, loom::net::NetworkId id) {
        return peers[peer].runner->FindObject(id)->GetComponent<T>();
    }
};

TEST_F(PlayerCollectorNetwork, TheHostCollectsTheNearCrystalAndTheGunFollowsTheChecks) {
    // The local player is read on the client's device but needed for the spawn on the host, so it
    // is carried over in a variable. Each block ends one device's scope before the next is
    // entered.
    loom::net::PlayerRef owner;
    {
        auto in = devices->Enter(1);
        owner = peers[1].runner->localPlayer();
    }
    loom::net::NetworkId cat = 0, crystal = 0;
    {
        auto in = devices->Enter(0);
        crystal = peers[0].runner->Spawn(kCrystal, {0.0f, 0.8f, 0.0f}, loom::Quaternion::identity())->id();
        cat = peers[0]
                  .runner
                  ->Spawn(kCollectingCat, {}, loom::Quaternion::identity(), owner, {}, std::nullopt, true)
                  ->id();
    }
    // These flags latch. Collecting is a passing state, so it is sampled after every frame and
    // remembered instead of being read once at the end.
    bool hostSawCollecting = false, clientSawCollecting = false;
    bool muzzlePlayed[2] = {false, false};
    for (int f = 0; f < 90; ++f) {
        devices->RunFrame();
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // Spawned objects reach the client later than the host, and On would fail on an object
            // that is not there yet.
            if (!peers[peer].runner->FindObject(cat)) continue;  // not arrived yet
            if (On<AgentFSM>(peer, cat)->Network_IsInState(EAgentState::IsCollecting))
                (peer == 0 ? hostSawCollecting : clientSawCollecting) = true;
            auto* particle =
                On<CollectionCollider>(peer, cat)->_gunObject->GetComponentInChildren<CollectionParticle>(
                    true);
            if (particle && particle->muzzle && particle->muzzle->isPlaying()) muzzlePlayed[peer] = true;
        }
    }
    // Separate from the sampling loop, where a missing particle is merely passed over; here its
    // absence fails the test.
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* particle =
            On<CollectionCollider>(peer, cat)->_gunObject->GetComponentInChildren<CollectionParticle>(true);
        ASSERT_NE(particle, nullptr) << "the gun carries its muzzle effect, peer " << peer;
        EXPECT_TRUE(muzzlePlayed[peer]) << "the muzzle played once the gun was out, peer " << peer;
        EXPECT_TRUE(particle->IsInvoking()) << "and keeps playing every 0.1 s, peer " << peer;
    }
    {
        auto in = devices->Enter(0);
        EXPECT_TRUE(hostSawCollecting) << "the first check found the crystal";
        // Three hits match the initial stock of 3, so no unit was taken twice and no hit was
        // counted on an empty crystal.
        EXPECT_EQ(On<TestCrystal>(0, crystal)->hits, 3) << "a unit a tick until none is left";
        EXPECT_EQ(On<TestCrystal>(0, crystal)->stock.Get(), 0);
    }
    {
        auto in = devices->Enter(1);
        EXPECT_TRUE(clientSawCollecting);
        // The client entered the collecting state as well, yet its hook never took a unit; that
        // separates showing the collection from carrying it out.
        EXPECT_EQ(On<TestCrystal>(1, crystal)->hits, 0) << "only the state authority collects";
    }
    // The next check finds nothing left: the gun goes off everywhere.
    devices->RunFrames(90);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // The state does not end with the last unit but at the following check, so these
        // expectations hold only after the extra frames.
        EXPECT_FALSE(On<AgentFSM>(peer, cat)->Network_IsInState(EAgentState::IsCollecting))
            << "peer " << peer;
        EXPECT_FALSE(On<CollectionCollider>(peer, cat)->IsActive()) << "peer " << peer;
    }
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
