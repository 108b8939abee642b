// The small areas of mission scenes: the trigger's short signals, the
// awareness area's players on the state authority, and the pick-up magnet.

#include <gtest/gtest.h>

#include "agents/AgentFSM.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/PlayerTriggerAreas.h"
#include "platform/audio/AudioEngine.h"
#include "platform/engine/Time.h"
#include "platform/physics/PolygonCollider2D.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kPlayer;
using Agents::testing::TestPlayerAgent;

// SetUp registers the area templates under these two keys, and SpawnArea hands the same string to
// Spawn, so the two places must agree.
inline constexpr const char* kTriggerArea = "CampaignsTest.TriggerArea";
inline constexpr const char* kAwarenessArea = "CampaignsTest.AwarenessArea";

// Tests call the areas' trigger methods directly on the host, peer 0, with one of the two
// colliders below. They then run frames and read the outcome on peer 1 through OnClient, so a
// passing check covers both the decision and its replication.
struct TriggerAreas : ZoneFixture {
    loom::net::PlayerRef client;
    TestPlayerAgent* player = nullptr;  // the client's cat, on the host
    loom::physics::Collider2D* feet = nullptr;
    loom::physics::Collider2D* body = nullptr;

    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        // The registry is a singleton that outlives one test, so later tests skip the
        // registration. Checking one name is enough because both are registered together.
        if (!registry.Has(kTriggerArea)) {
            registry.Register(kTriggerArea, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<PlayerTriggerCollider>();
            });
            registry.Register(kAwarenessArea, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* area = root.AddComponent<PlayerAwarenessCollider>();
                area->_polygonCollider2D = root.AddComponent<loom::physics::PolygonCollider2D>();
            });
        }
        ZoneFixture::SetUp();
        {
            auto in = devices->Enter(1);
            // Read on peer 1's own device, since it is that peer's local player. The block ends
            // this guard before the work moves to the host.
            client = peers[1].runner->localPlayer();
        }
        auto* object = Spawn(0, kPlayer, client);
        auto in = devices->Enter(0);
        player = object->gameObject()->GetComponent<TestPlayerAgent>();
        // The tag goes on the agent's root object, while the colliders below carry tags of their
        // own. The case with both options off depends on the root's tag.
        player->gameObject()->SetTag("Player");
        feet = Feet(player, "PlayerFeet");
        body = Feet(player, "PlayerBody");
    }
    template <class T>
    T* SpawnArea(const char* name) {
        auto* object = Spawn(0, name);
        // Gives the spawned area time to reach the client, where OnClient looks up the same
        // network object.
        devices->RunFrames(3);
        auto in = devices->Enter(0);
        return object->gameObject()->GetComponent<T>();
    }
    template <class T>
    T* OnClient(T* hostArea) {
        return Find<T>(1, hostArea->object());
    }
};

// Each case sets the two options on the host, enters with one collider and checks the client
// twice: while the signal should be up and after it should have ended.
TEST_F(TriggerAreas, TheTagOptionsDecideWhichColliderSignalsAndEachSignalLastsAFifthOfASecond) {
    auto* area = SpawnArea<PlayerTriggerCollider>(kTriggerArea);
    struct Case {
        bool feetOnly, bodyOnly;
        bool useFeet;
        bool signals;
    } cases[] = {
        {false, false, true, true},                               // any collider under a networked "Player"
        {true, false, true, true},  {true, false, false, false},  // a body is not feet
        {false, true, false, true}, {true, true, true, false},    // one tag cannot be both
        {true, true, false, false},
    };
    for (const Case& c : cases) {
        {
            auto in = devices->Enter(0);
            area->_playerFeet = c.feetOnly;
            area->_playerBody = c.bodyOnly;
            area->OnTriggerEnter2D(c.useFeet ? feet : body);
        }
        // Three frames, 0.05 s at sixty a second, let the value reach the client while a 0.2 s
        // signal is still up.
        devices->RunFrames(3);
        auto* seen = OnClient(area);
        EXPECT_EQ(seen->HasPlayerEntered(), c.signals) << c.feetOnly << c.bodyOnly << c.useFeet;
        // Expecting None also shows that the player of an earlier case was cleared: the third case
        // follows two that did signal.
        EXPECT_EQ(seen->PlayerThatEntered(), c.signals ? client : loom::net::PlayerRef::None());
        // Together with the three frames above this makes 18 frames, or 0.3 s, which is past the
        // signal's end.
        devices->RunFrames(15);
        EXPECT_FALSE(seen->HasPlayerEntered()) << "the signal is over after 0.2 s";
    }
    // A later entry's signal is cut short by the earlier one's end; the exit
    // has its own flag.
    {
        auto in = devices->Enter(0);
        // The last case left both options on, a setting under which nothing signals, so they are
        // reset before the overlap is tried.
        area->_playerFeet = area->_playerBody = false;
        area->OnTriggerEnter2D(feet);
    }
    devices->RunFrames(6);
    {
        auto in = devices->Enter(0);
        area->OnTriggerEnter2D(feet);
        area->OnTriggerExit2D(body);
        EXPECT_TRUE(area->HasPlayerExited());
        EXPECT_EQ(area->PlayerThatExited(), client);
    }
    // Counted from the first entry this is frame 14. The first signal ends at about frame 12 and
    // takes the second entry's flag with it, though that entry came at frame 6. The exit, also at
    // frame 6, would end at about frame 18 and is still up.
    devices->RunFrames(8);
    auto in = devices->Enter(0);
    EXPECT_FALSE(area->HasPlayerEntered()) << "cleared by the first signal's end";
    EXPECT_TRUE(area->HasPlayerExited());
}

