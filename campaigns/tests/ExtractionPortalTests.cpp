// A home portal on a host with a client: activation shows it on both, the
// server counts the items and ends the mission once, the client only logs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "campaigns/portals/ExtractionPortal.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/MissionEvents.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kPlayer;

inline constexpr const char* kHomePortal = "CampaignsTest.HomePortal";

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
    portal->_playerZone = zone;
    portal->_pickableItemZone = items;
}

struct ExtractionPortalTest : ZoneFixture {
    int ends[2] = {0, 0};
    int indicatorsOn[2] = {0, 0};
    TokenList tokens[2];
    void SetUp() override {
        ZoneFixture::SetUp();
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kHomePortal)) registry.Register(kHomePortal, BuildHomePortal);
        for (size_t peer : {0u, 1u}) {
            auto in = devices->Enter(peer);
            auto* hub = MessageHubSingleton::Instance();
            tokens[peer].push_back(hub->Subscribe<ExtractionPortalCountdownEndEvent>(
                [this, peer](const ExtractionPortalCountdownEndEvent&) { ++ends[peer]; }));
            tokens[peer].push_back(hub->Subscribe<SetPortalIndicatorEvent>(
                [this, peer](const SetPortalIndicatorEvent& e) { indicatorsOn[peer] += e.PointTarget ? 1 : 0; }));
        }
    }
};

TEST_F(ExtractionPortalTest, StandingTheCountdownOutEndsTheMissionOnceOnTheServerWithTheItemCounts) {
    auto* playerObject = Spawn(0, kPlayer, peers[0].runner->localPlayer());
    auto* portalObject = Spawn(0, kHomePortal);
    devices->RunFrames(5);
    auto displayActive = [&](size_t peer) {
        auto in = devices->Enter(peer);
        return Find<ExtractionPortal>(peer, portalObject)->display->activeSelf();
    };
    EXPECT_FALSE(displayActive(1)) << "a home portal waits hidden";
    {
        auto in = devices->Enter(0);
        auto* portal = portalObject->gameObject()->GetComponent<ExtractionPortal>();
        portal->Server_OnPortalCreated();
        auto* player = playerObject->gameObject()->GetComponent<Agents::Agent>();
        portal->zoneCountdown->SetupZoneTargetAgents({player});
        auto* items = portalObject->gameObject()->GetComponent<PickableItemZone>();
        auto item = [&](const char* id, int amount) {
            auto* o = loom::GameObject::Create(std::string("Item") + id);
            auto* t = o->AddComponent<TestItem>();
            t->id = id;
            t->amount = amount;
            auto* child = loom::GameObject::Create("Collider", o);
            items->TriggerEnter(o->AddComponent<loom::physics::CircleCollider2D>());
            items->TriggerEnter(child->AddComponent<loom::physics::CircleCollider2D>());  // the same item once
            return t;
        };
        item("A", 3);
        item("B", 1);
        item("A", 2);
        item("C", 9)->valid = false;  // despawned while lying there
        EXPECT_EQ(items->ItemsInZoneCount(), 4u);
    }
    devices->RunFrames(5);
    EXPECT_TRUE(displayActive(0));
    EXPECT_TRUE(displayActive(1));
    EXPECT_EQ(indicatorsOn[1], 1) << "the indicator points at the opened portal";
    {
        auto in = devices->Enter(0);
        auto* player = playerObject->gameObject()->GetComponent<Agents::Agent>();
        portalObject->gameObject()->GetComponentInChildren<ZoneCountdown>()->TriggerEnter(Feet(player));
    }
    devices->RunFrames(220);
    EXPECT_EQ(ends[0], 1) << "the server ends the mission once";
    EXPECT_EQ(ends[1], 0) << "a client does nothing";
    {
        // The counts the call carried: by first appearance, the despawned item dropped.
        auto in = devices->Enter(0);
        auto* items = portalObject->gameObject()->GetComponent<PickableItemZone>();
        auto [ids, amounts] = items->Server_CountItemsInZone();
        EXPECT_EQ(ids, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(amounts, (std::vector<int32_t>{5, 1}));
        EXPECT_EQ(items->ItemsInZoneCount(), 3u);
    }
    {
        auto in = devices->Enter(1);
        EXPECT_TRUE(Find<PickableItemZone>(1, portalObject)->Server_CountItemsInZone().first.empty())
            << "only the state authority holds the items";
    }
    {
        auto in = devices->Enter(0);
        portalObject->gameObject()->GetComponent<ExtractionPortal>()->OnCountdownEnd();
    }
    EXPECT_EQ(ends[0], 1) << "handled once per spawn";
    for (size_t peer : {0u, 1u}) {
        auto in = devices->Enter(peer);
        MessageHubSingleton::Instance()->Unsubscribe(tokens[peer]);
    }
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
