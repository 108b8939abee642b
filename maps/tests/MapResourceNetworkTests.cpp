// Map resources between a host and a client, each a device of its own: the
// same resources with the same GUIDs from the shared seed, collection by
// several agents decided on the host, the fall-back of an abandoned
// collection, a seventeenth collection taking over a slot, drops credited
// once on every peer and the resource gone on both; and a dedicated server
// that ends collections without rendering and still counts them.

#include <gtest/gtest.h>

#include "agents/player/PlayerManager.h"
#include "agents/tests/AgentTestKit.h"
#include "combat/projectiles/ProjectileActionData.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/util/RNG.h"
#include "maps/resources/MapResourceManager.h"
#include "maps/resources/ResourceInventory.h"
#include "maps/resources/ResourcePlacer.h"
#include "maps/tests/ResourceTestKit.h"

namespace Quillmoor::Maps {
namespace {

using Agents::testing::DevicesFixture;
using loom::net::GameMode;

// Also serves as the marker that both templates are registered, see Start.
constexpr const char* kResourceGlobal = "MapsTest.ResourceGlobal";
constexpr const char* kPlayers = "MapsTest.PlayerManager";

// Counts calls and ignores which resource came, so a collection credited twice on one peer shows
// up as a wrong total.
class CountingInventory final : public ICollectedResourceInventory {
public:
    int credits = 0;
    void Local_AddCollectedResourceToInventory(const ResourceDataSO&) override { ++credits; }
};

// What one peer holds: its map, definitions, templates and what it saw.
struct PeerMap {
    Testing::Definitions definitions;
    std::unique_ptr<Map> map;
    CountingInventory inventory;
    std::vector<std::pair<std::string, bool>> collected;  // asset id, first collector
    // Runs parallel to names: one index means the same resource in both lists. With n stones the
    // tests use index 0 for the crate, 1 to n for the stones and n + 1 for the flower.
    std::vector<loom::Guid> guids;
    std::vector<std::string> names;
    // Declared last and so destroyed first, while the collected list its callback writes to still
    // exists.
    SubscriptionToken token;
};

// Runs several peers in one process. Singletons such as the resource manager are looked up per
// device, so code touching them first holds the guard from Enter; Find, AgentOf and HostTick take
// it themselves. A test calls Start once, starts collections on device 0, steps the frames and
// then compares the peers.
struct NetworkedResources : DevicesFixture {
    // The first mode must be the host or server, as device 0 does all the spawning. Each map gets
    // stones + 2 resources: a crate, the stones and a flower.
    void Start(std::vector<GameMode> modes, int stones) {
        auto& registry = loom::TemplateRegistry::Instance();
        // One check covers both templates because they are registered together; a later test that
        // finds the first one skips both.
        if (!registry.Has(kResourceGlobal)) {
            registry.Register(kResourceGlobal, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Networking::NetworkGlobal>();
                root.AddComponent<MapResourceManager>();
            });
            registry.Register(kPlayers, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
        }
        RegisterMapResourceComponents();
        StartPeers(modes);
        // Sized once, before any address is taken: the asset resolver, the inventory and the
        // subscription's callback get pointers or references into these elements, which a later
        // resize could move.
        maps.resize(modes.size());
        {
            auto in = devices->Enter(0);
            auto& runner = *peers[0].runner;
            runner.Spawn(kResourceGlobal);
            auto* players = runner.Spawn(kPlayers)->GetComponent<Agents::PlayerManager>();
            // One agent per active player, spawned with that player as input authority. A
            // dedicated server is no player itself, so with one client there is just one agent.
            for (auto player : runner.activePlayers()) {
                auto* agent =
                    runner.Spawn(Agents::testing::kPlayer, {}, loom::Quaternion::identity(), player)
                        ->GetComponent<Agents::Agent>();
                players->Server_AddPlayer(agent);
                runner.SetPlayerObject(player, agent->object());
            }
        }
        // Gives the spawned objects time to reach the clients; the loop below expects a
        // PlayerManager on every peer.
        devices->RunFrames(30);
        for (size_t i = 0; i < modes.size(); ++i) {
            auto in = devices->Enter(i);
            PeerMap& peer = maps[i];
            auto* players = Agents::PlayerManager::Instance();
            ASSERT_NE(players, nullptr);
            // Each peer picks its own agent out of the shared list by comparing input authority
            // with its local player.
            for (Agents::Agent* agent : players->GetPlayers())
                if (agent->object()->inputAuthority() == peers[i].runner->localPlayer())
                    players->AssignLocalPlayer(peers[i].runner->localPlayer(), agent);
            Testing::AddShippedLikeDefinitions(peer.definitions);
            loom::AssetResolver::SetCurrent(&peer.definitions);
            CollectedResourceInventory::Set(&peer.inventory);
            peer.token = MessageHubSingleton::Instance()->Subscribe<CollectedResourceLocalEvent>(
                [&peer](CollectedResourceLocalEvent& e) {
                    // An event without resource data is recorded with an empty asset id instead of
                    // being dropped, so the list still shows that it was raised.
                    peer.collected.push_back(
                        {e.ResourceData ? e.ResourceData->AssetID : "", e.IsFirstCollector});
                });
            // The map build, from the shared seed: the placement index draws too.
            Quillmoor::Common::Services::RNG::Set("shared-map-seed");
            auto* gridObject = loom::GameObject::Create("Grid", peers[i].scene);
            peer.map = Testing::GroundMap(gridObject->AddComponent<loom::tilemap::Grid>(), 30, 30);
            // Templates are made in the same order on every peer. Placement draws from the seeded
            // RNG, so another order or count on one peer would shift all later draws and the GUIDs
            // would no longer match.
            std::vector<IPlaceable*> templates{Testing::ResourceTemplate("crate", peers[i].scene)};
            for (int s = 0; s < stones; ++s)
                templates.push_back(Testing::ResourceTemplate("stone", peers[i].scene));
            templates.push_back(
                Testing::ResourceTemplate("flower", peers[i].scene, MapResourceType::Flower_Bloom));
            ResourcePlacerUtilities::SortByLargestDimension(templates);
            for (IPlaceable* t : templates) ResourcePlacerUtilities::PlaceOne(*t, Map::DefaultValidTiles());
            // Reads back what was really placed, in hierarchy order; this order defines the
            // indices that Find takes.
            for (MapResource* r : gridObject->GetComponentsInChildren<MapResource>()) {
                peer.guids.push_back(r->InstanceGuid());
                peer.names.push_back(r->AssetID());
            }
        }
    }
    // The resolver and the inventory point into maps, which dies with the fixture, so each
    // device's globals are cleared first.
    void TearDown() override {
        for (size_t i = 0; i < maps.size(); ++i) {
            auto in = devices->Enter(i);
            loom::AssetResolver::SetCurrent(nullptr);
            CollectedResourceInventory::Set(nullptr);
            Models::GameContext::SetCurrentMap(nullptr);
        }
    }
    // Looks the resource up by the peer's own GUID at that index. The tests read null as discarded
    // on that peer.
    MapResource* Find(size_t peer, size_t index) {
        auto in = devices->Enter(peer);
        return MapResourceManager::Instance()->Local_FindMapResource(maps[peer].guids[index]);
    }
    // Returns device 0's copy of the agent, in the order Start added them. With a host, 0 is the
    // host's agent and 1 the client's; with a dedicated server, 0 is the client's.
    Agents::Agent* AgentOf(size_t player) {
        auto in = devices->Enter(0);
        return Agents::PlayerManager::Instance()->GetPlayers()[player];
    }
    int32_t HostTick() {
        auto in = devices->Enter(0);
        return peers[0].runner->tick();
    }
    // Steps all devices, not just the host, so the clients keep up. The cap of 2000 frames stops a
    // clock that never gets there from hanging the run; the function then returns silently and the
    // caller's expectations have to catch it.
    void RunUntilHostTick(int32_t tick) {
        for (int f = 0; f < 2000 && HostTick() < tick; ++f) devices->RunFrame();
    }
    std::vector<PeerMap> maps;
};

// Two agents share one stone while one of them also works on another alone. At 60 ticks a second
// the shared stone needs 6 s / 2 = 3 s, or 180 ticks, and the other 6 s, or 360 ticks. The checks
// stand at 170, 200 and 380 ticks, the later two leaving 20 ticks for the result to reach the
// client.
TEST_F(NetworkedResources, BothPeersPlaceTheSameResourcesAndTwoCollectorsFinishInHalfTheTime) {
    Start({GameMode::Host, GameMode::Client}, 3);
    // One crate, three stones and one flower.
    ASSERT_EQ(maps[0].guids.size(), 5u);
    EXPECT_EQ(maps[0].guids, maps[1].guids) << "the same GUIDs from the shared seed";
    EXPECT_EQ(maps[0].names, maps[1].names);
    EXPECT_EQ(maps[0].names.front(), "crate") << "the larger footprint first";
    const size_t both = 1, alone = 2;  // two stones
    {
        auto in = devices->Enter(0);
        // A 3-second stone in a room of two takes 6 s for one collector.
        EXPECT_FLOAT_EQ(Find(0, both)->ExtractionTime(), 6.0f);
    }
    const int32_t t0 = HostTick();
    {
        auto in = devices->Enter(0);
        Find(0, both)->StartToCollect(AgentOf(0));
        Find(0, both)->StartToCollect(AgentOf(1));
        Find(0, alone)->StartToCollect(AgentOf(1));
    }
    RunUntilHostTick(t0 + 170);
    for (size_t p = 0; p < 2; ++p) EXPECT_NE(Find(p, both), nullptr) << "peer " << p << " before 3 s";
    RunUntilHostTick(t0 + 200);
    for (size_t p = 0; p < 2; ++p) {
        EXPECT_EQ(Find(p, both), nullptr) << "peer " << p << " discards after 3 s";
        EXPECT_NE(Find(p, alone), nullptr) << "peer " << p << ": one collector needs 6 s";
    }
    RunUntilHostTick(t0 + 380);
    for (size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Find(p, alone), nullptr);
        // Two, although three collectors were started: credit goes by finished collection, not by
        // agent, and also to the peer whose agent took no part.
        EXPECT_EQ(maps[p].inventory.credits, 2) << "each peer credits each collection once";
        // The first collector of the shared one is the host's agent, of the
        // other the client's.
        const std::vector<std::pair<std::string, bool>> seen{{"stone", p == 0}, {"stone", p == 1}};
        // Order matters here: the shared stone ends first. The host therefore expects true then
        // false, and the client false then true.
        EXPECT_EQ(maps[p].collected, seen);
        auto in = devices->Enter(p);
        EXPECT_TRUE(MapResourceManager::Instance()->WasResourceCollected(maps[p].guids[both]));
        EXPECT_EQ(MapResourceManager::Instance()->CollectedResourceCount(), 2);
    }
    {
        // The collected list holds 256 GUIDs; one more is logged, not kept.
        auto in = devices->Enter(0);
        loom::ScopedLogCapture log;
        auto* manager = MapResourceManager::Instance();
        // Two GUIDs are already in the list, so 254 of these 255 fit and the last one meets the
        // full list.
        for (int k = 0; k < 255; ++k) manager->AddToCollectedResources(loom::Guid::NewGuid());
        EXPECT_EQ(manager->CollectedResourceCount(), 256);
        EXPECT_TRUE(log->Contains("the list of 256 collected resources is full!"));
        // The list is still full at this point, yet a known GUID must be reported as a duplicate.
        manager->AddToCollectedResources(maps[0].guids[both]);
        EXPECT_TRUE(log->Contains("Collected resources already includes the GUID"));
    }
    // A peer whose map build comes after the collection discards it again;
    // a second instance with a GUID in use is refused, the first one kept.
    auto in = devices->Enter(1);
    loom::ScopedLogCapture log;
    {
        MapResource* flower = Find(1, 4);
        ASSERT_NE(flower, nullptr);
        std::optional<PlacedObjectData> spot;
        // An instance needs a placement record, so a cell is reserved by hand before the duplicate
        // flower is created.
        ASSERT_TRUE(maps[1].map->TryPlaceObjectAtPosition(1, 1, {22, 22, 2}, spot, false));
        Testing::ResourceTemplate("flower", peers[1].scene)
            ->PlaceAndInitAndReturnInstance(spot, maps[1].guids[4]);
        EXPECT_EQ(Find(1, 4), flower);
        // Matches only up to the draw count, whose value is left open.
        EXPECT_TRUE(
            log->Contains("GUID already exists: True! Map resource visuals may not be synced correctly. "
                          "[Debug Info] RNG Seed: shared-map-seed, RNG CheckCount: "));
    }
    MapResource* stone = Testing::ResourceTemplate("stone", peers[1].scene);
    std::optional<PlacedObjectData> record;
    ASSERT_TRUE(maps[1].map->TryPlaceObjectAtPosition(1, 1, {20, 20, 2}, record, false));
    // This GUID is in the collected list but its first instance is gone, so the new one is
    // accepted instead of being refused as a duplicate.
    MapResource* again = stone->PlaceAndInitAndReturnInstance(record, maps[1].guids[both]);
    ASSERT_NE(again, nullptr);
    MapResourceManager::Instance()->Local_DiscardAllCollectedMapResourcesFromMap();
    EXPECT_TRUE(again->Local_IsDiscarded());
    EXPECT_TRUE(log->Contains("has been collected before! Discarding..."));
    // Holds only if discarding also gave back the placement made above, as that record occupied
    // the cell.
    EXPECT_TRUE(maps[1].map->IsAreaValid(1, 1, {20, 20, 2}, Map::DefaultValidTiles()))
        << "its cell is free again";
}

// Uses 19 resources: the crate, stones at 1 to 17 and the flower at 18. Stone 1 is started and
// abandoned, which must leave every slot empty again, since the second half relies on filling the
// slots from 0 upwards.
TEST_F(NetworkedResources, AnAbandonedCollectionFallsBackAndASeventeenthTakesOverTheOldestSlot) {
    Start({GameMode::Host, GameMode::Client}, 17);
    const size_t abandoned = 1;
    const int32_t t0 = HostTick();
    // The host's beam contacts start and stop it, by the beam's agent id;
    // other action data and unknown agents change nothing.
    Core::Projectiles::Models::CollectActionData beam;
    {
        auto in = devices->Enter(0);
        Core::Projectiles::Models::CollectActionData stranger;
        stranger.CollectInstigatorId = 9999;
        Core::Projectiles::HealActionData heal;
        Find(0, abandoned)->OnEnterHitbox(stranger);
        Find(0, abandoned)->OnEnterHitbox(heal);
        // Slot 0 is the first to be filled, so it shows whether either contact above started a
        // collection.
        EXPECT_FALSE(MapResourceManager::Instance()->TrackedRecord(0).IsActivelyTracked());
        // The beam names its collector by the id of the agent's network object, so the real id
        // must be set before this contact.
        beam.CollectInstigatorId = AgentOf(0)->object()->id();
        Find(0, abandoned)->OnEnterHitbox(beam);
        EXPECT_EQ(
            MapResourceManager::Instance()->Server_GetMapResourceCollectedByAgentId(beam.CollectInstigatorId),
            Find(0, abandoned));
    }
    // 72 ticks at 60 a second are 1.2 s, a fifth of the 6 s.
    RunUntilHostTick(t0 + 72);  // 20 % of 6 s
    {
        auto in = devices->Enter(0);
        Find(0, abandoned)->OnExitHitbox(beam);
    }
    // The revert is decided on the host and needs a few frames to arrive at the client.
    devices->RunFrames(5);
    {
        auto in = devices->Enter(1);
        const auto record = MapResourceManager::Instance()->TrackedRecord(0);
        EXPECT_TRUE(record.IsReverting()) << "the client sees the revert";
        EXPECT_EQ(record.InstanceGuid(), maps[1].guids[abandoned]);
    }
    // 0.6 s are 36 ticks; the other 4 are slack for the client.
    RunUntilHostTick(t0 + 72 + 40);  // a 20 % bar empties in 0.2 × 6 × 0.5 = 0.6 s
    for (size_t p = 0; p < 2; ++p) {
        auto in = devices->Enter(p);
        EXPECT_FALSE(MapResourceManager::Instance()->TrackedRecord(0).IsActivelyTracked()) << "peer " << p;
        // The resource must still stand: an empty slot alone would also fit a finished collection.
        EXPECT_NE(Find(p, abandoned), nullptr);
    }
    {
        // A client's own call decides nothing: only the host runs the rules.
        auto in = devices->Enter(1);
        MapResourceManager::Instance()->Server_StartCollect(Find(1, 5), 12345);
    }
    devices->RunFrames(5);
    for (size_t p = 0; p < 2; ++p) {
        auto in = devices->Enter(p);
        // Checks all slots on both peers, because a wrongly accepted call need not land in slot 0.
        for (int slot = 0; slot < MapResourceManager::MAX_NETWORKED_RESOURCES_COUNT; ++slot)
            EXPECT_FALSE(MapResourceManager::Instance()->TrackedRecord(slot).IsActivelyTracked())
                << p << " " << slot;
    }
    // Sixteen tracked at once, then a seventeenth takes the oldest slot.
    loom::ScopedLogCapture log;
    {
        auto in = devices->Enter(0);
        // Indices 2 to 18 are seventeen resources. The first sixteen fill slots 0 to 15, so 18
        // pushes out resource 2, which held slot 0.
        for (size_t r = 2; r < 19; ++r) Find(0, r)->StartToCollect(AgentOf(0));
        EXPECT_TRUE(log->Contains("No space for another tracked map resource - buffer should be increased."));
        EXPECT_EQ(MapResourceManager::Instance()->TrackedRecord(0).InstanceGuid(), maps[0].guids[18]);
    }
    // Resource 2 has lost its slot, so it is the one whose visuals are expected to be reset.
    const std::string name = Find(0, 2)->gameObject()->name();
    devices->RunFrames(60);
    EXPECT_FALSE(log->Contains("Visuals forced reset for " + name)) << "not before 5 s";
    devices->RunFrames(300);
    size_t resets = 0;
    // Compares the whole message, so another resource whose name merely starts the same is not
    // counted, and counts it, as one capture collects the logs of both devices.
    for (const auto& record : log->Records())
        if (record.message == "MapResource: Visuals forced reset for " + name + "!") ++resets;
    EXPECT_EQ(resets, 2u) << "on both peers, after 5 s";
}

// The only player is the client's agent, so the room counts one and the stone takes its plain 3 s,
// or 180 ticks; 200 leaves some slack.
TEST_F(NetworkedResources, ADedicatedServerEndsACollectionInItsTickAndDiscardsIt) {
    Start({GameMode::Server, GameMode::Client}, 1);
    int raised = 0;
    MapResource* onServer = nullptr;
    {
        auto in = devices->Enter(0);
        ASSERT_EQ(Agents::PlayerManager::Instance()->GetPlayerCount(), 1);
        onServer = Find(0, 1);
        ASSERT_NE(onServer, nullptr);
        // Connected before the collection starts, so that no raise can be missed; the count then
        // also reveals a second one.
        onServer->Server_OnMapResourceCollected.Connect([&raised] { ++raised; });
        onServer->StartToCollect(AgentOf(0));
    }
    RunUntilHostTick(HostTick() + 200);  // 3 s for the room of one
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Find(0, 1), nullptr) << "the server discards it";
    EXPECT_EQ(Find(1, 1), nullptr) << "the client too";
    EXPECT_EQ(maps[1].inventory.credits, 1);
    EXPECT_EQ(maps[0].inventory.credits, 0) << "a server has no local player";
    // The round on each peer hears of the collection once; on the server,
    // which counts it for the round's end and its quest, with no first
    // collector.
    ASSERT_EQ(maps[0].collected.size(), 1u);
    // Index 1 is the single stone, between the crate and the flower.
    EXPECT_EQ(maps[0].collected[0].first, maps[0].names[1]);
    EXPECT_FALSE(maps[0].collected[0].second);
    ASSERT_EQ(maps[1].collected.size(), 1u);
    EXPECT_EQ(maps[1].collected[0].first, maps[1].names[1]);
}

}  // namespace
}  // namespace Quillmoor::Maps
