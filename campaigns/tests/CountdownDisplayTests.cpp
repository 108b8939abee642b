// The countdown zone's displays on every peer: the outline colours by how
// many awaited agents stand inside, the heads and the bar.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "agents/player/PlayerManager.h"
#include "campaigns/chapters/CampaignUtilities.h"
#include "campaigns/tests/CampaignsTestKit.h"
#include "campaigns/zones/CountdownDisplays.h"
#include "platform/engine/Log.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/net/NetComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/Material.h"
#include "platform/render/RenderComponents.h"

namespace Quillmoor::Campaigns::testing {
namespace {

using Agents::testing::kPlayer;

inline constexpr const char* kDisplayZone = "CampaignsTest.DisplayZone";
inline constexpr const char* kManager = "CampaignsTest.PlayerManager";

loom::render::Image* MakeImage(loom::GameObject* parent, const char* name) {
    return loom::GameObject::Create(name, parent)->AddComponent<loom::render::Image>();
}

// Builds by hand a zone with both displays wired up. The tree is the same on every peer, so the
// fixture can later find "Outline" and "Panel" by name in any copy.
void BuildDisplayZone(loom::GameObject& root) {
    root.AddComponent<loom::net::NetworkObject>();
    auto* zone = root.AddComponent<ZoneCountdown>();
    auto* outline = loom::GameObject::Create("Outline", &root);
    auto* boundary = outline->AddComponent<ZoneCountdownBoundary>();
    boundary->_boundaryLines = outline->AddComponent<loom::render::LineRenderer>();
    // Both fields point at the one renderer on the outline object; the floor below is a renderer
    // of its own.
    boundary->_lineRenderer = boundary->_boundaryLines;
    boundary->_lineRenderer->SetMaterial(std::make_shared<loom::render::Material>());
    auto* floor = loom::GameObject::Create("Floor", &root)->AddComponent<loom::render::LineRenderer>();
    // A separate material from the outline's. The colours are written to and read from materials,
    // so a shared one would make outline and floor indistinguishable.
    floor->SetMaterial(std::make_shared<loom::render::Material>());
    boundary->_areaRenderer = floor;
    // The four colours differ in every channel, so the red channel alone tells the states apart:
    // 0.1 nobody, 0.2 some, 0.3 countdown started, 0.4 countdown ended.
    boundary->_noPlayersInZone = {0.1f, 0.1f, 0.1f, 1};
    boundary->_somePlayersInZone = {0.2f, 0.2f, 0.2f, 1};
    boundary->_allPlayersInZoneCountdownStart = {0.3f, 0.3f, 0.3f, 1};
    boundary->_allPlayersInZoneCountdownEnd = {0.4f, 0.4f, 0.4f, 1};
    auto* panel = loom::GameObject::Create("Panel", &root);
    auto* ui = panel->AddComponent<CountdownUI>();
    ui->_textGroup = loom::GameObject::Create("Text", panel);
    ui->_loadingBarGroup = loom::GameObject::Create("Bar", panel);
    ui->_loadingBar = MakeImage(ui->_loadingBarGroup, "Fill");
    // Pointers, so that the loop fills the display's own layouts and not copies of them; the
    // layout for n players sits at index n - 1.
    CountdownUI::Display* layouts[] = {&ui->_onePlayerDisplay, &ui->_twoPlayersDisplay,
                                       &ui->_threePlayersDisplay, &ui->_fourPlayersDisplay};
    for (int count = 1; count <= 4; ++count) {
        CountdownUI::Display& layout = *layouts[count - 1];
        layout.parent = loom::GameObject::Create("Layout" + std::to_string(count), panel);
        layout.container = MakeImage(layout.parent, "Container");
        // Layout n gets n heads, each with a fill and a stroke image: the layout for two players
        // ends up with catHeads[0] and catHeads[1].
        for (int h = 0; h < count; ++h)
            layout.catHeads.push_back({MakeImage(layout.parent, "Fill"), MakeImage(layout.parent, "Stroke")});
    }
    // The objects carrying the two displays are the zone's listeners. The floor is not listed,
    // since it gets its colour through the boundary's _areaRenderer.
    zone->_callbacks = {outline, panel};
}

struct CountdownDisplays : ZoneFixture {
    loom::net::NetworkObject* zoneObject = nullptr;
    std::vector<Agents::Agent*> players;
    // Parallel to players: feet[i] hangs under players[i], and both belong to the host's device.
    std::vector<loom::physics::Collider2D*> feet;
    void SetUp() override {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kDisplayZone)) registry.Register(kDisplayZone, BuildDisplayZone);
        if (!registry.Has(kManager))
            registry.Register(kManager, [](loom::GameObject& root) {
                root.AddComponent<loom::net::NetworkObject>();
                root.AddComponent<Agents::PlayerManager>();
            });
        // The templates above are registered before this starts the peers, so both can build them
        // from the first spawn on.
        ZoneFixture::SetUp();
        auto in = devices->Enter(0);
        auto* manager = peers[0].runner->Spawn(kManager)->GetComponent<Agents::PlayerManager>();
        // One agent for each connected player, which makes two here; the tests index feet with 0
        // and 1 and rely on that.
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
        // Two seconds is long enough for the ten frames after a trigger to leave the bar partly
        // filled, and short enough for 150 more to finish it.
        zone->_countdownTime = 2.0f;
        // Names the awaited agents outright, so "all inside" means exactly these two players. It
        // has to happen before the first trigger, which is judged against this list.
        zone->SetupZoneTargetAgents(players);
    }
    void Trigger(size_t player, bool enter) {
        {
            auto in = devices->Enter(0);
            auto* zone = zoneObject->gameObject()->GetComponent<ZoneCountdown>();
            // Enters or leaves on the host's copy only; whatever the client shows afterwards has
            // travelled there from the host.
            enter ? zone->TriggerEnter(feet[player]) : zone->TriggerExit(feet[player]);
        }
        // Lets the change reach the client. A countdown that this trigger started also runs on
        // during these frames, so the bar is no longer at zero when a test looks at it.
        devices->RunFrames(10);
    }
    // Null when the peer has no copy of the zone. Find() enters and leaves the device by itself,
    // so callers enter the peer again before they read the panel.
    CountdownUI* Ui(size_t peer) {
        auto* zone = Find<ZoneCountdown>(peer, zoneObject);
        return zone ? zone->transform()->Find("Panel")->gameObject()->GetComponent<CountdownUI>() : nullptr;
    }
    // Reads the colour the peer's material really holds, for the floor or for the outline. The
    // zone must already exist on that peer, as the result of Find() is used unchecked.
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
        // A player inside is drawn as a filled head and one still awaited as a stroke, so with one
        // of two inside head 0 shows its fill and head 1 its stroke.
        const auto& layout = ui->_twoPlayersDisplay;
        EXPECT_EQ(layout.container->color(), CountdownUI::RED);
        EXPECT_TRUE(layout.catHeads[0].fill->enabled());
        EXPECT_FALSE(layout.catHeads[0].stroke->enabled());
        EXPECT_FALSE(layout.catHeads[1].fill->enabled());
        EXPECT_TRUE(layout.catHeads[1].stroke->enabled());
    }
    EXPECT_FLOAT_EQ(Outline(1, false).r, 0.2f) << "some inside";
    // The configured colours all have alpha 1, so about 0.039 here shows that the floor takes the
    // state's colour without its alpha.
    EXPECT_NEAR(Outline(1, true).a, 10.0f / 255.0f, 1e-6f) << "the floor keeps the faint alpha";

    Trigger(1, true);
    for (size_t peer : {0u, 1u}) {
        CountdownUI* ui = Ui(peer);
        auto in = devices->Enter(peer);
        EXPECT_EQ(ui->_twoPlayersDisplay.container->color(), CountdownUI::BLUE) << "peer " << peer;
        EXPECT_EQ(ui->_twoPlayersDisplay.catHeads[1].fill->color(), CountdownUI::BLUE);
        EXPECT_TRUE(ui->IsCountingDown());
        // Strictly between the ends: above 0 proves that the bar moves, below 1 that the countdown
        // has not finished yet.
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
    // Coming back starts a new countdown from an empty bar, so the full two seconds have to pass
    // again before the checks below.
    Trigger(1, true);
    devices->RunFrames(150);
    {
        CountdownUI* ui = Ui(1);
        auto in = devices->Enter(1);
        EXPECT_FALSE(ui->IsCountingDown());
        // The bound lies below 1 because the last fill may come from an update shortly before the
        // end.
        EXPECT_GT(ui->_loadingBar->fillAmount(), 0.9f) << "an ended countdown keeps its last fill";
    }
    EXPECT_FLOAT_EQ(Outline(1, false).r, 0.4f) << "the countdown ended";
    Trigger(0, false);
    Trigger(1, false);
    CountdownUI* ui = Ui(1);
    // Entered only now, because both Trigger calls above run frames and enter the device
    // themselves.
    auto in = devices->Enter(1);
    EXPECT_FALSE(ui->_textGroup->activeSelf()) << "everything off once nobody is inside";
    EXPECT_FALSE(ui->_twoPlayersDisplay.activeSelf());
}

