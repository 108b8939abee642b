// A home portal on a host with a client: activation shows it on both, the
// server counts the items and ends the mission once, the client only logs.
// A map-change portal takes its ground on the host's current map.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "campaigns/portals/ExtractionPortal.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kPlayer;

inline constexpr const char* kHomePortal = "CampaignsTest.HomePortal";
inline constexpr const char* kMapPortal = "CampaignsTest.MapChangePortal";

// A minimal item whose id, amount and validity the test sets directly; clearing `valid` stands for
// a despawn without destroying the object.
class TestItem final : public loom::Component, public IPickableItem {
public:
    LOOM_COMPONENT(TestItem)
    std::string id;
    int32_t amount = 0;
    bool valid = true;
    std::string ItemID() const override { return id; }
    int32_t CurrentStackAmount() const override { return amount; }
    bool IsValidItem() const override { return valid; }
    std::string ItemObjectName() const override { return gameObject()->name(); }
};

// The portal and the item zone share the root, while the countdown sits on a child and reports
// back to the root through its callbacks. Without that link the portal would not hear the
// countdown end.
void BuildHomePortal(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* portal = root.AddComponent<ExtractionPortal>();
    auto* items = root.AddComponent<PickableItemZone>();
    auto* display = loom::GameObject::Create("Display", &root);
    auto* zoneObject = loom::GameObject::Create("Zone", &root);
    auto* zone = zoneObject->AddComponent<ZoneCountdown>();
    zone->_callbacks = {&root};
    portal->display = display;
    portal->zoneCountdown = zone;
    // One ZoneCountdown fills both roles, so the player standing in it is also the one the portal
    // sees in its zone.
    portal->_playerZone = zone;
    portal->_pickableItemZone = items;
}

struct ExtractionPortalTest : ZoneFixture {
    int ends[2] = {0, 0};
    int indicatorsOn[2] = {0, 0};
    // The handlers capture the fixture, so their tokens are kept per peer and each test
    // unsubscribes them at its end, on the device where they were made.
    TokenList tokens[2];
    void SetUp() override {
        ZoneFixture::SetUp();
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kHomePortal)) registry.Register(kHomePortal, BuildHomePortal);
        if (!registry.Has(kMapPortal))
            registry.Register(kMapPortal, [](loom::GameObject& root) {
                // Reuses the home portal's layout and changes only the two fields that matter: it
                // leads to another map and covers 2 by 2 cells.
                BuildHomePortal(root);
                root.GetComponent<ExtractionPortal>()->toHomeSpace = false;
                root.GetComponent<ExtractionPortal>()->size = 2;
            });
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            auto* hub = MessageHubSingleton::Instance();
            tokens[peer].push_back(hub->Subscribe<ExtractionPortalCountdownEndEvent>(
                [this, peer](const ExtractionPortalCountdownEndEvent&) { ++ends[peer]; }));
            tokens[peer].push_back(
                hub->Subscribe<SetPortalIndicatorEvent>([this, peer](const SetPortalIndicatorEvent& e) {
                    // Counts only events that carry a target, so hiding the indicator does not add
                    // to it.
                    indicatorsOn[peer] += e.PointTarget ? 1 : 0;
                }));
        }
    }
};

TEST_F(ExtractionPortalTest, StandingTheCountdownOutEndsTheMissionOnceOnTheServerWithTheItemCounts) {
    auto* playerObject = Spawn(0, kPlayer, peers[0].runner->localPlayer());
    auto* portalObject = Spawn(0, kHomePortal);
    devices->RunFrames(5);
    // Reads the display of the peer's own copy, so a change on the host shows for peer 1 only once
    // it has been replicated.
    auto displayActive = [&](size_t peer) {
        auto in = devices->Enter(peer);
        return Find<ExtractionPortal>(peer, portalObject)->display->activeSelf();
    };
    EXPECT_FALSE(displayActive(1)) << "a home portal waits hidden";
    {
        auto in = devices->Enter(0);
        auto* portal = portalObject->gameObject()->GetComponent<ExtractionPortal>();
        // Called on the host alone; the client's display and indicator checked below must follow
        // from it over the network.
        portal->Server_OnPortalCreated();
        auto* player = playerObject->gameObject()->GetComponent<Agents::Agent>();
        portal->zoneCountdown->SetupZoneTargetAgents({player});
        auto* items = portalObject->gameObject()->GetComponent<PickableItemZone>();
        // Makes an item with two colliders, one on the item and one on a child, and enters both.
        // The zone has to trace each collider back to its item and keep that item once.
        auto item = [&](const char* id, int amount) {
            auto* o = loom::GameObject::Create(std::string("Item") + id);
            auto* t = o->AddComponent<TestItem>();
            t->id = id;
            t->amount = amount;
            auto* child = loom::GameObject::Create("Collider", o);
            items->TriggerEnter(o->AddComponent<loom::physics::CircleCollider2D>());
            items->TriggerEnter(
                child->AddComponent<loom::physics::CircleCollider2D>());  // the same item once
            return t;
        };
        item("A", 3);
        item("B", 1);
        item("A", 2);
        // Marked invalid only after it has entered, so the zone already holds it and has to notice
        // the change when it counts.
        item("C", 9)->valid = false;  // despawned while lying there
        // Four items entered through eight colliders. C is still included, because invalid items
        // are dropped by the count and not at this point.
        EXPECT_EQ(items->ItemsInZoneCount(), 4u);
    }
    devices->RunFrames(5);
    EXPECT_TRUE(displayActive(0));
    EXPECT_TRUE(displayActive(1));
    EXPECT_EQ(indicatorsOn[1], 1) << "the indicator points at the opened portal";
    {
        auto in = devices->Enter(0);
        auto* player = playerObject->gameObject()->GetComponent<Agents::Agent>();
        // Starts the player's stay by calling the trigger handler on the child that holds the
        // countdown.
        portalObject->gameObject()->GetComponentInChildren<ZoneCountdown>()->TriggerEnter(Feet(player));
    }
    // Runs on past the countdown's end, so a second end event would be caught too.
    devices->RunFrames(220);
    EXPECT_EQ(ends[0], 1) << "the server ends the mission once";
    EXPECT_EQ(ends[1], 0) << "a client does nothing";
    {
        // The counts the call carried: by first appearance, the despawned item dropped.
        auto in = devices->Enter(0);
        auto* items = portalObject->gameObject()->GetComponent<PickableItemZone>();
        // The two lists run in parallel, with one entry per id. A adds up 3 + 2 = 5 and B stays 1,
        // while C's 9 is missing. Counting keeps the valid items, which is why it can be repeated
        // here after the portal has done its own.
        auto [ids, amounts] = items->Server_CountItemsInZone();
        EXPECT_EQ(ids, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(amounts, (std::vector<int32_t>{5, 1}));
        // Counting also removes the invalid item from the zone: of the four, both A stacks and B
        // remain.
        EXPECT_EQ(items->ItemsInZoneCount(), 3u);
    }
    {
        auto in = devices->Enter(1);
        EXPECT_TRUE(Find<PickableItemZone>(1, portalObject)->Server_CountItemsInZone().first.empty())
            << "only the state authority holds the items";
    }
    {
        auto in = devices->Enter(0);
        // A second end, forced by hand on the same portal, must not send the event again.
        portalObject->gameObject()->GetComponent<ExtractionPortal>()->OnCountdownEnd();
    }
    EXPECT_EQ(ends[0], 1) << "handled once per spawn";
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        MessageHubSingleton::Instance()->Unsubscribe(tokens[peer]);
    }
}