TEST_F(TriggerAreas, TheAwarenessAreaListsLivingPlayersAndWithTheOptionDropsTheDead) {
    auto* area = SpawnArea<PlayerAwarenessCollider>(kAwarenessArea);
    {
        auto in = devices->Enter(0);
        area->OnTriggerEnter2D(feet);
        // The same collider enters twice to show that a listed player is not added again.
        area->OnTriggerEnter2D(feet);
    }
    devices->RunFrames(3);
    EXPECT_EQ(OnClient(area)->PlayersInProximity(), std::vector<loom::net::PlayerRef>{client}) << "once";
    {
        auto in = devices->Enter(0);
        // The separator follows each id, the last one included, hence the ", " before the closing
        // bracket.
        EXPECT_EQ(area->ToString(), "PlayerAwarenessCollider: _playersInProximity(Player ID " +
                                        std::to_string(client.playerId()) + ", )");
        player->fsm()->Network_TriggerEvent(Agents::EAgentFSMEvent::Killed);
        // Death alone changes nothing in the list. The stay call looks at the player again, and
        // the result depends on the option: kept while it is off, dropped once it is on.
        area->OnTriggerStay2D(feet);
        EXPECT_TRUE(area->IsPlayerWithinAwarenessArea(client)) << "without the option the dead stay listed";
        area->_canOnlySeeAlivePlayers = true;
        area->OnTriggerStay2D(feet);
        EXPECT_FALSE(area->IsPlayerWithinAwarenessArea(client));
        area->OnTriggerEnter2D(feet);
        EXPECT_FALSE(area->IsPlayerWithinAwarenessArea(client)) << "a dead player entering is never listed";
        area->OnTriggerExit2D(feet);
    }
    devices->RunFrames(3);
    auto* clientArea = OnClient(area);
    auto in = devices->Enter(1);
    clientArea->OnTriggerEnter2D(feet);  // another device's collider: the client decides nothing
    EXPECT_TRUE(clientArea->PlayersInProximity().empty());
}

// Counts its runs.
struct CountingCommand final : EventCommand {
    int runs = 0;
    void Execute(NetworkRunner*) override { ++runs; }
};

TEST_F(TriggerAreas, TheMagnetFliesACollectableOnScaledTimeThenRunsItsCommandsOnceAndRemovesIt) {
    auto in = devices->Enter(0);
    auto* shard = loom::GameObject::Create("Shard");
    auto* collectable = shard->AddComponent<AutoCollectByPlayer>();
    auto command = std::make_shared<CountingCommand>();
    // The test keeps its own shared pointer, so the run count can still be read after the
    // collectable is gone.
    collectable->_eventCommands = {command};
    // Half a second for ten units is 30 frames of about 0.33 units each. The tolerance of 0.4 at
    // the halfway check therefore allows for one frame more or less.
    collectable->_timeNeeded = 0.5f;
    // The collider sits on a child object, so the magnet has to find the collectable from a
    // collider that does not carry it.
    auto* shardCollider =
        loom::GameObject::Create("Hit", shard)->AddComponent<loom::physics::CircleCollider2D>();
    auto* magnet = loom::GameObject::Create("Magnet")->AddComponent<AutoCollectItem>();
    magnet->_autoCollectToTarget = loom::GameObject::Create("Target")->transform();
    magnet->_autoCollectToTarget->SetPosition({10, 0, 0});
    // Tests false once the object is destroyed, which the raw pointer could not tell.
    const loom::Handle<loom::GameObject> alive(shard);

    magnet->OnTriggerEnter2D(shardCollider);
    ASSERT_TRUE(collectable->IsFlying());
    devices->RunDeviceFrames(0, 15);
    EXPECT_NEAR(shard->transform()->position().x, 5.0f, 0.4f) << "half way after a quarter second";
    loom::Time::SetTimeScale(0.0f);
    const float paused = shard->transform()->position().x;
    devices->RunDeviceFrames(0, 30);
    EXPECT_FLOAT_EQ(shard->transform()->position().x, paused) << "a paused game holds the collectable";
    loom::Time::SetTimeScale(1.0f);
    loom::audio::AudioEngine::ClearCalls();
    // With the 15 frames before the pause this makes 35, a few more than the 30 the flight needs,
    // so a second run of the command would show up in the count.
    devices->RunDeviceFrames(0, 20);
    EXPECT_EQ(command->runs, 1);
    EXPECT_EQ(loom::audio::AudioEngine::PostCount("Play_CollectSuccess"), 1);
    EXPECT_FALSE(alive) << "collected and removed";
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
