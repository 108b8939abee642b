// The countdown zone's displays on every peer: the outline colours by how
// many awaited agents stand inside, the heads and the bar.

#include <gtest/gtest.h>

#include "agents/player/PlayerManager.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/CountdownDisplays.h"
#include "platform/render/Material.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kPlayer;

inline constexpr const char* kDisplayZone = "CampaignsTest.DisplayZone";
inline constexpr const char* kManager = "CampaignsTest.PlayerManager";

loom::render::Image* MakeImage(loom::GameObject* parent, const char* name) {
    return loom::GameObject::Create(name, parent)->AddComponent<loom::render::Image>();
}

void BuildDisplayZone(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* zone = root.AddComponent<ZoneCountdown>();
    auto* outline = loom::GameObject::Create("Outline", &root);
    auto* boundary = outline->AddComponent<ZoneCountdownBoundary>();
    boundary->_boundaryLines = outline->AddComponent<loom::render::LineRenderer>();
    boundary->_lineRenderer = boundary->_boundaryLines;
    boundary->_lineRenderer->SetMaterial(std::make_shared<loom::render::Material>());
    auto* floor = loom::GameObject::Create("Floor", &root)->AddComponent<loom::render::LineRenderer>();
    floor->SetMaterial(std::make_shared<loom::render::Material>());
    boundary->_areaRenderer = floor;
    boundary->_noPlayersInZone = {0.1f, 0.1f, 0.1f, 1};
    boundary->_somePlayersInZone = {0.2f, 0.2f, 0.2f, 1};
    boundary->_allPlayersInZoneCountdownStart = {0.3f, 0.3f, 0.3f, 1};
    boundary->_allPlayersInZoneCountdownEnd = {0.4f, 0.4f, 0.4f, 1};
    auto* panel = loom::GameObject::Create("Panel", &root);
    auto* ui = panel->AddComponent<CountdownUI>();
    ui->_textGroup = loom::GameObject::Create("Text", panel);
    ui->_loadingBarGroup = loom::GameObject::Create("Bar", panel);
    ui->_loadingBar = MakeImage(ui->_loadingBarGroup, "Fill");
    CountdownUI::Display* layouts[] = {&ui->_onePlayerDisplay, &ui->_twoPlayersDisplay,
                                       &ui->_threePlayersDisplay, &ui->_fourPlayersDisplay};
    for (int count = 1; count <= 4; ++count) {
        CountdownUI::Display& layout = *layouts[count - 1];
        layout.parent = loom::GameObject::Create("Layout" + std::to_string(count), panel);
        layout.container = MakeImage(layout.parent, "Container");
        for (int h = 0; h < count; ++h)
            layout.catHeads.push_back({MakeImage(layout.parent, "Fill"), MakeImage(layout.parent, "Stroke")});
    }
    zone->_callbacks = {outline, panel};
}

struct CountdownDisplays : ZoneFixture {
    loom::net::NetworkObject* zoneObject = nullptr;
    std::vector<Agents::Agent*> players;
    std::vector<loom::physics::Collider2D*> feet;
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kDisplayZone)) registry.Register(kDisplayZone, BuildDisplayZone);
        if (!registry.Has(kManager))
            registry.Register(kManager, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
        ZoneFixture::SetUp();
        auto in = devices->Enter(0);
        auto* manager = peers[0].runner->Spawn(kManager)->GetComponent<Agents::PlayerManager>();
        for (auto player : peers[0].runner->activePlayers()) {
            auto* agent = peers[0]
                              .runner->Spawn(kPlayer, {}, loom::Quaternion::identity(), player)
                              ->gameObject()
                              ->GetComponent<Agents::Agent>();
            manager->Server_AddPlayer(agent);
            players.push_back(agent);
            feet.push_back(Feet(agent));
        }
        zoneObject = peers[0].runner->Spawn(kDisplayZone);
        auto* zone = zoneObject->gameObject()->GetComponent<ZoneCountdown>();
        zone->_countdownTime = 2.0f;
        zone->SetupZoneTargetAgents(players);
    }
    void Trigger(size_t player, bool enter) {
        {
            auto in = devices->Enter(0);
            auto* zone = zoneObject->gameObject()->GetComponent<ZoneCountdown>();
            enter ? zone->TriggerEnter(feet[player]) : zone->TriggerExit(feet[player]);
        }
        devices->RunFrames(10);
    }
    CountdownUI* Ui(size_t peer) {
        auto* zone = Find<ZoneCountdown>(peer, zoneObject);
        return zone ? zone->transform()->Find("Panel")->gameObject()->GetComponent<CountdownUI>() : nullptr;
    }
    loom::Color Outline(size_t peer, bool floor) {
        auto* zone = Find<ZoneCountdown>(peer, zoneObject);
        auto* boundary =
            zone->transform()->Find("Outline")->gameObject()->GetComponent<ZoneCountdownBoundary>();
        auto in = devices->Enter(peer);
        return (floor ? boundary->_areaRenderer : boundary->_lineRenderer)
            ->material()
            ->GetColor(ZoneCountdownBoundary::kShapeColor);
    }
};

