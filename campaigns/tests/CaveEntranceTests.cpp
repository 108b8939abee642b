// The open cave entrance waits for the round's start, then takes the players
// into the dungeon 0.2 s after its countdown ends, from the state authority.

#include <gtest/gtest.h>

#include "agents/player/PlayerManager.h"
#include "campaigns/portals/CaveEntrance.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "net/ChangeMapEvents.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Campaigns::testing {
namespace {

inline constexpr const char* kCave = "CampaignsTest.Cave";
inline constexpr const char* kCavePlayers = "CampaignsTest.CavePlayers";

struct CaveEntranceTest : ZoneFixture {
    // Per peer, the PlanetID and biome ID of each map change requested on that device, in order of
    // arrival. Comparing the whole vector therefore also proves how often a request was made.
    std::vector<std::pair<int, int>> requests[2];
    TokenList tokens[2];
    void SetUp() override {
        // The base comes first because it starts the peers, and the subscriptions below need
        // devices to enter.
        ZoneFixture::SetUp();
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kCave)) {
            registry.Register(kCave, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* cave = root.AddComponent<CaveEntrance>();
                auto* zoneObject = loom::GameObject::Create("Zone", &root);
                // The root itself is the zone's listener, so the countdown calls of the child zone
                // reach the CaveEntrance that sits on the root.
                zoneObject->AddComponent<ZoneCountdown>()->_callbacks = {&root};
                cave->countdownZoneObject = zoneObject;
                cave->boundaryObject = loom::GameObject::Create("Boundary", &root);
                cave->_openDisplay = loom::GameObject::Create("Open", &root);
                cave->_closedDisplay = loom::GameObject::Create("Closed", &root);
                cave->_uiDisplay = loom::GameObject::Create("UI", &root);
            });
            registry.Register(kCavePlayers, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
        }
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // The hub is looked up while the peer's device is entered, and the handler captures
            // the loop's peer by value, so each request lands in the list of the peer it was
            // published on.
            tokens[peer].push_back(MessageHubSingleton::Instance()->Subscribe<ServerRequestChangeMapEvent>(
                [this, peer](const ServerRequestChangeMapEvent& e) {
                    requests[peer].emplace_back(static_cast<int>(e.MapId.PlanetID), e.MapId.GetBiomeID());
                }));
        }
    }
    void TearDown() override {
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            // The handlers hold a pointer to this fixture, so they have to be gone before it is
            // destroyed. Each token list is given back on the device it was obtained on.
            MessageHubSingleton::Instance()->Unsubscribe(tokens[peer]);
        }
    }
    loom::net::NetworkObject* SpawnCave(bool isOpen) {
        auto in = devices->Enter(0);
        return peers[0].runner->Spawn(
            kCave, loom::Vector3{}, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
            [isOpen](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                // The open flag is set in the callback that runs before the spawn completes, so
                // the entrance already knows which kind it is when its spawn logic starts.
                o.gameObject()->GetComponent<CaveEntrance>()->OnBeforeSpawned("Cave", isOpen);
            });
    }
    CaveEntrance* On(size_t peer, loom::net::NetworkObject* object) {
        return Find<CaveEntrance>(peer, object);
    }
    void PublishRoundStart() {
        // Published by hand on each device, since a publish on one hub is not relied on to reach
        // the other peer.
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            MessageHubSingleton::Instance()->Publish<SetActiveCaveEntranceZoneCountdown>();
        }
    }
};

TEST_F(CaveEntranceTest, TheOpenEntranceWaitsForTheRoundThenRequestsTheDungeonFromTheAuthorityOnly) {
    auto* open = SpawnCave(true);
    auto* closed = SpawnCave(false);
    // Gives the client time to receive its copies; On() returns null for an object that has not
    // arrived, and the checks below dereference its result at once.
    devices->RunFrames(5);
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_FALSE(On(peer, open)->countdownZoneObject->activeSelf()) << "peer " << peer;
        EXPECT_TRUE(On(peer, open)->_openDisplay->activeSelf());
        EXPECT_EQ(On(peer, open)->boundaryObject->transform()->localPosition(), loom::Vector3(0, 0, -1.5f));
        EXPECT_TRUE(On(peer, closed)->_closedDisplay->activeSelf());
        EXPECT_FALSE(On(peer, closed)->_uiDisplay->activeSelf());
    }
    PublishRoundStart();
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_TRUE(On(peer, open)->countdownZoneObject->activeSelf());
        EXPECT_FALSE(On(peer, closed)->countdownZoneObject->activeSelf()) << "the exit did not listen";
        // Called directly on both peers, past the zone, so that only the delay and the authority
        // rule are under test and no real countdown has to run.
        On(peer, open)->OnCountdownEnd();
    }
    // The two runs bracket the 0.2 s delay: after 6 frames it must still be pending, after 16 it
    // must be over.
    devices->RunFrames(6);
    EXPECT_TRUE(requests[0].empty()) << "0.2 s have not passed";
    devices->RunFrames(10);
    EXPECT_EQ(requests[0], (std::vector<std::pair<int, int>>{{1, 4}}));
    EXPECT_TRUE(requests[1].empty()) << "a client does nothing";
}