// Forced onto the host's map even where the cells are taken; the client's
// map is left alone.
TEST_F(ExtractionPortalTest, AMapChangePortalTakesItsCellsOnTheHostsCurrentMap) {
    // One map per peer, at the peer's index. GameContext gets raw pointers to them, so they must
    // live until those are cleared at the end of the test.
    std::vector<std::unique_ptr<Maps::Map>> maps;
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        auto* grid = loom::GameObject::Create("Grid", peers[peer].scene)->AddComponent<loom::tilemap::Grid>();
        maps.push_back(std::make_unique<Maps::Map>(8, 8, 2, grid));
        Maps::TileGrid& tiles = *maps.back()->MainArea().TileData;
        for (int32_t x = 0; x < 8; ++x)
            for (int32_t y = 0; y < 8; ++y) tiles(x, y, 0).TileType = Maps::TileType::Ground;
        maps.back()->InitRegionalPlaceObjectAlgorithm();
        std::optional<Maps::PlacedObjectData> rock;
        // The rock takes one cell, (5, 5), on both maps. It lies inside the 2 by 2 block the
        // portal will cover from (4, 4), so the portal can only take its place by force.
        ASSERT_TRUE(maps.back()->TryPlaceObjectAtPosition(1, 1, {5, 5, 2}, rock, false));
        Maps::Models::GameContext::SetCurrentMap(maps.back().get());
    }
    loom::net::NetworkObject* portalObject = nullptr;
    {
        auto in = devices->Enter(0);
        // The portal is given a world position only and has to work out its cells from that.
        portalObject = peers[0].runner->Spawn(kMapPortal, maps[0]->GetGrid()->CellToWorld({4, 4, 2}));
    }
    devices->RunFrames(5);
    auto taken = [&](size_t peer, int x, int y) {
        // Objects placed at cell height 2 are found in tile layer 1, directly above the ground in
        // layer 0.
        return (*maps[peer]->MainArea().TileData)(x, y, 1).IsOccupied();
    };
    // Three of the portal's four cells. The fourth, (5, 5), is left out because the rock occupies
    // it on both maps, so it could not tell host from client.
    for (auto [x, y] : {std::pair{4, 4}, {5, 4}, {4, 5}}) {
        EXPECT_TRUE(taken(0, x, y)) << x << "," << y;
        EXPECT_FALSE(taken(1, x, y)) << x << "," << y;
    }
    // The nearest cell diagonally outside the block from (4, 4) to (5, 5), which guards against a
    // footprint that is too large.
    EXPECT_FALSE(taken(0, 6, 6));
    // Occupancy proves nothing here, since the rock had already taken the cell, so the test looks
    // at another value of the tile.
    EXPECT_EQ((*maps[0]->MainArea().TileData)(5, 5, 1).CellValidSize, 255) << "forced over the rock";
    // Unlike the home portal, this one is visible without a call to Server_OnPortalCreated.
    EXPECT_TRUE(Find<ExtractionPortal>(1, portalObject)->display->activeSelf()) << "shown as authored";
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        // Cleared on both devices before the maps are destroyed, so the context keeps no dangling
        // pointer for the next test.
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        MessageHubSingleton::Instance()->Unsubscribe(tokens[peer]);
    }
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
