// Linked teleport zones on a host with a client: one teleport at a time on
// the server, landing beside the target zone, and the lock always released.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/TeleportZone.h"
#include "core/hub/events/MissionEvents.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kPlayer;

// Drives two linked teleport zones on a host with one client and checks where the players end up,
// which loading events the server publishes and whether the lock is free again. Both zones come
// from the one template registered under this name; LinkedMap stands in for the map, linking A
// with B and deciding which tiles are free. The fixture puts a player's feet into a zone's trigger
// by hand, runs frames and reads the position on the host. The map pointer, the template registry
// and the lock outlast a single test, so SetUp sees to them each time.
inline constexpr const char* kTeleport = "CampaignsTest.Teleport";

class LinkedMap final : public ITeleportMap {
public:
    // Both tiles lie close to zone B at (10, 0, 0). They are offered whatever position is asked
    // for, so a teleport towards A lands on them too.
    std::vector<loom::Vector3> free = {{11, 0, 0}, {12, 1, 0}};
    mutable std::vector<int> radii;
    std::string GetMapEntryLinkTarget(const std::string& entryId) const override {
        return entryId == "A" ? "B" : "A";
    }
    std::vector<loom::Vector3> FindSurroundingUnoccupiedTiles(loom::Vector3, int radius) const override {
        radii.push_back(radius);
        return free;
    }
};

struct TeleportZoneTest : ZoneFixture {
    LinkedMap map;
    std::vector<bool> loading;  // IsFinished of each server teleport event
    TokenList tokens;
    PlayerZone* zoneA = nullptr;
    PlayerZone* zoneB = nullptr;
    Agents::Agent* hostPlayer = nullptr;
    Agents::Agent* clientPlayer = nullptr;

    void SetUp() override {
        ZoneFixture::SetUp();
        auto& registry = loom::TemplateRegistry::Instance();
        // SetUp runs once per test but the registry is process-wide, so the template is registered
        // only the first time.
        if (!registry.Has(kTeleport)) {
            registry.Register(kTeleport, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                auto* zone = root.AddComponent<PlayerZone>();
                root.AddComponent<TeleportZone>();
                zone->_callbacks = {&root};
            });
        }
        auto in = devices->Enter(0);
        TeleportZone::Server_OnGameSessionStart();
        teleportMap = &map;
        // The handler captures this fixture, so TearDown must unsubscribe it before the fixture is
        // gone.
        tokens.push_back(MessageHubSingleton::Instance()->Subscribe<TeleportPlayerInServerEvent>(
            [this](const TeleportPlayerInServerEvent& e) { loading.push_back(e.IsFinished); }));
    }
    void TearDown() override {
        auto in = devices->Enter(0);
        MessageHubSingleton::Instance()->Unsubscribe(tokens);
        teleportMap = nullptr;
    }
    PlayerZone* SpawnZone(const char* entry, loom::Vector3 at) {
        auto in = devices->Enter(0);
        auto* object = peers[0].runner->Spawn(
            kTeleport, at, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
            [entry](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                // The entry id is handed over in the before-spawn callback, so the zone has it
                // from the start.
                o.gameObject()->GetComponent<TeleportZone>()->OnBeforeSpawn(std::string(entry), nullptr);
            });
        return object->gameObject()->GetComponent<PlayerZone>();
    }
    void SpawnAll() {
        auto* hostObject = Spawn(0, kPlayer, peers[0].runner->localPlayer());
        loom::net::PlayerRef clientRef;
        {
            auto in = devices->Enter(1);
            clientRef = peers[1].runner->localPlayer();
        }
        auto* clientObject = Spawn(0, kPlayer, clientRef);
        zoneA = SpawnZone("A", {0, 0, 0});
        zoneB = SpawnZone("B", {10, 0, 0});
        devices->RunFrames(5);
        auto in = devices->Enter(0);
        hostPlayer = hostObject->gameObject()->GetComponent<Agents::Agent>();
        clientPlayer = clientObject->gameObject()->GetComponent<Agents::Agent>();
    }
    void Enter(PlayerZone* zone, Agents::Agent* agent) {
        auto in = devices->Enter(0);
        // Calls the trigger directly, without physics, so the player need not stand in the zone:
        // the client's player enters zone B from the origin.
        zone->TriggerEnter(Feet(agent));
    }
    loom::Vector3 At(Agents::Agent* agent) {
        auto in = devices->Enter(0);
        return agent->gameObject()->transform()->position();
    }
};

// The first two waits make 10 + 130 = 140 frames, about 2.3 s. The client's entry falls inside
// that time and must leave no trace: one search radius, one pair of events and a player still at
// the origin.
TEST_F(TeleportZoneTest, OneTeleportAtATimeLandsBesideTheLinkedZoneAndIsNotSentBack) {
    SpawnAll();
    Enter(zoneA, hostPlayer);
    devices->RunFrames(10);
    Enter(zoneA, clientPlayer);  // while the first teleport runs
    devices->RunFrames(130);     // past the 2 s of transition (frames of 1/60 s)
    const loom::Vector3 landed = At(hostPlayer);
    EXPECT_TRUE(landed == map.free[0] || landed == map.free[1]) << landed.ToString();
    EXPECT_EQ(map.radii, std::vector<int>{4}) << "_size 4 gives 4 / 2 + 2 cells";
    EXPECT_EQ(loading, (std::vector<bool>{false, true})) << "one teleport: into loading and out";
    Enter(zoneB, hostPlayer);  // lands inside the target zone within the hold
    devices->RunFrames(160);
    EXPECT_EQ(At(hostPlayer), landed) << "not sent back";
    EXPECT_EQ(At(clientPlayer), loom::Vector3()) << "the second entry was ignored";
    {
        auto in = devices->Enter(0);
        EXPECT_FALSE(TeleportZone::IsProcessing());
    }
    Enter(zoneB, clientPlayer);
    devices->RunFrames(140);
    EXPECT_NE(At(clientPlayer), loom::Vector3()) << "after the hold a new entry teleports";
}

// With no free tile the teleport still has to publish both events, or the player would stay in
// loading, and the position stays at the origin. The lock is read after 140 + 160 = 300 frames,
// the same 5 s as in the test above.
TEST_F(TeleportZoneTest, WithNowhereToLandThePlayerLeavesLoadingAndTheLockIsFreed) {
    SpawnAll();
    map.free.clear();
    Enter(zoneA, hostPlayer);
    devices->RunFrames(140);
    EXPECT_EQ(loading, (std::vector<bool>{false, true}));
    EXPECT_EQ(At(hostPlayer), loom::Vector3());
    devices->RunFrames(160);
    auto in = devices->Enter(0);
    EXPECT_FALSE(TeleportZone::IsProcessing());
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