// The shipped way out of the boss room and the cave place both displays in
// their documents; a document whose display names a field the display does
// not have, or gives a value out of its bounds, is refused whole with one
// error line naming the field.
struct DisplayDocumentFault {
    const char* what;
    // Changes both field objects in place; a case leaves the one it does not need untouched.
    std::function<void(nlohmann::json& boundary, nlohmann::json& panel)> spoil;
    // Text that the single error line has to contain, not the whole line.
    const char* named;
};

// The fields of the first component of `type` in the tree of `node`; null for none.
nlohmann::json* DisplayFieldsOf(nlohmann::json& node, const std::string& type) {
    // A node's own components are searched before its children, depth first, so with several
    // matches the one nearest the start of the tree wins. A component of the right type without
    // "fields" is passed over. The pointer leads into the caller's document and is good only while
    // that document lives and its arrays are not resized.
    if (auto components = node.find("components"); components != node.end())
        for (auto& component : *components)
            if (component.value("type", "") == type && component.contains("fields"))
                return &component["fields"];
    if (auto children = node.find("children"); children != node.end())
        for (auto& child : *children)
            if (nlohmann::json* found = DisplayFieldsOf(child, type)) return found;
    return nullptr;
}

TEST(CountdownDisplayDocuments, TheShippedZonesPlaceBothDisplaysAndAFaultyOneIsRefusedWithOneLine) {
    // The documents name components by type, so the render, physics, net and campaign types have
    // to be known before the first one is registered.
    loom::render::RegisterComponents();
    loom::physics::RegisterComponents();
    loom::net::RegisterComponents();
    RegisterCampaignChapterTypes();
    const DisplayDocumentFault faults[] = {
        {"an unknown field", [](auto& boundary, auto&) { boundary["_noPlayerInZone"] = "#FFFFFF"; },
         "ZoneCountdownBoundary has no field '_noPlayerInZone'"},
        {"a channel above 1",
         [](auto& boundary, auto&) {
             // Four plain numbers in braces become a JSON array, here a colour whose first
             // channel, 1.5, is the only fault.
             boundary["_somePlayersInZone"] = {1.5, 1, 1, 1};
         },
         "_somePlayersInZone: a display colour's channels lie between 0 and 1"},
        {"a negative alpha",
         [](auto& boundary, auto&) {
             boundary["_allPlayersInZoneCountdownEnd"] = {1, 1, 1, -0.1};
         },
         "_allPlayersInZoneCountdownEnd: a display colour's channels lie between 0 and 1"},
        {"five heads in a layout",
         [](auto&, auto& panel) {
             auto& heads = panel["_fourPlayersDisplay"]["catHeads"];
             // A copy of a valid head, so the fifth entry is sound in itself and only the count, 5
             // against at most 4, can be refused.
             const nlohmann::json last = heads.back();
             heads.push_back(last);
         },
         "_fourPlayersDisplay.catHeads: a layout holds at most 4 heads, not 5"},
        {"a switch that is no switch", [](auto&, auto& panel) { panel["_requireAllPlayers"] = "yes"; },
         "CountdownUI._requireAllPlayers"},
        {"an unknown field of a head",
         [](auto&, auto& panel) { panel["_onePlayerDisplay"]["catHeads"][0]["glow"] = "."; },
         "has no field 'glow'"},
    };
    for (const char* file : {"Templates/Bosses/ExitPortal.json", "Templates/Maps/CaveEntrance.json"}) {
        SCOPED_TRACE(file);
        std::ifstream in(std::string(QUILLMOOR_SOURCE_DIR) + "/content/" + file);
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions turned off, text that does not parse gives a discarded value instead of
        // a throw. A missing file reads as empty text and ends the same way, so the assertion
        // below catches both.
        const nlohmann::json shipped = nlohmann::json::parse(text.str(), nullptr, false);
        ASSERT_TRUE(shipped.is_object());
        {
            // A copy, because the search takes a mutable document while the shipped one stays
            // const for the faults to start from.
            nlohmann::json document = shipped;
            const nlohmann::json* boundary = DisplayFieldsOf(document, "ZoneCountdownBoundary");
            const nlohmann::json* panel = DisplayFieldsOf(document, "CountdownUI");
            ASSERT_TRUE(boundary && panel) << "both displays stand in the document";
            for (const char* layout :
                 {"_onePlayerDisplay", "_twoPlayersDisplay", "_threePlayersDisplay", "_fourPlayersDisplay"})
                EXPECT_TRUE(panel->contains(layout)) << layout;
            // A registry of its own keeps these names out of the shared one and lets the same file
            // be registered again for each fault.
            loom::TemplateRegistry registry;
            std::vector<std::string> errors;
            EXPECT_TRUE(loom::TemplateDocument::Register(shipped.dump(), file, &errors, registry))
                << (errors.empty() ? "" : errors.front());
        }
        for (const DisplayDocumentFault& fault : faults) {
            SCOPED_TRACE(fault.what);
            // Each fault starts from the shipped text, so faults do not add up and one error line
            // can be traced to one change.
            nlohmann::json document = shipped;
            nlohmann::json* boundary = DisplayFieldsOf(document, "ZoneCountdownBoundary");
            nlohmann::json* panel = DisplayFieldsOf(document, "CountdownUI");
            ASSERT_TRUE(boundary && panel);
            fault.spoil(*boundary, *panel);
            loom::TemplateRegistry registry;
            std::vector<std::string> errors;
            loom::ScopedLogCapture log;
            EXPECT_FALSE(loom::TemplateDocument::Register(document.dump(), file, &errors, registry));
            // Checks that the refusal happens before anything is stored: a half-registered
            // document would leave a name behind.
            EXPECT_TRUE(registry.Names().empty()) << "nothing of it is registered";
            // Fatal on a mismatch, since front() on an empty vector below would be undefined.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors.front().find(fault.named), std::string::npos) << errors.front();
            // The caller's error list and the log must agree: one line in each.
            EXPECT_EQ(log->Count(loom::LogLevel::Error), 1u);
        }
    }
}

}  // namespace
}  // namespace Quillmoor::Campaigns::testing