// Once the round starts the open cave's zone waits for the round's players:
// a character's feet in it start nothing, the player's start the countdown
// that takes the session into the dungeon.
TEST_F(CaveEntranceTest, OnlyThePlayersFeetStartTheCavesCountdown) {
    auto* cave = SpawnCave(true);
    Spawn(0, kCavePlayers);
    auto* playerObject = Spawn(0, Agents::testing::kPlayer, peers[0].runner->localPlayer());
    auto* npcObject = Spawn(0, Agents::testing::kCharacter);
    devices->RunFrames(5);
    ZoneCountdown* zone = nullptr;
    loom::physics::Collider2D* playerFeet = nullptr;
    loom::physics::Collider2D* npcFeet = nullptr;
    {
        auto in = devices->Enter(0);
        auto* player = playerObject->gameObject()->GetComponent<Agents::Agent>();
        // Only the player is added to the manager. The character stays out of it, and that is what
        // separates the two when the zone decides whom it awaits.
        Agents::PlayerManager::Instance()->Server_AddPlayer(player);
        playerFeet = Feet(player);
        npcFeet = Feet(npcObject->gameObject()->GetComponent<Agents::Agent>(), "NPCFeet");
        // This is the host's copy, like both colliders, so each later use enters device 0.
        zone = On(0, cave)->countdownZoneObject->GetComponent<ZoneCountdown>();
    }
    PublishRoundStart();
    auto stepIn = [&](loom::physics::Collider2D* feet) {
        {
            // The inner scope ends before the frames run, so the device is no longer held while
            // RunFrames steps the peers.
            auto in = devices->Enter(0);
            // The trigger is called by hand, so where the agents stand plays no part in the
            // result.
            zone->TriggerEnter(feet);
        }
        devices->RunFrames(10);
    };
    stepIn(npcFeet);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(zone->AgentsInZone().size(), 1u) << "the character stands inside";
        EXPECT_EQ(zone->State(), CountdownTimerState::NONE) << "and starts nothing";
    }
    // As many frames as the player's countdown gets further down, where they suffice for the
    // request. An empty list here thus means that no countdown began, not that one was still
    // running.
    devices->RunFrames(240);
    EXPECT_TRUE(requests[0].empty());
    stepIn(playerFeet);
    {
        auto in = devices->Enter(0);
        EXPECT_EQ(zone->State(), CountdownTimerState::Started);
    }
    devices->RunFrames(240);
    // The character's feet never left the zone, so this also shows that a bystander inside does
    // not hold up the countdown; one entry means one request.
    EXPECT_EQ(requests[0], (std::vector<std::pair<int, int>>{{1, 4}}));
}

// A shut exit opens at its boss's fall only when its entry leads to another
// map; on a map that links it nowhere it stays shut (one line says so), and
// a countdown end asks for nothing.
TEST_F(CaveEntranceTest, AShutExitWhoseEntryLeadsNowhereStaysShutWhenTheBossFalls) {
    auto* closed = SpawnCave(false);
    devices->RunFrames(5);
    // Capturing starts after the spawn has settled, so the line looked for must come from the
    // boss's fall.
    loom::ScopedLogCapture log;
    {
        auto in = devices->Enter(0);
        MessageHubSingleton::Instance()->Publish(BossDeadEvent{});
    }
    devices->RunFrames(10);
    EXPECT_TRUE(log->Contains("leads to no other map; it stays shut"));
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        EXPECT_FALSE(On(peer, closed)->IsWayOutOpen()) << "peer " << peer;
        EXPECT_TRUE(On(peer, closed)->_closedDisplay->activeSelf());
        EXPECT_FALSE(On(peer, closed)->countdownZoneObject->activeSelf());
    }
    {
        auto in = devices->Enter(0);
        // Ends a countdown by hand although the zone is switched off, to show that the shut exit
        // itself refuses and does not merely depend on its zone staying silent.
        On(0, closed)->OnCountdownEnd();
    }
    devices->RunFrames(30);
    EXPECT_TRUE(requests[0].empty());
}

TEST_F(CaveEntranceTest, DespawnedDuringTheWaitNothingIsRequested) {
    auto* open = SpawnCave(true);
    devices->RunFrames(5);
    {
        auto in = devices->Enter(0);
        On(0, open)->OnCountdownEnd();
        // Despawned under the same device entry, with no frame in between, so the 0.2 s wait has
        // begun but cannot have elapsed.
        peers[0].runner->Despawn(open);
    }
    // Nearly twice the 16 frames after which the first test sees its request, so a wait that
    // outlived the entrance would show up here.
    devices->RunFrames(30);
    EXPECT_TRUE(requests[0].empty());
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