TEST_F(CountdownDisplays, OneOfTwoInsideShowsARedPanelWithOneHeadAndTheSecondTurnsItBlueWhileTheBarFills) {
    devices->RunFrames(10);
    for (size_t peer : {0u, 1u})
        EXPECT_FLOAT_EQ(Outline(peer, false).r, 0.1f) << "nobody inside, peer " << peer;
    Trigger(0, true);
    for (size_t peer : {0u, 1u}) {
        CountdownUI* ui = Ui(peer);
        auto in = devices->Enter(peer);
        EXPECT_TRUE(ui->_textGroup->activeSelf());
        EXPECT_TRUE(ui->_twoPlayersDisplay.activeSelf()) << "the layout of two players, peer " << peer;
        EXPECT_FALSE(ui->_fourPlayersDisplay.activeSelf());
        const auto& layout = ui->_twoPlayersDisplay;
        EXPECT_EQ(layout.container->color(), CountdownUI::RED);
        EXPECT_TRUE(layout.catHeads[0].fill->enabled());
        EXPECT_FALSE(layout.catHeads[0].stroke->enabled());
        EXPECT_FALSE(layout.catHeads[1].fill->enabled());
        EXPECT_TRUE(layout.catHeads[1].stroke->enabled());
    }
    EXPECT_FLOAT_EQ(Outline(1, false).r, 0.2f) << "some inside";
    EXPECT_NEAR(Outline(1, true).a, 10.0f / 255.0f, 1e-6f) << "the floor keeps the faint alpha";

    Trigger(1, true);
    for (size_t peer : {0u, 1u}) {
        CountdownUI* ui = Ui(peer);
        auto in = devices->Enter(peer);
        EXPECT_EQ(ui->_twoPlayersDisplay.container->color(), CountdownUI::BLUE) << "peer " << peer;
        EXPECT_EQ(ui->_twoPlayersDisplay.catHeads[1].fill->color(), CountdownUI::BLUE);
        EXPECT_TRUE(ui->IsCountingDown());
        EXPECT_GT(ui->_loadingBar->fillAmount(), 0.0f);
        EXPECT_LT(ui->_loadingBar->fillAmount(), 1.0f);
    }
    EXPECT_FLOAT_EQ(Outline(1, false).r, 0.3f) << "the countdown started";

    // One leaves: the countdown is cancelled and the bar empties.
    Trigger(1, false);
    {
        CountdownUI* ui = Ui(1);
        auto in = devices->Enter(1);
        EXPECT_FALSE(ui->IsCountingDown());
        EXPECT_FLOAT_EQ(ui->_loadingBar->fillAmount(), 0.0f);
    }
    EXPECT_FLOAT_EQ(Outline(1, false).r, 0.2f);
    Trigger(1, true);
    devices->RunFrames(150);
    {
        CountdownUI* ui = Ui(1);
        auto in = devices->Enter(1);
        EXPECT_FALSE(ui->IsCountingDown());
        EXPECT_GT(ui->_loadingBar->fillAmount(), 0.9f) << "an ended countdown keeps its last fill";
    }
    EXPECT_FLOAT_EQ(Outline(1, false).r, 0.4f) << "the countdown ended";
    Trigger(0, false);
    Trigger(1, false);
    CountdownUI* ui = Ui(1);
    auto in = devices->Enter(1);
    EXPECT_FALSE(ui->_textGroup->activeSelf()) << "everything off once nobody is inside";
    EXPECT_FALSE(ui->_twoPlayersDisplay.activeSelf());
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
